/*
 * Checks DavConnection against a local HttpTestServer. It covers which URLs Refusal turns down,
 * redirects followed only within one origin, the reply size cap, errors that leave out the
 * password, and the idle limit for a server that stops answering. The helpers answer, login and at
 * build replies, options with credentials, and addresses on a server. Each test builds its own
 * server and connection, so no state passes between tests.
 */
#include "core/carddav/DavConnection.h"

#include "HttpTestServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Only status and body are set; headers and mode keep their defaults.
HttpTestServer::Reply answer(int status, const QByteArray &body = {})
{
    HttpTestServer::Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// Credentials, plus a timeoutMs of 5000 that the idle-limit test stays below.
DavConnection::Options login()
{
    DavConnection::Options o;
    o.userName = QStringLiteral("alice");
    o.password = QStringLiteral("secret");
    o.timeoutMs = 5000;
    return o;
}

// server.host() holds host and port, and path is appended as is, so it must begin with a slash.
QUrl at(const HttpTestServer &server, const QString &path)
{
    return QUrl(QStringLiteral("http://") + server.host() + path);
}

} // namespace

TEST(DavConnection, PlainHttpOnlyToLoopbackUnlessAllowed)
{
    const struct {
        const char *url;
        bool allowPlain;
        bool refused;
    } cases[] = {
        {"http://127.0.0.1:5232/", false, false},
        {"http://127.1.2.3/", false, false},
        {"http://localhost/", false, false},
        {"http://[::1]:8080/", false, false},
        {"http://dav.example/", false, true},
        {"http://127.0.0.1.evil.example/", false, true},
        {"http://dav.example/", true, false},
        {"https://dav.example/", false, false},
        {"ftp://dav.example/", true, true},
        {"dav.example", true, true},
    };
    for (const auto &c : cases) {
        DavConnection::Options o;
        o.allowPlainHttp = c.allowPlain;
        const DavConnection dav(o);
        // An empty Refusal text means the URL is accepted; the URL is printed when a case fails.
        EXPECT_EQ(!dav.Refusal(QUrl(QString::fromLatin1(c.url))).isEmpty(), c.refused) << c.url;
    }
}

TEST(DavConnection, FollowsARedirectOnTheSameServerOnly)
{
    // "localhost" and "127.0.0.1" reach the same socket but are different
    // hosts: the credentials must not follow.
    HttpTestServer other(
        [](const HttpTestServer::Request &) { return answer(207, "<d:multistatus xmlns:d=\"DAV:\"/>"); });
    // Uses the port after the colon in host(), but with the name localhost, so the address reaches
    // the same socket under a different origin.
    const QByteArray elsewhere = "http://localhost:" + other.host().section(QLatin1Char(':'), 1).toUtf8() + "/stolen";
    // The well-known path redirects to a relative /dav/, which stays on the same origin. /away
    // redirects to the other origin, and every other path answers 207.
    HttpTestServer server([&](const HttpTestServer::Request &r) {
        HttpTestServer::Reply moved = answer(301);
        if (r.path == "/.well-known/carddav")
            moved.headers = "Location: /dav/\r\n";
        else if (r.path == "/away")
            moved.headers = "Location: " + elsewhere + "\r\n";
        else
            return answer(207, "<d:multistatus xmlns:d=\"DAV:\"/>");
        return moved;
    });
    DavConnection dav(login());
    const DavReply reply
        = dav.Send("PROPFIND", at(server, QStringLiteral("/.well-known/carddav")), "<x/>", {"Depth: 0"});
    // reply.url is the address after redirects. The second request keeps the method and the Depth
    // header.
    EXPECT_EQ(reply.status, 207);
    EXPECT_EQ(reply.url.path(), "/dav/");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].method, "PROPFIND");
    EXPECT_EQ(server.requests()[1].header("Depth"), "0");

    // A cross-origin redirect must throw before anything is sent to the other server.
    EXPECT_THROW(dav.Send("PROPFIND", at(server, QStringLiteral("/away"))), DavError);
    EXPECT_TRUE(other.requests().empty());
}

TEST(DavConnection, SameOriginMeansSchemeHostAndPort)
{
    const QUrl base(QStringLiteral("https://dav.example/a/"));
    // Host case is ignored and an explicit 443 equals no port for https; a different scheme, host
    // or port each fail.
    EXPECT_TRUE(DavConnection::SameOrigin(base, QUrl(QStringLiteral("https://DAV.example:443/b"))));
    EXPECT_FALSE(DavConnection::SameOrigin(base, QUrl(QStringLiteral("http://dav.example/a/"))));
    EXPECT_FALSE(DavConnection::SameOrigin(base, QUrl(QStringLiteral("https://other.example/a/"))));
    EXPECT_FALSE(DavConnection::SameOrigin(base, QUrl(QStringLiteral("https://dav.example:8443/a/"))));
}

// The server streams 4 MiB against a 1 MiB maxReplyBytes, so Send must throw.
TEST(DavConnection, RefusesAReplyOverTheLimit)
{
    HttpTestServer server([](const HttpTestServer::Request &) {
        HttpTestServer::Reply r;
        r.mode = HttpTestServer::Reply::Huge;
        r.hugeSize = 4 * 1024 * 1024;
        return r;
    });
    DavConnection::Options o = login();
    o.maxReplyBytes = 1024 * 1024;
    DavConnection dav(o);
    EXPECT_THROW(dav.Send("GET", at(server, QStringLiteral("/big"))), DavError);
}

TEST(DavConnection, NoServerIsAnErrorThatHoldsNoPassword)
{
    // The server is destroyed at the closing brace, so its address no longer answers.
    QString host;
    {
        HttpTestServer gone([](const auto &) { return answer(200); });
        host = gone.host();
    }
    DavConnection dav(login());
    try {
        // The password sits in the URL's user info and must not show up in the error text.
        dav.Send("PROPFIND", QUrl(QStringLiteral("http://alice:secret@") + host + QStringLiteral("/")));
        FAIL() << "no error";
    } catch (const DavError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret")));
    }
}

TEST(DavConnection, AServerThatStopsAnsweringEndsTheRequestWithinTheIdleLimit)
{
    // Silent and Stall expect the idle message naming 1 s. Drop expects only a prefix, since a
    // reason follows it.
    const struct {
        HttpTestServer::Reply::Mode mode;
        const char *says;
    } cases[] = {
        {HttpTestServer::Reply::Silent, "No answer from 127.0.0.1 for 1 s; nothing was changed here."},
        {HttpTestServer::Reply::Stall, "No answer from 127.0.0.1 for 1 s; nothing was changed here."},
        {HttpTestServer::Reply::Drop, "No answer from 127.0.0.1: "},
    };
    for (const auto &c : cases) {
        HttpTestServer server([&](const HttpTestServer::Request &) {
            HttpTestServer::Reply r;
            r.mode = c.mode;
            return r;
        });
        DavConnection::Options o = login();
        // The idle limit of 1000 is well under timeoutMs of 5000, so an end within 5 s shows that
        // the idle limit ended the request.
        o.idleTimeoutMs = 1000;
        DavConnection dav(o);
        QElapsedTimer clock;
        clock.start();
        try {
            dav.Send("PROPFIND", at(server, QStringLiteral("/book/")), "<x/>", {"Depth: 1"});
            ADD_FAILURE() << "an answer from a server that stopped, mode " << c.mode;
        } catch (const DavError &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.says))) << e.message().toStdString();
        }
        // The limit counts from the last byte, not from the start.
        EXPECT_LT(clock.elapsed(), 5000) << "mode " << c.mode;
    }
}
