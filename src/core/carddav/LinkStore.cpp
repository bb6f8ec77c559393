/*
 * Keeps CardDAV link state in two tables: DAVBOOKS, one row per linked book with its collection,
 * user, sync token and server abilities, and DAVLINKS, one row per linked contact with its href,
 * etag, UID, base card and local hash. Writers call ensureTables, which creates the tables when
 * first needed. Readers call tablesExist and return nothing when the tables are missing, and only
 * a positive check is cached in m_tablesChecked. The store also reads and rewrites CONTACTS rows
 * for the sync and hands out fresh contact numbers. Inside OrphanBooks::CopyInto it copies a kept
 * file's single linked book and its contact links, numbered the way the contact copy numbered
 * them.
 */
#include "core/carddav/LinkStore.h"

#include "core/model/InfoTypes.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/OrphanBooks.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

// BOOKNO is the key, so a book has at most one link; the upsert below replaces it.
constexpr const char *kCreateBooks = "CREATE TABLE IF NOT EXISTS DAVBOOKS (BOOKNO INTEGER PRIMARY KEY, URL TEXT, "
                                     "USERNAME TEXT, DISPLAYNAME TEXT, SYNCTOKEN TEXT, SYNCCOLLECTION INTEGER, "
                                     "VCARD4 INTEGER);";
// The key (BOOKNO, CONTACTNO) gives each contact at most one link, replaced by the link upsert.
constexpr const char *kCreateLinks = "CREATE TABLE IF NOT EXISTS DAVLINKS (BOOKNO INTEGER, CONTACTNO INTEGER, "
                                     "HREF TEXT, ETAG TEXT, UID TEXT, BASECARD BLOB, LOCALHASH BLOB, "
                                     "PRIMARY KEY (BOOKNO, CONTACTNO));";
// The count is 2 only when both tables exist; one table alone counts as missing, and the IF NOT
// EXISTS creates then add only the other.
constexpr const char *kTableCount
    = "select COUNT(*) from sqlite_master where type='table' AND name IN ('DAVBOOKS', 'DAVLINKS');";
constexpr const char *kSelectBook = "select URL, USERNAME, DISPLAYNAME, SYNCTOKEN, SYNCCOLLECTION, VCARD4 "
                                    "from DAVBOOKS where BOOKNO=:B;";
constexpr const char *kUpsertBook
    = "INSERT INTO DAVBOOKS (BOOKNO, URL, USERNAME, DISPLAYNAME, SYNCTOKEN, SYNCCOLLECTION, VCARD4) "
      "VALUES (:B, :U, :N, :D, :T, :S, :V) ON CONFLICT(BOOKNO) DO UPDATE SET URL=excluded.URL, "
      "USERNAME=excluded.USERNAME, DISPLAYNAME=excluded.DISPLAYNAME, SYNCTOKEN=excluded.SYNCTOKEN, "
      "SYNCCOLLECTION=excluded.SYNCCOLLECTION, VCARD4=excluded.VCARD4;";
constexpr const char *kSetToken = "update DAVBOOKS set SYNCTOKEN=:T where BOOKNO=:B;";
constexpr const char *kDeleteBook = "delete from DAVBOOKS where BOOKNO=:B;";
constexpr const char *kDeleteLinks = "delete from DAVLINKS where BOOKNO=:B;";
constexpr const char *kSelectLinks
    = "select CONTACTNO, HREF, ETAG, UID, BASECARD, LOCALHASH from DAVLINKS where BOOKNO=:B order by CONTACTNO;";
constexpr const char *kUpsertLink
    = "INSERT INTO DAVLINKS (BOOKNO, CONTACTNO, HREF, ETAG, UID, BASECARD, LOCALHASH) "
      "VALUES (:B, :C, :H, :E, :U, :K, :L) ON CONFLICT(BOOKNO, CONTACTNO) DO UPDATE SET HREF=excluded.HREF, "
      "ETAG=excluded.ETAG, UID=excluded.UID, BASECARD=excluded.BASECARD, LOCALHASH=excluded.LOCALHASH;";
constexpr const char *kDeleteLink = "delete from DAVLINKS where BOOKNO=:B AND CONTACTNO=:C;";
constexpr const char *kSelectContacts
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B order by CONTACTNO;";

// Over every book, like the link maximum below, so a new number is unused anywhere in the file.
constexpr const char *kMaxContactNo = "select MAX(CONTACTNO) from CONTACTS;";
constexpr const char *kMaxLinkedNo = "select MAX(CONTACTNO) from DAVLINKS;";
constexpr const char *kDeleteContact = "delete from CONTACTS where BOOKNO=:B AND CONTACTNO=:C;";
constexpr const char *kInsertValue
    = "INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (:B, :C, :T, :V);";

constexpr const char *kKeptTables
    = "select COUNT(*) from kept.sqlite_master where type='table' AND name IN ('DAVBOOKS', 'DAVLINKS');";
constexpr const char *kKeptLinkedBooks = "select COUNT(*) from kept.DAVBOOKS;";
// ?1 is the target book. The select has no filter and copies every kept row, which CopyKeptLinks
// allows only when the kept file has exactly one.
constexpr const char *kCopyKeptBook
    = "insert into main.DAVBOOKS (BOOKNO, URL, USERNAME, DISPLAYNAME, SYNCTOKEN, SYNCCOLLECTION, VCARD4) "
      "select ?1, URL, USERNAME, DISPLAYNAME, SYNCTOKEN, SYNCCOLLECTION, VCARD4 from kept.DAVBOOKS;";
// The numbering is the contacts' copy's (OrphanBooks::CopyInto): the same
// expression over the same rows.
constexpr const char *kCopyKeptLinks
    = "insert into main.DAVLINKS (BOOKNO, CONTACTNO, HREF, ETAG, UID, BASECARD, LOCALHASH) "
      "select ?1, case when ?2 then k.CONTACTNO else n.NEWNO end, k.HREF, k.ETAG, k.UID, k.BASECARD, k.LOCALHASH "
      "from kept.DAVLINKS k join kept.DAVBOOKS b on b.BOOKNO is k.BOOKNO join (select BOOKNO, CONTACTNO, "
      "?3 + row_number() over (order by CONTACTNO, BOOKNO) as NEWNO "
      "from (select distinct BOOKNO, CONTACTNO from kept.CONTACTS)) n "
      "on n.BOOKNO is k.BOOKNO and n.CONTACTNO is k.CONTACTNO;";

} // namespace

// Only a positive answer is cached: after a miss the next call asks again, so tables created later
// are found.
bool LinkStore::tablesExist()
{
    if (m_tablesChecked)
        return true;
    Statement q = m_db.prepare(kTableCount);
    m_tablesChecked = q.step() && q.integer(0) == 2;
    return m_tablesChecked;
}

void LinkStore::ensureTables()
{
    if (tablesExist())
        return;
    m_db.exec(kCreateBooks);
    m_db.exec(kCreateLinks);
    m_tablesChecked = true;
}

std::optional<BookLink> LinkStore::Book(int bookNo)
{
    if (!tablesExist())
        return std::nullopt;
    Statement q = m_db.prepare(kSelectBook);
    q.bind(1, bookNo);
    if (!q.step())
        return std::nullopt;
    BookLink link;
    // The address comes back as SetBook stored it, without user name or password.
    link.collection = QUrl(q.text(0));
    link.userName = q.text(1);
    link.displayName = q.text(2);
    link.syncToken = q.text(3);
    link.syncCollection = q.integer(4) != 0;
    link.vcard4 = q.integer(5) != 0;
    return link;
}

void LinkStore::SetBook(int bookNo, const BookLink &link)
{
    ensureTables();
    // The collection is stored with RemoveUserInfo, so a password in the address never reaches the
    // table.
    m_db.prepare(kUpsertBook)
        .bind(1, bookNo)
        .bind(2, link.collection.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded))
        .bind(3, link.userName)
        .bind(4, link.displayName)
        .bind(5, link.syncToken)
        .bind(6, link.syncCollection ? 1 : 0)
        .bind(7, link.vcard4 ? 1 : 0)
        .run();
}

void LinkStore::SetSyncToken(int bookNo, const QString &token)
{
    ensureTables();
    // An update only: a book with no DAVBOOKS row stays without one.
    m_db.prepare(kSetToken).bind(1, token).bind(2, bookNo).run();
}

void LinkStore::Unlink(int bookNo)
{
    if (!tablesExist())
        return;
    // The book row and all its contact links go together, so no link survives its book's link.
    m_db.prepare(kDeleteBook).bind(1, bookNo).run();
    m_db.prepare(kDeleteLinks).bind(1, bookNo).run();
}

std::vector<ContactLink> LinkStore::Links(int bookNo)
{
    std::vector<ContactLink> links;
    if (!tablesExist())
        return links;
    Statement q = m_db.prepare(kSelectLinks);
    q.bind(1, bookNo);
    while (q.step()) {
        ContactLink l;
        l.contactNo = int(q.integer(0));
        l.href = q.text(1);
        l.etag = q.text(2);
        l.uid = q.text(3);
        // The base card and hash come back as the bytes SetLink bound with bindUtf8.
        l.baseCard = q.utf8(4).toByteArray();
        l.localHash = q.utf8(5).toByteArray();
        links.push_back(std::move(l));
    }
    return links;
}

void LinkStore::SetLink(int bookNo, const ContactLink &link)
{
    ensureTables();
    m_db.prepare(kUpsertLink)
        .bind(1, bookNo)
        .bind(2, link.contactNo)
        .bind(3, link.href)
        .bind(4, link.etag)
        .bind(5, link.uid)
        .bindUtf8(6, link.baseCard)
        .bindUtf8(7, link.localHash)
        .run();
}

void LinkStore::RemoveLink(int bookNo, int contactNo)
{
    if (!tablesExist())
        return;
    m_db.prepare(kDeleteLink).bind(1, bookNo).bind(2, contactNo).run();
}

std::map<int, ContactValues> LinkStore::Contacts(int bookNo)
{
    std::map<int, ContactValues> contacts;
    Statement q = m_db.prepare(kSelectContacts);
    q.bind(1, bookNo);
    while (q.step()) {
        // An unknown type gives a negative index and its value is skipped, but the map entry is
        // still made, so a contact holding only unknown rows appears with empty values.
        const int type = InfoTypes::indexOf(q.text(1));
        ContactValues &values = contacts[int(q.integer(0))];
        if (type >= 0)
            values[type] = q.text(2);
    }
    return contacts;
}

QByteArray LinkStore::ValuesHash(const ContactValues &values)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each value is prefixed with its byte length as an 8-byte integer, so ("ab","c") and
    // ("a","bc") give different digests and an empty value still counts by its position.
    for (const QString &value : values.values) {
        const QByteArray bytes = value.toUtf8();
        const qint64 length = bytes.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length));
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

// The next number is one above the highest in CONTACTS and DAVLINKS together: with a top contact
// of 7 and a top link of 9 it gives 10.
int LinkStore::NextContactNo()
{
    qint64 highest = 0;
    {
        Statement q = m_db.prepare(kMaxContactNo);
        if (q.step())
            highest = q.integer(0);
    }
    if (tablesExist()) {
        // A number a deleted linked contact had would make a new contact
        // look like that one.
        Statement q = m_db.prepare(kMaxLinkedNo);
        if (q.step())
            highest = std::max(highest, q.integer(0));
    }
    return int(highest + 1);
}

// Delete then insert: a type left out of `values` does not survive from the old contact.
void LinkStore::ReplaceContact(int bookNo, int contactNo, const ContactValues &values)
{
    DeleteContact(bookNo, contactNo);
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        // Empty values are not stored, and Contacts reads an absent row back as empty, so the
        // round trip keeps the values.
        if (values[i].isEmpty())
            continue;
        m_db.prepare(kInsertValue)
            .bind(1, bookNo)
            .bind(2, contactNo)
            .bindUtf8(3, InfoTypes::utf8Names()[size_t(i)])
            .bind(4, values[i])
            .run();
    }
}

// Only the CONTACTS rows go; the contact's link stays until RemoveLink, and NextContactNo goes on
// avoiding its number.
void LinkStore::DeleteContact(int bookNo, int contactNo)
{
    m_db.prepare(kDeleteContact).bind(1, bookNo).bind(2, contactNo).run();
}

void LinkStore::CopyKeptLinks(int bookNo, bool keepNumbers, qint64 highest)
{
    {
        // A file from before links existed has no such tables.
        Statement q = m_db.prepare(kKeptTables);
        // Both tables must exist in the kept file, or there is nothing to copy.
        if (!q.step() || q.integer(0) != 2)
            return;
    }
    {
        Statement q = m_db.prepare(kKeptLinkedBooks);
        // Only a file with exactly one linked book is copied: all its links go to the single
        // `bookNo`.
        if (!q.step() || q.integer(0) != 1)
            return;
    }
    ensureTables();
    // A target book that is already linked keeps its own link.
    if (Book(bookNo))
        return;
    m_db.prepare(kCopyKeptBook).bind(1, bookNo).run();
    // With keepNumbers the kept numbers stand; otherwise each kept (book, contact) pair gets
    // `highest` plus its rank by contact number, so with highest 40, kept contacts 3 and 8 become
    // 41 and 42. A link whose contact has no kept CONTACTS row finds no number and is dropped by
    // the join, as is a link of any book other than the kept linked one.
    m_db.prepare(kCopyKeptLinks).bind(1, bookNo).bind(2, keepNumbers ? 1 : 0).bind(3, highest).run();
}

void LinkStore::CopyKeptBook(int bookNo, const QString &file)
{
    // The link copy runs as CopyInto's callback with CopyInto's numbering, so contacts and links
    // are numbered alike.
    OrphanBooks::CopyInto(m_db, bookNo, file, [this, bookNo](const OrphanBooks::Numbering &numbering) {
        CopyKeptLinks(bookNo, numbering.keepNumbers, numbering.highest);
    });
}
