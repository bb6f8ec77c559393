#include "core/merge/DuplicateGroups.h"
#include "core/merge/DuplicateKeys.h"
#include "core/merge/PhoneNumbers.h"

#include <gtest/gtest.h>

namespace {

struct Card {
    QString name;
    std::array<QString, 3> phones {};
    std::array<QString, 3> emails {};
    QString kept {};
};

ContactFacts factsOf(int no, const Card &c)
{
    PhoneNumbers numbers {QStringLiteral("DE")};
    return ContactFacts::From(no, c.name, c.phones, c.emails, c.kept, numbers);
}

// The numbers are read as German ones, noted first as a book's search
// notes them.
std::vector<DuplicateGroup> groupsOf(const std::vector<Card> &cards)
{
    PhoneNumbers numbers {QStringLiteral("DE")};
    for (const Card &c : cards)
        ContactFacts::NotePhones(numbers, c.phones, c.kept);
    std::vector<ContactFacts> facts;
    for (size_t i = 0; i < cards.size(); ++i)
        facts.push_back(
            ContactFacts::From(int(i + 1), cards[i].name, cards[i].phones, cards[i].emails, cards[i].kept, numbers));
    return DuplicateGroups::Find(facts);
}

} // namespace

TEST(DuplicateFinder, MatchesPairsByNameEmailOrPhone)
{
    using K = MatchReason::Kind;
    const struct Case {
        const char *what;
        Card a, b;
        bool match;
        K kind = K::Name;
    } cases[] = {
        {"case", {"Marie Dupont"}, {"MARIE DUPONT"}, true},
        {"accents", {"Zoë Müller-Lüdenscheidt"}, {"Zoe Muller-Ludenscheidt"}, true},
        {"punctuation and order", {"Doe, John"}, {"John Doe"}, true},
        {"runs of blanks", {"John   Doe"}, {" John Doe "}, true},
        {"compatibility forms", {"Ｊｏｈｎ Ｄｏｅ"}, {"John Doe"}, true},
        {"Turkish dotted and dotless i", {"İsmail Işık"}, {"ismail isik"}, true},
        {"German sharp s", {"Hans Strauß"}, {"HANS STRAUSS"}, true},
        {"other words", {"John Doe"}, {"John Doe Jr"}, false},
        {"both without a name", {""}, {"  "}, false},
        {"e-mail, any case and blanks", {"A", {}, {"Marie@Example.com"}}, {"B", {}, {"", " marie@example.COM "}}, true,
            K::Email},
        {"role e-mail", {"A", {}, {"info@example.com"}}, {"B", {}, {"INFO@example.com"}}, false},
        {"noreply", {"A", {}, {"noreply@shop.example"}}, {"B", {}, {"noreply@shop.example"}}, false},
        {"not an address", {"A", {}, {"n/a"}}, {"B", {}, {"n/a"}}, false},
        {"kept e-mail line", {"A", {}, {"x@example.com"}}, {"B", {}, {}, "EMAIL;TYPE=WORK:X@example.com"}, true,
            K::Email},
        {"country code and punctuation", {"A", {"+49 (0)30 1234-5678"}}, {"B", {"", "030 12345678"}}, true, K::Phone},
        {"the same last digits in two countries", {"A", {"+33 6 12 34 56 78"}}, {"B", {"+34 612 345 678"}}, false},
        {"last digits differ", {"A", {"+1 555 010 0001"}}, {"B", {"+1 555 010 0002"}}, false},
        {"six digits", {"A", {"12-34-56"}}, {"B", {"123456"}}, true, K::Phone},
        {"five digits are too short", {"A", {"12345"}}, {"B", {"12345"}}, false},
        {"seven digits against their eight-digit form", {"A", {"555 0100"}}, {"B", {"1 555 0100"}}, false},
        {"kept phone line", {"A", {"0301234567"}}, {"B", {}, {}, "TEL;TYPE=PAGER:+49 30 123 4567"}, true, K::Phone},
        {"kept fax line", {"A", {"0301234567"}}, {"B", {}, {}, "item1.TEL;TYPE=FAX;TYPE=WORK:030 123 4567"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto groups = groupsOf({c.a, c.b});
        ASSERT_EQ(groups.size(), c.match ? 1u : 0u);
        if (c.match) {
            EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 2}));
            ASSERT_EQ(groups[0].reasons.size(), 2u);
            EXPECT_TRUE(groups[0].reasons[0].empty()); // the first contact is the one matched to
            ASSERT_FALSE(groups[0].reasons[1].empty());
            EXPECT_EQ(groups[0].reasons[1][0].kind, c.kind);
        }
    }
}

TEST(DuplicateFinder, MatchesDoNotChainDifferentPeopleIntoOneGroup)
{
    // Four people whose numbers in four countries end alike, each with a
    // copy of their own card.
    const auto groups = groupsOf({
        {"José García Lorca", {"+34 612 345 678"}},
        {"Jürgen Schmidt", {"+49 171 2345678"}},
        {"Marie Dupont", {"+33 6 12 34 56 78"}, {"marie@example.com"}},
        {"Nguyễn Văn An", {"+84 912 345 678"}},
        {"José García", {"", "+34612345678"}},
        {"Marie Dupont", {}, {"MARIE@example.com"}},
        {"Jürgen Schmidt", {"0171 2345678"}},
    });
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 5}));
    EXPECT_EQ(DuplicateGroups::ContactReason(groups[0], 1), "same phone as José García Lorca: +34 612 345 678");
    EXPECT_EQ(groups[1].contactNos, (std::vector<int> {2, 7}));
    EXPECT_EQ(DuplicateGroups::ContactReason(groups[1], 1),
        "same name as Jürgen Schmidt; same phone as Jürgen Schmidt: +49 171 2345678");
    EXPECT_EQ(groups[2].contactNos, (std::vector<int> {3, 6}));
    EXPECT_EQ(DuplicateGroups::ReasonsText(groups[2]),
        "same name as Marie Dupont; same e-mail as Marie Dupont: marie@example.com");
    EXPECT_EQ(DuplicateGroups::ContactReason(groups[2], 0), "");
}

TEST(DuplicateFinder, AContactJoinsOnlyThroughTheFirstOrTwoKeys)
{
    // 1-2 by phone, 2-3 by e-mail only: 3 shares nothing with 1.
    auto groups = groupsOf({
        {"Anna Berg", {"+49 30 1234567"}},
        {"Bob Kranz", {"+49 30 1234567"}, {"bob@example.com"}},
        {"Carl Wendt", {}, {"bob@example.com"}},
    });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 2}));

    // Two keys with a member are not enough without a key shared with
    // every other member.
    groups = groupsOf({
        {"Anna Berg", {"+49 30 1234567"}},
        {"Bob Kranz", {"+49 30 1234567", "+49 40 7654321"}, {"bob@example.com"}},
        {"Carl Wendt", {"040 7654321"}, {"bob@example.com"}},
        {"Carl Wendt"},
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 2}));
    EXPECT_EQ(groups[1].contactNos, (std::vector<int> {3, 4})); // a group of its own, by name

    // A member sharing a key with every other one joins: the name with the
    // first, two keys with the second.
    groups = groupsOf({
        {"Anna Berg", {"+49 30 1234567"}},
        {"Anna Berg", {"", "+49 40 7654321"}, {"anna@example.com"}},
        {"Anna Berg", {"040 7654321"}, {"ANNA@example.com"}},
    });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(DuplicateGroups::ContactReason(groups[0], 2), "same name as Anna Berg");

    // Many contacts of one name stay one group, each matched to the first.
    std::vector<Card> namesakes(200, Card {"John Smith"});
    groups = groupsOf(namesakes);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].contactNos.size(), 200u);
}

TEST(DuplicateFinder, NotDuplicateMarksKeepAPairApart)
{
    const ContactFacts doe1 = factsOf(1, {"John Doe", {"+1 212 555 0100"}});
    const ContactFacts doe2 = factsOf(2, {"John Doe", {"+1 415 555 0199"}});
    // Marked on one side is enough; the mark names the other's token.
    Card marked {"John Doe", {"+1 212 555 0100"}, {}, NotDuplicateMark::Line(doe2.Token())};
    EXPECT_EQ(groupsOf({marked, {"John Doe", {"+1 415 555 0199"}}}).size(), 0u);
    EXPECT_EQ(groupsOf({{"John Doe", {"+1 212 555 0100"}}, {"John Doe", {"+1 415 555 0199"}}}).size(), 1u);

    // A UID names a contact whatever its name and numbers.
    const ContactFacts withUid = factsOf(3, {"Jane Roe", {}, {}, "UID:urn:uuid:1234"});
    const ContactFacts renamed = factsOf(4, {"Jane Smith", {"555 123 456"}, {}, "UID:urn:uuid:1234"});
    EXPECT_EQ(withUid.Token(), renamed.Token());
    EXPECT_NE(doe1.Token(), doe2.Token());
    // Without one, the name and the last digits of the first number, as
    // marks have always been written.
    EXPECT_EQ(doe1.Token(), factsOf(5, {"Doe, John", {"(212) 555-0100"}}).Token());

    // A marked pair is never in one group, even when both match a third.
    const auto groups = groupsOf({marked, {"John Doe", {"+1 415 555 0199"}}, {"J. Doe", {"+1 212 555 0100"}, {}, {}}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 3}));
    const auto both
        = groupsOf({marked, {"John Doe", {"+1 415 555 0199"}}, {"Johnny", {"+1 212 555 0100", "+1 415 555 0199"}}});
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].contactNos, (std::vector<int> {1, 3})); // the earlier group takes the third
}
