#pragma once

#include "core/model/ContactValues.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <vector>

class Database;

// The book's tie to a server collection.
struct BookLink {
    QUrl collection; // without user name or password
    QString userName;
    QString displayName;
    QString syncToken; // empty: list everything next time
    bool syncCollection = false; // the server offers sync-collection
    bool vcard4 = false; // the server takes vCard 4.0
};

// What both sides last agreed on for one linked contact.
struct ContactLink {
    int contactNo = 0;
    QString href; // the card's address on the server
    QString etag;
    QString uid; // the base card's UID, empty when it has none
    QByteArray baseCard; // the card as last received or sent
    QByteArray localHash; // ValuesHash of the local contact at that moment
};

// The link state in the working database, in two tables of its own that no
// export reads: it lives and dies with the book. The tables are made when
// first needed, so databases from before have none until a book is linked.
class LinkStore {
public:
    explicit LinkStore(Database &db) : m_db(db) { }

    void ensureTables();

    std::optional<BookLink> Book(int bookNo);
    void SetBook(int bookNo, const BookLink &link);
    void SetSyncToken(int bookNo, const QString &token);
    // Removes the book's link and every contact link.
    void Unlink(int bookNo);

    std::vector<ContactLink> Links(int bookNo);
    void SetLink(int bookNo, const ContactLink &link);
    void RemoveLink(int bookNo, int contactNo);

    // Every contact of the book with its values, by contact number, read in
    // one query.
    std::map<int, ContactValues> Contacts(int bookNo);

    // A number no contact and no link of any book uses.
    int NextContactNo();
    // Puts the values in place of the contact's (empty values stored as
    // absent). Throws DatabaseError.
    void ReplaceContact(int bookNo, int contactNo, const ContactValues &values);
    void DeleteContact(int bookNo, int contactNo);

    // Inside OrphanBooks::CopyInto, with the left file attached as "kept":
    // brings the link of the file's one linked book to `bookNo`, its contact
    // links numbered as the copy numbered the contacts, so a restored book
    // syncs on. Nothing happens when the file links no book or several, or
    // when `bookNo` is linked already.
    void CopyKeptLinks(int bookNo, bool keepNumbers, qint64 highest);
    // OrphanBooks::CopyInto of a left working database into `bookNo`, its
    // server links copied in the same transaction: a book linked to a
    // server address book stays linked.
    void CopyKeptBook(int bookNo, const QString &file);

    // A digest of all values of a contact: tells an edit without a copy.
    static QByteArray ValuesHash(const ContactValues &values);

private:
    bool tablesExist();

    Database &m_db;
    bool m_tablesChecked = false;
};
