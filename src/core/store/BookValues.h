#pragma once

#include "core/store/ContactReader.h"

#include <QByteArray>

#include <vector>

// All stored values of one book, read in one ordered pass over the table,
// for walks that visit many contacts in an order of their own (the
// exports). One query per contact costs an index search and a statement
// round per contact; one pass reads the same rows at a fraction of that.
//
// The values are kept as the database's UTF-8 and turned into text only
// when a contact is asked for. Once anything is written through the
// connection (or it is closed) the copy is stale, and every later read goes
// to the database one contact at a time, exactly as without the copy.
class BookValues {
public:
    // Reads the whole book. When that fails the copy stays empty and each
    // read goes to the database.
    BookValues(ContactReader &reader, int bookNo);

    // The contact's values, as ContactReader::Read gives them.
    ContactValues Read(int contactNo);
    // The contact's rows, as ContactReader::ReadRows gives them. Throws
    // DatabaseError when a read from the database fails.
    ContactRows ReadRows(int contactNo);

    // Whether reads are still answered from the copy.
    bool isCurrent() const;

private:
    struct Entry {
        int contactNo;
        qint16 type; // position in InfoTypes::all()
        bool null; // a NULL value, read as a null text
        qsizetype end; // end of the value in m_text; it starts where the previous one ends
    };

    void load();
    // Calls `take(position, value)` for each row of the contact in the copy.
    template <typename Take> void forEachRow(int contactNo, Take take) const;

    ContactReader &m_reader;
    int m_bookNo;
    bool m_loaded = false;
    qint64 m_mark = 0; // the connection's change mark when the copy was read
    QByteArray m_text; // every value's UTF-8, one after another
    std::vector<Entry> m_entries; // sorted by contact number
};
