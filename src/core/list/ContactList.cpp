#include "core/list/ContactList.h"

#include "core/list/ListText.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <QCollator>

#include <algorithm>
#include <set>

namespace {

constexpr const char *kPivotQuery
    = "SELECT CONTACTNO, MAX(CASE WHEN INFOTYPE = 'FirstName' THEN INFOVALUE END) AS FirstName, "
      "MAX(CASE WHEN INFOTYPE = 'MiddleName' THEN INFOVALUE END) AS MiddleName, "
      "MAX(CASE WHEN INFOTYPE = 'LastName' THEN INFOVALUE END) AS LastName "
      "FROM CONTACTS where BOOKNO=:B GROUP BY CONTACTNO ORDER BY CONTACTNO";

} // namespace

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
    ListRows.reserve(previous);

    const QString search = ListText::AsciiLower(contains);
    try {
        Statement q = db.prepare(kPivotQuery);
        q.bind(1, bookNo);
        while (q.step()) {
            QString first = q.text(1);
            QString middle = q.text(2);
            QString last = q.text(3);
            QString full = ListText::BuildFullName(first, middle, last);
            if (!startsWith.isEmpty() && !MatchesLetter(ListText::AsciiUpper(full), startsWith))
                continue;
            if (!search.isEmpty() && !ListText::AsciiLower(full).contains(search))
                continue;
            // Moved, not copied: each copy of a text is an atomic count
            // change, and this runs for every contact of the book.
            ListRows.push_back(
                {std::move(full), std::move(last), int(q.integer(0)), std::move(first), std::move(middle)});
        }
    } catch (const DatabaseError &) {
        ListRows.clear();
        return false;
    }

    if (sortByLastName)
        Column2Sort();
    else
        Column1Sort();
    return true;
}

bool ContactList::MatchesLetter(const QString &upperFullName, const QString &letter)
{
    if (letter == QStringLiteral("#"))
        return ListText::StartsWithDigit(upperFullName);
    if (letter.size() == 1 && letter[0] >= u'A' && letter[0] <= u'Z')
        return upperFullName.startsWith(letter);
    return false;
}

namespace {

// The first eight case-folded code units of a text packed into two
// integers, so most comparisons of a sort are two integer compares. Equal
// prefixes fall back to the full text comparison.
struct SortKey {
    int group = 0;
    quint64 high = 0;
    quint64 low = 0;
    size_t row = 0;
};

void packPrefix(SortKey &key, QStringView text)
{
    const ListText::FoldedPrefix prefix = ListText::FoldPrefix(text);
    key.high = prefix.high;
    key.low = prefix.low;
}

template <typename FullLess>
void sortByKeys(std::vector<TMyRecord> &rows, std::vector<SortKey> &keys, FullLess fullLess)
{
    std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return fullLess(a.row, b.row);
    });
    std::vector<TMyRecord> sorted;
    sorted.reserve(rows.size());
    for (const SortKey &key : keys)
        sorted.push_back(std::move(rows[key.row]));
    rows.swap(sorted);
}

} // namespace

void ContactList::Column1Sort()
{
    std::vector<SortKey> keys(ListRows.size());
    for (size_t i = 0; i < ListRows.size(); ++i) {
        keys[i].row = i;
        packPrefix(keys[i], ListRows[i].FFullName);
    }
    sortByKeys(ListRows, keys,
        [this](size_t a, size_t b) { return ListText::CompareText(ListRows[a].FFullName, ListRows[b].FFullName) < 0; });
}

void ContactList::Column2Sort()
{
    // Rows with a last name first, by trimmed last name then full name;
    // rows without one after them, by full name.
    std::vector<QString> lastNames(ListRows.size());
    std::vector<SortKey> keys(ListRows.size());
    for (size_t i = 0; i < ListRows.size(); ++i) {
        lastNames[i] = ListText::TrimControl(ListRows[i].FLastName);
        keys[i].row = i;
        keys[i].group = lastNames[i].isEmpty() ? 1 : 0;
        packPrefix(keys[i], keys[i].group == 0 ? QStringView(lastNames[i]) : QStringView(ListRows[i].FFullName));
    }
    sortByKeys(ListRows, keys, [&](size_t a, size_t b) {
        if (!lastNames[a].isEmpty()) {
            if (const int c = ListText::CompareText(lastNames[a], lastNames[b]); c != 0)
                return c < 0;
        }
        return ListText::CompareText(ListRows[a].FFullName, ListRows[b].FFullName) < 0;
    });
}

QString ContactList::Caption(size_t row, bool byLastName) const
{
    const TMyRecord &r = ListRows[row];
    const QString caption = byLastName ? r.FFullName2() : r.FFullName;
    return ListText::TrimControl(caption).isEmpty() ? QStringLiteral("(Unnamed)") : caption;
}

int ContactList::ContactNoAt(size_t row) const
{
    return ListRows[row].FNo;
}

QList<int> ContactList::FindDuplicates(const QLocale &locale) const
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    const auto less = [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; };
    std::set<QString, decltype(less)> seen(less);
    QList<int> marked;
    for (size_t i = 0; i < ListRows.size(); ++i) {
        if (!seen.insert(ListText::TrimControl(ListRows[i].FFullName)).second)
            marked.append(int(i));
    }
    return marked;
}
