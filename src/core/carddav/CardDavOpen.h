#pragma once

#include "core/carddav/CardDavClient.h"
#include "core/carddav/SyncOutcome.h"
#include "core/report/FileReport.h"

#include <QChar>
#include <QString>

#include <functional>
#include <vector>

class Database;

// Bringing a server address book into the working book.
namespace CardDavOpen {

using Progress = std::function<void(int done, int total)>;

// Downloads every card of the collection with addressbook-multiget into
// the book, as an import with its report, and links the book to the
// collection (href, ETag and base card per contact, the sync token when the
// server keeps one). Throws DavError or DatabaseError.
SyncOutcome LinkBook(Database &db, int bookNo, QChar csvSeparator, CardDavClient &client,
    const CardDavClient::AddressBook &book, const QString &userName, std::vector<FileReport> *report,
    const Progress &progress = {});

// The same without the link: the cards are imported like a file's.
SyncOutcome ImportBook(Database &db, int bookNo, QChar csvSeparator, CardDavClient &client,
    const CardDavClient::AddressBook &book, std::vector<FileReport> *report, const Progress &progress = {});

// The address book an address names: the collection itself, or the only
// one discovery finds. Throws DavError when there is none or several.
CardDavClient::AddressBook SingleBook(CardDavClient &client, const QUrl &address);

} // namespace CardDavOpen
