// The list keeps the rows and search texts of its last load and brings
// them up to date from the contacts written since. Whatever path wrote to
// the book (the panel, an import, Undo and Redo, a merge, a restored book,
// a statement of its own), a later load must show exactly what a load of a
// list that never saw the book before shows.
#include "core/Workspace.h"
#include "core/store/ContactChanges.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>

namespace {

struct Query {
    const char *letter;
    const char *text;
    SearchMode mode;
};

// Names, a letter, names and values, phone digits, a kept line, a group.
const Query kQueries[] = {
    {"", "", SearchMode::NamesOnly},
    {"K", "", SearchMode::NamesOnly},
    {"", "ray", SearchMode::NamesOnly},
    {"", "ray", SearchMode::AllFields},
    {"", "nick", SearchMode::AllFields},
    {"", "555", SearchMode::AllFields},
    {"B", "example", SearchMode::AllFields},
};

// The listed rows as "number caption".
QStringList rowsOf(const ContactList &list, bool byLastName)
{
    QStringList rows;
    for (size_t i = 0; i < list.ListRows.size(); ++i)
        rows << QStringLiteral("%1 %2").arg(list.ContactNoAt(i)).arg(list.Caption(i, byLastName));
    return rows;
}

QStringList shown(ContactList &list, Database &db, int bookNo, const Query &query, bool byLastName)
{
    list.SearchIn = query.mode;
    list.LetterFilter.clear();
    list.AppliedLetter.clear();
    EXPECT_TRUE(list.LoadNow(db, bookNo, QString::fromLatin1(query.letter), QString::fromUtf8(query.text), byLastName));
    return rowsOf(list, byLastName);
}

// The same query through the workspace's book, whose list keeps its rows
// between loads.
QStringList shownInBook(ContactBook &book, Database &db, const Query &query, bool byLastName)
{
    book.setSearchMode(query.mode);
    book.setLetterFilter(QString::fromLatin1(query.letter));
    book.forgetAppliedLetter();
    book.setSearchText(QString::fromUtf8(query.text));
    book.setSortByLastName(byLastName);
    EXPECT_TRUE(book.load(db));
    return rowsOf(book.list(), byLastName);
}

struct KeptList : ::testing::Test {
    testsupport::StartedWorkspace started;
    Workspace &ws = started.ws;

    void save(int contact, const char *type, const QString &value)
    {
        ws.SaveContactValue(ws.book().activeBookNo(), contact, QString::fromLatin1(type), value);
    }

    void seed()
    {
        save(1, "FirstName", "Ann");
        save(1, "LastName", "Lee");
        save(2, "FirstName", "Bob");
        save(2, "LastName", "Ray");
        save(2, "OtherProperties", "NICKNAME:bobby");
        save(3, "FirstName", "Bob");
        save(3, "LastName", "Ray");
        save(3, "Email1", "bob@example.org");
        save(4, "FirstName", "Cy");
        save(4, "Phone1", "555-4");
        ws.closeConnection();
    }

    void importVCards(int count, const QByteArray &prefix)
    {
        const QString path = started.folder.file(QStringLiteral("in-%1.vcf").arg(QString::fromLatin1(prefix)));
        testsupport::writeFile(path, testsupport::vcards(count, prefix));
        ws.ImportLines.clear();
        ws.StartImportReport();
        ws.queueVCardFile(path);
        ws.importVCardFiles();
    }

    void restoreLeftBook()
    {
        testsupport::StartedWorkspace left;
        for (int c = 1; c <= 3; ++c)
            left.ws.SaveContactValue(left.ws.book().activeBookNo(), c, "FirstName", QStringLiteral("Left%1").arg(c));
        left.ws.closeConnection();
        const QString leftFile = started.folder.file(QStringLiteral("books (7).db"));
        ASSERT_TRUE(QFile::copy(left.ws.DatabaseFile(), leftFile));
        OrphanBooks::Book book {leftFile, QDateTime::currentDateTime(), 3, BookFileLock(leftFile)};
        ASSERT_TRUE(book.lock.tryLock());
        ws.RestoreBook(book);
    }

    // Runs the statement on the workspace's connection, as code that
    // knows nothing of the list would.
    void run(const char *sql)
    {
        ws.database().prepare(sql).run();
        ws.closeConnection();
    }

    // The kept list (which loaded the book before) and a fresh one agree
    // on every query, in both sort orders.
    void expectAsFresh(const char *step)
    {
        for (const bool byLastName : {false, true}) {
            for (const Query &query : kQueries) {
                ContactList fresh;
                const QStringList expected = shown(fresh, ws.database(), ws.book().activeBookNo(), query, byLastName);
                EXPECT_EQ(shownInBook(ws.book(), ws.database(), query, byLastName), expected)
                    << step << ": '" << query.letter << "' '" << query.text << "' " << byLastName;
            }
            ws.closeConnection();
        }
    }
};

} // namespace

TEST_F(KeptList, EveryWriteShowsInTheNextLoads)
{
    seed();
    const struct {
        const char *step;
        std::function<void(KeptList &)> run;
    } steps[] = {
        {"a renamed contact moves", [](KeptList &t) { t.save(1, "LastName", "Zed"); }},
        {"a value edited", [](KeptList &t) { t.save(3, "Email1", "robert@elsewhere.net"); }},
        {"a name cleared",
            [](KeptList &t) { t.run("DELETE FROM CONTACTS WHERE CONTACTNO=2 AND INFOTYPE='FirstName';"); }},
        {"a statement of its own",
            [](KeptList &t) { t.run("UPDATE CONTACTS SET INFOVALUE='Kay' WHERE INFOVALUE='Cy';"); }},
        {"a group card", [](KeptList &t) { t.save(4, "GroupCard", "1"); }},
        {"a small import", [](KeptList &t) { t.importVCards(3, "S"); }},
        {"its undo", [](KeptList &t) { t.ws.Undo(); }},
        {"its redo", [](KeptList &t) { t.ws.Redo(); }},
        {"an import larger than the book", [](KeptList &t) { t.importVCards(400, "L"); }},
        {"its undo (the book's copy takes its place)", [](KeptList &t) { t.ws.Undo(); }},
        {"its redo", [](KeptList &t) { t.ws.Redo(); }},
        {"a merge",
            [](KeptList &t) {
                t.ws.MergeContacts({2, 3});
            }},
        {"its undo", [](KeptList &t) { t.ws.Undo(); }},
        {"a deleted contact",
            [](KeptList &t) {
                t.ws.book().setActiveContactNo(1);
                t.ws.DeleteActiveContact();
            }},
        {"a restored book", [](KeptList &t) { t.restoreLeftBook(); }},
        {"a rolled-back write",
            [](KeptList &t) {
                Transaction transaction(t.ws.database());
                t.ws.database().prepare("UPDATE CONTACTS SET INFOVALUE='Nobody' WHERE CONTACTNO=3;").run();
            }},
        {"the file replaced while closed",
            [](KeptList &t) {
                testsupport::StartedWorkspace other;
                other.ws.SaveContactValue(other.ws.book().activeBookNo(), 3, "FirstName", "Other");
                other.ws.closeConnection();
                t.ws.closeConnection();
                ASSERT_TRUE(QFile::remove(t.ws.DatabaseFile()));
                ASSERT_TRUE(QFile::copy(other.ws.DatabaseFile(), t.ws.DatabaseFile()));
            }},
    };
    // The last load before each step is a search: the kept rows are those
    // of the whole load before it.
    for (const auto &s : steps) {
        expectAsFresh("before");
        s.run(*this);
        expectAsFresh(s.step);
    }
}

// A read alone, the connection closed after it, leaves nothing to read
// again: the next search uses the texts already folded.
TEST_F(KeptList, AReadAndACloseChangeNothing)
{
    seed();
    const qint64 before = ws.database().changeCount();
    ws.GetContactValue(ws.book().activeBookNo(), 2, "FirstName");
    ws.closeConnection();
    EXPECT_EQ(ws.database().changeCount(), before);
    EXPECT_EQ(ws.database().contactsChangedSince(before), std::vector<ContactChanges::Contact> {});
    save(2, "Notes", "met twice");
    save(4, "Notes", "met once");
    ws.closeConnection();
    EXPECT_EQ(ws.database().contactsChangedSince(before),
        (std::vector<ContactChanges::Contact> {{ws.book().activeBookNo(), 2}, {ws.book().activeBookNo(), 4}}));
}

// Past its bounds the log says it does not know, rather than list a part.
TEST(ContactChanges, KnowsWhatWasWrittenOrSaysItDoesNot)
{
    ContactChanges log;
    log.note(5, {1, 9});
    log.note(5, {1, 9});
    log.note(6, {1, 2});
    EXPECT_EQ(log.since(5), (std::vector<ContactChanges::Contact> {{1, 2}, {1, 9}}));
    EXPECT_EQ(log.since(6), (std::vector<ContactChanges::Contact> {{1, 2}}));
    EXPECT_EQ(log.since(7), std::vector<ContactChanges::Contact> {});

    for (int c = 0; c <= int(ContactChanges::kMaxEntries); ++c)
        log.note(7, {1, c});
    EXPECT_FALSE(log.since(6).has_value());
    EXPECT_FALSE(log.since(7).has_value());
    log.note(8, {2, 1});
    EXPECT_EQ(log.since(8), (std::vector<ContactChanges::Contact> {{2, 1}}));

    log.forgetBefore(9);
    EXPECT_FALSE(log.since(8).has_value());
    EXPECT_EQ(log.since(9), std::vector<ContactChanges::Contact> {});
}
