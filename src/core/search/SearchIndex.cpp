#include "core/search/SearchIndex.h"

#include "core/search/ContactSearchText.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The book's index walks it in contact order, so each contact's rows
// arrive together.
constexpr const char *kSelectBook
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B ORDER BY CONTACTNO;";

// A contact's rows are gathered as length-prefixed UTF-8 (type, value,
// type, value...), so that any bytes a value holds keep their place.
void appendField(QByteArray &rows, QByteArrayView text)
{
    const auto size = quint32(text.size());
    rows.append(reinterpret_cast<const char *>(&size), sizeof size);
    rows.append(text);
}

QByteArrayView takeField(QByteArrayView &rows)
{
    quint32 size = 0;
    std::memcpy(&size, rows.data(), sizeof size);
    const QByteArrayView field = rows.sliced(sizeof size, size);
    rows = rows.sliced(sizeof size + size);
    return field;
}

} // namespace

void SearchIndex::Refresh(Database &db, int bookNo)
{
    if (m_db == &db && m_bookNo == bookNo && m_mark == db.changeCount())
        return;
    if (m_bookNo != bookNo) {
        // Another book's texts cannot be reused.
        m_text.clear();
        m_entries.clear();
    }
    m_db = nullptr;
    m_bookNo = bookNo;
    m_unchanged = !m_entries.empty();
    try {
        read(db, bookNo);
    } catch (...) {
        m_text.clear();
        m_entries.clear();
        m_unchanged = false;
        throw;
    }
    m_db = &db;
    m_mark = db.changeCount();
}

void SearchIndex::read(Database &db, int bookNo)
{
    const QString oldText = std::exchange(m_text, QString());
    const std::vector<Entry> oldEntries = std::exchange(m_entries, {});
    m_text.reserve(oldText.size());
    m_entries.reserve(oldEntries.size());
    size_t oldCursor = 0;

    Statement q = db.prepare(kSelectBook);
    q.bind(1, bookNo);
    QByteArray rows;
    int current = 0;
    bool any = false;
    while (q.step()) {
        const int no = int(q.integer(0));
        if (any && no != current) {
            if (no < current)
                throw DatabaseError("the book's rows did not arrive in contact order");
            appendContact(current, rows, oldText, oldEntries, oldCursor);
            rows.clear();
        }
        current = no;
        any = true;
        appendField(rows, q.utf8(1));
        appendField(rows, q.utf8(2));
    }
    if (any)
        appendContact(current, rows, oldText, oldEntries, oldCursor);
    if (m_entries.size() != oldEntries.size())
        m_unchanged = false;
}

void SearchIndex::appendContact(
    int contactNo, QByteArrayView rows, const QString &oldText, const std::vector<Entry> &oldEntries, size_t &oldCursor)
{
    const size_t hash = qHash(rows, 0);
    while (oldCursor < oldEntries.size() && oldEntries[oldCursor].contactNo < contactNo)
        ++oldCursor;
    if (oldCursor < oldEntries.size() && oldEntries[oldCursor].contactNo == contactNo
        && oldEntries[oldCursor].rowsHash == hash) {
        const qsizetype start = oldCursor == 0 ? 0 : oldEntries[oldCursor - 1].end;
        m_text += QStringView(oldText).sliced(start, oldEntries[oldCursor].end - start);
    } else {
        m_unchanged = false;
        ContactSearchText contact;
        while (!rows.isEmpty()) {
            const QByteArrayView type = takeField(rows);
            const QByteArrayView value = takeField(rows);
            contact.Add(QString::fromUtf8(type), QString::fromUtf8(value));
        }
        contact.TakeInto(m_text);
    }
    m_entries.push_back({contactNo, m_text.size(), hash});
}

QStringView SearchIndex::textAt(size_t entry) const
{
    const qsizetype start = entry == 0 ? 0 : m_entries[entry - 1].end;
    return QStringView(m_text).sliced(start, m_entries[entry].end - start);
}

QStringView SearchIndex::TextOf(int contactNo, size_t &cursor) const
{
    // Walks on from the last contact asked for; a number behind it starts a
    // binary search.
    if (cursor >= m_entries.size() || m_entries[cursor].contactNo > contactNo) {
        cursor = size_t(std::lower_bound(m_entries.begin(), m_entries.end(), contactNo, [](const Entry &e, int no) {
            return e.contactNo < no;
        }) - m_entries.begin());
    }
    while (cursor < m_entries.size() && m_entries[cursor].contactNo < contactNo)
        ++cursor;
    if (cursor >= m_entries.size() || m_entries[cursor].contactNo != contactNo)
        return {};
    return textAt(cursor);
}

QStringView SearchIndex::TextOf(int contactNo) const
{
    size_t cursor = m_entries.size(); // starts with the binary search
    return TextOf(contactNo, cursor);
}
