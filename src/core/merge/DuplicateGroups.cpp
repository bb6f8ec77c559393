#include "core/merge/DuplicateGroups.h"

#include "core/i18n/Translator.h"

#include <QHash>

#include <algorithm>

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

enum KindBit { kName = 1, kEmail = 2, kPhone = 4 };

int bitCount(int mask)
{
    return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
}

bool shares(const QVarLengthArray<ContactFacts::Key, 3> &a, const QVarLengthArray<ContactFacts::Key, 3> &b)
{
    for (const ContactFacts::Key &k : a) {
        for (const ContactFacts::Key &l : b) {
            if (k.key == l.key)
                return true;
        }
    }
    return false;
}

int sharedMask(const ContactFacts &a, const ContactFacts &b)
{
    return (!a.nameKey.isEmpty() && a.nameKey == b.nameKey ? kName : 0) | (shares(a.emails, b.emails) ? kEmail : 0)
        | (shares(a.phones, b.phones) ? kPhone : 0);
}

struct Group {
    std::vector<size_t> members; // the first one first
    bool oneName = true; // every member has the first one's name key
    bool marks = false; // a member carries a mark
};

class Finder {
public:
    explicit Finder(const std::vector<ContactFacts> &contacts)
        : m_contacts(contacts), m_groupOf(contacts.size(), -1), m_seen(contacts.size(), -1)
    {
    }

    void add(size_t i)
    {
        const ContactFacts &c = m_contacts[i];
        m_candidates.clear();
        for (const ContactFacts::Key &k : c.emails)
            collect(m_emails[k.key], i);
        for (const ContactFacts::Key &k : c.phones)
            collect(m_phones[k.key], i);
        if (const auto it = m_firstsByName.constFind(c.nameKey); !c.nameKey.isEmpty() && it != m_firstsByName.cend()) {
            for (size_t first : *it)
                remember(first, i);
        }

        // The groups it may join, earliest first contact first.
        std::vector<int> options;
        for (size_t j : m_candidates) {
            const int g = m_groupOf[j];
            const bool direct = m_groups[size_t(g)].members.front() == j;
            if (direct || bitCount(sharedMask(c, m_contacts[j])) >= 2)
                options.push_back(g);
        }
        std::sort(options.begin(), options.end());
        options.erase(std::unique(options.begin(), options.end()), options.end());
        for (int g : options) {
            if (fits(i, m_groups[size_t(g)])) {
                join(i, g);
                return;
            }
        }
        m_groupOf[i] = int(m_groups.size());
        m_groups.push_back({{i}, true, !c.notDuplicateOf.isEmpty()});
        if (!c.nameKey.isEmpty())
            m_firstsByName[c.nameKey].push_back(i);
        for (const ContactFacts::Key &k : c.emails)
            m_emails[k.key].push_back(i);
        for (const ContactFacts::Key &k : c.phones)
            m_phones[k.key].push_back(i);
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
    void collect(const std::vector<size_t> &holders, size_t i)
    {
        for (size_t j : holders)
            remember(j, i);
    }

    void remember(size_t j, size_t i)
    {
        if (m_seen[j] != int(i)) {
            m_seen[j] = int(i);
            m_candidates.push_back(j);
        }
    }

    // A key shared with every member and a mark against none.
    bool fits(size_t i, const Group &g) const
    {
        const ContactFacts &c = m_contacts[i];
        const bool sameName = g.oneName && !c.nameKey.isEmpty() && c.nameKey == m_contacts[g.members.front()].nameKey;
        const bool checkMarks = g.marks || !c.notDuplicateOf.isEmpty();
        if (sameName && !checkMarks)
            return true;
        return std::all_of(g.members.begin(), g.members.end(), [&](size_t m) {
            const ContactFacts &other = m_contacts[m];
            if (!sameName && sharedMask(c, other) == 0)
                return false;
            return !checkMarks || !ContactFacts::Marked(c, other);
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
        // Members are found through their e-mails and phones as well, for
        // two-key matches of later contacts.
        for (const ContactFacts::Key &k : c.emails)
            m_emails[k.key].push_back(i);
        for (const ContactFacts::Key &k : c.phones)
            m_phones[k.key].push_back(i);
    }

    // The member it was matched to: the first contact when they share a
    // key, else the earliest member it shares two kinds of key with.
    size_t anchorOf(size_t i, const Group &group) const
    {
        const ContactFacts &c = m_contacts[i];
        if (sharedMask(c, m_contacts[group.members.front()]) != 0)
            return group.members.front();
        for (size_t m : group.members) {
            if (m != i && bitCount(sharedMask(c, m_contacts[m])) >= 2)
                return m;
        }
        return group.members.front();
    }

    std::vector<MatchReason> reasonsOf(size_t i) const
    {
        const ContactFacts &c = m_contacts[i];
        const ContactFacts &other = m_contacts[m_anchor.value(i)];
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
    std::vector<int> m_groupOf;
    std::vector<int> m_seen; // the contact whose candidates hold it
    std::vector<size_t> m_candidates;
    std::vector<Group> m_groups;
    QHash<size_t, size_t> m_anchor; // joined contact -> member it was matched to
    QHash<QString, std::vector<size_t>> m_firstsByName;
    QHash<QString, std::vector<size_t>> m_emails;
    QHash<QString, std::vector<size_t>> m_phones;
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
