/*
 * Builds and sends the CardDAV requests of a sync over one DavConnection and turns each answer
 * into address books, card listings, change sets or card texts. Most requests go through propfind
 * or a REPORT, then readMultistatus, which throws DavError for any status other than 207 or an
 * unreadable body. The tryPropfind and QueryAll methods return nothing instead, so callers can
 * fall back to another request. Every failure path treats 401 apart, with its own message and
 * status, so callers can tell a refused login from other errors.
 */
#include "core/carddav/CardDavClient.h"

#include "core/carddav/SyncOutcome.h"
#include "core/i18n/Translator.h"

#include <QSet>

namespace {

const QByteArray kXmlType = QByteArrayLiteral("Content-Type: application/xml; charset=utf-8");

const QByteArray kDiscoveryProps
    = QByteArrayLiteral("<d:resourcetype/><d:displayname/><d:current-user-principal/><c:addressbook-home-set/>"
                        "<d:supported-report-set/><c:supported-address-data/>");

// Qt's toHtmlEscaped escapes &, <, > and the double quote, so a token or href cannot break the XML
// body it is placed in.
QByteArray escapeXml(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Wraps the property elements in a PROPFIND body that declares the d (DAV:) and c (CardDAV)
// prefixes that kDiscoveryProps and List's property list use.
QByteArray propfindBody(const QByteArray &props)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop>")
        + props + QByteArrayLiteral("</d:prop></d:propfind>");
}

// The trailing slash is added so that a relative card name resolved against this URL lands inside
// the collection rather than replacing its last segment.
CardDavClient::AddressBook bookOf(const DavResource &r)
{
    CardDavClient::AddressBook book;
    book.url = r.url;
    if (!book.url.path().endsWith(QLatin1Char('/')))
        book.url.setPath(book.url.path() + QLatin1Char('/'));
    book.displayName = r.displayName;
    book.syncCollection = r.supportsSyncCollection;
    book.vcard4 = r.addressDataVersions.contains(QStringLiteral("4.0"));
    return book;
}

// Drops a trailing slash so that /books/a and /books/a/ compare equal when a server's href differs
// from the requested address only by that slash.
QString pathOnly(const QUrl &url)
{
    return url.adjusted(QUrl::StripTrailingSlash).path();
}

} // namespace

// The 401 case keeps its status in the DavError so callers can report a refused login. Any other
// status gets a message naming the status and the address, with the user info left out.
void CardDavClient::failStatus(const DavReply &reply, const QUrl &url)
{
    if (reply.status == 401)
        throw DavError(Translate(QStringLiteral("The server refused the user name or password.")), 401);
    throw DavError(FillPlaceholders(Translate(QStringLiteral("The server answered %s for %s.")),
        {QString::number(reply.status), url.toDisplayString(QUrl::RemoveUserInfo)}));
}

// Any status other than 207 Multi-Status throws through failStatus, and a parse error throws as
// well, so a returned multistatus is always readable.
DavMultistatus CardDavClient::readMultistatus(const DavReply &reply, const QUrl &url)
{
    if (reply.status != 207)
        failStatus(reply, url);
    DavMultistatus ms = DavMultistatus::Parse(reply.body, reply.url);
    if (!ms.error.isEmpty())
        throw DavError(Translate(QStringLiteral("The server's answer could not be read: %s"))
                           .replace(QLatin1String("%s"), ms.error));
    return ms;
}

DavMultistatus CardDavClient::propfind(const QUrl &url, int depth, const QByteArray &props)
{
    const DavReply reply = m_dav.Send(
        "PROPFIND", url, propfindBody(props), {kXmlType, QByteArrayLiteral("Depth: ") + QByteArray::number(depth)});
    return readMultistatus(reply, url);
}

// A Depth 0 PROPFIND can still list several resources. Only the entry whose path matches the
// request, apart from a trailing slash, and that is an address book counts.
CardDavClient::AddressBook CardDavClient::Collection(const QUrl &url)
{
    const DavMultistatus ms = propfind(url, 0, kDiscoveryProps);
    for (const DavResource &r : ms.resources) {
        if (r.isAddressBook && pathOnly(r.url) == pathOnly(url))
            return bookOf(r);
    }
    throw DavError(Translate(QStringLiteral("%s is not an address book."))
                       .replace(QLatin1String("%s"), url.toDisplayString(QUrl::RemoveUserInfo)));
}

// Same request as propfind, but a non-207 status or unreadable body gives nothing. Only 401
// throws, because wrong credentials would fail every later step as well.
std::optional<DavMultistatus> CardDavClient::tryPropfind(const QUrl &url, int depth, const QByteArray &props)
{
    const DavReply reply = m_dav.Send(
        "PROPFIND", url, propfindBody(props), {kXmlType, QByteArrayLiteral("Depth: ") + QByteArray::number(depth)});
    if (reply.status == 401)
        failStatus(reply, url);
    if (reply.status != 207)
        return std::nullopt;
    DavMultistatus ms = DavMultistatus::Parse(reply.body, reply.url);
    if (!ms.error.isEmpty())
        return std::nullopt;
    return ms;
}

std::vector<CardDavClient::AddressBook> CardDavClient::Discover(const QUrl &start)
{
    // User info is removed before any request, and a URL with no path is treated as the server
    // root.
    QUrl at = start.adjusted(QUrl::RemoveUserInfo);
    if (at.path().isEmpty())
        at.setPath(QStringLiteral("/"));
    QString principal;
    QStringList homes;
    // Collects whatever the answers reveal. A later principal overwrites an earlier one, while
    // home-set hrefs from every resource accumulate.
    const auto take = [&](const DavMultistatus &ms) {
        for (const DavResource &r : ms.resources) {
            if (!r.principalHref.isEmpty())
                principal = r.principalHref;
            homes += r.homeSetHrefs;
        }
    };
    // A bare server address: the well-known address leads to the
    // account's own context first.
    if (at.path() == QLatin1String("/")) {
        QUrl wellKnown = at;
        wellKnown.setPath(QStringLiteral("/.well-known/carddav"));
        if (const auto ms = tryPropfind(wellKnown, 0, kDiscoveryProps))
            take(*ms);
    }
    // Runs when the well-known lookup was skipped or gave nothing. If the address itself is an
    // address book, discovery ends with that single book.
    if (principal.isEmpty() && homes.isEmpty()) {
        const DavMultistatus ms = propfind(at, 0, kDiscoveryProps);
        for (const DavResource &r : ms.resources) {
            if (r.isAddressBook && pathOnly(r.url) == pathOnly(at))
                return {bookOf(r)};
        }
        take(ms);
    }
    if (homes.isEmpty() && !principal.isEmpty()) {
        // Principal hrefs are usually absolute paths, which resolve against the server address.
        // One on another origin is not followed, so the credentials are never sent there.
        const QUrl principalUrl = at.resolved(QUrl(principal));
        if (DavConnection::SameOrigin(principalUrl, at))
            take(propfind(principalUrl, 0, kDiscoveryProps));
    }
    std::vector<AddressBook> books;
    QSet<QString> seen;
    for (const QString &home : std::as_const(homes)) {
        const QUrl homeUrl = at.resolved(QUrl(home));
        if (!DavConnection::SameOrigin(homeUrl, at))
            continue; // the credentials stay with the server the user named
        // Depth 1 returns the home itself and its children. Only children marked as address books
        // are kept, and a path already seen under another home is skipped.
        for (const DavResource &r : propfind(homeUrl, 1, kDiscoveryProps).resources) {
            if (r.isAddressBook && !seen.contains(pathOnly(r.url)) && DavConnection::SameOrigin(r.url, at)) {
                seen.insert(pathOnly(r.url));
                books.push_back(bookOf(r));
            }
        }
    }
    return books;
}

CardDavClient::Listing CardDavClient::List(const QUrl &collection)
{
    Listing listing;
    const DavMultistatus ms = propfind(collection, 1, QByteArrayLiteral("<d:getetag/><d:resourcetype/>"));
    // Inside is given the collection URL, so the result is limited to resources within that
    // collection. Sub-collections are dropped, which leaves only cards.
    for (DavResource &r : DavMultistatus::Inside(ms.resources, collection)) {
        if (!r.isCollection)
            listing.cards.push_back(std::move(r));
    }
    return listing;
}

CardDavClient::Changes CardDavClient::SyncCollection(const QUrl &collection, const QString &syncToken)
{
    // An empty token gives an empty sync-token element, which asks for the initial full listing of
    // the collection.
    const QByteArray body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                              "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>")
        + escapeXml(syncToken)
        + QByteArrayLiteral("</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                            "</d:sync-collection>");
    const DavReply reply = m_dav.Send("REPORT", collection, body, {kXmlType, QByteArrayLiteral("Depth: 1")});
    Changes changes;
    // An expired or unknown token is 403 or 409 (valid-sync-token).
    if (!syncToken.isEmpty() && (reply.status == 403 || reply.status == 409 || reply.status == 400)) {
        changes.tokenRefused = true;
        return changes;
    }
    DavMultistatus ms = readMultistatus(reply, collection);
    changes.syncToken = ms.syncToken;
    // A 404 entry in a sync report marks a removed card. Other entries count as changed only when
    // they are not collections and carry an ETag.
    for (DavResource &r : DavMultistatus::Inside(ms.resources, collection)) {
        if (r.status == 404)
            changes.removed.push_back(r.url);
        else if (!r.isCollection && !r.etag.isEmpty())
            changes.changed.push_back(std::move(r));
    }
    return changes;
}

std::optional<std::vector<DavResource>> CardDavClient::QueryAll(const QUrl &collection)
{
    static const QByteArray body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                                     "<c:addressbook-query xmlns:d=\"DAV:\" "
                                                     "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                                                     "<d:prop><d:getetag/><c:address-data/></d:prop><c:filter/>"
                                                     "</c:addressbook-query>");
    DavReply reply;
    try {
        reply = m_dav.Send("REPORT", collection, body, {kXmlType, QByteArrayLiteral("Depth: 1")});
    } catch (const DavError &error) {
        // A reply over the connection's size limit is not an error here. Returning nothing lets
        // the caller fall back to listing and multiget.
        if (error.tooLarge())
            return std::nullopt;
        throw;
    }
    if (reply.status == 401)
        failStatus(reply, collection);
    if (reply.status != 207)
        return std::nullopt;
    DavMultistatus ms = DavMultistatus::Parse(reply.body, reply.url);
    if (!ms.error.isEmpty())
        return std::nullopt;
    std::vector<DavResource> cards;
    cards.reserve(ms.resources.size());
    // Any 507 entry discards the whole answer, even after cards were collected, because the list
    // would be incomplete.
    for (DavResource &r : ms.resources) {
        // The server's note that it cut the answer short comes on the
        // collection itself (or on the request's address).
        if (r.status == 507)
            return std::nullopt;
        // Paths ending in '/' are the collection itself or sub-collections, not cards.
        if (DavMultistatus::IsInside(r.url, collection) && !r.url.path().endsWith(QLatin1Char('/')))
            cards.push_back(std::move(r));
    }
    // An empty result is treated like a failed query, so an empty address book also goes through
    // the fallback path.
    if (cards.empty())
        return std::nullopt;
    return cards;
}

std::vector<DavResource> CardDavClient::Multiget(
    const QUrl &collection, const std::vector<QUrl> &hrefs, const std::function<void(int, int)> &progress)
{
    std::vector<DavResource> cards;
    cards.reserve(hrefs.size());
    // Sends one REPORT per kMultigetBatch hrefs. For example, 2500 hrefs make three requests of
    // 1000, 1000 and 500, with progress(1000, 2500), progress(2000, 2500) and progress(2500,
    // 2500).
    for (size_t from = 0; from < hrefs.size(); from += kMultigetBatch) {
        QByteArray body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                            "<c:addressbook-multiget xmlns:d=\"DAV:\" "
                                            "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                                            "<d:prop><d:getetag/><c:address-data/></d:prop>");
        const size_t to = std::min(hrefs.size(), from + kMultigetBatch);
        for (size_t i = from; i < to; ++i)
            body += "<d:href>" + escapeXml(hrefs[i].path(QUrl::FullyEncoded)) + "</d:href>";
        body += "</c:addressbook-multiget>";
        const DavReply reply = m_dav.Send("REPORT", collection, body, {kXmlType, QByteArrayLiteral("Depth: 1")});
        DavMultistatus ms = readMultistatus(reply, collection);
        for (DavResource &r : DavMultistatus::Inside(ms.resources, collection)) {
            // Entries without address data, such as 404 answers for missing cards, are dropped.
            // This is why a requested card can be absent from the result.
            if (!r.addressData.isEmpty())
                cards.push_back(std::move(r));
        }
        if (progress)
            progress(int(to), int(hrefs.size()));
    }
    return cards;
}

DavReply CardDavClient::Put(const QUrl &href, const QByteArray &card, const QString &etag, bool vcard4)
{
    // The version parameter is added only for vCard 4.0 bodies. Otherwise the plain text/vcard
    // type is sent.
    const QByteArray type = vcard4 ? QByteArrayLiteral("Content-Type: text/vcard; charset=utf-8; version=4.0")
                                   : QByteArrayLiteral("Content-Type: text/vcard; charset=utf-8");
    // If-None-Match: * makes the PUT fail with 412 when a resource already exists at the href.
    // If-Match makes it fail when the server's ETag has moved on.
    const QByteArray condition
        = etag.isEmpty() ? QByteArrayLiteral("If-None-Match: *") : QByteArrayLiteral("If-Match: ") + etag.toUtf8();
    return m_dav.Send("PUT", href, card, {type, condition});
}

DavReply CardDavClient::Delete(const QUrl &href, const QString &etag)
{
    // The If-Match condition makes the server refuse the delete when the card changed after the
    // ETag was recorded.
    return m_dav.Send("DELETE", href, {}, {QByteArrayLiteral("If-Match: ") + etag.toUtf8()});
}
