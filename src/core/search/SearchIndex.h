#pragma once

#include "core/store/BookNames.h"

#include <QString>
#include <QStringView>

#include <vector>

class Database;

// The search text of every contact of a book, for all-fields searches: the
// folded values (SearchFold) one per line, then the digits of the phone
// numbers. Built in one pass over the book and kept, with the book's names,
// while the book stays as it was, so that a search reads nothing from the
// database and is one substring check per contact.
class SearchIndex {
public:
    // Reads the texts and names again unless they were read from this
    // connection and book and nothing was written through it (or it was
    // closed) since. Throws DatabaseError; the texts are then empty.
    void Refresh(Database &db, int bookNo);

    // The book's names as of the last Refresh.
    const BookNames &names() const { return m_names; }

    // The contact's search text; empty for a contact without values.
    // `cursor` carries the position between calls in ascending contact
    // number, so a walk over the book costs no search.
    QStringView TextOf(int contactNo, size_t &cursor) const;

private:
    struct Entry {
        int contactNo;
        qsizetype end; // the text ends here in m_text; it starts where the previous one ends
    };

    void read(Database &db, int bookNo);

    BookNames m_names;
    QString m_text;
    std::vector<Entry> m_entries; // ascending contact number
    const Database *m_db = nullptr;
    int m_bookNo = 0;
    qint64 m_mark = -1; // the connection's change count when the texts were read
};
