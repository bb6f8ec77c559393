#include "core/store/BookValues.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <algorithm>

namespace {

// The index of the book walks it in contact order, so the rows arrive
// sorted and each contact's rows lie together.
constexpr const char *kSelectBook
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B ORDER BY CONTACTNO;";

// Position of a stored type name in InfoTypes::all(), or -1; the match is
// exact, case included, as the single-contact query's comparison is.
int typePosition(QByteArrayView name)
{
    const auto &names = InfoTypes::utf8Names();
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (names[size_t(i)] == name)
            return i;
    }
    return -1;
}

} // namespace

BookValues::BookValues(ContactReader &reader, int bookNo) : m_reader(reader), m_bookNo(bookNo)
{
    try {
        load();
        m_loaded = true;
    } catch (const DatabaseError &) {
        // Each contact is then read on its own, failing as it would anyway.
        m_text.clear();
        m_entries.clear();
    }
}

void BookValues::load()
{
    Database &db = m_reader.database();
    const ContactReader::Batch batch(db);
    Statement q = db.prepare(kSelectBook);
    q.bind(1, m_bookNo);
    int lastContact = 0;
    bool sorted = true;
    while (q.step()) {
        const int type = typePosition(q.utf8(1));
        if (type < 0)
            continue;
        const int contactNo = int(q.integer(0));
        sorted = sorted && (m_entries.empty() || contactNo >= lastContact);
        lastContact = contactNo;
        m_text.append(q.utf8(2));
        m_entries.push_back({contactNo, qint16(type), q.isNull(2), m_text.size()});
    }
    m_mark = db.changeCount();
    if (!sorted)
        throw DatabaseError("the book's rows did not arrive in contact order");
}

bool BookValues::isCurrent() const
{
    return m_loaded && m_reader.database().changeCount() == m_mark;
}

template <typename Take> void BookValues::forEachRow(int contactNo, Take take) const
{
    auto it = std::lower_bound(
        m_entries.begin(), m_entries.end(), contactNo, [](const Entry &e, int no) { return e.contactNo < no; });
    qsizetype start = it == m_entries.begin() ? 0 : std::prev(it)->end;
    for (; it != m_entries.end() && it->contactNo == contactNo; ++it) {
        take(int(it->type), it->null ? QString() : QString::fromUtf8(m_text.constData() + start, it->end - start));
        start = it->end;
    }
}

ContactValues BookValues::Read(int contactNo)
{
    if (!isCurrent())
        return m_reader.Read(m_bookNo, contactNo);
    ContactValues values;
    forEachRow(contactNo, [&values](int i, QString value) { values[i] = std::move(value); });
    return values;
}

ContactRows BookValues::ReadRows(int contactNo)
{
    if (!isCurrent())
        return m_reader.ReadRows(m_bookNo, contactNo);
    ContactRows rows;
    forEachRow(contactNo, [&rows](int i, QString value) { rows.values[size_t(i)] = std::move(value); });
    return rows;
}
