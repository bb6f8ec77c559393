/*
 * Tests the contact list at two levels. ListText's name joining, search, comparison and number
 * formatting are checked directly. ContactList's sorts are checked against a plain stable sort on
 * CompareText, and against rows placed one at a time with RowBefore. Through ListFixture on a
 * started workspace, the tests cover the letter filter and its toggle, name-only search, both sort
 * orders, duplicates, deleting rows and a failed delete. ListFixture's add gives each person a new
 * contact number and saves the non-empty fields; load sets the filters and sort, runs LoadNow and
 * returns the captions in list order.
 */
#include "core/list/ContactList.h"

#include "core/store/DatabaseError.h"
#include "core/text/ListText.h"
#include "core/text/TextTrim.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

struct Person {
    Person(QString f, QString m = {}, QString l = {}, QString p = {})
        : first(std::move(f)), middle(std::move(m)), last(std::move(l)), phone(std::move(p))
    {
    }
    QString first, middle, last, phone;
};

struct ListFixture : ::testing::Test {
    testsupport::StartedWorkspace started;
    Workspace &ws = started.ws;

    void add(const QList<Person> &people)
    {
        for (const Person &p : people) {
            // assignNewContactNo makes the new number the active contact, which is read back on
            // the next line.
            ws.assignNewContactNo();
            const int no = ws.book().activeContactNo();
            const QString values[] = {p.first, p.middle, p.last, p.phone};
            const char *types[] = {"FirstName", "MiddleName", "LastName", "Phone1"};
            for (int i = 0; i < 4; ++i) {
                // Empty fields get no row, so a person with only a phone has no name at all and
                // lists as "(Unnamed)".
                if (!values[i].isEmpty())
                    ws.SaveContactValue(ws.book().activeBookNo(), no, types[i], values[i]);
            }
        }
    }

    QStringList load(const QString &letter, const QString &search, bool byLastName = false)
    {
        ws.book().setLetterFilter(letter);
        ws.book().setSearchText(search);
        ws.book().setSortByLastName(byLastName);
        // Loading with the same letter as the last load removes the filter (see the toggle test),
        // so calling load twice with one letter is not a plain repeat.
        ws.LoadNow();
        QStringList captions;
        for (size_t i = 0; i < ws.book().list().ListRows.size(); ++i)
            captions << ws.book().list().Caption(i, byLastName);
        return captions;
    }
};

// A name from a few letters in both cases, NUL, blanks and a non-ASCII
// letter, up to 20 pieces long: the texts where sorting goes wrong.
std::string randomName(std::mt19937 &random)
{
    // The NUL piece is built with an explicit length, since a "\0" literal read as a C string is
    // empty. "é" takes two bytes in UTF-8.
    static const std::string pieces[] = {"a", "A", "b", " ", "\t", std::string(1, '\0'), "é"};
    std::string text;
    // The name has 0 to 20 pieces; since "é" takes two bytes, that is up to 40 bytes.
    const int length = int(random() % 21);
    for (int i = 0; i < length; ++i)
        text += pieces[random() % 7];
    return text;
}

} // namespace

TEST(ListText, NamesAndTests)
{
    // Empty parts are skipped, so a single blank joins John and Smith.
    EXPECT_EQ(ListText::BuildFullName("John", "", "Smith"), "John Smith");
    EXPECT_EQ(ListText::BuildFullName(" a ", "", ""), " a "); // not trimmed
    EXPECT_EQ(ListText::BuildFullName("", "", ""), "");

    EXPECT_EQ(ListText::BuildLastNameFirst(u"Ann", u"Marie", u""), "Ann Marie");
    // With no first name, the blank before the middle name stays, giving two blanks after the
    // comma. With no last name, the order is first name, then middle name.
    EXPECT_EQ(ListText::BuildLastNameFirst(u"", u"Jo", u"Lee"), "Lee,  Jo");
    EXPECT_EQ(ListText::BuildLastNameFirst(u"John", u"", u"Adams"), "Adams, John");
    // A lone last name is trimmed of blank and tab and gets no comma.
    EXPECT_EQ(ListText::BuildLastNameFirst(u"", u"", u" Baker\t"), "Baker");

    EXPECT_TRUE(ListText::TextContains(u"John Smith", u"n sm"));
    EXPECT_TRUE(ListText::TextContains(u"John Smith", u"SMITH"));
    EXPECT_FALSE(ListText::TextContains(u"ÉLAN", u"élan")); // only A-Z fold
    EXPECT_TRUE(ListText::StartsWithDigit(u"2Pac"));
    EXPECT_FALSE(ListText::StartsWithDigit(u"+49"));
}

TEST(ListText, RowFromStoredNames)
{
    const struct {
        const char *first, *middle, *last;
        const char16_t *full, *last2;
        const char16_t *firstPart, *middlePart, *lastPart;
    } cases[] = {
        {"John", "Q", "Smith", u"John Q Smith", u"Smith, John Q", u"John", u"Q", u"Smith"},
        {"", "Jo", "Lee", u"Jo Lee", u"Lee,  Jo", u"", u"Jo", u"Lee"},
        {"Ann", "Marie", "", u"Ann Marie", u"Ann Marie", u"Ann", u"Marie", u""},
        {"", "", "", u"", u"", u"", u"", u""},
        {"Zoë", "", "Øster 😀", u"Zoë Øster 😀", u"Øster 😀, Zoë", u"Zoë", u"", u"Øster 😀"},
        // A broken sequence ends its own part only.
        {"Ab\xC3", "", "Cd", u"Ab\uFFFD Cd", u"Cd, Ab\uFFFD", u"Ab\uFFFD", u"", u"Cd"},
    };
    for (const auto &c : cases) {
        const ListRow row = ListRow::FromUtf8(7, c.first, c.middle, c.last);
        EXPECT_EQ(row.contactNo, 7);
        EXPECT_EQ(row.fullName, QStringView(c.full)) << c.first;
        EXPECT_EQ(row.lastNameFirst(), QStringView(c.last2)) << c.first;
        EXPECT_EQ(row.firstName(), QStringView(c.firstPart)) << c.first;
        EXPECT_EQ(row.middleName(), QStringView(c.middlePart)) << c.first;
        EXPECT_EQ(row.lastName(), QStringView(c.lastPart)) << c.first;
    }
}

TEST(ListText, CompareTextFoldsAsciiOnly)
{
    // The signs fit letters compared folded to upper case: '_' (0x5F) comes after 'Z' (0x5A), so
    // "_x" follows "Zed", and '9' (0x39) comes before 'A' (0x41).
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"adam smith", "Adam Smith", 0},
        {"Adam", "Adams", -1},
        {"_x", "Zed", 1},
        {"9", "A", -1},
        {"b", "A", 1},
        {"", "a", -1},
        {"é", "z", 1},
        {"Zoe", "zoe", 0},
    };
    for (const auto &c : cases) {
        const int r = ListText::CompareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // This reduces r to -1, 0 or 1, so only its sign is checked.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(ContactListSort, MatchesTheTextComparison)
{
    // Random names from a few letters in both cases, NUL, blanks and a
    // non-ASCII letter, as long as 20 code units: the packed prefixes must
    // never order rows differently from the plain comparison, and equal
    // rows keep their order.
    std::mt19937 random(7);
    // The fixed seed gives the same 3000 names on every run, so a failure repeats.
    const auto name = [&] { return randomName(random); };
    ContactList list;
    for (int no = 1; no <= 3000; ++no) {
        const std::string first = name(), last = random() % 4 == 0 ? std::string() : name();
        // Views with explicit sizes keep embedded NULs that a plain char pointer would cut off.
        list.ListRows.push_back(ListRow::FromUtf8(no, QByteArrayView(first.data(), qsizetype(first.size())), {},
            QByteArrayView(last.data(), qsizetype(last.size()))));
    }
    const std::vector<ListRow> original = list.ListRows;
    const auto numbers = [](const std::vector<ListRow> &rows) {
        QList<int> out;
        for (const ListRow &r : rows)
            out << r.contactNo;
        return out;
    };
    const auto byFull
        = [](const ListRow &a, const ListRow &b) { return ListText::CompareText(a.fullName, b.fullName) < 0; };
    // Rows with a trimmed last name come before rows without one. Then the last names are
    // compared, and ties fall back to the full-name order.
    const auto byLast = [&](const ListRow &a, const ListRow &b) {
        const QStringView la = TrimControl(a.lastName()), lb = TrimControl(b.lastName());
        if (la.isEmpty() != lb.isEmpty())
            return lb.isEmpty();
        if (const int c = ListText::CompareText(la, lb); c != 0)
            return c < 0;
        return byFull(a, b);
    };

    std::vector<ListRow> expected = original;
    // stable_sort keeps equal rows in input order, and SortByFullName must match that order.
    std::stable_sort(expected.begin(), expected.end(), byFull);
    list.SortByFullName();
    EXPECT_EQ(numbers(list.ListRows), numbers(expected));

    // The rows go back to their unsorted order, so the last-name sort starts from the same input.
    list.ListRows = original;
    expected = original;
    std::stable_sort(expected.begin(), expected.end(), byLast);
    list.SortByLastName();
    EXPECT_EQ(numbers(list.ListRows), numbers(expected));
}

// A list brought up to date places each written contact's row on its own:
// rows placed one at a time, in any order, must stand where the sort of a
// load puts them.
TEST(ContactListSort, RowsPlacedOneByOneStandWhereTheSortPutsThem)
{
    std::mt19937 random(11);
    const auto name = [&] { return randomName(random); };
    std::vector<ListRow> rows;
    for (int no = 1; no <= 1500; ++no) {
        const std::string first = name(), last = random() % 4 == 0 ? std::string() : name();
        rows.push_back(ListRow::FromUtf8(no, QByteArrayView(first.data(), qsizetype(first.size())), {},
            QByteArrayView(last.data(), qsizetype(last.size()))));
    }
    std::vector<ListRow> shuffled = rows;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const bool byLastName : {false, true}) {
        std::vector<ListRow> sorted = rows;
        ContactList::SortRows(sorted, byLastName);
        std::vector<ListRow> placed;
        for (const ListRow &row : shuffled) {
            // lower_bound puts the row ahead of every row it is not after, and the shuffled order
            // is not contact order. So the placed list can match SortRows only where RowBefore and
            // the sort settle equal names the same way.
            const auto at = std::lower_bound(placed.begin(), placed.end(), row,
                [byLastName](const ListRow &a, const ListRow &b) { return ContactList::RowBefore(a, b, byLastName); });
            placed.insert(at, row);
        }
        ASSERT_EQ(placed.size(), sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(placed[i].contactNo, sorted[i].contactNo) << "row " << i << " by last name " << byLastName;
    }
}

TEST(ListText, ThousandsFollowTheLocale)
{
    // The default locale is set for each check and put back to C at the end, so no later test
    // formats in this locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ListText::FormatThousands(12345), "12,345");
    EXPECT_EQ(ListText::FormatThousands(1234567), "1,234,567");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ListText::FormatThousands(12345), "12.345");
    QLocale::setDefault(QLocale::c());
}

TEST_F(ListFixture, LetterFilterAndItsToggle)
{
    add({{"Bob", "", "Stone"}, {"bill", "", ""}, {"Carl", "", ""}, {"2Pac", "", ""}, {"+49 Hotline", "", ""},
        {"Émile", "", ""}, {"éva", "", ""}, {"", "", "", "555-1234"}, {"anna", "", ""}});
    // The letter matches either case: "bill" and "Bob" both begin with B, and "bill" sorts first
    // because "BILL" < "BOB".
    EXPECT_EQ(load("B", ""), (QStringList {"bill", "Bob Stone"}));
    const QStringList all = {"(Unnamed)", "+49 Hotline", "2Pac", "anna", "bill", "Bob Stone", "Carl", "Émile", "éva"};
    // The captions are in full-name order. "(Unnamed)" comes first because '(' 0x28 < '+' 0x2B <
    // '2' 0x32, and the non-ASCII names come last.
    EXPECT_EQ(load("B", ""), all);
    EXPECT_TRUE(ws.book().list().LetterFilter.isEmpty()); // the second click on B removed the filter
    EXPECT_EQ(load("C", ""), QStringList {"Carl"});
    // "#" picks names that start with a digit, so "+49 Hotline" is left out.
    EXPECT_EQ(load("#", ""), QStringList {"2Pac"});
    EXPECT_EQ(load("A", ""), QStringList {"anna"});
    EXPECT_EQ(load("?", ""), QStringList {}); // not a letter: matches nothing
}

TEST_F(ListFixture, RefreshKeepsTheLetterFilter)
{
    add({{"Bob", "", ""}, {"Carl", "", ""}});
    EXPECT_EQ(load("B", "").size(), 1);
    ws.RefreshDatabase(); // as after a deletion
    // This uses LoadNow, not load, because load would pass "B" again and toggle the filter off.
    ws.LoadNow();
    EXPECT_EQ(ws.book().list().ListRows.size(), 1u);
}

TEST_F(ListFixture, SearchLooksAtNamesOnly)
{
    add({{"John", "", "Smith", "john@example.com"}, {"Mary", "", "Jones"}});
    // Contact 1 of book 1 gets an e-mail, and Phone1 holds the same address, so the search below
    // misses it in two fields.
    ws.SaveContactValue(1, 1, "Email1", "john@example.com");
    EXPECT_EQ(load("", "n sm"), QStringList {"John Smith"});
    EXPECT_EQ(load("", "SMITH"), QStringList {"John Smith"});
    EXPECT_TRUE(load("", "john@example.com").isEmpty());
    EXPECT_EQ(load("J", "o"), QStringList {"John Smith"}); // both filters
    // A 10000-character search made of control characters matches nothing.
    EXPECT_TRUE(load("", QString(10000, QChar(0x01))).isEmpty());
}

TEST_F(ListFixture, SortOrders)
{
    add({{"John", "", "Baker"}, {"_under", "", ""}, {"9lives", "", ""}, {"", "", "", "555"}, {"Zed", "", ""},
        {"John", "", "Adams"}, {"amy", "", ""}});
    // '_' sorts after the letters under the upper-case fold, and "(Unnamed)" stands for the
    // contact that has only a phone.
    EXPECT_EQ(load("", ""), (QStringList {"(Unnamed)", "9lives", "amy", "John Adams", "John Baker", "Zed", "_under"}));
    // Sorted by last name, rows that have one come first, and the rest follow in full-name order.
    EXPECT_EQ(load("", "", true),
        (QStringList {"Adams, John", "Baker, John", "(Unnamed)", "9lives", "amy", "Zed", "_under"}));
}

TEST_F(ListFixture, NamesAddedLaterAndEqualNames)
{
    // Contact 1 gets its names after contact 2 was stored, so its rows lie
    // apart in the table; equal names list by contact number.
    add({{"", "", "", "555"}, {"Bea", "", "Stone", "1"}, {"bea", "", "stone", "2"}});
    ws.SaveContactValue(ws.book().activeBookNo(), 1, "LastName", "Abel");
    ws.SaveContactValue(ws.book().activeBookNo(), 1, "FirstName", "Zack");
    load("", "");
    QList<int> numbers;
    for (const ListRow &row : ws.book().list().ListRows)
        numbers << row.contactNo;
    // Bea Stone and bea stone tie when case is ignored, so they keep contact order. Zack Abel,
    // contact 1, comes last by full name even though its name rows were written after theirs.
    EXPECT_EQ(numbers, (QList<int> {2, 3, 1}));
    EXPECT_EQ(load("", "", true), (QStringList {"Abel, Zack", "Stone, Bea", "stone, bea"}));
}

TEST_F(ListFixture, DuplicatesIgnoreCaseNotSpacing)
{
    // "John " and " Smith" give a full name with two blanks, which is a name of its own here. The
    // three phone-only contacts share the empty name.
    add({{"John", "", "Smith", "1"}, {"john", "", "smith", "2"}, {"JOHN", "", "SMITH"}, {"John ", " Smith"},
        {"", "", "", "1"}, {"", "", "", "555"}, {"", "", "", "2"}, {"Ann", "", ""}});
    load("", "");
    // FindDuplicates returns row indices; in each group of equal names, the first row is not
    // marked.
    const QList<int> marked = ws.book().list().FindDuplicates(QLocale(QLocale::English));
    QStringList names;
    for (int row : marked)
        names << ws.book().list().ListRows[size_t(row)].fullName;
    // The first listed of each name stays; "John  Smith" has two blanks.
    EXPECT_EQ(names, (QStringList {"", "", "john smith", "JOHN SMITH"}));
}

TEST_F(ListFixture, DeletingListRowsRemovesOnlyThoseContacts)
{
    add({{"Anna", "", ""}, {"Albert", "", ""}, {"Bob", "", ""}});
    // Filter A lists Anna and Albert as rows 0 and 1; Bob is outside it.
    load("A", "");
    ws.DeleteListRows({0, 1});
    EXPECT_TRUE(ws.book().unsavedChanges());
    EXPECT_TRUE(ws.book().list().NewContactAfterLoad);
    EXPECT_EQ(load("", ""), QStringList {"Bob"});
}

TEST_F(ListFixture, AFailedDeleteOfListRowsIsReportedAndDeletesNothing)
{
    add({{"Anna", "", ""}, {"Bob", "", ""}});
    load("", "");
    // A transaction left open on the connection: the batch cannot begin its own.
    ASSERT_TRUE(ws.openConnection());
    // The open transaction is left on the workspace's own connection.
    ws.database().exec("BEGIN;");
    EXPECT_THROW(ws.DeleteListRows({0}), DatabaseError);
    // The throw leaves the book as it was: the unsaved flag is not set, and the reload below shows
    // both contacts.
    EXPECT_FALSE(ws.book().unsavedChanges());
    EXPECT_FALSE(ws.database().isOpen()) << "the connection is closed after the failure too";
    EXPECT_EQ(load("", ""), (QStringList {"Anna", "Bob"}));
}

TEST(ContactListWithoutTables, LoadFailsQuietly)
{
    testsupport::ProgramFolder folder(false);
    Workspace ws;
    ws.Start(folder.options());
    ws.FirstLoad();
    // Without the tables, LoadNow reports failure by returning false rather than by throwing, and
    // no rows are listed.
    EXPECT_FALSE(ws.LoadNow());
    EXPECT_TRUE(ws.book().list().ListRows.empty());
}
