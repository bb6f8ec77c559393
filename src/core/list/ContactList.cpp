#include "core/list/ContactList.h"

#include "core/list/ListText.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <QCollator>

#include <algorithm>
#include <set>

namespace {

constexpr const char *kPivotQuery =
    "SELECT CONTACTNO, MAX(CASE WHEN INFOTYPE = 'FirstName' THEN INFOVALUE END) AS FirstName, "
    "MAX(CASE WHEN INFOTYPE = 'MiddleName' THEN INFOVALUE END) AS MiddleName, "
    "MAX(CASE WHEN INFOTYPE = 'LastName' THEN INFOVALUE END) AS LastName "
    "FROM CONTACTS where BOOKNO=:B GROUP BY CONTACTNO ORDER BY CONTACTNO";

} // namespace

bool ContactList::LoadNow(Database &db, int bookNo, QString startsWith, const QString &contains,
                          bool sortByLastName)
{
    if (AppliedLetter == startsWith) {
        startsWith.clear();
        AppliedLetter.clear();
        LetterFilter.clear();
    } else {
        AppliedLetter = startsWith;
    }
    ListRows.clear();

    const QString search = ListText::AsciiLower(contains);
    try {
        Statement q = db.prepare(kPivotQuery);
        q.bind(1, bookNo);
        while (q.step()) {
            const QString first = q.text(1);
            const QString middle = q.text(2);
            const QString last = q.text(3);
            QString full = ListText::BuildFullName(first, middle, last);
            if (!startsWith.isEmpty() && !MatchesLetter(ListText::AsciiUpper(full), startsWith))
                continue;
            if (!search.isEmpty() && !ListText::AsciiLower(full).contains(search))
                continue;
            ListRows.push_back({std::move(full), ListText::BuildFullName2(first, middle, last), last,
                                QString::number(q.integer(0))});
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

void ContactList::Column1Sort()
{
    std::sort(ListRows.begin(), ListRows.end(), [](const TMyRecord &a, const TMyRecord &b) {
        return ListText::CompareText(a.FFullName, b.FFullName) < 0;
    });
}

void ContactList::Column2Sort()
{
    // Trim each last name once, not at every comparison.
    struct Keyed {
        QString last;
        TMyRecord row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(ListRows.size());
    for (TMyRecord &row : ListRows)
        keyed.push_back({ListText::TrimControl(row.FLastName), std::move(row)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.last.isEmpty() != b.last.isEmpty())
            return b.last.isEmpty();
        if (const int c = ListText::CompareText(a.last, b.last); c != 0)
            return c < 0;
        return ListText::CompareText(a.row.FFullName, b.row.FFullName) < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        ListRows[i] = std::move(keyed[i].row);
}

QString ContactList::Caption(size_t row, bool byLastName) const
{
    const TMyRecord &r = ListRows[row];
    const QString &caption = byLastName ? r.FFullName2 : r.FFullName;
    return ListText::TrimControl(caption).isEmpty() ? QStringLiteral("(Unnamed)") : caption;
}

int ContactList::ContactNoAt(size_t row) const
{
    bool ok = false;
    const int no = ListRows[row].FNo.toInt(&ok);
    return ok ? no : 0;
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
