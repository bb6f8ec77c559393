#include "core/merge/DuplicateGroups.h"

#include "core/i18n/Translator.h"

#include <QHash>

#include <numeric>

QString MatchReason::Text() const
{
    QString pattern;
    switch (kind) {
    case Kind::Name:
        pattern = Translate(QStringLiteral("same name: %s"));
        break;
    case Kind::Email:
        pattern = Translate(QStringLiteral("same e-mail: %s"));
        break;
    case Kind::Phone:
        pattern = Translate(QStringLiteral("same phone: %s"));
        break;
    }
    return pattern.replace(QLatin1String("%s"), shown);
}

namespace DuplicateGroups {

namespace {

class UnionFind {
public:
    explicit UnionFind(size_t size) : m_parent(size) { std::iota(m_parent.begin(), m_parent.end(), size_t(0)); }

    size_t root(size_t i)
    {
        while (m_parent[i] != i) {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }
    // The lower root stays, so a group's root is its first contact.
    void join(size_t a, size_t b)
    {
        a = root(a);
        b = root(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<size_t> m_parent;
};

// One bucket per key; its holders are chained through `Holder::previous`,
// so a bucket costs no list of its own.
struct Bucket {
    int last = -1; // index of the newest holder
    const QString *shown = nullptr; // the value as its first holder stores it
    bool reasoned = false;
};
struct Holder {
    size_t contact;
    int previous;
};

class Finder {
public:
    explicit Finder(const std::vector<ContactFacts> &contacts) : m_contacts(contacts), m_sets(contacts.size())
    {
        for (auto &buckets : m_buckets)
            buckets.reserve(qsizetype(contacts.size()));
        m_holders.reserve(contacts.size() * 3);
    }

    void add(MatchReason::Kind kind, const QString &key, size_t contact, const QString &shown)
    {
        Bucket &bucket = m_buckets[int(kind)][key];
        if (!bucket.shown)
            bucket.shown = &shown;
        // Joined to the newest holder it is not marked against; marks are
        // rare, so this is almost always the first one looked at.
        for (int h = bucket.last; h >= 0; h = m_holders[size_t(h)].previous) {
            const size_t other = m_holders[size_t(h)].contact;
            if (!m_contacts[contact].notDuplicateOf.isEmpty() || !m_contacts[other].notDuplicateOf.isEmpty()) {
                if (ContactFacts::Marked(m_contacts[contact], m_contacts[other]))
                    continue;
            }
            m_sets.join(contact, other);
            if (!bucket.reasoned) {
                bucket.reasoned = true;
                m_reasons.push_back({contact, {kind, *bucket.shown}});
            }
            break;
        }
        m_holders.push_back({contact, bucket.last});
        bucket.last = int(m_holders.size() - 1);
    }

    std::vector<DuplicateGroup> groups()
    {
        const size_t n = m_contacts.size();
        std::vector<int> groupOf(n, -1);
        std::vector<DuplicateGroup> groups;
        std::vector<size_t> sizes(n, 0);
        for (size_t i = 0; i < n; ++i)
            ++sizes[m_sets.root(i)];
        for (size_t i = 0; i < n; ++i) {
            const size_t root = m_sets.root(i);
            if (sizes[root] < 2)
                continue;
            if (groupOf[root] < 0) {
                groupOf[root] = int(groups.size());
                groups.emplace_back();
            }
            DuplicateGroup &group = groups[size_t(groupOf[root])];
            group.contactNos.push_back(m_contacts[i].contactNo);
            group.names.push_back(m_contacts[i].fullName);
        }
        for (auto &[contact, reason] : m_reasons)
            groups[size_t(groupOf[m_sets.root(contact)])].reasons.push_back(std::move(reason));
        markPairs(groupOf, groups);
        return groups;
    }

private:
    // A group holds a marked pair when two contacts that are marked as
    // different people both match a third.
    void markPairs(const std::vector<int> &groupOf, std::vector<DuplicateGroup> &groups)
    {
        std::vector<std::vector<size_t>> marked(groups.size());
        for (size_t i = 0; i < m_contacts.size(); ++i) {
            const int g = groupOf[m_sets.root(i)];
            if (g >= 0)
                marked[size_t(g)].push_back(i);
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            const std::vector<size_t> &members = marked[g];
            const bool anyMarks = std::any_of(
                members.begin(), members.end(), [this](size_t i) { return !m_contacts[i].notDuplicateOf.isEmpty(); });
            if (!anyMarks)
                continue;
            // Each token once: a group can hold most of a book.
            std::vector<QString> tokens;
            tokens.reserve(members.size());
            for (size_t i : members)
                tokens.push_back(m_contacts[i].Token());
            for (size_t a = 0; a < members.size() && !groups[g].markedPair; ++a) {
                const QStringList &marks = m_contacts[members[a]].notDuplicateOf;
                for (size_t b = 0; b < members.size() && !marks.isEmpty(); ++b) {
                    if (a != b && marks.contains(tokens[b])) {
                        groups[g].markedPair = true;
                        break;
                    }
                }
            }
        }
    }

    const std::vector<ContactFacts> &m_contacts;
    UnionFind m_sets;
    QHash<QString, Bucket> m_buckets[3];
    std::vector<Holder> m_holders;
    std::vector<std::pair<size_t, MatchReason>> m_reasons;
};

} // namespace

std::vector<DuplicateGroup> Find(const std::vector<ContactFacts> &contacts)
{
    Finder finder(contacts);
    for (size_t i = 0; i < contacts.size(); ++i) {
        const ContactFacts &c = contacts[i];
        if (!c.nameKey.isEmpty())
            finder.add(MatchReason::Kind::Name, c.nameKey, i, c.fullName);
        for (const ContactFacts::Key &k : c.emails)
            finder.add(MatchReason::Kind::Email, k.key, i, k.shown);
        for (const ContactFacts::Key &k : c.phones)
            finder.add(MatchReason::Kind::Phone, k.key, i, k.shown);
    }
    return finder.groups();
}

QString ReasonsText(const DuplicateGroup &group, size_t limit)
{
    QStringList texts;
    for (size_t i = 0; i < group.reasons.size() && i < limit; ++i)
        texts.append(group.reasons[i].Text());
    if (group.reasons.size() > limit)
        texts.append(QStringLiteral("..."));
    return texts.join(QStringLiteral("; "));
}

} // namespace DuplicateGroups
