#include "core/app/DataLocations.h"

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
    EXPECT_TRUE(QFileInfo(folder).isDir()); // created on the first run
    // The second run finds it there.
    EXPECT_EQ(ChooseDataFolder(program.path(), home.path(), "QUORBIT", "Cardwright"), folder);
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
    EXPECT_EQ(UniqueFileName(books), books);
    testsupport::writeFile(books, "");
    EXPECT_EQ(UniqueFileName(books), dir.filePath(QStringLiteral("books (2).db")));
    testsupport::writeFile(dir.filePath(QStringLiteral("books (2).db")), "");
    EXPECT_EQ(UniqueFileName(books), dir.filePath(QStringLiteral("books (3).db")));

    const QString noExtension = dir.filePath(QStringLiteral("data"));
    testsupport::writeFile(noExtension, "");
    EXPECT_EQ(UniqueFileName(noExtension), dir.filePath(QStringLiteral("data (2)")));
}
