#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

class Database;

// The search text of every contact of a book, for all-fields searches: the
// folded values (SearchFold) one per line, then the digits of the phone
// numbers. Kept while the book stays as it was, so that a search reads
// nothing from the database and is one substring check per contact. When
// the book changed, its rows are read again, but only the contacts whose
// rows differ are folded again: folding is most of the cost.
class SearchIndex {
public:
    // Reads the texts again unless they were read from this connection and
    // book and nothing was written through it (or it was closed) since.
    // Throws DatabaseError; the texts are then empty.
    void Refresh(Database &db, int bookNo);
    // Whether the last Refresh that read the book found every contact's
    // rows as the read before it left them (same contacts, same rows).
    bool unchangedByLastRead() const { return m_unchanged; }
    // The connection's change count the texts hold for; -1 when none.
    qint64 mark() const { return m_db ? m_mark : -1; }

    // The contact's search text; empty for a contact without values.
    // `cursor` carries the position between calls in ascending contact
    // number, so a walk over the book costs no search.
    QStringView TextOf(int contactNo, size_t &cursor) const;
    // The same for a contact asked for in any order.
    QStringView TextOf(int contactNo) const;

private:
    struct Entry {
        int contactNo;
        qsizetype end; // the text ends here in m_text; it starts where the previous one ends
        size_t rowsHash; // of the contact's stored rows, to tell whether they changed
    };

    void read(Database &db, int bookNo);
    // Appends the contact's text to m_text: the one of the last read when
    // its rows are unchanged, else folded from `rows`.
    void appendContact(int contactNo, QByteArrayView rows, const QString &oldText, const std::vector<Entry> &oldEntries,
        size_t &oldCursor);
    QStringView textAt(size_t entry) const;

    QString m_text;
    std::vector<Entry> m_entries; // ascending contact number
    const Database *m_db = nullptr;
    int m_bookNo = 0;
    qint64 m_mark = -1; // the connection's change count when the texts were read
    bool m_unchanged = false;
};
