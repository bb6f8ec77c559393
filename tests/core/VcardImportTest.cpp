/*
 * Runs VCardImporter against a fresh database copy per test and checks progress reports, contact
 * numbering, cancellation and the handling of database errors. The fixture opens a copy of
 * empty.db, builds card lines, and imports them into a book through a progress callback that
 * records each value. Results are then read back by raw SQL or through ContactStore.
 */
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/vcard/VCardImporter.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class VcardImport : public ::testing::Test {
protected:
    // Each test works on its own copy of empty.db, so rows never carry over between tests; the
    // ASSERT stops the test if the copy fails.
    void SetUp() override
    {
        const QString path = m_folder.file(QStringLiteral("work.db"));
        ASSERT_TRUE(QFile::copy(m_folder.file(QStringLiteral("empty.db")), path));
        m_db.setFile(path);
        m_db.open();
    }

    // n cards whose N line names card k as Last<k>;First<k>, each with the optional extra line.
    static LineList cards(int n, const QString &extra = QString())
    {
        LineList lines;
        for (int k = 1; k <= n; ++k) {
            lines.append(u"BEGIN:VCARD");
            lines.append(QString(QStringLiteral("N:Last%1;First%1")).arg(k));
            if (!extra.isEmpty())
                lines.append(extra);
            lines.append(u"END:VCARD");
        }
        return lines;
    }

    // The callback records each value when asked and returns true every time, so the import never
    // stops on its own.
    VCardImportResult import(const LineList &lines, std::vector<int> *progress = nullptr, int bookNo = 1)
    {
        VCardImporter importer(m_db, bookNo, u',');
        return importer.importVCardFiles(lines, [progress](int p) {
            if (progress)
                progress->push_back(p);
            return true;
        });
    }

    // First column of the first row, or -1 when the query gives no row.
    qint64 scalar(const char *sql)
    {
        Statement q = m_db.prepare(sql);
        return q.step() ? q.integer(0) : -1;
    }

    QString value(int contactNo, const char *type)
    {
        return m_store.GetContactValue(1, contactNo, QString::fromLatin1(type));
    }

    testsupport::ProgramFolder m_folder;
    Database m_db;
    // Declared after m_db, so the database exists before the store is built on it.
    ContactStore m_store {m_db};
};

} // namespace

TEST_F(VcardImport, ReportsProgressOnlyWhenItChanges)
{
    std::vector<int> three;
    import(cards(3), &three);
    // With three cards the reports between 20 and 80 move by 20 per card, each value once.
    EXPECT_EQ(three, (std::vector<int> {0, 20, 40, 60, 80, 90, 0}));

    std::vector<int> thousand;
    import(cards(1000), &thousand);
    // With 1000 cards each percent from 21 to 80 is reported once, although many cards share a
    // percent.
    std::vector<int> expected {0, 20};
    for (int p = 21; p <= 80; ++p)
        expected.push_back(p);
    expected.insert(expected.end(), {90, 0});
    EXPECT_EQ(thousand, expected);

    std::vector<int> none;
    const VCardImportResult empty = import(LineList {u"", u"garbage"}, &none);
    // Lines with no card still give the fixed steps 0, 20, 90 and 0, no records and no last
    // number.
    EXPECT_EQ(none, (std::vector<int> {0, 20, 90, 0}));
    EXPECT_EQ(empty.records, 0);
    EXPECT_EQ(empty.lastContactNo, 0);
}

TEST_F(VcardImport, NumbersNewContactsAfterTheHighestInAnyBook)
{
    // Contact 7 in book 2 makes 8 the first free number in book 1.
    m_store.SaveContactValue(2, 7, "FirstName", "other book");
    const LineList lines {u"BEGIN:VCARD", u"N:Doe;John", u"TEL:1", u"END:VCARD", u"BEGIN:VCARD",
        u"END:VCARD", // nothing to store
        u"BEGIN:VCARD", u"FN:Ann", u"EMAIL:a@x", u"END:VCARD"};
    const VCardImportResult r = import(lines);
    // The empty card counts as a record but gets no number, so Doe is 8 and Ann is 9.
    EXPECT_EQ(r.records, 3);
    EXPECT_EQ(r.lastContactNo, 9);
    // N:Doe;John gives LastName and FirstName and TEL:1 gives Phone1; Ann's card gives FirstName
    // and Email1: five values.
    EXPECT_EQ(value(8, "LastName"), "Doe");
    EXPECT_EQ(value(8, "Phone1"), "1");
    EXPECT_EQ(value(9, "FirstName"), "Ann");
    EXPECT_EQ(value(9, "Email1"), "a@x");
    // Only non-empty values are stored, and beside them the lines they
    // came from, one row per contact.
    EXPECT_EQ(scalar("select count(*) from CONTACTS where BOOKNO=1 and INFOTYPE<>'SourceLines';"), 5);
    EXPECT_EQ(scalar("select count(*) from CONTACTS where BOOKNO=1 and INFOTYPE='SourceLines';"), 2);

    // The same lines again are new contacts.
    EXPECT_EQ(import(lines).lastContactNo, 11);
    EXPECT_EQ(value(10, "LastName"), "Doe");
}

TEST_F(VcardImport, CancelledImportLeavesNothing)
{
    VCardImporter importer(m_db, 1, u',');
    // The callback refuses once progress reaches 50, partway through the cards.
    const VCardImportResult r = importer.importVCardFiles(cards(100), [](int p) { return p < 50; });
    EXPECT_TRUE(r.cancelled);
    // Contacts stored before the cancel are removed as well.
    EXPECT_EQ(scalar("select count(*) from CONTACTS;"), 0);
}

TEST_F(VcardImport, ValueThatFailsIsSkipped)
{
    // RAISE(ABORT) fails only the insert of the value 'bad'; the transaction goes on.
    m_db.exec("CREATE TRIGGER refuse BEFORE INSERT ON CONTACTS WHEN NEW.INFOVALUE = 'bad' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const VCardImportResult r = import(cards(3, QStringLiteral("ORG:bad")));
    // Each of the three cards keeps its number and its two name values: 3 × 2 = 6.
    EXPECT_EQ(r.lastContactNo, 3);
    EXPECT_EQ(scalar("select count(*) from CONTACTS where INFOTYPE<>'SourceLines';"), 6);
}

TEST_F(VcardImport, ErrorThatEndsTheTransactionRollsEverythingBack)
{
    // RAISE(ROLLBACK) ends the transaction the way a full disk does.
    m_db.exec("CREATE TRIGGER fail BEFORE INSERT ON CONTACTS WHEN NEW.INFOVALUE = 'Last3' "
              "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END;");
    // The third card's last name ends the transaction, and the importer throws.
    EXPECT_THROW(import(cards(5)), DatabaseError);
    // Nothing from the first two cards survives.
    EXPECT_EQ(scalar("select count(*) from CONTACTS;"), 0);
    // The connection is usable afterwards.
    EXPECT_EQ(import(cards(1)).lastContactNo, 1);
}
