#include "core/store/BookNames.h"

#include "core/store/Database.h"

#include <algorithm>

namespace {

// The first part lists every contact number of the book (the index alone
// answers it); the second reads the name rows in storage order. The
// working database holds one book, so scanning the table reads no row
// twice and spares a seek from the index into the table per name. The type
// is tested before the book, and as equalities rather than IN, which SQLite
// would answer with a lookup per row: most rows are not names. A group
// card is a group, not a person: the index tells it by its type.
constexpr const char *kSelectNames
    = "SELECT CONTACTNO, NULL, NULL FROM CONTACTS WHERE BOOKNO=:B GROUP BY CONTACTNO "
      "HAVING MAX(INFOTYPE = 'GroupCard') = 0 "
      "UNION ALL "
      "SELECT CONTACTNO, INFOTYPE, INFOVALUE FROM CONTACTS NOT INDEXED "
      "WHERE (INFOTYPE = 'FirstName' OR INFOTYPE = 'MiddleName' OR INFOTYPE = 'LastName') AND BOOKNO=:B;";

constexpr const char *kSelectContact = "SELECT INFOTYPE, INFOVALUE FROM CONTACTS WHERE BOOKNO=:B AND CONTACTNO=:C;";

BookNames::Part partOf(QByteArrayView type)
{
    if (type == "FirstName")
        return BookNames::First;
    if (type == "MiddleName")
        return BookNames::Middle;
    return BookNames::Last;
}

} // namespace

void BookNames::Read(Database &db, int bookNo)
{
    m_text.clear();
    m_contacts.clear();
    std::vector<NameRow> names;
    Statement q = db.prepare(kSelectNames);
    q.bind(1, bookNo);
    while (q.step()) {
        // A NULL reads as a null view: each column is asked for once.
        const int no = int(q.integer(0));
        const QByteArrayView type = q.utf8(1);
        if (type.isNull()) {
            m_contacts.push_back({no, {}});
            continue;
        }
        Span value;
        if (const QByteArrayView text = q.utf8(2); !text.isNull()) {
            value = {m_text.size(), text.size()};
            m_text.append(text);
        }
        names.push_back({no, partOf(type), value});
    }

    // The index gives the numbers ascending; sorting is only a safeguard.
    const auto byNumber = [](const Contact &a, const Contact &b) { return a.no < b.no; };
    if (!std::is_sorted(m_contacts.begin(), m_contacts.end(), byNumber))
        std::sort(m_contacts.begin(), m_contacts.end(), byNumber);

    size_t cursor = 0;
    for (const NameRow &name : names) {
        if (Contact *contact = find(name.contactNo, cursor))
            store(contact->parts[name.part], name.value);
    }
}

void BookNames::ReadContacts(Database &db, int bookNo, const std::vector<int> &contactNos)
{
    m_text.clear();
    m_contacts.clear();
    for (const int no : contactNos) {
        Statement q = db.prepare(kSelectContact);
        q.bind(1, bookNo).bind(2, no);
        Contact contact {no, {}};
        bool any = false;
        bool groupCard = false;
        while (q.step()) {
            any = true;
            const QByteArrayView type = q.utf8(0);
            groupCard = groupCard || type == "GroupCard";
            if (type != "FirstName" && type != "MiddleName" && type != "LastName")
                continue;
            Span value;
            if (const QByteArrayView text = q.utf8(1); !text.isNull()) {
                value = {m_text.size(), text.size()};
                m_text.append(text);
            }
            store(contact.parts[partOf(type)], value);
        }
        if (any && !groupCard)
            m_contacts.push_back(contact);
    }
}

QByteArrayView BookNames::part(size_t i, Part which) const
{
    const Span &span = m_contacts[i].parts[which];
    return span.size < 0 ? QByteArrayView() : QByteArrayView(m_text.constData() + span.begin, span.size);
}

void BookNames::store(Span &slot, Span value)
{
    // The index keeps one row per contact and type; should there be more,
    // the greatest value wins, as MAX() would pick it.
    if (value.size < 0)
        return;
    const auto text = [this](Span s) { return QByteArrayView(m_text.constData() + s.begin, s.size); };
    if (slot.size < 0 || text(slot) < text(value))
        slot = value;
}

BookNames::Contact *BookNames::find(int contactNo, size_t &cursor)
{
    // The table is mostly in contact order, so the next name row usually
    // belongs to the same contact or the one after it.
    for (size_t i = cursor; i < std::min(cursor + 2, m_contacts.size()); ++i) {
        if (m_contacts[i].no == contactNo) {
            cursor = i;
            return &m_contacts[i];
        }
    }
    const auto it = std::lower_bound(
        m_contacts.begin(), m_contacts.end(), contactNo, [](const Contact &c, int no) { return c.no < no; });
    if (it == m_contacts.end() || it->no != contactNo)
        return nullptr;
    cursor = size_t(it - m_contacts.begin());
    return &*it;
}
