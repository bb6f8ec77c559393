/*
 * Tests the contact store through a workspace: the default book of a fresh database, how new
 * contact numbers are picked, writing and reading values, transactions, SQL quoting and UTF-8
 * binding. It also checks quiet failure when the database has no tables or is not a database at
 * all. Most tests share a fixture whose workspace is started before each test. The tests that need
 * a missing or broken database build their own program folder and workspace instead. Where a row
 * count or a NULL matters, the test asks the database directly with SQL.
 */
#include "core/store/ContactStore.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/Schema.h"
#include "core/store/SqlQuote.h"
#include "core/store/Transaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a new started workspace. The member order matters: started must be built before
// ws and store, because those references are initialised from it.
struct StoreFixture : ::testing::Test {
    testsupport::StartedWorkspace started;
    Workspace &ws = started.ws;
    ContactStore &store = ws.store();

    void addContacts(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The save uses the number just made active, so on a fresh book addContacts(3) gives
            // contacts 1, 2 and 3 with first names "1", "2" and "3".
            ws.assignNewContactNo();
            ws.SaveContactValue(ws.book().activeBookNo(), ws.book().activeContactNo(), "FirstName",
                QString::number(ws.book().activeContactNo()));
        }
    }
};

} // namespace

TEST_F(StoreFixture, FreshDatabaseGetsOneDefaultBookWithIdOne)
{
    EXPECT_EQ(ws.book().books(), QStringList {"My Address Book"});
    EXPECT_EQ(ws.book().bookIndex(), 0);
    EXPECT_EQ(ws.book().activeBookNo(), 1);

    // This runs the first load once more against a database that already holds the default book.
    ws.FirstLoad(); // a second load finds the book and adds none
    EXPECT_EQ(ws.book().books(), QStringList {"My Address Book"});

    ws.assignNewContactNo();
    EXPECT_EQ(ws.book().activeContactNo(), 1);
}

TEST_F(StoreFixture, ContactNumbersFollowTheHighestNumber)
{
    // The next number is the highest stored one plus one. With contacts 1 to 7, deleting 7 leaves
    // 6 as the highest, so 7 is handed out again. Once 7 is saved again, deleting 3 leaves 7 as
    // the highest, so the next number is 8.
    addContacts(7);
    ws.book().setActiveContactNo(7);
    ws.DeleteActiveContact();
    ws.assignNewContactNo();
    EXPECT_EQ(ws.book().activeContactNo(), 7); // the highest freed number is reused

    ws.SaveContactValue(1, 7, "FirstName", "seven again");
    ws.book().setActiveContactNo(3);
    ws.DeleteActiveContact();
    ws.assignNewContactNo();
    EXPECT_EQ(ws.book().activeContactNo(), 8); // a gap is not
    EXPECT_EQ(ws.GetContactValue(1, 3, "FirstName"), "");
    EXPECT_EQ(ws.GetContactValue(1, 4, "FirstName"), "4");
}

TEST_F(StoreFixture, NumbersAreUniqueAcrossBooks)
{
    // Book 5 does not exist, yet its contact 40 still counts as the highest number, so the active
    // book gets 41.
    ws.SaveContactValue(5, 40, "FirstName", "other book");
    ws.assignNewContactNo();
    EXPECT_EQ(ws.book().activeContactNo(), 41);
}

TEST_F(StoreFixture, ValuesAreUpsertedAndReadBackUnchanged)
{
    // Each value must come back exactly as saved. The set covers an apostrophe, SQL text, an empty
    // string, a character outside the BMP and a CR LF pair.
    const QString tricky[] = {"O'Brien", "'); DROP TABLE CONTACTS; --", "", "Ünïcødé 😀", "line1\r\nline2"};
    for (const QString &value : tricky) {
        ws.SaveContactValue(1, 1, "Notes", value);
        EXPECT_EQ(ws.GetContactValue(1, 1, "Notes"), value);
    }
    ws.SaveContactValue(1, 1, "FirstName", "first");
    ws.SaveContactValue(1, 1, "FirstName", "second");
    EXPECT_EQ(ws.GetContactValue(1, 1, "FirstName"), "second");
    EXPECT_EQ(ws.GetContactValue(1, 1, "Photo"), ""); // never stored

    // Notes and FirstName were each saved several times, yet only two rows exist, so a save of an
    // existing type replaces its row.
    Statement count = ws.database().prepare("select count(*) from CONTACTS where CONTACTNO=1;");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 2); // one row per type
}

TEST_F(StoreFixture, BookNamesWithApostrophesAndDuplicateNames)
{
    // Inside an SQL literal a doubled apostrophe stands for one apostrophe.
    ws.database().exec("insert into BOOKS (BOOKNAME) values ('O''Brien''s book');");
    ws.database().exec("insert into BOOKS (BOOKNAME) values ('My Address Book');");
    ws.LoadBooks(); // read anew, not added to the list read at the start
    EXPECT_EQ(ws.book().books(), (QStringList {"My Address Book", "O'Brien's book", "My Address Book"}));

    ws.findActiveBookNo("O'Brien's book");
    EXPECT_EQ(ws.book().activeBookNo(), 2);
    ws.findActiveBookNo("My Address Book");
    EXPECT_EQ(ws.book().activeBookNo(), 3); // the last match wins
    ws.findActiveBookNo("my address book");
    EXPECT_EQ(ws.book().activeBookNo(), 3); // case counts: no match, unchanged
}

TEST_F(StoreFixture, TransactionRollsBackOnError)
{
    // The transaction is destroyed without a commit while the exception unwinds, so the save of
    // contact 9 is rolled back.
    try {
        Transaction t(ws.database());
        ws.SaveContactValue(1, 9, "FirstName", "gone");
        throw DatabaseError("simulated");
    } catch (const DatabaseError &) {
    }
    EXPECT_EQ(ws.GetContactValue(1, 9, "FirstName"), "");
    {
        Transaction t(ws.database());
        ws.SaveContactValue(1, 9, "FirstName", "kept");
        t.commit();
    }
    EXPECT_EQ(ws.GetContactValue(1, 9, "FirstName"), "kept");
}

TEST_F(StoreFixture, SchemaOnAnExistingDatabaseReportsTheSqliteError)
{
    // The failure comes back as the SQLite message text, not as an exception.
    EXPECT_EQ(ws.createEmptyTables(), "table BOOKS already exists");
}

TEST_F(StoreFixture, VacuumInsideATransactionIsIgnored)
{
    // The test passes as long as neither the vacuum nor the commit afterwards throws.
    Transaction t(ws.database());
    ws.DatabaseVacuum();
    t.commit();
}

TEST(ContactStoreWithoutTables, EveryOperationFailsQuietly)
{
    // Without the template the workspace starts on a database with no tables, so every query
    // fails.
    testsupport::ProgramFolder folder(/*withTemplate=*/false);
    Workspace ws;
    ws.Start(folder.options());
    ws.FirstLoad();
    EXPECT_TRUE(ws.book().books().isEmpty());
    EXPECT_EQ(ws.book().activeBookNo(), 0);
    ws.book().setActiveContactNo(5);
    ws.assignNewContactNo();
    // The failed lookup leaves the active contact number as it was.
    EXPECT_EQ(ws.book().activeContactNo(), 5);
    ws.SaveContactValue(0, 1, "FirstName", "x");
    EXPECT_EQ(ws.GetContactValue(0, 1, "FirstName"), "");
    ws.DeleteActiveContact();
}

TEST(ContactStoreOnGarbage, NotADatabaseFailsQuietly)
{
    testsupport::ProgramFolder folder(false);
    // 4096 'z' bytes do not form a valid SQLite file header.
    testsupport::writeFile(folder.file("empty.db"), QByteArray(4096, 'z'));
    Workspace ws;
    ws.Start(folder.options());
    ws.FirstLoad();
    EXPECT_TRUE(ws.book().books().isEmpty());
    EXPECT_EQ(ws.GetContactValue(1, 1, "FirstName"), "");
}

TEST(SqlQuote, DoublesInnerQuotes)
{
    // The result is the text wrapped in single quotes, with each inner quote doubled: "''" becomes
    // 2 outer quotes plus 4 inner ones, 6 in all.
    EXPECT_EQ(SqlQuote("O'Brien"), "'O''Brien'");
    EXPECT_EQ(SqlQuote(""), "''");
    EXPECT_EQ(SqlQuote("''"), "''''''");
}

TEST_F(StoreFixture, Utf8BindingsStoreTextAsTextBindingsDo)
{
    Database &db = ws.database();
    const QByteArray accented = QStringLiteral("Zoë ✓ 𝄞").toUtf8();
    const struct {
        int contactNo;
        QByteArrayView bytes;
        QString stored;
    } cases[] = {
        {1, accented, QStringLiteral("Zoë ✓ 𝄞")},
        {2, QByteArrayView(), QString()}, // a null view is an empty text, not NULL
        {3, QByteArrayView(""), QString()},
    };
    for (const auto &c : cases) {
        db.prepare("insert into CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) values (1, ?, 'Notes', ?);")
            .bind(1, c.contactNo)
            .bindUtf8(2, c.bytes)
            .run();
        // The first column tells an empty text apart from NULL, which the text read alone could
        // not do.
        Statement q
            = db.prepare("select INFOVALUE is null, INFOVALUE from CONTACTS where CONTACTNO=? and INFOTYPE='Notes';");
        q.bind(1, c.contactNo);
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.integer(0), 0) << c.contactNo;
        EXPECT_EQ(q.text(1), c.stored) << c.contactNo;
    }
}
