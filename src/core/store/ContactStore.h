#pragma once

#include <QString>
#include <QStringList>

class Database;

// Address books and contact values on the working database. Every operation
// catches its own database errors and reports nothing: the outcome is the
// unchanged number, the empty text or the missing row.
class ContactStore {
public:
    static inline const QString kDefaultBookName = QStringLiteral("My Address Book");

    explicit ContactStore(Database &db) : m_db(db) { }

    // The book names in table order; a table without rows gets the default
    // book, which is then listed. An error leaves the list as far as it got.
    void LoadBooks(QStringList &books);
    // Sets activeBookNo to the ID of the last book named exactly bookName;
    // no match or an error leaves it unchanged.
    void findActiveBookNo(const QString &bookName, int &activeBookNo);
    // Sets activeContactNo to a fresh number: 1 for an empty table, else the
    // highest number in any book plus one. An error leaves it unchanged.
    void assignNewContactNo(int &activeContactNo);
    // How many contacts the book holds; 0 when the query fails.
    int ContactCount(int bookNo);
    // Inserts or replaces one value; errors are swallowed.
    void SaveContactValue(int bookNo, int contactNo, const QString &infoType, const QString &infoValue);
    // Inserts or replaces one value; throws DatabaseError, for writes that
    // must all succeed or be rolled back together.
    void PutContactValue(int bookNo, int contactNo, const QString &infoType, const QString &infoValue);
    // One value, or the empty text when it is absent or the query fails.
    QString GetContactValue(int bookNo, int contactNo, const QString &infoType);
    // Opens the connection and removes every value of the contact; closes
    // the connection only when the delete succeeded.
    void DeleteActiveContact(int bookNo, int contactNo);
    // Removes every value of the contact on the open connection; returns
    // false when the delete failed.
    bool DeleteContact(int bookNo, int contactNo);
    // The same; throws DatabaseError, for writes inside a transaction.
    void RemoveContact(int bookNo, int contactNo);

private:
    Database &m_db;
};
