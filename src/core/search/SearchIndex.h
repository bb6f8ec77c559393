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
// nothing from the database and is one substring check per contact. After
// a write through the connection only the contacts written are read and
// folded again; when that is not known (the file was replaced, too many
// were written) the whole book is read, and only the contacts whose rows
// differ are folded again: folding is most of the cost.
class SearchIndex {
public:
    // Brings the texts up to the book's state unless they were read from
    // this connection and book and nothing was written since. Throws
    // DatabaseError; the texts are then empty.
    void Refresh(Database &db, int bookNo);
    // Whether the last Refresh that read anything found every contact's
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
        qsizetype start; // the text is m_text[start, end)
        qsizetype end;
        size_t rowsHash; // of the contact's stored rows, to tell whether they changed
    };

    void read(Database &db, int bookNo);
    // Reads and folds again the given contacts of the book (ascending
    // contact numbers); false when the log of written contacts does not
    // reach back to the texts' mark.
    bool update(Database &db, int bookNo);
    void updateContact(Database &db, int bookNo, int contactNo);
    // The text for rows gathered by appendField: the one of `old` when its
    // rows are unchanged, else folded from `rows`. Appended to m_text.
    void appendText(int contactNo, QByteArrayView rows, const Entry *old, const QString &oldText);
    // Writes m_text afresh without the texts of replaced contacts once
    // they take more room than the live ones.
    void compact();
    QStringView textAt(size_t entry) const;

    QString m_text;
    std::vector<Entry> m_entries; // ascending contact number
    qsizetype m_deadChars = 0; // characters of m_text no entry points at
    const Database *m_db = nullptr;
    int m_bookNo = 0;
    qint64 m_mark = -1; // the connection's change count when the texts were read
    bool m_unchanged = false;
};
