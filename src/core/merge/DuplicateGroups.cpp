#include "core/merge/DuplicateGroups.h"

#include "core/i18n/Translator.h"
#include "core/merge/DuplicateKeyNumbers.h"

#include <QHash>

#include <algorithm>
#include <span>

QString MatchReason::Text() const
{
    const QString other = with.trimmed().isEmpty() ? Translate(QStringLiteral("(Unnamed)")) : with;
    switch (kind) {
    case Kind::Name:
        return FillPlaceholders(Translate(QStringLiteral("same name as %s")), {other});
    case Kind::Email:
        return FillPlaceholders(Translate(QStringLiteral("same e-mail as %s: %s")), {other, shown});
    case Kind::Phone:
        return FillPlaceholders(Translate(QStringLiteral("same phone as %s: %s")), {other, shown});
    }
    return QString();
}

namespace DuplicateGroups {

namespace {

int bitCount(int mask)
{
    return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
}

struct Group {
    std::vector<size_t> members; // the first one first
    bool oneName = true; // every member has the first one's name key
    bool marks = false; // a member carries a mark
};

// Lists of contacts by key number, grown one contact at a time: a head
// per key and links in one pool, rather than a vector per key of a book.
class ContactsByKey {
public:
    explicit ContactsByKey(int keys) : m_heads(size_t(keys), -1) { }

    void add(int key, size_t contact)
    {
        m_links.push_back({contact, m_heads[size_t(key)]});
        m_heads[size_t(key)] = int(m_links.size() - 1);
    }

    template <typename Take> void forEach(int key, Take take) const
    {
        for (int l = m_heads[size_t(key)]; l >= 0; l = m_links[size_t(l)].next)
            take(m_links[size_t(l)].contact);
    }

private:
    struct Link {
        size_t contact;
        int next;
    };
    std::vector<int> m_heads;
    std::vector<Link> m_links;
};

class Finder {
public:
    explicit Finder(const std::vector<ContactFacts> &contacts)
        : m_contacts(contacts),
          m_keys(contacts),
          m_groupOf(contacts.size(), -1),
          m_seen(contacts.size(), -1),
          m_anchor(contacts.size(), 0),
          m_firsts(m_keys.Count())
    {
        // A contact counts its name and each key once it is placed: sized
        // for that, the table never grows in steps.
        m_counts.reserve(qsizetype(m_keys.Count()) + qsizetype(contacts.size()));
    }

    void add(size_t i)
    {
        const ContactFacts &c = m_contacts[i];
        collectCandidates(i);

        // The groups it may join, earliest first contact first.
        std::vector<int> options;
        options.reserve(m_candidates.size());
        for (size_t j : m_candidates)
            options.push_back(m_groupOf[j]);
        std::sort(options.begin(), options.end());
        options.erase(std::unique(options.begin(), options.end()), options.end());
        for (int g : options) {
            if (fits(i, g)) {
                join(i, g);
                return;
            }
        }
        const int g = int(m_groups.size());
        m_groupOf[i] = g;
        m_groups.push_back({{i}, true, !c.notDuplicateOf.isEmpty()});
        if (const int name = m_keys.Name(i); name >= 0)
            m_firsts.add(name, i);
        for (const int k : m_keys.Keys(i))
            m_firsts.add(k, i);
        count(i, g);
    }

    std::vector<DuplicateGroup> groups() const
    {
        std::vector<DuplicateGroup> out;
        for (const Group &g : m_groups) {
            if (g.members.size() < 2)
                continue;
            DuplicateGroup group;
            for (size_t m : g.members) {
                group.contactNos.push_back(m_contacts[m].contactNo);
                group.names.push_back(m_contacts[m].fullName);
            }
            group.reasons.resize(g.members.size());
            for (size_t k = 1; k < g.members.size(); ++k)
                group.reasons[k] = reasonsOf(g.members[k]);
            out.push_back(std::move(group));
        }
        return out;
    }

private:
    // The contacts it may join through: first contacts of groups it shares
    // a key with, and members it shares two kinds of key with. The latter
    // hold keys of two kinds that it holds, so the shorter holder list of
    // each such pair of its keys finds them all: a key many contacts hold
    // (a shared office address) is not walked for every newcomer.
    void collectCandidates(size_t i)
    {
        m_candidates.clear();
        const auto remember = [this, i](size_t j) {
            if (m_seen[j] != int(i)) {
                m_seen[j] = int(i);
                m_candidates.push_back(j);
            }
        };
        if (const int name = m_keys.Name(i); name >= 0)
            m_firsts.forEach(name, remember);
        for (const int k : m_keys.Keys(i))
            m_firsts.forEach(k, remember);

        const auto twoKinds = [&](std::span<const int> a, std::span<const int> b) {
            for (const int j : a.size() <= b.size() ? a : b) {
                if (m_seen[size_t(j)] != int(i) && bitCount(m_keys.SharedMask(i, size_t(j))) >= 2)
                    remember(size_t(j));
            }
        };
        const std::span<const int> names = m_keys.EarlierNameHolders(i);
        const size_t emails = m_keys.Emails(i).size();
        const size_t keys = m_keys.Keys(i).size();
        for (size_t s = 0; s < keys; ++s) {
            const std::span<const int> holders = m_keys.EarlierHolders(i, s);
            if (m_keys.Name(i) >= 0)
                twoKinds(holders, names);
            if (s < emails) {
                for (size_t p = emails; p < keys; ++p)
                    twoKinds(holders, m_keys.EarlierHolders(i, p));
            }
        }
    }

    // The members of group `g` holding key number `k` (names, e-mails and
    // phones alike), counted as they join.
    static quint64 countKey(int g, int k) { return (quint64(quint32(g)) << 32) | quint32(k); }
    size_t holding(int g, int k) const { return size_t(m_counts.value(countKey(g, k), 0)); }
    void count(size_t i, int g)
    {
        if (const int name = m_keys.Name(i); name >= 0)
            ++m_counts[countKey(g, name)];
        for (const int k : m_keys.Keys(i))
            ++m_counts[countKey(g, k)];
    }

    // A key shared with every member and a mark against none.
    bool fits(size_t i, int g) const
    {
        const Group &group = m_groups[size_t(g)];
        const ContactFacts &c = m_contacts[i];
        const int name = m_keys.Name(i);
        const bool sameName = group.oneName && name >= 0 && name == m_keys.Name(group.members.front());
        const bool checkMarks = group.marks || !c.notDuplicateOf.isEmpty();
        if (sameName && !checkMarks)
            return true;
        if (!sameName) {
            // Counted first: one key every member holds settles it, and
            // keys held by fewer members than the group has, all together,
            // cannot reach every member.
            const size_t size = group.members.size();
            size_t held = name >= 0 ? holding(g, name) : 0;
            bool everyMember = held == size;
            for (const int k : m_keys.Keys(i)) {
                const size_t n = holding(g, k);
                everyMember = everyMember || n == size;
                held += n;
            }
            if (held < size)
                return false;
            if (everyMember && !checkMarks)
                return true;
        }
        return std::all_of(group.members.begin(), group.members.end(), [&](size_t m) {
            if (!sameName && m_keys.SharedMask(i, m) == 0)
                return false;
            return !checkMarks || !ContactFacts::Marked(c, m_contacts[m]);
        });
    }

    void join(size_t i, int g)
    {
        Group &group = m_groups[size_t(g)];
        const ContactFacts &c = m_contacts[i];
        group.oneName = group.oneName && c.nameKey == m_contacts[group.members.front()].nameKey;
        group.marks = group.marks || !c.notDuplicateOf.isEmpty();
        group.members.push_back(i);
        m_groupOf[i] = g;
        m_anchor[i] = anchorOf(i, group);
        count(i, g);
    }

    // The member it was matched to: the first contact when they share a
    // key, else the earliest member it shares two kinds of key with.
    size_t anchorOf(size_t i, const Group &group) const
    {
        if (m_keys.SharedMask(i, group.members.front()) != 0)
            return group.members.front();
        for (size_t m : group.members) {
            if (m != i && bitCount(m_keys.SharedMask(i, m)) >= 2)
                return m;
        }
        return group.members.front();
    }

    std::vector<MatchReason> reasonsOf(size_t i) const
    {
        const ContactFacts &c = m_contacts[i];
        const ContactFacts &other = m_contacts[m_anchor[i]];
        std::vector<MatchReason> out;
        if (!c.nameKey.isEmpty() && c.nameKey == other.nameKey)
            out.push_back({MatchReason::Kind::Name, other.fullName, other.fullName});
        const auto add = [&](MatchReason::Kind kind, const auto &mine, const auto &theirs) {
            for (const ContactFacts::Key &l : theirs) {
                if (std::any_of(
                        mine.begin(), mine.end(), [&l](const ContactFacts::Key &k) { return k.key == l.key; })) {
                    out.push_back({kind, l.shown, other.fullName});
                    return;
                }
            }
        };
        add(MatchReason::Kind::Email, c.emails, other.emails);
        add(MatchReason::Kind::Phone, c.phones, other.phones);
        return out;
    }

    const std::vector<ContactFacts> &m_contacts;
    const DuplicateKeyNumbers m_keys;
    std::vector<int> m_groupOf;
    std::vector<int> m_seen; // the contact whose candidates hold it
    std::vector<size_t> m_candidates;
    std::vector<Group> m_groups;
    std::vector<size_t> m_anchor; // joined contact -> member it was matched to
    ContactsByKey m_firsts; // key -> first contacts of groups holding it
    QHash<quint64, int> m_counts; // group and key -> members holding the key
};

} // namespace

std::vector<DuplicateGroup> Find(const std::vector<ContactFacts> &contacts)
{
    Finder finder(contacts);
    for (size_t i = 0; i < contacts.size(); ++i)
        finder.add(i);
    return finder.groups();
}

QString ContactReason(const DuplicateGroup &group, size_t index)
{
    QStringList texts;
    if (index < group.reasons.size()) {
        for (const MatchReason &r : group.reasons[index])
            texts.append(r.Text());
    }
    return texts.join(QStringLiteral("; "));
}

QString ReasonsText(const DuplicateGroup &group, size_t limit)
{
    QStringList texts;
    for (size_t k = 1; k < group.reasons.size(); ++k) {
        for (const MatchReason &r : group.reasons[k]) {
            const QString text = r.Text();
            if (!texts.contains(text))
                texts.append(text);
        }
    }
    if (size_t(texts.size()) > limit) {
        texts.resize(qsizetype(limit));
        texts.append(QStringLiteral("..."));
    }
    return texts.join(QStringLiteral("; "));
}

} // namespace DuplicateGroups
