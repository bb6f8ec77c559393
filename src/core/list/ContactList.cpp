#include "core/list/ContactList.h"

#include "core/list/BookNames.h"
#include "core/list/ListText.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/text/TextTrim.h"

#include <QCollator>

#include <algorithm>
#include <set>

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

    BookNames names;
    try {
        names.Read(db, bookNo);
    } catch (const DatabaseError &) {
        return false;
    }
    ListRows.reserve(startsWith.isEmpty() && contains.isEmpty() ? names.size() : previous);
    for (size_t i = 0; i < names.size(); ++i) {
        TMyRecord row = TMyRecord::FromUtf8(names.contactNo(i), names.part(i, BookNames::First),
            names.part(i, BookNames::Middle), names.part(i, BookNames::Last));
        if (!startsWith.isEmpty() && !MatchesLetter(row.FFullName, startsWith))
            continue;
        if (!contains.isEmpty() && !ListText::TextContains(row.FFullName, contains))
            continue;
        ListRows.push_back(std::move(row));
    }

    if (sortByLastName)
        Column2Sort();
    else
        Column1Sort();
    return true;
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

// `compare(a, b)` orders two rows whose keys are equal: below, at or above 0.
template <typename Compare> void sortByKeys(std::vector<TMyRecord> &rows, std::vector<SortKey> &keys, Compare compare)
{
    std::sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        // Equal rows keep their order (after a load: by contact number), so
        // the same list always comes out the same.
        const int c = compare(a.row, b.row);
        return c != 0 ? c < 0 : a.row < b.row;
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
        [this](size_t a, size_t b) { return ListText::CompareText(ListRows[a].FFullName, ListRows[b].FFullName); });
}

void ContactList::Column2Sort()
{
    // Rows with a last name first, by trimmed last name then full name;
    // rows without one after them, by full name.
    std::vector<QStringView> lastNames(ListRows.size());
    std::vector<SortKey> keys(ListRows.size());
    for (size_t i = 0; i < ListRows.size(); ++i) {
        lastNames[i] = TrimControl(ListRows[i].FLastName());
        keys[i].row = i;
        keys[i].group = lastNames[i].isEmpty() ? 1 : 0;
        packPrefix(keys[i], keys[i].group == 0 ? lastNames[i] : QStringView(ListRows[i].FFullName));
    }
    sortByKeys(ListRows, keys, [&](size_t a, size_t b) {
        if (!lastNames[a].isEmpty()) {
            if (const int c = ListText::CompareText(lastNames[a], lastNames[b]); c != 0)
                return c;
        }
        return ListText::CompareText(ListRows[a].FFullName, ListRows[b].FFullName);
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
