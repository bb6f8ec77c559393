#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

class Database;

// The first, middle and last name of every contact of a book, read in one
// statement for the contact list. Contacts without any name value are
// included with empty names. The values stay the database's UTF-8.
//
// The statement lists the book's contact numbers from the index and then
// the name rows from one pass over the table. That reads each stored row
// once and leaves the pairing to a merge here, about three fifths of the
// work of grouping the rows into columns inside SQLite.
class BookNames {
public:
    enum Part { First, Middle, Last, PartCount };

    // Reads the book's names. Throws DatabaseError.
    void Read(Database &db, int bookNo);
    // Reads the names of the given contacts only (ascending numbers), with
    // the whole book's rules: a contact without rows or with a group card
    // is left out. Throws DatabaseError.
    void ReadContacts(Database &db, int bookNo, const std::vector<int> &contactNos);

    // Contacts in ascending contact number.
    size_t size() const { return m_contacts.size(); }
    int contactNo(size_t i) const { return m_contacts[i].no; }
    QByteArrayView part(size_t i, Part which) const;

private:
    struct Span {
        qsizetype begin = 0;
        qsizetype size = -1; // -1: no value
    };
    struct Contact {
        int no = 0;
        std::array<Span, PartCount> parts;
    };
    struct NameRow {
        int contactNo;
        Part part;
        Span value;
    };

    void store(Span &slot, Span value);
    Contact *find(int contactNo, size_t &cursor);

    QByteArray m_text; // every name value's UTF-8, one after another
    std::vector<Contact> m_contacts;
};
