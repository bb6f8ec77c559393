/*
 * Runs the book and contact SQL on the shared Database, each through its cached prepared
 * statement. Most operations catch DatabaseError themselves and leave their out-parameter
 * unchanged or return an empty or zero result. PutContactValue and RemoveContact let the error
 * through for callers that group writes in a transaction, and SaveContactValue and DeleteContact
 * wrap them. DeleteActiveContact reopens the connection before deleting and closes it afterwards
 * only on success.
 */
#include "core/store/ContactStore.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

namespace {

constexpr const char *kSelectBooks = "select ID, BOOKNAME from BOOKS;";
constexpr const char *kInsertBook = "insert into BOOKS (BOOKNAME) values (:N);";
// The maximum spans every book, so assignNewContactNo gives a number no book uses yet.
constexpr const char *kMaxContactNo = "select MAX(CONTACTNO) AS MAXNO from CONTACTS;";
// The index answers it without reading a value.
// A group card is stored as a contact of its own, but it is a group.
constexpr const char *kCountContacts = "select COUNT(*) from (select CONTACTNO from CONTACTS where BOOKNO=:B "
                                       "group by CONTACTNO having MAX(INFOTYPE = 'GroupCard') = 0);";
// The conflict target needs a unique key on these three columns; a repeated type then replaces the
// value rather than adding a second row.
constexpr const char *kUpsertValue
    = "INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (:B, :C, :T, :V) "
      "ON CONFLICT(BOOKNO, CONTACTNO, INFOTYPE) DO UPDATE SET INFOVALUE = excluded.INFOVALUE;";
constexpr const char *kSelectValue
    = "select INFOVALUE from CONTACTS where BOOKNO=:B AND CONTACTNO=:C AND INFOTYPE=:T LIMIT 1;";
constexpr const char *kDeleteContact = "delete from CONTACTS where BOOKNO=:B AND CONTACTNO=:C;";

} // namespace

void ContactStore::LoadBooks(QStringList &books)
{
    // Tells an empty table from a failed read: a failed select returns before the default book is
    // inserted.
    bool anyRow = false;
    try {
        Statement q = m_db.prepare(kSelectBooks);
        while (q.step()) {
            anyRow = true;
            books.append(q.text(1));
        }
    } catch (const DatabaseError &) {
        return;
    }
    if (anyRow)
        return;
    try {
        m_db.prepare(kInsertBook).bind(1, kDefaultBookName).run();
        // Listed only after the insert succeeded.
        books.append(kDefaultBookName);
    } catch (const DatabaseError &) {
    }
}

void ContactStore::findActiveBookNo(const QString &bookName, int &activeBookNo)
{
    try {
        Statement q = m_db.prepare(kSelectBooks);
        // Starts at the current number; each match overwrites it, so the last matching row wins.
        int found = activeBookNo;
        while (q.step()) {
            if (q.text(1) == bookName)
                found = int(q.integer(0));
        }
        activeBookNo = found;
    } catch (const DatabaseError &) {
    }
}

void ContactStore::assignNewContactNo(int &activeContactNo)
{
    // MAX over an empty table is NULL, which reads as 0: the same numbers as
    // testing for rows first, without walking the table.
    try {
        Statement q = m_db.prepare(kMaxContactNo);
        // A highest number of 41 in any book gives activeContactNo 42.
        const qint64 maxNo = q.step() ? q.integer(0) : 0;
        activeContactNo = int(maxNo + 1);
    } catch (const DatabaseError &) {
    }
}

int ContactStore::ContactCount(int bookNo)
{
    try {
        Statement q = m_db.prepare(kCountContacts);
        q.bind(1, bookNo);
        return q.step() ? int(q.integer(0)) : 0;
    } catch (const DatabaseError &) {
        return 0;
    }
}

void ContactStore::SaveContactValue(int bookNo, int contactNo, const QString &infoType, const QString &infoValue)
{
    try {
        PutContactValue(bookNo, contactNo, infoType, infoValue);
    } catch (const DatabaseError &) {
    }
}

void ContactStore::PutContactValue(int bookNo, int contactNo, const QString &infoType, const QString &infoValue)
{
    m_db.prepare(kUpsertValue).bind(1, bookNo).bind(2, contactNo).bind(3, infoType).bind(4, infoValue).run();
}

QString ContactStore::GetContactValue(int bookNo, int contactNo, const QString &infoType)
{
    try {
        Statement q = m_db.prepare(kSelectValue);
        q.bind(1, bookNo).bind(2, contactNo).bind(3, infoType);
        return q.step() ? q.text(0) : QString();
    } catch (const DatabaseError &) {
        return QString();
    }
}

void ContactStore::DeleteActiveContact(int bookNo, int contactNo)
{
    try {
        // A failed open is ignored: prepare tries to open again, throws, and DeleteContact then
        // returns false, so nothing is closed.
        m_db.open();
    } catch (const DatabaseError &) {
    }
    if (DeleteContact(bookNo, contactNo))
        m_db.close();
}

bool ContactStore::DeleteContact(int bookNo, int contactNo)
{
    try {
        RemoveContact(bookNo, contactNo);
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

void ContactStore::RemoveContact(int bookNo, int contactNo)
{
    m_db.prepare(kDeleteContact).bind(1, bookNo).bind(2, contactNo).run();
}
