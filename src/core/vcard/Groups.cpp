#include "core/vcard/Groups.h"

#include "core/vcard/CategoryLines.h"
#include "core/vcard/GroupCard.h"
#include "core/store/Database.h"

#include <algorithm>

namespace {

// LIKE ignores ASCII case, so the rows without any CATEGORIES line are
// passed over inside SQLite without being handed out.
constexpr const char *kSelectGroups
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B and "
      "((INFOTYPE='OtherProperties' and INFOVALUE like '%CATEGORIES%') or INFOTYPE='GroupCard');";

constexpr const char *kSelectMaybeMembers
    = "select CONTACTNO, INFOVALUE from CONTACTS where BOOKNO=:B and INFOTYPE='OtherProperties' and "
      "INFOVALUE like :P escape '\\';";

// A LIKE pattern for the kept lines that may list the group. LIKE ignores
// only ASCII case, and the stored lines escape "," ";" "\\" and line
// breaks: a name with other letters or those is looked for by the
// CATEGORIES name alone.
QString likePattern(const QString &name)
{
    bool plain = true;
    for (const QChar c : name)
        plain = plain && c.unicode() < 128 && c.unicode() >= 32 && c != u',' && c != u';' && c != u'\\';
    if (!plain)
        return QStringLiteral("%CATEGORIES%");
    QString escaped;
    for (const QChar c : name) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return QStringLiteral("%CATEGORIES%") + escaped + u'%';
}

} // namespace

QSet<int> Groups::MembersOf(Database &db, int bookNo, const QString &name)
{
    QSet<int> members;
    const QString wanted = name.trimmed();
    Statement q = db.prepare(kSelectMaybeMembers);
    q.bind(1, bookNo).bind(2, likePattern(wanted));
    while (q.step()) {
        if (CategoryLines::Contains(CategoryLines::Names(q.text(1)), wanted))
            members.insert(int(q.integer(0)));
    }
    return members;
}

void Groups::Read(Database &db, int bookNo)
{
    m_groups.clear();
    m_index.clear();
    m_byContact.clear();
    m_members.clear();
    std::vector<std::pair<int, GroupCard>> cards;
    Statement q = db.prepare(kSelectGroups);
    q.bind(1, bookNo);
    while (q.step()) {
        const int contactNo = int(q.integer(0));
        const QString value = q.text(2);
        if (q.utf8(1) == "GroupCard") {
            if (GroupCard card = GroupCard::FromStored(value); card.isValid())
                cards.emplace_back(contactNo, std::move(card));
            continue;
        }
        const QStringList names = CategoryLines::Names(value);
        if (names.isEmpty())
            continue;
        m_byContact.insert(contactNo, names);
        for (const QString &name : names)
            add(name, contactNo);
    }
    // A card names its group even when no contact lists it, and its
    // spelling is the group's.
    for (const auto &[contactNo, card] : cards) {
        if (card.name().isEmpty())
            continue;
        add(card.name(), 0);
        Group &group = m_groups[m_index.value(CategoryLines::NameKey(card.name()))];
        if (group.cardContactNo == 0) {
            group.cardContactNo = contactNo;
            group.name = card.name();
        }
    }
    std::sort(m_groups.begin(), m_groups.end(), [](const Group &a, const Group &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    m_index.clear();
    for (size_t i = 0; i < m_groups.size(); ++i)
        m_index.insert(CategoryLines::NameKey(m_groups[i].name), i);
}

void Groups::add(const QString &name, int contactNo)
{
    const QString key = CategoryLines::NameKey(name);
    auto it = m_index.find(key);
    if (it == m_index.end()) {
        it = m_index.insert(key, m_groups.size());
        m_groups.push_back({name, 0, 0});
    }
    if (contactNo != 0) {
        ++m_groups[*it].count;
        m_members[key].insert(contactNo);
    }
}

const Groups::Group *Groups::find(QStringView name) const
{
    const auto it = m_index.find(CategoryLines::NameKey(name));
    return it == m_index.end() ? nullptr : &m_groups[*it];
}

QSet<int> Groups::Members(QStringView name) const
{
    return m_members.value(CategoryLines::NameKey(name));
}
