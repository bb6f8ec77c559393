// Books left in the data folder by runs that did not end normally: which
// are offered, which go silently, which are left alone, and how their
// contacts come back.
#include "core/store/OrphanBooks.h"

#include "core/Workspace.h"
#include "core/app/BookFileLock.h"
#include "core/store/DatabaseError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace {

using testsupport::ProgramFolder;

// One CONTACTS row as makeBook inserts it: book number, contact number, info type and value, with
// no checks.
struct Row {
    int book;
    int contact;
    const char *type;
    const char *value;
};

// A working database as a run leaves it: the template with these rows.
void makeBook(const QString &path, const std::vector<Row> &rows)
{
    // Copying the template gives the file the schema. The path must not exist yet, because
    // QFile::copy does not overwrite, and a failed ASSERT here only leaves the helper.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), path));
    // The copy gets owner read and write whatever the template's permissions are, so the rows
    // below can be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Database db;
    db.setFile(path);
    for (const Row &r : rows) {
        db.prepare("insert into CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) values (?, ?, ?, ?);")
            .bind(1, r.book)
            .bind(2, r.contact)
            .bind(3, QString::fromUtf8(r.type))
            .bind(4, QString::fromUtf8(r.value))
            .run();
    }
    // Closing lets go of the file before Find or CopyInto opens it.
    db.close();
}

// Backdates the modification time by the given minutes; 90 gives 5,400 seconds. Opening ReadWrite
// would create a missing file, so callers write the file first.
void setAge(const QString &path, int minutes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes), QFileDevice::FileModificationTime));
}

using Contents = std::map<std::tuple<int, int, std::string>, std::string>; // book, contact, type -> value

// A later row with the same book, contact and type would overwrite an earlier one, so each key
// holds at most one value.
Contents contents(Database &db)
{
    Contents out;
    Statement q = db.prepare("select BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS;");
    while (q.step())
        out[{int(q.integer(0)), int(q.integer(1)), q.text(2).toStdString()}] = q.text(3).toStdString();
    return out;
}

// Lists plain files only, sorted by name, leaving folders out.
QStringList fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(OrphanBooks, FindOffersBooksWithContactsNewestFirstAndClearsTheRest)
{
    ProgramFolder folder;
    const auto at = [&](const char *name) { return folder.file(QString::fromUtf8(name)); };
    makeBook(at("books.db"), {{1, 1, "FirstName", "Old"}});
    // A book with no contacts is not offered, and with RemoveFiles it is gone from the listing at
    // 105.
    makeBook(at("books (2).db"), {});
    makeBook(at("books (3).db"), {{1, 1, "FirstName", "New"}, {1, 2, "FirstName", "Newer"}});
    testsupport::writeFile(at("books (4).db"), "no database");
    // It is neither offered nor counted as unreadable, and it too is gone from the listing.
    testsupport::writeFile(at("books (5).db"), QByteArray()); // cut short before the template was copied
    makeBook(at("books (6).db"), {{1, 1, "FirstName", "Busy"}});
    makeBook(at("books (7).db"), {{1, 1, "FirstName", "Own"}});
    // Names that are not "books.db" or "books (n).db" are left alone even when they hold contacts.
    makeBook(at("mybooks.db"), {{1, 1, "FirstName", "Other"}});
    makeBook(at("books (2) copy.db"), {{1, 1, "FirstName", "Other"}});
    // A lock file left without its book, 90 minutes old; it is missing from the listing
    // afterwards.
    testsupport::writeFile(at("books (9).db.lock"), "12345\n");
    setAge(at("books (9).db.lock"), 90);
    setAge(at("books.db"), 90);
    // Five minutes against ninety makes books (3) the newer, so it comes first.
    setAge(at("books (3).db"), 5);
    // Holding this lock keeps books (6) out of the offer although it has a contact.
    BookFileLock running(at("books (6).db")); // another copy's book
    ASSERT_TRUE(running.tryLock());

    // The second argument is this run's own book, which is skipped; RemoveFiles lets Find delete
    // the files it clears.
    OrphanBooks::Found found = OrphanBooks::Find(folder.path(), at("books (7).db"), Database::RemoveFiles);

    ASSERT_EQ(found.books.size(), 2u);
    EXPECT_EQ(found.books[0].file, at("books (3).db"));
    EXPECT_EQ(found.books[0].contacts, 2);
    EXPECT_EQ(found.books[1].file, at("books.db"));
    EXPECT_EQ(found.books[1].contacts, 1);
    EXPECT_LT(found.books[1].lastChange, found.books[0].lastChange);
    // Only the file that is not a database is counted as unreadable, and it is kept.
    EXPECT_EQ(found.unreadable, QStringList {at("books (4).db")});
    // While this run deals with them, the offered books are held.
    EXPECT_FALSE(BookFileLock(at("books.db")).tryLock());
    // The offered books (3) and books.db now have lock files held by found, and books (6) has the
    // one held by running. empty.db is the template.
    EXPECT_EQ(fileNames(folder.path()),
        (QStringList {"books (2) copy.db", "books (3).db", "books (3).db.lock", "books (4).db", "books (6).db",
            "books (6).db.lock", "books (7).db", "books.db", "books.db.lock", "empty.db", "mybooks.db"}));

    // Resetting found releases the locks it held, which removes their lock files.
    found = {};
    EXPECT_TRUE(BookFileLock(at("books.db")).tryLock());
    EXPECT_FALSE(QFileInfo::exists(at("books.db.lock")));
}

TEST(OrphanBooks, ClaimedNamesSkipFilesAndBooksOfRunningCopies)
{
    ProgramFolder folder;
    // Because books.db exists, the claim must pass over it.
    testsupport::writeFile(folder.file("books.db"), "left behind");
    BookFileLock first = BookFileLock::ClaimFreeName(folder.file("books.db"));
    // Not made yet, but claimed: a copy starting at the same moment moves on.
    BookFileLock second = BookFileLock::ClaimFreeName(folder.file("books.db"));
    // The first claim takes books (2). The second takes books (3) because (2) is claimed, even
    // though no database was made for it.
    EXPECT_EQ(first.databaseFile(), folder.file("books (2).db"));
    EXPECT_EQ(second.databaseFile(), folder.file("books (3).db"));
    EXPECT_TRUE(first.isLocked() && second.isLocked());
    first.unlock();
    // After unlock, books (2) is free again; the temporary lock here is released at the end of the
    // statement.
    EXPECT_EQ(BookFileLock::ClaimFreeName(folder.file("books.db")).databaseFile(), folder.file("books (2).db"));
}

TEST(OrphanBooks, CopyIntoBringsEveryRowOfEveryTypeAndNumbersAsNeeded)
{
    ProgramFolder folder;
    const QString left = folder.file("books (4).db");
    // Types this build may not know travel too, e.g. the kept property lines.
    makeBook(left,
        {{1, 3, "FirstName", "Ann"}, {1, 3, "OtherProperties", "X-SKYPE:ann\r\nIMPP:xmpp:ann@example.org"},
            {1, 7, "FirstName", "Bob"}, {1, 7, "Notes", "it's"}, {1, 7, "SomeFutureType", "?"}});

    testsupport::StartedWorkspace empty;
    Database &db = empty.ws.database();
    OrphanBooks::CopyInto(db, empty.ws.book().activeBookNo(), left);
    EXPECT_EQ(contents(db),
        (Contents {{{1, 3, "FirstName"}, "Ann"},
            {{1, 3, "OtherProperties"}, "X-SKYPE:ann\r\nIMPP:xmpp:ann@example.org"}, {{1, 7, "FirstName"}, "Bob"},
            {{1, 7, "Notes"}, "it's"}, {{1, 7, "SomeFutureType"}, "?"}}))
        << "an empty book keeps the numbers";

    // A second copy, and a book whose numbers repeat across two books, are
    // numbered on from the highest.
    const QString twoBooks = folder.file("books (5).db");
    // Each of the two books has a contact 1. The book already ends at contact 7, so they come in
    // as 8 and 9, both under the target book number.
    makeBook(twoBooks, {{1, 1, "FirstName", "Cy"}, {2, 1, "FirstName", "Di"}});
    OrphanBooks::CopyInto(db, empty.ws.book().activeBookNo(), twoBooks);
    const Contents all = contents(db);
    // Five rows from the first copy plus two from the second.
    EXPECT_EQ(all.size(), 7u);
    EXPECT_EQ(all.at({1, 8, "FirstName"}), "Cy");
    EXPECT_EQ(all.at({1, 9, "FirstName"}), "Di");
    EXPECT_TRUE(QFileInfo::exists(left)) << "the file is only read";
}

TEST(OrphanBooks, AFileThatCannotBeCopiedLeavesTheBookAsItWas)
{
    ProgramFolder folder;
    testsupport::writeFile(folder.file("books (4).db"), "no database");
    testsupport::StartedWorkspace ws;
    ws.ws.SaveContactValue(ws.ws.book().activeBookNo(), 1, QStringLiteral("FirstName"), QStringLiteral("Ann"));
    // The failed copy must throw and add nothing to the book.
    EXPECT_THROW(OrphanBooks::CopyInto(ws.ws.database(), ws.ws.book().activeBookNo(), folder.file("books (4).db")),
        DatabaseError);
    // The connection is free again for the next copy.
    const QString good = folder.file("books (5).db");
    makeBook(good, {{1, 1, "FirstName", "Bob"}});
    OrphanBooks::CopyInto(ws.ws.database(), ws.ws.book().activeBookNo(), good);
    // Ann is unchanged, and Bob is numbered on as contact 2.
    EXPECT_EQ(contents(ws.ws.database()), (Contents {{{1, 1, "FirstName"}, "Ann"}, {{1, 2, "FirstName"}, "Bob"}}));
}

TEST(OrphanBooks, TwoRunsSideBySideNeverSeeEachOthersBook)
{
    ProgramFolder folder;
    Workspace first, second;
    first.Start(folder.options());
    first.FirstLoad();
    first.SaveContactValue(first.book().activeBookNo(), 1, QStringLiteral("FirstName"), QStringLiteral("Ann"));
    // The first run's connection is closed before the second starts, but its book stays held.
    first.closeConnection();
    second.Start(folder.options());
    second.FirstLoad();
    // Each run gets its own file in the same folder.
    EXPECT_NE(first.DatabaseFile(), second.DatabaseFile());
    // Neither run offers the other's book, because each still holds its own lock.
    EXPECT_TRUE(second.FindOrphanBooks().books.empty());
    EXPECT_TRUE(first.FindOrphanBooks().books.empty());

    // A normal close deletes the book and only then its mark.
    const QString file = first.DatabaseFile();
    first.Close();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(BookFileLock::LockFileFor(file)));
}

TEST(OrphanBooks, RestoreBookMarksTheRunChangedAndDeletesTheLeftFile)
{
    ProgramFolder folder;
    makeBook(folder.file("books.db"), {{1, 1, "FirstName", "Ann"}, {1, 2, "FirstName", "Bob"}});
    testsupport::writeFile(folder.file("books.db-journal"), QByteArray()); // left with it, empty
    Workspace ws;
    ws.Start(folder.options());
    ws.FirstLoad();
    OrphanBooks::Found found = ws.FindOrphanBooks();
    ASSERT_EQ(found.books.size(), 1u);
    // Before the restore the book has nothing unsaved.
    EXPECT_FALSE(ws.book().unsavedChanges());
    ws.RestoreBook(found.books[0]);
    EXPECT_TRUE(ws.book().unsavedChanges());
    // The restored file, its journal and its lock are all deleted.
    for (const char *gone : {"books.db", "books.db-journal", "books.db.lock"})
        EXPECT_FALSE(QFileInfo::exists(folder.file(QString::fromLatin1(gone)))) << gone;
    ASSERT_TRUE(ws.LoadNow());
    // Reloading shows the two restored contacts.
    EXPECT_EQ(ws.book().list().ListRows.size(), 2u);
}
