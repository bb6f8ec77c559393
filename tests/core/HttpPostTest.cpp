/*
 * Exercises the HTTP posting functions against local servers: an in-process HttpTestServer for
 * plain HTTP and, for HTTPS, a Python child process. Each test builds a server whose handler picks
 * the reply, then calls HttpPost or PostHttpsThenHttp. It then checks either the returned text or
 * the HttpError thrown, and also what the server recorded. closedHost yields an address whose
 * listener has already shut. TlsServer makes a one-day self-signed certificate with openssl, hands
 * it to the script and reads the chosen port from the script's first output line.
 */
#include "HttpTestServer.h"
#include "core/online/Http.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using Http::HttpError;
using Http::HttpPost;

namespace {

// A Normal-mode reply; every other Reply field keeps its default.
HttpTestServer::Reply answer(int status, const QByteArray &body)
{
    HttpTestServer::Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// Only the mode is set; the modes used with it write their own bytes, so status and body stay at
// their defaults.
HttpTestServer::Reply mode(HttpTestServer::Reply::Mode m)
{
    HttpTestServer::Reply r;
    r.mode = m;
    return r;
}

// The default path is the one FormFieldsArriveIntactAndInOrder checks the server received.
QString httpAddress(const HttpTestServer &server, const QString &path = QStringLiteral("/php/check2.php"))
{
    return Http::ServerAddress(QStringLiteral("http"), server.host(), path);
}

// A port on 127.0.0.1 where nothing listens (a server that has gone).
QString closedHost()
{
    QString host;
    {
        // The inner block destroys the server at its closing brace, which joins its thread and
        // closes the listening socket, so nothing listens on the returned host.
        HttpTestServer gone([](const auto &) { return answer(200, "OK"); });
        host = gone.host();
    }
    return host;
}

} // namespace

TEST(HttpPost, FormFieldsArriveIntactAndInOrder)
{
    HttpTestServer server([](const auto &) { return answer(200, "<version>2.6</version>\r\n"); });
    // Each value holds characters form encoding must escape: '+', '&', '=', '%', CR and LF, spaces
    // and non-ASCII text. For example, an unescaped '+' in "1+1=2" would come back from fields()
    // as "1 1=2".
    const QStringList fields = {
        QStringLiteral("cmd=check"),
        QStringLiteral("plus=1+1=2"),
        QStringLiteral("amp=Tom & Jerry&x=y"),
        QStringLiteral("unicode=Grüße, Çağrı, 日本語, 😀"),
        QStringLiteral("spaces=  a  b  "),
        QStringLiteral("percent=100%25 %"),
        QStringLiteral("lines=one\rtwo\r\nthree"),
        QStringLiteral("empty="),
    };
    EXPECT_EQ(HttpPost(httpAddress(server), fields, 2000), QStringLiteral("<version>2.6</version>\r\n"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/php/check2.php");
    EXPECT_TRUE(requests[0].header("Content-Type").startsWith(QStringLiteral("application/x-www-form-urlencoded")));
    // fields() splits each pair at its first '=' only, so "plus=1+1=2" compares whole; equality
    // also proves the order was kept.
    EXPECT_EQ(requests[0].fields(), fields);
}

TEST(HttpPost, HttpsFailsOnAPlainServerAndHttpTakesOver)
{
    HttpTestServer server([](const auto &) { return answer(200, "OK"); });
    bool httpsFailed = false;
    // The plain server reads the TLS handshake, sees it does not start with a capital letter and
    // drops it, so HTTPS fails and HTTP then succeeds. That accounts for two connections but one
    // recorded request.
    const auto reply = Http::PostHttpsThenHttp(
        server.host(), QStringLiteral("/php/feedback.php"), {QStringLiteral("cmd=feedback")}, 2000, &httpsFailed);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, QStringLiteral("OK"));
    EXPECT_TRUE(httpsFailed);
    EXPECT_EQ(server.connections(), 2); // the TLS attempt, then HTTP
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/php/feedback.php");
}

TEST(HttpPost, BothSchemesFailingGivesNothing)
{
    bool httpsFailed = false;
    // Nothing listens on closedHost, so both schemes fail; the empty optional tests false, and
    // httpsFailed is still set.
    EXPECT_FALSE(Http::PostHttpsThenHttp(closedHost(), QStringLiteral("/php/check2.php"), {}, 1000, &httpsFailed));
    EXPECT_TRUE(httpsFailed);
}

TEST(HttpPost, PlainHttpRaisesOnErrorStatus)
{
    for (int status : {500, 404, 403}) {
        // A fresh server per status; each is destroyed at the end of its iteration.
        HttpTestServer server([status](const auto &) { return answer(status, "<html>error page</html>"); });
        EXPECT_THROW(HttpPost(httpAddress(server), {QStringLiteral("cmd=check")}, 2000), HttpError) << status;
    }
}

TEST(HttpPost, BadRepliesAndAbsentServersRaise)
{
    struct Case {
        const char *name;
        HttpTestServer::Reply reply;
    };
    // Huge streams the default hugeSize of 100 MB; Garbage sends bytes with no status line. In
    // both cases the test expects an HttpError rather than returned text.
    const Case cases[] = {
        {"100 MB body", mode(HttpTestServer::Reply::Huge)},
        {"binary garbage", mode(HttpTestServer::Reply::Garbage)},
    };
    for (const Case &c : cases) {
        // Capturing c by reference is sound because the server, and with it the handler thread,
        // ends inside the same iteration.
        HttpTestServer server([&](const auto &) { return c.reply; });
        EXPECT_THROW(HttpPost(httpAddress(server), {QStringLiteral("cmd=check")}, 5000), HttpError) << c.name;
    }
    EXPECT_THROW(
        HttpPost(QStringLiteral("http://") + closedHost() + QStringLiteral("/php/check2.php"), {}, 1000), HttpError);
}

TEST(HttpPost, ASilentServerIsGivenUpAfterTheTimeOut)
{
    // Silent reads the request, then waits without answering until the client closes or the server
    // stops.
    HttpTestServer server([](const auto &) { return mode(HttpTestServer::Reply::Silent); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(HttpPost(httpAddress(server), {QStringLiteral("cmd=check")}, 300), HttpError);
    // Connecting is instant here, so the wait is the reply time-out at most
    // twice over; a hang would run into the minutes.
    EXPECT_LT(clock.elapsed(), 10000);
    // The request is still recorded, because serve stores it before calling the handler.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpPost, OnlyWebSchemesAreUsed)
{
    // Port 9 is given only to make the addresses complete; each non-web scheme is expected to
    // raise HttpError.
    for (const char *address : {"file:///etc/hostname", "ftp://127.0.0.1:9/x", "gopher://127.0.0.1:9/"})
        EXPECT_THROW(HttpPost(QString::fromLatin1(address), {}, 500), HttpError) << address;
}

// An HTTPS server on 127.0.0.1 with a certificate made for the test:
// Python's http.server behind ssl, answering every post with status 500.
class TlsServer {
public:
    // Any missing tool or failed step returns early with m_port still 0, so running() is false and
    // the test skips.
    TlsServer()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (python.isEmpty() || openssl.isEmpty() || !m_dir.isValid())
            return;
        QProcess gen;
        gen.start(openssl,
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                "subjectAltName=IP:127.0.0.1", "-keyout", m_dir.filePath("key.pem"), "-out", caFile()});
        if (!gen.waitForFinished(60000) || gen.exitCode() != 0)
            return;
        // Binding port 0 lets the system choose; the first printed line is that port, then one
        // JSON record per POST. log_message is silenced so stdout carries nothing else.
        static const char *script = R"(
import http.server, json, ssl, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        print(json.dumps({'path': self.path, 'connection': self.headers.get('Connection', ''),
                          'body': body.decode()}), flush=True)
        page = b'<html>server error page</html>'
        self.send_response(500)
        self.send_header('Content-Length', str(len(page)))
        self.end_headers()
        self.wfile.write(page)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";
        m_process = std::make_unique<QProcess>();
        m_process->start(python, {"-c", script, caFile(), m_dir.filePath("key.pem")});
        QElapsedTimer clock;
        clock.start();
        // Waits up to 20 s for the port line; if none arrives, readLine gives an empty array,
        // toInt gives 0 and running() stays false.
        while (!m_process->canReadLine() && clock.elapsed() < 20000)
            m_process->waitForReadyRead(100);
        m_port = m_process->readLine().trimmed().toInt();
    }
    ~TlsServer()
    {
        if (m_process) {
            // kill stops serve_forever, which never returns on its own.
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    bool running() const { return m_port > 0; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString caFile() const { return m_dir.filePath("cert.pem"); }
    // Returns the next JSON record, or an empty array after 10 s; it must only be called once
    // running() is true, since m_process is null after an early return.
    QByteArray nextRecord()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process->canReadLine() && clock.elapsed() < 10000)
            m_process->waitForReadyRead(100);
        return m_process->readLine().trimmed();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

TEST(HttpPost, HttpsReturnsAnErrorPageAsTextAndClosesTheConnection)
{
    TlsServer server;
    if (!server.running())
        GTEST_SKIP() << "python3 and openssl are needed for a local HTTPS server";
    const QString address = Http::ServerAddress(QStringLiteral("https"), server.host(), QStringLiteral("/php/x.php"));
    // The test certificate is passed as the trust anchor. Unlike plain HTTP, a 500 here is
    // expected to come back as text, and the '&' inside "a=b&c" must travel as %26.
    EXPECT_EQ(HttpPost(address, {QStringLiteral("cmd=check"), QStringLiteral("a=b&c")}, 5000, server.caFile()),
        QStringLiteral("<html>server error page</html>"));
    const QByteArray record = server.nextRecord();
    EXPECT_TRUE(record.contains(R"("connection": "close")")) << record.constData();
    EXPECT_TRUE(record.contains(R"("body": "cmd=check&a=b%26c")")) << record.constData();

    // The system's trust store does not know the test certificate.
    EXPECT_THROW(HttpPost(address, {}, 5000), HttpError);
}
