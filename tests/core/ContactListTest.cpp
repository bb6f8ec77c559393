#include "core/list/ContactList.h"

#include "core/list/ListText.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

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
            ws.ActiveContactNoBul();
            const int no = ws.ActiveContactNo;
            const QString values[] = {p.first, p.middle, p.last, p.phone};
            const char *types[] = {"FirstName", "MiddleName", "LastName", "Phone1"};
            for (int i = 0; i < 4; ++i) {
                if (!values[i].isEmpty())
                    ws.SaveContactValue(ws.ActiveBookNo, no, types[i], values[i]);
            }
        }
    }

    QStringList load(const QString &letter, const QString &search, bool byLastName = false)
    {
        ws.List.LetterFilter = letter;
        ws.List.SearchText = search;
        ws.SortByLastName = byLastName;
        ws.LoadNow();
        QStringList captions;
        for (size_t i = 0; i < ws.List.ListRows.size(); ++i)
            captions << ws.List.Caption(i, byLastName);
        return captions;
    }
};

} // namespace

TEST(ListText, NamesAndTests)
{
    EXPECT_EQ(ListText::BuildFullName("John", "", "Smith"), "John Smith");
    EXPECT_EQ(ListText::BuildFullName(" a ", "", ""), " a "); // not trimmed
    EXPECT_EQ(ListText::BuildFullName("", "", ""), "");

    EXPECT_EQ(ListText::BuildFullName2("Ann", "Marie", ""), "Ann Marie");
    EXPECT_EQ(ListText::BuildFullName2("", "Jo", "Lee"), "Lee,  Jo");
    EXPECT_EQ(ListText::BuildFullName2("John", "", "Adams"), "Adams, John");
    EXPECT_EQ(ListText::BuildFullName2("", "", " Baker\t"), "Baker");

    EXPECT_TRUE(ListText::TextContains("John Smith", "n sm"));
    EXPECT_TRUE(ListText::TextContains("John Smith", "SMITH"));
    EXPECT_FALSE(ListText::TextContains("ÉLAN", "élan")); // only A-Z fold
    EXPECT_TRUE(ListText::StartsWithDigit("2Pac"));
    EXPECT_FALSE(ListText::StartsWithDigit("+49"));
}

TEST(ListText, CompareTextFoldsAsciiOnly)
{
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
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(ListText, ThousandsFollowTheLocale)
{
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
    EXPECT_EQ(load("B", ""), (QStringList {"bill", "Bob Stone"}));
    const QStringList all = {"(Unnamed)", "+49 Hotline", "2Pac", "anna", "bill", "Bob Stone", "Carl", "Émile", "éva"};
    EXPECT_EQ(load("B", ""), all);
    EXPECT_TRUE(ws.List.LetterFilter.isEmpty()); // the second click on B removed the filter
    EXPECT_EQ(load("C", ""), QStringList {"Carl"});
    EXPECT_EQ(load("#", ""), QStringList {"2Pac"});
    EXPECT_EQ(load("A", ""), QStringList {"anna"});
    EXPECT_EQ(load("?", ""), QStringList {}); // not a letter: matches nothing
}

TEST_F(ListFixture, RefreshKeepsTheLetterFilter)
{
    add({{"Bob", "", ""}, {"Carl", "", ""}});
    EXPECT_EQ(load("B", "").size(), 1);
    ws.RefreshDatabase(); // as after a deletion
    ws.LoadNow();
    EXPECT_EQ(ws.List.ListRows.size(), 1u);
}

TEST_F(ListFixture, SearchLooksAtNamesOnly)
{
    add({{"John", "", "Smith", "john@example.com"}, {"Mary", "", "Jones"}});
    ws.SaveContactValue(1, 1, "Email1", "john@example.com");
    EXPECT_EQ(load("", "n sm"), QStringList {"John Smith"});
    EXPECT_EQ(load("", "SMITH"), QStringList {"John Smith"});
    EXPECT_TRUE(load("", "john@example.com").isEmpty());
    EXPECT_EQ(load("J", "o"), QStringList {"John Smith"}); // both filters
    EXPECT_TRUE(load("", QString(10000, QChar(0x01))).isEmpty());
}

TEST_F(ListFixture, SortOrders)
{
    add({{"John", "", "Baker"}, {"_under", "", ""}, {"9lives", "", ""}, {"", "", "", "555"}, {"Zed", "", ""},
        {"John", "", "Adams"}, {"amy", "", ""}});
    EXPECT_EQ(load("", ""), (QStringList {"(Unnamed)", "9lives", "amy", "John Adams", "John Baker", "Zed", "_under"}));
    EXPECT_EQ(load("", "", true),
        (QStringList {"Adams, John", "Baker, John", "(Unnamed)", "9lives", "amy", "Zed", "_under"}));
}

TEST_F(ListFixture, DuplicatesIgnoreCaseNotSpacing)
{
    add({{"John", "", "Smith", "1"}, {"john", "", "smith", "2"}, {"JOHN", "", "SMITH"}, {"John ", " Smith"},
        {"", "", "", "1"}, {"", "", "", "555"}, {"", "", "", "2"}, {"Ann", "", ""}});
    load("", "");
    const QList<int> marked = ws.List.FindDuplicates(QLocale(QLocale::English));
    QStringList names;
    for (int row : marked)
        names << ws.List.ListRows[size_t(row)].FFullName;
    // The first listed of each name stays; "John  Smith" has two blanks.
    EXPECT_EQ(names, (QStringList {"", "", "john smith", "JOHN SMITH"}));
}

TEST_F(ListFixture, DeletingListRowsRemovesOnlyThoseContacts)
{
    add({{"Anna", "", ""}, {"Albert", "", ""}, {"Bob", "", ""}});
    load("A", "");
    ws.DeleteListRows({0, 1});
    EXPECT_TRUE(ws.UnsavedChanges);
    EXPECT_TRUE(ws.List.NewContactAfterLoad);
    EXPECT_EQ(load("", ""), QStringList {"Bob"});
}

TEST(ContactListWithoutTables, LoadFailsQuietly)
{
    testsupport::ProgramFolder folder(false);
    Workspace ws;
    ws.Start(folder.options());
    ws.FirstLoad();
    EXPECT_FALSE(ws.LoadNow());
    EXPECT_TRUE(ws.List.ListRows.empty());
}
