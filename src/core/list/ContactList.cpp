#include "core/list/ContactList.h"

#include "core/search/SearchQuery.h"
#include "core/store/BookNames.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/text/ListText.h"
#include "core/text/TextTrim.h"
#include "core/vcard/Groups.h"

#include <QCollator>

#include <algorithm>
#include <map>
#include <optional>

bool ContactList::LoadNow(Database &db, int bookNo, QString startsWith, const QString &contains, bool sortByLastName)
{
    if (AppliedLetter == startsWith) {
        startsWith.clear();
        AppliedLetter.clear();
        LetterFilter.clear();
    } else {
        AppliedLetter = startsWith;
    }
    const size_t previous = ListRows.size();
    ListRows.clear();

    const bool filtered = !startsWith.isEmpty() || !contains.isEmpty() || !GroupFilter.isEmpty();
    if (!filtered) {
        try {
            ListRows = WholeBook(db, bookNo, sortByLastName);
        } catch (const DatabaseError &) {
            return false;
        }
        refreshSearchTexts(db, bookNo);
        return true;
    }
    try {
        const bool allFields = !contains.isEmpty() && SearchIn == SearchMode::AllFields;
        if (updateAllRows(db, bookNo, sortByLastName) || (allFields && confirmAllRows(db, bookNo, sortByLastName)))
            return filterAllRows(db, bookNo, startsWith, contains);
    } catch (const DatabaseError &) {
        return false;
    }

    BookNames readNames;
    Filters filters;
    try {
        filters = readFilters(db, bookNo, contains);
        readNames.Read(db, bookNo);
    } catch (const DatabaseError &) {
        return false;
    }
    const auto &[query, members] = filters;
    const BookNames &names = readNames;
    ListRows.reserve(previous);
    size_t cursor = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (members && !members->contains(names.contactNo(i)))
            continue;
        // Tested before the row is built: a search keeps few of them.
        if (query && !query->MatchedBy(m_searchIndex.TextOf(names.contactNo(i), cursor)))
            continue;
        ListRow row = ListRow::FromUtf8(names.contactNo(i), names.part(i, BookNames::First),
            names.part(i, BookNames::Middle), names.part(i, BookNames::Last));
        if (!startsWith.isEmpty() && !MatchesLetter(row.fullName, startsWith))
            continue;
        if (!query && !contains.isEmpty() && !ListText::TextContains(row.fullName, contains))
            continue;
        ListRows.push_back(std::move(row));
    }
    SortRows(ListRows, sortByLastName);
    return true;
}

const std::vector<ListRow> &ContactList::WholeBook(Database &db, int bookNo, bool sortByLastName)
{
    if (updateAllRows(db, bookNo, sortByLastName))
        return m_allRows;
    m_allRowsDb = nullptr; // until read whole
    m_allRows.clear();
    BookNames names;
    names.Read(db, bookNo);
    m_allRows.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        m_allRows.push_back(ListRow::FromUtf8(names.contactNo(i), names.part(i, BookNames::First),
            names.part(i, BookNames::Middle), names.part(i, BookNames::Last)));
    }
    SortRows(m_allRows, sortByLastName);
    m_allRowsDb = &db;
    m_allRowsBook = bookNo;
    m_allRowsMark = db.changeCount();
    m_allRowsByLastName = sortByLastName;
    return m_allRows;
}

void ContactList::refreshSearchTexts(Database &db, int bookNo)
{
    if (SearchIn != SearchMode::AllFields)
        return;
    // Every change to the book is followed by a load: the texts of the
    // changed contacts are folded now rather than when the user searches.
    // A failed read is tried again by the search.
    try {
        m_searchIndex.Refresh(db, bookNo);
    } catch (const DatabaseError &) {
    }
}

bool ContactList::updateAllRows(Database &db, int bookNo, bool sortByLastName)
{
    if (m_allRowsDb != &db || m_allRowsBook != bookNo || m_allRowsByLastName != sortByLastName)
        return false;
    const qint64 now = db.changeCount();
    if (m_allRowsMark == now)
        return true;
    const auto written = db.contactsChangedSince(m_allRowsMark);
    if (!written)
        return false;
    std::vector<int> contactNos;
    for (const ContactChanges::Contact &contact : *written) {
        if (contact.bookNo == bookNo)
            contactNos.push_back(contact.contactNo);
    }
    if (contactNos.size() > kMostRowsUpdated)
        return false;
    BookNames names;
    names.ReadContacts(db, bookNo, contactNos);
    std::erase_if(m_allRows,
        [&](const ListRow &row) { return std::binary_search(contactNos.begin(), contactNos.end(), row.contactNo); });
    for (size_t i = 0; i < names.size(); ++i) {
        ListRow row = ListRow::FromUtf8(names.contactNo(i), names.part(i, BookNames::First),
            names.part(i, BookNames::Middle), names.part(i, BookNames::Last));
        const auto at = std::lower_bound(m_allRows.begin(), m_allRows.end(), row,
            [sortByLastName](const ListRow &a, const ListRow &b) { return RowBefore(a, b, sortByLastName); });
        m_allRows.insert(at, std::move(row));
    }
    m_allRowsMark = now;
    return true;
}

bool ContactList::confirmAllRows(Database &db, int bookNo, bool sortByLastName)
{
    // The texts must have been read when the rows were, or an unchanged
    // read would only say nothing changed since some later moment.
    if (m_allRowsDb != &db || m_allRowsBook != bookNo || m_allRowsByLastName != sortByLastName
        || m_searchIndex.mark() != m_allRowsMark)
        return false;
    m_searchIndex.Refresh(db, bookNo);
    if (!m_searchIndex.unchangedByLastRead())
        return false;
    m_allRowsMark = db.changeCount();
    return true;
}

ContactList::Filters ContactList::readFilters(Database &db, int bookNo, const QString &contains)
{
    Filters filters;
    if (!contains.isEmpty() && SearchIn == SearchMode::AllFields) {
        m_searchIndex.Refresh(db, bookNo);
        filters.query.emplace(contains);
    }
    if (!GroupFilter.isEmpty())
        filters.members = BookGroups(db, bookNo).Members(GroupFilter);
    return filters;
}

bool ContactList::filterAllRows(Database &db, int bookNo, const QString &startsWith, const QString &contains)
{
    Filters filters;
    try {
        filters = readFilters(db, bookNo, contains);
    } catch (const DatabaseError &) {
        return false;
    }
    const auto &[query, members] = filters;
    for (const ListRow &row : m_allRows) {
        if (members && !members->contains(row.contactNo))
            continue;
        if (!startsWith.isEmpty() && !MatchesLetter(row.fullName, startsWith))
            continue;
        if (query ? !query->MatchedBy(m_searchIndex.TextOf(row.contactNo))
                  : !contains.isEmpty() && !ListText::TextContains(row.fullName, contains))
            continue;
        ListRows.push_back(row);
    }
    return true;
}

const Groups &ContactList::BookGroups(Database &db, int bookNo)
{
    if (m_groupsDb == &db && m_groupsBook == bookNo && m_groupsMark == db.changeCount())
        return m_groups;
    m_groupsMark = -1; // a failed read is tried again
    m_groups.Read(db, bookNo);
    m_groupsDb = &db;
    m_groupsBook = bookNo;
    m_groupsMark = db.changeCount();
    return m_groups;
}

bool ContactList::MatchesLetter(QStringView fullName, const QString &letter)
{
    if (letter == QStringLiteral("#"))
        return ListText::StartsWithDigit(fullName);
    if (letter.size() == 1 && letter[0] >= u'A' && letter[0] <= u'Z')
        return !fullName.isEmpty() && ListText::CompareText(fullName.first(1), letter) == 0;
    return false;
}

namespace {

// Packed case-folded prefixes of a row's sort texts (ListText::FoldPrefix),
// so most comparisons of a sort are integer compares and only rows that
// agree on them compare their texts.
struct SortKey {
    int group = 0;
    // Length of the first sort text when the prefix holds all of it, else
    // kPrefixUnits + 1; 0 when the second prefix continues the first text.
    int length = 0;
    ListText::FoldedPrefix first; // code units 0-7 of the first sort text
    // Decides between rows whose first prefixes are equal: code units 8-15
    // of the same text, or, when both first texts are whole in their
    // prefixes and of one length (so equal), units 0-7 of the second text.
    ListText::FoldedPrefix then;
    size_t row = 0;
};

constexpr int kPrefixUnits = 8;

bool operator<(const ListText::FoldedPrefix &a, const ListText::FoldedPrefix &b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool operator!=(const ListText::FoldedPrefix &a, const ListText::FoldedPrefix &b)
{
    return a.high != b.high || a.low != b.low;
}

// A key whose second prefix continues the first text.
SortKey continuingKey(size_t row, int group, QStringView text)
{
    return {group, 0, ListText::FoldPrefix(text),
        ListText::FoldPrefix(text.sliced(std::min<qsizetype>(kPrefixUnits, text.size()))), row};
}

// A key for a first text and, after it, a second one.
SortKey pairedKey(size_t row, int group, QStringView first, QStringView second)
{
    return {group, int(std::min<qsizetype>(first.size(), kPrefixUnits + 1)), ListText::FoldPrefix(first),
        ListText::FoldPrefix(second), row};
}

// `compare(a, b)` orders two rows by their texts: below, at or above 0.
template <typename Compare> bool keyBefore(const SortKey &a, const SortKey &b, Compare compare)
{
    if (a.group != b.group)
        return a.group < b.group;
    if (a.first != b.first)
        return a.first < b.first;
    if (a.length == b.length && a.length <= kPrefixUnits && a.then != b.then)
        return a.then < b.then;
    // Equal rows keep their order (after a load: by contact number), so
    // the same list always comes out the same.
    const int c = compare(a.row, b.row);
    return c != 0 ? c < 0 : a.row < b.row;
}

template <typename Compare> void sortByKeys(std::vector<ListRow> &rows, std::vector<SortKey> &keys, Compare compare)
{
    std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) { return keyBefore(a, b, compare); });
    std::vector<ListRow> sorted;
    sorted.reserve(rows.size());
    for (const SortKey &key : keys)
        sorted.push_back(std::move(rows[key.row]));
    rows.swap(sorted);
}

// The key of a row sorted by full name (SortByFullName) or by last name
// (SortByLastName); `row` is its place before the sort.
SortKey keyOf(const ListRow &row, size_t place, bool byLastName, QStringView lastName)
{
    if (!byLastName)
        return continuingKey(place, 0, row.fullName);
    return lastName.isEmpty() ? continuingKey(place, 1, row.fullName) : pairedKey(place, 0, lastName, row.fullName);
}

// Rows with a last name first, by trimmed last name then full name; rows
// without one after them, by full name.
int compareByLastName(QStringView lastA, QStringView fullA, QStringView lastB, QStringView fullB)
{
    if (!lastA.isEmpty()) {
        if (const int c = ListText::CompareText(lastA, lastB); c != 0)
            return c;
    }
    return ListText::CompareText(fullA, fullB);
}

} // namespace

void ContactList::SortRows(std::vector<ListRow> &rows, bool byLastName)
{
    std::vector<SortKey> keys(rows.size());
    if (!byLastName) {
        for (size_t i = 0; i < rows.size(); ++i)
            keys[i] = keyOf(rows[i], i, false, {});
        sortByKeys(rows, keys,
            [&rows](size_t a, size_t b) { return ListText::CompareText(rows[a].fullName, rows[b].fullName); });
        return;
    }
    std::vector<QStringView> lastNames(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        lastNames[i] = TrimControl(rows[i].lastName());
        keys[i] = keyOf(rows[i], i, true, lastNames[i]);
    }
    sortByKeys(rows, keys, [&](size_t a, size_t b) {
        return compareByLastName(lastNames[a], rows[a].fullName, lastNames[b], rows[b].fullName);
    });
}

void ContactList::SortByFullName()
{
    SortRows(ListRows, false);
}

void ContactList::SortByLastName()
{
    SortRows(ListRows, true);
}

bool ContactList::RowBefore(const ListRow &a, const ListRow &b, bool byLastName)
{
    // A load sorts rows read in contact number order: equal rows stay in it.
    const QStringView lastA = byLastName ? TrimControl(a.lastName()) : QStringView();
    const QStringView lastB = byLastName ? TrimControl(b.lastName()) : QStringView();
    const SortKey keyA = keyOf(a, size_t(a.contactNo), byLastName, lastA);
    const SortKey keyB = keyOf(b, size_t(b.contactNo), byLastName, lastB);
    return keyBefore(keyA, keyB, [&](size_t, size_t) {
        return byLastName ? compareByLastName(lastA, a.fullName, lastB, b.fullName)
                          : ListText::CompareText(a.fullName, b.fullName);
    });
}

QString ContactList::Caption(size_t row, bool byLastName) const
{
    const ListRow &r = ListRows[row];
    const QString caption = byLastName ? r.lastNameFirst() : r.fullName;
    return ListText::TrimControl(caption).isEmpty() ? QStringLiteral("(Unnamed)") : caption;
}

int ContactList::ContactNoAt(size_t row) const
{
    return ListRows[row].contactNo;
}

int ContactList::RowOf(int contactNo) const
{
    for (size_t i = 0; i < ListRows.size(); ++i) {
        if (ListRows[i].contactNo == contactNo)
            return int(i);
    }
    return -1;
}

QList<int> ContactList::FindDuplicates(const QLocale &locale) const
{
    QList<int> marked;
    for (const auto &[row, keeper] : FindDuplicatePairs(locale))
        marked.append(row);
    return marked;
}

QList<std::pair<int, int>> ContactList::FindDuplicatePairs(const QLocale &locale) const
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    const auto less = [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; };
    std::map<QString, int, decltype(less)> seen(less);
    QList<std::pair<int, int>> pairs;
    for (size_t i = 0; i < ListRows.size(); ++i) {
        const auto [it, inserted] = seen.emplace(ListText::TrimControl(ListRows[i].fullName), int(i));
        if (!inserted)
            pairs.append({int(i), it->second});
    }
    return pairs;
}
