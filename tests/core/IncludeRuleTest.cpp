/*
 * Checks which members of a proposed merge pair IncludeRule ticks at first, and whether the pair
 * merges without being asked. A fixed contact with name, organization, phone and e-mail is
 * compared with variants that differ in name case, organization, phone notation or e-mail case, or
 * that carry a not-duplicate mark. The default locale is switched to German for the run and put
 * back at the end.
 */
#include "core/merge/IncludeRule.h"

#include "core/merge/ContactFacts.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char *, const char *>>;

ContactValues contact(Values values)
{
    ContactValues c;
    for (const auto &[type, value] : values)
        c.set(QString::fromLatin1(type), QString::fromUtf8(value));
    return c;
}

} // namespace

TEST(IncludeRule, OnlySafeMembersAreTickedAtFirst)
{
    // Kept so the last line can restore the default locale; only EXPECT checks come between, so
    // that line is always reached.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ContactValues john = contact({{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "Acme Corp"},
        {"Phone1", "+49 171 2345678"}, {"Email1", "john@acme.example"}});
    // A matching phone outweighs another organization: "Smith Plumbing" alone leaves the second
    // contact unticked, but with "0171 2345678" added it is ticked, though still not merged
    // unasked.
    const struct Case {
        const char *what;
        ContactValues other;
        bool ticked;
        bool unasked = false; // Merge All Without Conflicts merges the pair
    } cases[] = {
        {"same name, nothing that differs", contact({{"FirstName", "john"}, {"LastName", "SMITH"}}), true, true},
        {"same name, values of its own",
            contact({{"FirstName", "John"}, {"LastName", "Smith"}, {"Phone2", "030 1234567"}, {"Notes", "old card"}}),
            true, true},
        {"same name, another organization",
            contact({{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "Smith Plumbing"}}), false},
        {"same name, the organization in another case",
            contact({{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "ACME corp"}}), true, true},
        {"name and phone, another organization",
            contact({{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "Smith Plumbing"},
                {"Phone3", "0171 2345678"}}),
            true},
        {"phone and e-mail, another name",
            contact({{"FirstName", "J."}, {"LastName", "Smith"}, {"Phone1", "01712345678"},
                {"Email2", "JOHN@acme.example"}}),
            true},
        {"phone only, another name", contact({{"FirstName", "Jane"}, {"Phone1", "+49 171 2345678"}}), false},
        {"e-mail only, no name", contact({{"Email1", "john@acme.example"}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The first contact is always expected ticked; only the second's tick varies from case to
        // case.
        EXPECT_EQ(IncludeRule::Included({john, c.other}), (std::vector<bool> {true, c.ticked}));
        EXPECT_EQ(IncludeRule::MergesUnasked({john, c.other}), c.unasked);
    }

    // A contact marked as another person than the first is never ticked.
    const ContactFacts johnFacts = ContactFacts::From(1, john);
    // The mark line is built from the token of the first contact's facts, taken with number 1, and
    // stored among its other properties.
    const ContactValues marked = contact({{"FirstName", "John"}, {"LastName", "Smith"},
        {"OtherProperties", NotDuplicateMark::Line(johnFacts.Token()).toUtf8().constData()}});
    EXPECT_EQ(IncludeRule::Included({john, marked}), (std::vector<bool> {true, false}));
    EXPECT_FALSE(IncludeRule::MergesUnasked({john, marked}));
    // A lone contact forms no pair, so nothing merges.
    EXPECT_FALSE(IncludeRule::MergesUnasked({john}));
    QLocale::setDefault(before);
}
