#pragma once

#include "core/list/ListRow.h"
#include "core/search/SearchIndex.h"
#include "core/search/SearchMode.h"
#include "core/search/SearchQuery.h"
#include "core/vcard/Groups.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class Database;

// The rows the contact list shows, with the filters that chose them. The
// exports walk the same rows, in list order.
class ContactList {
public:
    std::vector<ListRow> ListRows;
    QString LetterFilter; // "A".."Z", "#" or empty
    QString SearchText; // empty for none
    SearchMode SearchIn = SearchMode::NamesOnly; // where SearchText is looked for
    QString GroupFilter; // a group's name (any case); empty for all contacts
    QString AppliedLetter; // the letter filter the previous load applied
    bool NewContactAfterLoad = false;

    // Rebuilds ListRows from one pivot query over the book's contacts, kept
    // by the group, letter and search filters and sorted. An all-fields
    // search reads the book's values only when they changed since the last
    // one. A second load with the
    // letter already applied drops the letter filter (the toggle). Returns
    // false when the query failed; the list is then empty.
    bool LoadNow(Database &db, int bookNo, QString startsWith, const QString &contains, bool sortByLastName);
    // The book's groups with their counts, read again only when the book
    // changed since they were last read: a load that only filters makes no
    // pass over the book for its members, nor for the filter's counts.
    // Throws DatabaseError.
    const Groups &BookGroups(Database &db, int bookNo);
    // Every contact of the book as an unfiltered load lists them, sorted as
    // asked: the rows kept from the last such load (brought up to date from
    // the contacts written since) or read again. Throws DatabaseError.
    const std::vector<ListRow> &WholeBook(Database &db, int bookNo, bool sortByLastName);

    // Sorts rows as SortByFullName or SortByLastName.
    static void SortRows(std::vector<ListRow> &rows, bool byLastName);
    // By fullName.
    void SortByFullName();
    // By trimmed last name (rows without one last), then by fullName.
    void SortByLastName();

    // What row i shows: the first- or last-name-first form, "(Unnamed)" when
    // that is blank.
    QString Caption(size_t row, bool byLastName) const;
    // The contact number of row i.
    int ContactNoAt(size_t row) const;
    // The row that shows the contact, -1 when none does.
    int RowOf(int contactNo) const;

    // Rows whose trimmed full name repeats the name of an earlier row,
    // compared case-insensitively by the locale's rules. In list order.
    QList<int> FindDuplicates(const QLocale &locale) const;
    // The same rows, each with the earlier row whose name it repeats (the
    // contact that Delete Duplicates keeps).
    QList<std::pair<int, int>> FindDuplicatePairs(const QLocale &locale) const;

    // Whether row a comes before row b in a list sorted by full name or by
    // last name: the order of SortByFullName and SortByLastName after a load.
    static bool RowBefore(const ListRow &a, const ListRow &b, bool byLastName);

    // Whether the full name is kept by the letter filter: "#" keeps a leading
    // digit, "A".."Z" a leading letter in either case, anything else nothing.
    static bool MatchesLetter(QStringView fullName, const QString &letter);

private:
    // Whether the rows of the last unfiltered load are the book's, in the
    // order asked for: as they were, or brought up to date by reading the
    // names of the few contacts written since. Throws DatabaseError.
    bool updateAllRows(Database &db, int bookNo, bool sortByLastName);
    // In all-fields mode, folds the values of the contacts written since the
    // last load.
    void refreshSearchTexts(Database &db, int bookNo);
    // More contacts written than this, and the book is read whole: sorting
    // it costs less than placing each.
    static constexpr size_t kMostRowsUpdated = 256;
    // For an all-fields search after the connection's count moved and the
    // written contacts are not known (a file replaced): the search texts
    // are read again anyway, and when they show every contact as it was,
    // the kept rows hold still. Throws DatabaseError.
    bool confirmAllRows(Database &db, int bookNo, bool sortByLastName);
    // Filtered loads pick their rows from the kept unfiltered list: its
    // order holds for every part of it, so no row is decoded or sorted
    // again. False when a filter's data could not be read.
    bool filterAllRows(Database &db, int bookNo, const QString &startsWith, const QString &contains);
    // What a load filters by beside the letter: an all-fields search and a
    // group's contacts. Throws DatabaseError.
    struct Filters {
        std::optional<SearchQuery> query;
        std::optional<QSet<int>> members;
    };
    Filters readFilters(Database &db, int bookNo, const QString &contains);

    SearchIndex m_searchIndex; // every contact's values, for all-fields searches
    Groups m_groups;
    const Database *m_groupsDb = nullptr;
    int m_groupsBook = 0;
    qint64 m_groupsMark = -1; // Database::changeCount() when m_groups was read
    // Every row of the book as the last unfiltered load sorted them, and
    // the state they were read in: the rows share their texts with ListRows.
    std::vector<ListRow> m_allRows;
    const Database *m_allRowsDb = nullptr;
    int m_allRowsBook = 0;
    qint64 m_allRowsMark = -1;
    bool m_allRowsByLastName = false;
};
