#include "core/list/ContactList.h"
#include "core/search/ContactSearchText.h"
#include "core/search/SearchFold.h"
#include "core/search/SearchQuery.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<const char *, QString>>;

struct SearchFixture : ::testing::Test {
    testsupport::StartedWorkspace started;
    Workspace &ws = started.ws;

    void add(const Values &values)
    {
        ws.assignNewContactNo();
        for (const auto &[type, value] : values)
            ws.SaveContactValue(
                ws.book().activeBookNo(), ws.book().activeContactNo(), QString::fromLatin1(type), value);
    }

    QStringList search(const QString &text, SearchMode mode, const QString &letter = {})
    {
        ws.book().setLetterFilter(letter);
        ws.book().forgetAppliedLetter();
        ws.book().setSearchText(text);
        ws.book().setSearchMode(mode);
        ws.LoadNow();
        QStringList captions;
        for (size_t i = 0; i < ws.book().list().ListRows.size(); ++i)
            captions << ws.book().list().Caption(i, false);
        return captions;
    }

    // A small book with a value in each kind of field.
    void addBook()
    {
        add({{"FirstName", "José"}, {"LastName", "García"}, {"Email1", "jose@example.com"},
            {"Phone1", "+34 91 555 01 23"}, {"Organization", "Bäckerei Müller GmbH;"}});
        add({{"FirstName", "Anna"}, {"LastName", "Müller"}, {"Title", "Chief Baker"},
            {"AddressWork", ";;Rue de la Paix 1;Paris;;75002;France"}, {"Phone2", "(030) 1234-567"}});
        add({{"FirstName", "Peter"}, {"LastName", "Smith"}, {"Notes", "Met at the ÉCOLE fair"},
            {"Website", "https://smith.example.org"}, {"Role", "Treasurer"},
            {"OtherProperties", "NICKNAME:Pete\nCATEGORIES:golf,friends\nTEL;TYPE=FAX:+1 555 777 8888"}});
        add({{"Phone1", "0170 5550101"}}); // no name: "(Unnamed)"
    }
};

} // namespace

TEST(SearchFold, FoldsCaseAccentsAndBlanks)
{
    const struct {
        const char16_t *text, *folded;
    } cases[] = {
        {u"José GARCÍA", u"jose garcia"},
        {u"  Müller \t GmbH ", u"muller gmbh"},
        {u"Straße", u"strasse"},
        {u"ÉCOLE", u"ecole"},
        {u"ﬁle №5", u"file no5"}, // compatibility forms
        {u"Øre", u"øre"}, // no decomposition: stays a letter of its own
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchFold::Fold(QStringView(c.text)), QString::fromUtf16(c.folded))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(SearchFold, PhoneLikeQueriesGiveDigits)
{
    const struct {
        const char16_t *text;
        const char16_t *digits; // nullptr: not phone-like
    } cases[] = {
        {u"0170 555-01", u"017055501"},
        {u"+49 (170) 555.01/2", u"49170555012"},
        {u"75002", u"75002"},
        {u"Paris 75002", nullptr},
        {u"+-()", nullptr},
        {u"jose", nullptr},
    };
    for (const auto &c : cases) {
        const SearchQuery query {QStringView(c.text)};
        EXPECT_EQ(query.digits(), c.digits ? QString::fromUtf16(c.digits) : QString())
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(ContactSearchText, HoldsEveryValueButPicturesAndSourceLines)
{
    ContactSearchText builder;
    builder.Add(u"FirstName", u"José");
    builder.Add(u"Organization", u"Bäckerei Müller GmbH;");
    builder.Add(u"Address", u";;Main St 1;Paris;;75002;");
    builder.Add(u"Phone1", u"+1 (555) 010-0");
    builder.Add(u"Photo", u"/9j/4AAQSkZJRg==");
    builder.Add(u"SourceLines", u"FN:Hidden Name");
    builder.Add(u"OtherProperties", u"NICKNAME:Jo\\, the Great\nPHOTO;ENCODING=b:AAAA\nTEL;TYPE=FAX:+1 555 0200");
    QString text;
    builder.TakeInto(text);
    EXPECT_EQ(text,
        "jose\nbackerei muller gmbh\nmain st 1 paris 75002\n+1 (555) 010-0\njo, the great\n+1 555 0200\n"
        "15550100\n15550200\n");
}

TEST_F(SearchFixture, FindsByEachKindOfValue)
{
    addBook();
    const struct {
        const char *text;
        SearchMode mode;
        QStringList found;
    } cases[] = {
        // Names only: the full name, A-Z folding case, accents counting.
        {"garcía", SearchMode::NamesOnly, {"José García"}},
        {"garcia", SearchMode::NamesOnly, {}},
        {"MÜLLER", SearchMode::NamesOnly, {}},
        {"smith", SearchMode::NamesOnly, {"Peter Smith"}},
        {"example.com", SearchMode::NamesOnly, {}},
        // All fields, accents and case ignored.
        {"jose", SearchMode::AllFields, {"José García"}},
        {"GARCIA", SearchMode::AllFields, {"José García"}},
        {"muller", SearchMode::AllFields, {"Anna Müller", "José García"}},
        {"jose@example", SearchMode::AllFields, {"José García"}},
        {"chief", SearchMode::AllFields, {"Anna Müller"}},
        {"paris 75002", SearchMode::AllFields, {"Anna Müller"}},
        {"ecole", SearchMode::AllFields, {"Peter Smith"}},
        {"smith.example", SearchMode::AllFields, {"Peter Smith"}},
        {"treasurer", SearchMode::AllFields, {"Peter Smith"}},
        {"pete", SearchMode::AllFields, {"Peter Smith"}},
        {"golf", SearchMode::AllFields, {"Peter Smith"}},
        // Phone numbers by their digits, whatever the spacing.
        {"915550123", SearchMode::AllFields, {"José García"}},
        {"91 555-0123", SearchMode::AllFields, {"José García"}},
        {"030 1234567", SearchMode::AllFields, {"Anna Müller"}},
        {"777-8888", SearchMode::AllFields, {"Peter Smith"}}, // a kept fax line
        {"0170 555 0101", SearchMode::AllFields, {"(Unnamed)"}},
        {"nobody", SearchMode::AllFields, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.text), c.mode), c.found) << c.text;
}

TEST_F(SearchFixture, SeesChangesAndKeepsTheLetterFilter)
{
    addBook();
    EXPECT_EQ(search("muller", SearchMode::AllFields, "A"), QStringList {"Anna Müller"});
    // A value saved after a search is found by the next one.
    ws.SaveContactValue(ws.book().activeBookNo(), 3, "Email2", "pm@müller.example");
    EXPECT_EQ(search("muller", SearchMode::AllFields), (QStringList {"Anna Müller", "José García", "Peter Smith"}));
    ws.closeConnection(); // a closed connection is read again as well
    EXPECT_EQ(search("Treasurer", SearchMode::AllFields), QStringList {"Peter Smith"});
}

// Once the whole list is loaded, a filter picks its rows from it: the rows
// and their order must be those a load from the database gives.
TEST_F(SearchFixture, FiltersOnTheLoadedListAgreeWithALoadFromTheBook)
{
    addBook();
    add({{"FirstName", "anna"}, {"LastName", "Åberg"}, {"Email1", "anna@example.com"}});
    add({{"FirstName", "Zoë"}, {"LastName", "Müller"}});
    const struct {
        const char *text, *letter;
        SearchMode mode;
    } cases[] = {
        {"", "A", SearchMode::NamesOnly},
        {"mull", "", SearchMode::NamesOnly},
        {"muller", "", SearchMode::AllFields},
        {"example", "", SearchMode::AllFields},
        {"example", "A", SearchMode::AllFields},
        {"0170 555", "", SearchMode::AllFields},
        {"nobody", "", SearchMode::AllFields},
    };
    for (const bool byLastName : {false, true}) {
        ws.book().setSortByLastName(byLastName);
        for (const auto &c : cases) {
            ws.closeConnection(); // nothing loaded before holds
            const QStringList fromBook = search(QString::fromUtf8(c.text), c.mode, QString::fromLatin1(c.letter));
            search({}, c.mode);
            EXPECT_EQ(search(QString::fromUtf8(c.text), c.mode, QString::fromLatin1(c.letter)), fromBook)
                << c.text << " " << c.letter << " " << byLastName;
        }
    }
}

// Between loads only the changed contacts' texts are built again: an
// edited value is found by its new text and no longer by its old one, and
// a deleted contact is found no more.
TEST_F(SearchFixture, TheTextsFollowEditsAndDeletesBetweenLoads)
{
    addBook();
    EXPECT_EQ(search("treasurer", SearchMode::AllFields), QStringList {"Peter Smith"});
    search({}, SearchMode::AllFields);
    ws.SaveContactValue(ws.book().activeBookNo(), 3, "Role", "Chairman");
    search({}, SearchMode::AllFields);
    EXPECT_EQ(search("treasurer", SearchMode::AllFields), QStringList {});
    EXPECT_EQ(search("chairman", SearchMode::AllFields), QStringList {"Peter Smith"});
    EXPECT_EQ(search("jose", SearchMode::AllFields), QStringList {"José García"}); // an unchanged contact

    ws.book().setActiveContactNo(1);
    ws.DeleteActiveContact();
    search({}, SearchMode::AllFields);
    EXPECT_EQ(search("jose", SearchMode::AllFields), QStringList {});
    EXPECT_EQ(search("chairman", SearchMode::AllFields), QStringList {"Peter Smith"});

    // With no load in between: a closed connection alone keeps the rows, a
    // write is seen with its new name.
    search({}, SearchMode::AllFields);
    ws.closeConnection();
    EXPECT_EQ(search("chairman", SearchMode::AllFields), QStringList {"Peter Smith"});
    ws.SaveContactValue(ws.book().activeBookNo(), 2, "FirstName", "Hanna");
    ws.closeConnection();
    EXPECT_EQ(search("muller", SearchMode::AllFields), QStringList {"Hanna Müller"});
}
