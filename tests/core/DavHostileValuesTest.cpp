// A server's values that would go back in a request header (ETags, a
// redirect address, the sync token) holding line breaks or other control
// characters: refused with a clear error, and no request carries them.
#include "core/carddav/CardDavClient.h"
#include "core/carddav/DavConnection.h"

#include "HttpTestServer.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kHostileEtag = "\"e0\"\r\nX-Injected: yes";

DavConnection::Options options()
{
    DavConnection::Options o;
    o.userName = QStringLiteral("alice");
    o.password = QStringLiteral("secret");
    o.timeoutMs = 5000;
    return o;
}

QUrl at(const HttpTestServer &server, const QString &path)
{
    return QUrl(QStringLiteral("http://") + server.host() + path);
}

// A multistatus listing one card whose getetag is written with XML
// character references, so the parsed value holds CR LF.
QByteArray listingWithEtag(const QByteArray &etagXml, const QByteArray &syncToken = {})
{
    QByteArray body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">"
                      "<d:response><d:href>/book/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
                      "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                      "<d:response><d:href>/book/a.vcf</d:href><d:propstat><d:prop><d:getetag>"
        + etagXml + "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    if (!syncToken.isEmpty())
        body += "<d:sync-token>" + syncToken + "</d:sync-token>";
    return body + "</d:multistatus>";
}

HttpTestServer::Reply reply(int status, const QByteArray &body = {}, const QByteArray &headers = {})
{
    HttpTestServer::Reply r;
    r.status = status;
    r.body = body;
    r.headers = headers;
    return r;
}

bool anyInjected(const HttpTestServer &server)
{
    for (const HttpTestServer::Request &r : server.requests()) {
        if (r.headers.toLower().contains("x-injected"))
            return true;
    }
    return false;
}

} // namespace

TEST(DavHostileValues, AnEtagWithLineBreaksInAListingIsRefused)
{
    const struct {
        const char *name;
        QByteArray etagXml;
        QByteArray syncToken;
        bool refused;
    } cases[] = {
        {"CR LF", "&quot;e0&quot;&#13;&#10;X-Injected: yes", {}, true},
        {"LF", "&quot;e0&quot;&#10;X-Injected: yes", {}, true},
        {"tab", "&quot;e0&#9;&quot;", {}, true},
        {"DEL", "&quot;e0&#127;&quot;", {}, true},
        {"plain", "&quot;e0&quot;", {}, false},
        {"weak", "W/&quot;e0&quot;", {}, false},
        {"sync token", "&quot;e0&quot;", "http://example.org/sync/1&#13;&#10;X-Injected: yes", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = listingWithEtag(c.etagXml, c.syncToken);
        HttpTestServer server([&](const HttpTestServer::Request &) { return reply(207, body); });
        DavConnection dav(options());
        CardDavClient client(dav);
        try {
            if (c.syncToken.isEmpty()) {
                const CardDavClient::Listing listing = client.List(at(server, QStringLiteral("/book/")));
                ASSERT_EQ(listing.cards.size(), 1u);
                EXPECT_FALSE(DavConnection::HoldsControlCharacters(listing.cards[0].etag));
            } else {
                client.SyncCollection(at(server, QStringLiteral("/book/")), QString());
            }
            EXPECT_FALSE(c.refused) << "accepted";
        } catch (const DavError &e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("control characters"))) << e.message().toStdString();
        }
    }
}

// Whatever path an ETag took to get here (a stored link, an earlier
// answer), it never reaches the wire with a line break.
TEST(DavHostileValues, APutOrDeleteWithAHostileEtagSendsNothing)
{
    HttpTestServer server([](const HttpTestServer::Request &) { return reply(204); });
    DavConnection dav(options());
    CardDavClient client(dav);
    const QUrl card = at(server, QStringLiteral("/book/a.vcf"));
    const QString etag = QString::fromUtf8(kHostileEtag);
    try {
        client.Put(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n", etag, false);
        FAIL() << "PUT was sent";
    } catch (const DavError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("If-Match"))) << e.message().toStdString();
    }
    EXPECT_THROW(client.Delete(card, etag), DavError);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(anyInjected(server));

    // The same with a clean ETag goes out as one header line.
    EXPECT_EQ(client.Put(card, "BEGIN:VCARD\r\nEND:VCARD\r\n", QStringLiteral("\"e0\""), false).status, 204);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("If-Match"), QStringLiteral("\"e0\""));
}

// Header values of an answer that would be sent again: the ETag of a PUT's
// answer, a redirect's address.
TEST(DavHostileValues, AnswerHeadersWithControlCharactersAreRefused)
{
    const struct {
        const char *name;
        QByteArray headers;
    } cases[] = {
        {"ETag", "ETag: \"e0\x01\"\r\n"},
        {"Location", "Location: /book/\x01X-Injected: yes\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server([&](const HttpTestServer::Request &r) {
            return r.path == "/start" ? reply(301, {}, c.headers) : reply(207, "<d:multistatus xmlns:d=\"DAV:\"/>");
        });
        DavConnection dav(options());
        try {
            dav.Send("PROPFIND", at(server, QStringLiteral("/start")), "<x/>", {"Depth: 0"});
            FAIL() << "accepted";
        } catch (const DavError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("control characters"))) << e.message().toStdString();
        }
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_FALSE(anyInjected(server));
    }
}
