#include "core/merge/DuplicateGroups.h"
#include "core/merge/DuplicateKeys.h"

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
    return ContactFacts::From(no, c.name, c.phones, c.emails, c.kept);
}

std::vector<DuplicateGroup> groupsOf(const std::vector<Card> &cards)
{
    std::vector<ContactFacts> facts;
    for (size_t i = 0; i < cards.size(); ++i)
        facts.push_back(factsOf(int(i + 1), cards[i]));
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
        {"trunk zero", {"A", {"+33 6 12 34 56 78"}}, {"B", {"06.12.34.56.78"}}, true, K::Phone},
        {"last eight digits differ", {"A", {"+1 555 010 0001"}}, {"B", {"+1 555 010 0002"}}, false},
        {"six digits", {"A", {"12-34-56"}}, {"B", {"123456"}}, true, K::Phone},
        {"five digits are too short", {"A", {"12345"}}, {"B", {"12345"}}, false},
        {"seven digits against their eight-digit form", {"A", {"555 0100"}}, {"B", {"1 555 0100"}}, false},
        {"kept phone line", {"A", {"0301234567"}}, {"B", {}, {}, "TEL;TYPE=PAGER:030 123 4567"}, true, K::Phone},
        {"kept fax line", {"A", {"0301234567"}}, {"B", {}, {}, "item1.TEL;TYPE=FAX;TYPE=WORK:030 123 4567"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto groups = groupsOf({c.a, c.b});
        ASSERT_EQ(groups.size(), c.match ? 1u : 0u);
        if (c.match) {
            EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 2}));
            ASSERT_FALSE(groups[0].reasons.empty());
            EXPECT_EQ(groups[0].reasons[0].kind, c.kind);
        }
    }
}

TEST(DuplicateFinder, GroupsAreConnectedContactsWithTheirReasons)
{
    // 1-3 by e-mail, 3-5 by phone, 2-4 by name; 6 matches nobody.
    const auto groups = groupsOf({
        {"Marie Dupont", {}, {"marie@example.com"}},
        {"John Doe"},
        {"M. Dupont", {"+33 1 23 45 67 89"}, {"MARIE@example.com"}},
        {"Doe, John"},
        {"Marie D.", {"01 23 45 67 89"}},
        {"Someone Else", {"+33 9 99 99 99 99"}},
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 3, 5}));
    EXPECT_EQ(groups[0].reasons,
        (std::vector<MatchReason> {
            {MatchReason::Kind::Email, "marie@example.com"}, {MatchReason::Kind::Phone, "+33 1 23 45 67 89"}}));
    EXPECT_EQ(groups[0].reasons[0].Text(), "same e-mail: marie@example.com");
    EXPECT_EQ(DuplicateGroups::ReasonsText(groups[0]), "same e-mail: marie@example.com; same phone: +33 1 23 45 67 89");
    EXPECT_EQ(groups[1].contactNos, (std::vector<int> {2, 4}));
    EXPECT_EQ(DuplicateGroups::ReasonsText(groups[1]), "same name: John Doe");
    EXPECT_FALSE(groups[0].markedPair);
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

    // A marked pair that both match a third contact stays in one group,
    // flagged, so it is never merged without the user.
    const auto groups = groupsOf({marked, {"John Doe", {"+1 415 555 0199"}}, {"J. Doe", {"212 555 0100"}, {}, {}}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {1, 3})); // the third matches only the first, by phone
    const auto chained
        = groupsOf({marked, {"John Doe", {"+1 415 555 0199"}}, {"Johnny", {"212 555 0100", "415 555 0199"}}});
    ASSERT_EQ(chained.size(), 1u);
    EXPECT_EQ(chained[0].contactNos, (std::vector<int> {1, 2, 3}));
    EXPECT_TRUE(chained[0].markedPair);
}
