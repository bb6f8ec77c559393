// The duplicate finder against a plain statement of its rules, on a
// generated book where names, addresses and numbers are shared often: a
// contact joins the earliest group whose first contact shares a key with
// it, or one of whose members shares two kinds of key with it, provided it
// shares a key with every member (or the whole group has its name) and is
// marked against none. The finder indexes keys and counts them per group;
// the statement here compares every pair.
#include "core/merge/DuplicateGroups.h"
#include "core/merge/PhoneNumbers.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Counts how many kinds of key two contacts share, from 0 to 3. The kinds are name, any e-mail and
// any phone, so the same name plus one common number gives 2.
int kindsShared(const ContactFacts &a, const ContactFacts &b)
{
    const auto shares = [](const auto &x, const auto &y) {
        return std::any_of(x.begin(), x.end(), [&y](const ContactFacts::Key &k) {
            return std::any_of(y.begin(), y.end(), [&k](const ContactFacts::Key &l) { return k.key == l.key; });
        });
    };
    // Empty name keys never match, so two nameless contacts share no name.
    return int(!a.nameKey.isEmpty() && a.nameKey == b.nameKey) + int(shares(a.emails, b.emails))
        + int(shares(a.phones, b.phones));
}

bool sharesAny(const ContactFacts &a, const ContactFacts &b)
{
    return kindsShared(a, b) > 0;
}

// At most one reason per kind, in the order name, e-mail, phone. Each shows the other contact's
// form of the key and its full name.
std::vector<MatchReason> reasonsOf(const ContactFacts &c, const ContactFacts &other)
{
    std::vector<MatchReason> out;
    if (!c.nameKey.isEmpty() && c.nameKey == other.nameKey)
        out.push_back({MatchReason::Kind::Name, other.fullName, other.fullName});
    // Walks the other contact's keys in order, so the first of its keys that c also holds is the
    // one shown.
    const auto add = [&](MatchReason::Kind kind, const auto &mine, const auto &theirs) {
        for (const ContactFacts::Key &l : theirs) {
            if (std::any_of(mine.begin(), mine.end(), [&l](const ContactFacts::Key &k) { return k.key == l.key; })) {
                out.push_back({kind, l.shown, other.fullName});
                return;
            }
        }
    };
    add(MatchReason::Kind::Email, c.emails, other.emails);
    add(MatchReason::Kind::Phone, c.phones, other.phones);
    return out;
}

// Compares every pair directly. Groups keep the order they were opened in, and members keep
// contact order.
std::vector<DuplicateGroup> groupsByPairs(const std::vector<ContactFacts> &contacts)
{
    std::vector<std::vector<size_t>> groups;
    // The member each contact was matched to; first members keep 0, which is never read.
    std::vector<size_t> anchor(contacts.size(), 0);
    for (size_t i = 0; i < contacts.size(); ++i) {
        const ContactFacts &c = contacts[i];
        bool joined = false;
        for (std::vector<size_t> &g : groups) {
            const ContactFacts &first = contacts[g.front()];
            // Reached: any key shared with the first member, or two kinds shared with some member.
            const bool reached = sharesAny(c, first)
                || std::any_of(g.begin(), g.end(), [&](size_t m) { return kindsShared(c, contacts[m]) >= 2; });
            // When every member has c's non-empty name key, a key shared with each member is not
            // needed.
            const bool oneName = !c.nameKey.isEmpty()
                && std::all_of(g.begin(), g.end(), [&](size_t m) { return contacts[m].nameKey == c.nameKey; });
            const bool fits = std::all_of(g.begin(), g.end(), [&](size_t m) {
                return (oneName || sharesAny(c, contacts[m])) && !ContactFacts::Marked(c, contacts[m]);
            });
            // The first group that is both reached and fits takes the contact; later groups are
            // not tried.
            if (!reached || !fits)
                continue;
            anchor[i] = g.front();
            // Example: if c shares nothing with the first member but shares name and phone with
            // the third, the third becomes its anchor.
            if (!sharesAny(c, first)) {
                anchor[i]
                    = *std::find_if(g.begin(), g.end(), [&](size_t m) { return kindsShared(c, contacts[m]) >= 2; });
            }
            g.push_back(i);
            joined = true;
            break;
        }
        // A contact that joins nothing opens a group that later contacts can join.
        if (!joined)
            groups.push_back({i});
    }
    std::vector<DuplicateGroup> out;
    for (const std::vector<size_t> &g : groups) {
        // Groups of one are not duplicates and are left out.
        if (g.size() < 2)
            continue;
        DuplicateGroup group;
        for (size_t m : g) {
            group.contactNos.push_back(contacts[m].contactNo);
            group.names.push_back(contacts[m].fullName);
            // The first member gets an empty list of reasons.
            group.reasons.push_back(
                m == g.front() ? std::vector<MatchReason>() : reasonsOf(contacts[m], contacts[anchor[m]]));
        }
        out.push_back(std::move(group));
    }
    return out;
}

// A book of `count` contacts drawn from small pools, so that most keys are
// shared by several contacts and many contacts share one address.
std::vector<ContactFacts> generatedBook(int count, unsigned seed)
{
    // A fixed seed makes each book the same on every run; pick(n) gives a value from 0 to n-1.
    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // The empty entries give contacts with half a name or none; trimmed() drops the blank left
    // over.
    const char *const firsts[] = {"John", "Anna", "José", "Jürgen", "Marie", "Li", "Ömer", ""};
    const char *const lasts[] = {"Smith", "Berg", "García", "Müller", "Dupont", "Wang", ""};
    // %1 is an area and %2 is four digits from 1000 to 1039. The same number appears in five
    // layouts, so matches depend on how PhoneNumbers reads them.
    const char *const forms[] = {"+1 %1-555-%2", "(%1) 555-%2", "%1-555-%2", "tel:+1-%1-555-%2", "+1%1555%2"};
    const char *const areas[] = {"212", "415", "646"};
    struct Card {
        QString name;
        std::array<QString, 3> phones;
        std::array<QString, 3> emails;
        QString kept;
    };
    std::vector<Card> cards(static_cast<size_t>(count));
    for (Card &c : cards) {
        const QString first = QString::fromUtf8(firsts[pick(8)]);
        const QString last = QString::fromUtf8(lasts[pick(7)]);
        c.name = (first + u' ' + last).trimmed();
        // Zero to three numbers. With three, the one at p == 2 goes into the kept text as a TEL
        // line.
        for (int p = pick(4); p-- > 0;) {
            const QString number = QString::fromLatin1(forms[pick(5)])
                                       .arg(QLatin1String(areas[pick(3)]))
                                       .arg(1000 + pick(40), 4, 10, QLatin1Char('0'));
            if (p == 2)
                c.kept += QStringLiteral("TEL;TYPE=CELL:") + number + u'\n';
            else
                c.phones[size_t(p)] = number;
        }
        const QString local = QString(first + u'.' + last).toLower();
        // A personal address, one common to many, or one of 60 random ones; a card may repeat one
        // address.
        const QString shared[] = {local + QStringLiteral("@example.com"), QStringLiteral("contact@example.com"),
            QStringLiteral("x%1@mail.test").arg(pick(60))};
        for (int e = pick(4); e-- > 0;)
            c.emails[size_t(e)] = shared[pick(3)];
    }
    // Every number is noted before any facts are built.
    PhoneNumbers numbers {QStringLiteral("US")};
    for (const Card &c : cards)
        ContactFacts::NotePhones(numbers, c.phones, c.kept);
    std::vector<ContactFacts> facts;
    for (size_t i = 0; i < cards.size(); ++i) {
        // Now and then a contact marked as another person than an earlier one.
        if (i > 0 && pick(25) == 0)
            cards[i].kept += NotDuplicateMark::Line(facts[size_t(pick(int(i)))].Token()) + u'\n';
        facts.push_back(
            ContactFacts::From(int(i + 1), cards[i].name, cards[i].phones, cards[i].emails, cards[i].kept, numbers));
    }
    return facts;
}

} // namespace

TEST(DuplicateGroupsByPairs, GroupsAndReasonsAreThoseOfEveryPairCompared)
{
    // Each seed gives 1200 contacts. More than 10 groups are needed so that the comparison is not
    // vacuous, and groups must agree in order, members, names and reasons.
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        const std::vector<ContactFacts> book = generatedBook(1200, seed);
        const std::vector<DuplicateGroup> expected = groupsByPairs(book);
        const std::vector<DuplicateGroup> found = DuplicateGroups::Find(book);
        ASSERT_GT(expected.size(), 10u);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t g = 0; g < found.size(); ++g) {
            SCOPED_TRACE(g);
            EXPECT_EQ(found[g].contactNos, expected[g].contactNos);
            EXPECT_EQ(found[g].names, expected[g].names);
            EXPECT_EQ(found[g].reasons, expected[g].reasons);
        }
    }
}
