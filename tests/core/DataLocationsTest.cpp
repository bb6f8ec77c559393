/*
 * Tests where the program keeps its data and finds its own files. FolderIsWritable leaves no
 * chk.tmp behind, yet reports false when a chk.tmp is already there. ChooseDataFolder uses the
 * program folder when it is writable, and otherwise the home folder's vendor/application
 * subfolder, which it creates. LocateProgramFiles looks for empty.db beside the executable before
 * ../share/cardwright. An installed workspace keeps its database and settings per user, and
 * UniqueFileName numbers names that are taken.
 */
#include "core/app/DataLocations.h"

#include "core/Workspace.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DataLocations, WritableProgramFolderIsTheDataFolder)
{
    QTemporaryDir program;
    EXPECT_TRUE(FolderIsWritable(program.path()));
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("chk.tmp"))));
    // The program folder is writable, so the home argument is never used. The result ends with a
    // slash.
    EXPECT_EQ(ChooseDataFolder(program.path(), QStringLiteral("/nonexistent"), "QUORBIT", "Cardwright"),
        program.path() + "/");
}

TEST(DataLocations, LeftoverCheckFileMakesTheFolderCountAsReadOnly)
{
    QTemporaryDir program;
    QTemporaryDir home;
    testsupport::writeFile(program.filePath(QStringLiteral("chk.tmp")), "left behind");
    EXPECT_FALSE(FolderIsWritable(program.path()));
    EXPECT_TRUE(QFileInfo::exists(program.filePath(QStringLiteral("chk.tmp"))));

    const QString folder = ChooseDataFolder(program.path(), home.path(), "QUORBIT", "Cardwright");
    EXPECT_EQ(folder, home.path() + "/QUORBIT/Cardwright/");
    // The home path is followed by the vendor and application names, and the folder exists after
    // the call.
    EXPECT_TRUE(QFileInfo(folder).isDir()); // created on the first run
    // The second run finds it there.
    EXPECT_EQ(ChooseDataFolder(program.path(), home.path(), "QUORBIT", "Cardwright"), folder);
}

// The build folder keeps its files beside the program; an installed program
// finds them in ../share/cardwright; beside the program wins when both exist.
TEST(DataLocations, ProgramFilesBesideTheExecutableThenInShare)
{
    struct Case {
        const char *name;
        bool beside;
        bool shared;
        const char *expectedFolder; // relative to the prefix
        bool installed;
    };
    // Both folders exist in every case; only where empty.db is placed decides the result. With no
    // empty.db anywhere, the bin folder is returned and the program does not count as installed.
    const Case cases[] = {
        {"build folder", true, false, "bin", false},
        {"installed", false, true, "share/cardwright", true},
        {"both", true, true, "bin", false},
        {"neither", false, false, "bin", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir prefix;
        QDir(prefix.path()).mkpath(QStringLiteral("bin"));
        QDir(prefix.path()).mkpath(QStringLiteral("share/cardwright"));
        if (c.beside)
            testsupport::writeFile(prefix.filePath(QStringLiteral("bin/empty.db")), "");
        if (c.shared)
            testsupport::writeFile(prefix.filePath(QStringLiteral("share/cardwright/empty.db")), "");

        const ProgramFiles files = LocateProgramFiles(prefix.filePath(QStringLiteral("bin")));
        EXPECT_EQ(files.folder, prefix.filePath(QString::fromLatin1(c.expectedFolder)));
        EXPECT_EQ(files.installed, c.installed);
    }
}

// Root can write to /usr/share/cardwright, yet an installed program must keep
// settings.ini and its working database in the per-user folder.
TEST(DataLocations, InstalledProgramKeepsItsDataInThePerUserFolder)
{
    testsupport::ProgramFolder program;
    ASSERT_TRUE(FolderIsWritable(program.path()));
    WorkspaceOptions options = program.options();
    // Marks the program as installed although its folder is writable, which the check above makes
    // sure of.
    options.installed = true;

    Workspace ws;
    ws.Start(options);
    const QString perUser = program.file(QStringLiteral("home/QUORBIT/Cardwright/"));
    EXPECT_EQ(ws.DataFolder(), perUser);
    EXPECT_EQ(ws.DatabaseFile(), perUser + "books.db");
    EXPECT_TRUE(QFileInfo(ws.DatabaseFile()).isFile());
    // settings.ini exists in the per-user folder once a setting has been saved, and nothing is
    // written beside the program.
    EXPECT_TRUE(ws.settings().SetServerHost(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(QFileInfo(perUser + "settings.ini").isFile());
    EXPECT_FALSE(QFileInfo::exists(program.file(QStringLiteral("settings.ini"))));
    EXPECT_FALSE(QFileInfo::exists(program.file(QStringLiteral("books.db"))));
}

TEST(DataLocations, UnwritableFolders)
{
    // Even root cannot create files in these.
    EXPECT_FALSE(FolderIsWritable(QStringLiteral("/proc")));
    EXPECT_FALSE(FolderIsWritable(QStringLiteral("/nonexistent/folder")));
}

TEST(DataLocations, UniqueFileNameNumbersTakenNames)
{
    QTemporaryDir dir;
    const QString books = dir.filePath(QStringLiteral("books.db"));
    // A free name comes back unchanged. A taken one gets " (2)" before the extension, then " (3)"
    // once that is taken too.
    EXPECT_EQ(UniqueFileName(books), books);
    testsupport::writeFile(books, "");
    EXPECT_EQ(UniqueFileName(books), dir.filePath(QStringLiteral("books (2).db")));
    testsupport::writeFile(dir.filePath(QStringLiteral("books (2).db")), "");
    EXPECT_EQ(UniqueFileName(books), dir.filePath(QStringLiteral("books (3).db")));

    const QString noExtension = dir.filePath(QStringLiteral("data"));
    testsupport::writeFile(noExtension, "");
    // Without an extension the number goes at the end of the name.
    EXPECT_EQ(UniqueFileName(noExtension), dir.filePath(QStringLiteral("data (2)")));
}
