/*
 * Keeps the search texts of one book in a single string, with an entry per contact, sorted by
 * contact number, that points into it. Refresh either does nothing, updates just the contacts the
 * connection's change log names, or reads the whole book again. Both update paths gather a
 * contact's rows into a length-prefixed byte buffer, and the buffer's hash decides whether the old
 * text is copied or folded afresh. Replaced texts stay in m_text as dead characters until compact
 * rewrites the string. TextOf answers from the entries alone, with a cursor for ascending walks.
 */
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
// arrive together, ordered by type as the one-contact query orders them.
constexpr const char *kSelectBook
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B ORDER BY CONTACTNO, INFOTYPE;";
// Ordered by type like the book query, so that a contact's gathered rows, and therefore their
// hash, come out the same by either path.
constexpr const char *kSelectContact
    = "select INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B AND CONTACTNO=:C ORDER BY INFOTYPE;";

// A contact's rows are gathered as length-prefixed UTF-8 (type, value,
// type, value...), so that any bytes a value holds keep their place.
void appendField(QByteArray &rows, QByteArrayView text)
{
    // The length goes first as four bytes in the machine's byte order: "Ann" becomes 4 + 3 = 7
    // bytes.
    const auto size = quint32(text.size());
    rows.append(reinterpret_cast<const char *>(&size), sizeof size);
    rows.append(text);
}

QByteArrayView takeField(QByteArrayView &rows)
{
    quint32 size = 0;
    // memcpy because the prefix can sit at any byte offset, not aligned for a quint32.
    std::memcpy(&size, rows.data(), sizeof size);
    const QByteArrayView field = rows.sliced(sizeof size, size);
    // Leaves the view on the next field; it is empty after the last one.
    rows = rows.sliced(sizeof size + size);
    return field;
}

} // namespace

void SearchIndex::Refresh(Database &db, int bookNo)
{
    const qint64 now = db.changeCount();
    if (m_db == &db && m_bookNo == bookNo && m_mark == now)
        return;
    const bool sameBook = m_db == &db && m_bookNo == bookNo;
    // When only the connection differs, the old texts stay, so read can reuse those whose rows
    // hash the same.
    if (m_bookNo != bookNo) {
        // Another book's texts cannot be reused.
        m_text.clear();
        m_entries.clear();
        m_deadChars = 0;
    }
    // Stays null until the work succeeds, so after a throw mark() gives -1 and the next Refresh
    // cannot return early.
    m_db = nullptr;
    m_bookNo = bookNo;
    try {
        // The incremental update is tried only for the same book; when it declines, the whole book
        // is read.
        if (!sameBook || !update(db, bookNo)) {
            // Can only be true when there was something to compare against; appendText and read
            // clear it on any difference.
            m_unchanged = !m_entries.empty();
            read(db, bookNo);
        }
    } catch (...) {
        m_text.clear();
        m_entries.clear();
        m_deadChars = 0;
        m_unchanged = false;
        throw;
    }
    m_db = &db;
    m_mark = now;
}

void SearchIndex::read(Database &db, int bookNo)
{
    const QString oldText = std::exchange(m_text, QString());
    const std::vector<Entry> oldEntries = std::exchange(m_entries, {});
    m_text.reserve(oldText.size() - m_deadChars);
    m_entries.reserve(oldEntries.size());
    m_deadChars = 0;
    // Both the book's rows and oldEntries ascend, so one forward cursor pairs each contact with
    // its old entry, if it has one.
    size_t oldCursor = 0;
    const auto append = [&](int contactNo, QByteArrayView rows) {
        while (oldCursor < oldEntries.size() && oldEntries[oldCursor].contactNo < contactNo)
            ++oldCursor;
        const bool known = oldCursor < oldEntries.size() && oldEntries[oldCursor].contactNo == contactNo;
        appendText(contactNo, rows, known ? &oldEntries[oldCursor] : nullptr, oldText);
    };

    Statement q = db.prepare(kSelectBook);
    q.bind(1, bookNo);
    QByteArray rows;
    int current = 0;
    bool any = false;
    while (q.step()) {
        const int no = int(q.integer(0));
        // A new contact number closes the previous contact's rows.
        if (any && no != current) {
            if (no < current)
                throw DatabaseError("the book's rows did not arrive in contact order");
            append(current, rows);
            rows.clear();
        }
        current = no;
        any = true;
        appendField(rows, q.utf8(1));
        appendField(rows, q.utf8(2));
    }
    // The last contact has no following row to close it.
    if (any)
        append(current, rows);
    // A contact that is gone changes the count even when every remaining hash matched.
    if (m_entries.size() != oldEntries.size())
        m_unchanged = false;
}

bool SearchIndex::update(Database &db, int bookNo)
{
    const auto written = db.contactsChangedSince(m_mark);
    if (!written)
        return false;
    m_unchanged = true;
    for (const ContactChanges::Contact &contact : *written) {
        // The log covers every book of the connection, so the other books' contacts are skipped.
        if (contact.bookNo == bookNo)
            updateContact(db, bookNo, contact.contactNo);
    }
    compact();
    return true;
}

void SearchIndex::updateContact(Database &db, int bookNo, int contactNo)
{
    Statement q = db.prepare(kSelectContact);
    q.bind(1, bookNo).bind(2, contactNo);
    QByteArray rows;
    bool any = false;
    while (q.step()) {
        any = true;
        appendField(rows, q.utf8(0));
        appendField(rows, q.utf8(1));
    }
    // Finds either the contact's entry or the place where a new one belongs.
    auto it = std::lower_bound(
        m_entries.begin(), m_entries.end(), contactNo, [](const Entry &e, int no) { return e.contactNo < no; });
    const bool known = it != m_entries.end() && it->contactNo == contactNo;
    if (!any) {
        // Deleted, or never there.
        if (known) {
            m_unchanged = false;
            // The removed text stays in m_text until compact.
            m_deadChars += it->end - it->start;
            m_entries.erase(it);
        }
        return;
    }
    const qsizetype index = it - m_entries.begin();
    // A copy, because appendText's push_back may reallocate m_entries and leave `it` dangling.
    const Entry old = known ? *it : Entry {contactNo, 0, 0, 0};
    appendText(contactNo, rows, known ? &old : nullptr, m_text);
    // appendText pushed the new entry at the back; it moves here to its sorted place.
    Entry fresh = m_entries.back();
    m_entries.pop_back();
    if (known) {
        // The text was appended anew even when the rows were unchanged, so the old region is
        // always dead.
        m_deadChars += old.end - old.start;
        m_entries[size_t(index)] = fresh;
    } else {
        m_unchanged = false;
        m_entries.insert(m_entries.begin() + index, fresh);
    }
}

void SearchIndex::appendText(int contactNo, QByteArrayView rows, const Entry *old, const QString &oldText)
{
    // A fixed seed keeps hashes comparable between reads.
    const size_t hash = qHash(rows, 0);
    const qsizetype start = m_text.size();
    if (old && old->rowsHash == hash) {
        // Copied out first: `oldText` may be m_text itself.
        const QString kept = oldText.sliced(old->start, old->end - old->start);
        m_text += kept;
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
    m_entries.push_back({contactNo, start, m_text.size(), hash});
}

void SearchIndex::compact()
{
    // Rewrites only once more than half is dead: 1000 characters with 600 dead shrink to 400.
    if (m_deadChars <= m_text.size() / 2)
        return;
    QString text;
    text.reserve(m_text.size() - m_deadChars);
    for (Entry &entry : m_entries) {
        const qsizetype start = text.size();
        text += QStringView(m_text).sliced(entry.start, entry.end - entry.start);
        entry = {entry.contactNo, start, text.size(), entry.rowsHash};
    }
    m_text.swap(text);
    m_deadChars = 0;
}

QStringView SearchIndex::textAt(size_t entry) const
{
    return QStringView(m_text).sliced(m_entries[entry].start, m_entries[entry].end - m_entries[entry].start);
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
    // Walks forward from the cursor, which is now at or before the contact's place.
    while (cursor < m_entries.size() && m_entries[cursor].contactNo < contactNo)
        ++cursor;
    // A missing contact gives an empty view, like a contact without values.
    if (cursor >= m_entries.size() || m_entries[cursor].contactNo != contactNo)
        return {};
    return textAt(cursor);
}

QStringView SearchIndex::TextOf(int contactNo) const
{
    size_t cursor = m_entries.size(); // starts with the binary search
    return TextOf(contactNo, cursor);
}
