/*
 * Loads a server address book into a local book, either as a linked copy that later syncs or as a
 * plain import. receiveAll first tries one addressbook-query for everything. If that gives
 * nothing, it lists the hrefs, through sync-collection when the book supports it or through
 * PROPFIND otherwise, and fetches the texts by multiget. The received cards then go to
 * CardDownload. LinkBook also replaces any earlier link and stores the collection's settings and
 * token. SingleBook narrows discovery to exactly one book.
 */
#include "core/carddav/CardDavOpen.h"

#include "core/carddav/CardDownload.h"
#include "core/carddav/LinkStore.h"
#include "core/i18n/Translator.h"

#include <iterator>
#include <optional>

namespace CardDavOpen {

namespace {

struct Received {
    std::vector<DavResource> cards;
    QString syncToken;
};

Received receiveAll(CardDavClient &client, const CardDavClient::AddressBook &book, const Progress &progress)
{
    Received received;
    std::vector<QUrl> hrefs;
    // One query brings the whole book. It gives no sync token: the first
    // sync lists the ETags once and keeps the token from then on.
    if (std::optional<std::vector<DavResource>> all = client.QueryAll(book.url)) {
        // Query entries that came back without text are collected as hrefs and fetched by
        // multiget, so one call to Multiget completes the set.
        for (DavResource &r : *all) {
            if (r.addressData.isEmpty())
                hrefs.push_back(r.url); // listed without its text: asked for below
            else
                received.cards.push_back(std::move(r));
        }
        // Reports the cards already in hand against the full total before the multiget batches
        // report their own counts.
        if (progress)
            progress(int(received.cards.size()), int(received.cards.size() + hrefs.size()));
        // Multiget's progress counts only its own hrefs, so its numbers restart from the query's
        // missing cards rather than continuing from the first report.
        std::vector<DavResource> rest = client.Multiget(book.url, hrefs, progress);
        std::move(rest.begin(), rest.end(), std::back_inserter(received.cards));
        return received;
    }
    if (book.syncCollection) {
        // The initial sync-collection lists every card and gives the
        // token the next sync starts from.
        CardDavClient::Changes all = client.SyncCollection(book.url, QString());
        received.syncToken = all.syncToken;
        for (const DavResource &r : all.changed)
            hrefs.push_back(r.url);
    } else {
        // Without sync-collection, a PROPFIND listing gives the hrefs and no token is stored.
        for (const DavResource &r : client.List(book.url).cards)
            hrefs.push_back(r.url);
    }
    received.cards = client.Multiget(book.url, hrefs, progress);
    return received;
}

QString reportName(const CardDavClient::AddressBook &book)
{
    return book.url.toDisplayString(QUrl::RemoveUserInfo);
}

} // namespace

SyncOutcome LinkBook(Database &db, int bookNo, QChar csvSeparator, CardDavClient &client,
    const CardDavClient::AddressBook &book, const QString &userName, std::vector<FileReport> *report,
    const Progress &progress)
{
    // Cards are fetched before any database change, so a network failure leaves the book and its
    // link untouched.
    const Received received = receiveAll(client, book, progress);
    LinkStore links(db);
    links.ensureTables();
    // The old link rows are dropped before storing, so the new link starts from this download
    // alone.
    links.Unlink(bookNo);
    // The last argument is true only here, where the book is being linked, and false in
    // ImportBook.
    SyncOutcome outcome = CardDownload(db, bookNo, csvSeparator).Store(received.cards, reportName(book), report, true);
    BookLink link;
    link.collection = book.url;
    link.userName = userName;
    link.displayName = book.displayName;
    link.syncCollection = book.syncCollection;
    link.vcard4 = book.vcard4;
    // A card that could not be read must be asked for again: no token.
    link.syncToken = outcome.failed == 0 ? received.syncToken : QString();
    links.SetBook(bookNo, link);
    return outcome;
}

SyncOutcome ImportBook(Database &db, int bookNo, QChar csvSeparator, CardDavClient &client,
    const CardDavClient::AddressBook &book, std::vector<FileReport> *report, const Progress &progress)
{
    const Received received = receiveAll(client, book, progress);
    return CardDownload(db, bookNo, csvSeparator).Store(received.cards, reportName(book), report, false);
}

CardDavClient::AddressBook SingleBook(CardDavClient &client, const QUrl &address)
{
    const std::vector<CardDavClient::AddressBook> books = client.Discover(address);
    // Exactly one book is accepted. For none or several, the thrown error names the address and,
    // for several, how many were found.
    if (books.size() == 1)
        return books.front();
    if (books.empty())
        throw DavError(Translate(QStringLiteral("No address book was found at %s."))
                           .replace(QLatin1String("%s"), address.toDisplayString(QUrl::RemoveUserInfo)));
    throw DavError(FillPlaceholders(Translate(QStringLiteral("%s holds %s address books; give the address of one.")),
        {address.toDisplayString(QUrl::RemoveUserInfo), QString::number(books.size())}));
}

} // namespace CardDavOpen
