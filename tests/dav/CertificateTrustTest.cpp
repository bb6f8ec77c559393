// https with a certificate no authority vouches for: refused before any
// request leaves, described by its fingerprint, and used once its key is
// pinned; another certificate on the same port is refused again.
#include "DavFixture.h"
#include "core/carddav/DavCertificateError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using testsupport::DavTestServer;

namespace {

DavConnection::Options login(const QString &pin = {})
{
    DavConnection::Options o;
    o.userName = QStringLiteral("alice");
    o.password = QStringLiteral("secret");
    o.pinnedPublicKey = pin;
    o.timeoutMs = 10000;
    return o;
}

// Sends `method` to `url` and returns the certificate error it must raise.
DavCertificateError refused(DavConnection &dav, const QUrl &url, const QByteArray &method = "PROPFIND")
{
    try {
        dav.Send(method, url, "<propfind xmlns=\"DAV:\"/>", {"Depth: 0"});
    } catch (const DavCertificateError &e) {
        return e;
    } catch (const DavError &e) {
        ADD_FAILURE() << "not a certificate error: " << e.message().toStdString();
    }
    ADD_FAILURE() << "the request went through";
    return DavCertificateError({}, {}, {}, {});
}

} // namespace

TEST(CertificateTrust, AnUnverifiedServerGetsNeitherRequestNorCredentials)
{
    QTemporaryDir dir;
    const DavTestServer::Tls tls = DavTestServer::MakeCertificate(dir.path(), QStringLiteral("self"));
    ASSERT_FALSE(tls.isEmpty()) << "openssl could not make a certificate";
    // A TLS server that prints every byte it receives after the handshake.
    const quint16 port = testsupport::freeLoopbackPort();
    QProcess recorder;
    recorder.start(QStringLiteral("openssl"),
        {QStringLiteral("s_server"), QStringLiteral("-quiet"), QStringLiteral("-accept"),
            QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"), tls.certificate, QStringLiteral("-key"),
            tls.key});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    for (int i = 0; i < 200 && !testsupport::accepts(port); ++i)
        QThread::msleep(50);
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/alice/contacts/").arg(port));
    DavConnection dav(login());
    const DavCertificateError error = refused(dav, url);
    EXPECT_EQ(error.hostPort(), QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_EQ(error.fingerprint(), DavTestServer::Fingerprint(tls.certificate));
    EXPECT_TRUE(error.pin().startsWith(QLatin1String("sha256//"))) << error.pin().toStdString();
    EXPECT_TRUE(error.message().contains(error.hostPort())) << error.message().toStdString();
    ASSERT_NE(dav.refusedCertificate(), nullptr);
    EXPECT_EQ(dav.refusedCertificate()->pin(), error.pin());

    // A request that does get through shows the recorder prints what arrives.
    QProcess control;
    control.start(QStringLiteral("curl"),
        {QStringLiteral("-sk"), QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-H"),
            QStringLiteral("X-Control: 1"), url.toString()});
    control.waitForFinished(10000);
    QByteArray received;
    for (int i = 0; i < 100 && !received.contains("X-Control"); ++i) {
        recorder.waitForReadyRead(100);
        received += recorder.readAllStandardOutput();
    }
    recorder.kill();
    recorder.waitForFinished(5000);
    received += recorder.readAllStandardOutput();
    EXPECT_TRUE(received.contains("X-Control")) << received.constData();
    EXPECT_FALSE(received.contains("Authorization")) << received.constData();
    EXPECT_FALSE(received.contains("PROPFIND")) << received.constData();
}

TEST(CertificateTrust, APinnedKeyIsUsedAndAnotherCertificateIsRefusedAgain)
{
    QTemporaryDir dir;
    const DavTestServer::Tls first = DavTestServer::MakeCertificate(dir.path(), QStringLiteral("first"));
    const DavTestServer::Tls second = DavTestServer::MakeCertificate(dir.path(), QStringLiteral("second"));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "openssl could not make a certificate";
    DavTestServer server(DavTestServer::Kind::Radicale, first);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    ASSERT_EQ(server.root().scheme(), QStringLiteral("https"));
    ASSERT_PRED1(testsupport::Succeeded, server.putCard(QStringLiteral("ann.vcf"), davtest::card("ann", "Ann", "Lee")));

    DavConnection plain(login());
    const DavCertificateError firstError = refused(plain, server.collection());
    EXPECT_EQ(firstError.fingerprint(), DavTestServer::Fingerprint(first.certificate));

    // Pinned: discovery and the download go through.
    DavConnection pinned(login(firstError.pin()));
    CardDavClient client(pinned);
    const std::vector<CardDavClient::AddressBook> books = client.Discover(server.root());
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].url, server.collection());
    EXPECT_EQ(client.List(server.collection()).cards.size(), 1u);

    // The same port with a new certificate and key: the old pin does not
    // cover it, and the error describes the new one.
    server.stop();
    server.setTls(second);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    DavConnection stale(login(firstError.pin()));
    const DavCertificateError secondError = refused(stale, server.collection(), "REPORT");
    EXPECT_EQ(secondError.fingerprint(), DavTestServer::Fingerprint(second.certificate));
    EXPECT_NE(secondError.pin(), firstError.pin());
    EXPECT_EQ(secondError.hostPort(), firstError.hostPort());
}
