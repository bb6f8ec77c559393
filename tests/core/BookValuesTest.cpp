/*
 * Checks that BookValues, built over a ContactReader for one book number, answers Read and
 * ReadRows exactly as the reader does for that book, and still does after the store changes. The
 * fixture starts a workspace and writes single values through SaveContactValue. Each test stores
 * rows, builds the reader and then BookValues over it, and compares the two. isCurrent tells
 * whether the store has changed since BookValues was built: it stays true across reads and turns
 * false after a later save.
 */
#include "core/store/BookValues.h"

#include "core/store/ContactReader.h"
#include "core/store/Database.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class BookValuesTest : public ::testing::Test {
protected:
    Workspace &ws() { return m_ws.ws; }
    int book() { return ws().book().activeBookNo(); }
    void save(int bookNo, int contactNo, const char *type, const QString &value)
    {
        // The type goes in as Latin-1, so every type name passed here must be plain ASCII.
        ws().SaveContactValue(bookNo, contactNo, QString::fromLatin1(type), value);
    }

    testsupport::StartedWorkspace m_ws;
};

TEST_F(BookValuesTest, ReadsWhatTheContactReaderReads)
{
    // Stored out of contact order, with rows the reader must skip or keep
    // apart: a foreign type, a type in the wrong case, another book, an
    // empty value and a NULL one.
    save(book(), 5, "LastName", QStringLiteral("Stored first"));
    save(book(), 1, "FirstName", QStringLiteral("Ann"));
    save(book(), 1, "Notes", QStringLiteral("a\r\nb"));
    save(book(), 1, "Phone2", QString());
    save(book(), 1, "Nickname", QStringLiteral("not a type"));
    save(book(), 1, "firstname", QStringLiteral("wrong case"));
    save(book() + 1, 1, "LastName", QStringLiteral("other book"));
    save(book(), 2, "Photo", QStringLiteral("Zoë ✓ 𝄞"));
    save(book(), 5, "FirstName", QStringLiteral("Later"));
    Database &db = ws().database();
    // A raw insert puts an SQL NULL into INFOVALUE for contact 4, a row that SaveContactValue is
    // not used for.
    db.prepare("insert into CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) values (?, 4, 'Email1', NULL);")
        .bind(1, book())
        .run();

    ContactReader reader(db);
    BookValues values(reader, book());
    ASSERT_TRUE(values.isCurrent());
    // Numbers 0, 3 and 6 have no rows in this book, so the empty answers must match too.
    for (const int no : {0, 1, 2, 3, 4, 5, 6}) {
        const ContactValues got = values.Read(no);
        const ContactRows gotRows = values.ReadRows(no);
        const ContactValues want = reader.Read(book(), no);
        const ContactRows wantRows = reader.ReadRows(book(), no);
        for (int i = 0; i < InfoTypes::kCount; ++i) {
            const std::string where = std::to_string(no) + " " + InfoTypes::all()[size_t(i)].toStdString();
            EXPECT_EQ(got[i], want[i]) << where;
            // Nullness is compared on its own because QString's equality counts a null string
            // equal to an empty one.
            EXPECT_EQ(got[i].isNull(), want[i].isNull()) << where;
            EXPECT_EQ(gotRows.values[size_t(i)], wantRows.values[size_t(i)]) << where;
        }
    }
    EXPECT_TRUE(values.isCurrent());
    EXPECT_EQ(values.Read(2).value(QStringLiteral("Photo")), QStringLiteral("Zoë ✓ 𝄞"));
    // The NULL row of contact 4 still yields a present entry, so a stored row is told apart from a
    // missing one.
    EXPECT_TRUE(values.ReadRows(4).values[size_t(InfoTypes::indexOf(QStringLiteral("Email1")))].has_value());
}

TEST_F(BookValuesTest, AWriteAfterTheReadIsSeen)
{
    save(book(), 1, "FirstName", QStringLiteral("Ann"));
    save(book(), 2, "FirstName", QStringLiteral("Bob"));
    ContactReader reader(ws().database());
    BookValues values(reader, book());
    EXPECT_EQ(values.Read(1).value(QStringLiteral("FirstName")), QStringLiteral("Ann"));

    save(book(), 1, "FirstName", QStringLiteral("Anna"));
    save(book(), 3, "LastName", QStringLiteral("New"));
    // Although BookValues is stale after the saves, Read still returns the new values, including
    // those of contact 3, which did not exist when BookValues was built.
    EXPECT_FALSE(values.isCurrent());
    EXPECT_EQ(values.Read(1).value(QStringLiteral("FirstName")), QStringLiteral("Anna"));
    EXPECT_EQ(values.Read(2).value(QStringLiteral("FirstName")), QStringLiteral("Bob"));
    EXPECT_EQ(values.ReadRows(3).values[size_t(InfoTypes::indexOf(QStringLiteral("LastName")))], QStringLiteral("New"));
}

} // namespace
