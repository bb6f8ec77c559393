#include "core/search/SearchIndex.h"

#include "core/search/ContactSearchText.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <algorithm>

namespace {

// The book's index walks it in contact order, so each contact's rows
// arrive together.
constexpr const char *kSelectBook
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B ORDER BY CONTACTNO;";

} // namespace

void SearchIndex::Refresh(Database &db, int bookNo)
{
    if (m_db == &db && m_bookNo == bookNo && m_mark == db.changeCount())
        return;
    m_db = nullptr;
    m_text.clear();
    m_entries.clear();
    m_names.Read(db, bookNo);
    read(db, bookNo);
    m_db = &db;
    m_bookNo = bookNo;
    m_mark = db.changeCount();
}

void SearchIndex::read(Database &db, int bookNo)
{
    Statement q = db.prepare(kSelectBook);
    q.bind(1, bookNo);
    ContactSearchText contact;
    int current = 0;
    bool any = false;
    const auto finish = [&] {
        if (!any)
            return;
        contact.TakeInto(m_text);
        m_entries.push_back({current, m_text.size()});
    };
    while (q.step()) {
        const int no = int(q.integer(0));
        if (!any || no != current) {
            finish();
            current = no;
            any = true;
        }
        contact.Add(q.text(1), q.text(2));
    }
    finish();
    const auto byNumber = [](const Entry &a, const Entry &b) { return a.contactNo < b.contactNo; };
    if (!std::is_sorted(m_entries.begin(), m_entries.end(), byNumber)) {
        m_text.clear();
        m_entries.clear();
        throw DatabaseError("the book's rows did not arrive in contact order");
    }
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
    const qsizetype start = cursor == 0 ? 0 : m_entries[cursor - 1].end;
    return QStringView(m_text).sliced(start, m_entries[cursor].end - start);
}
