// The command line against a real CardDAV server (Radicale on 127.0.0.1):
// an address book as an input, and --upload.
#include "ProgramRun.h"
#include "core/HttpTestServer.h"
#include "support/DavTestServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::DavTestServer;

using clitest::Outcome;

// Each test gets its own temporary work folder and home, both removed when the fixture is
// destroyed.
class CardDavCli : public ::testing::Test {
protected:
    Outcome run(const QStringList &arguments)
    {
        // The home is m_home, so the program's settings and state for the run stay out of the real
        // home folder.
        QProcessEnvironment env = clitest::HeadlessEnvironment(m_home.path());
        // Temporary files of the run also go under m_home and are removed with it.
        env.insert(QStringLiteral("TMPDIR"), m_home.path());
        // The run's working folder is m_work, so relative output names such as "direct.vcf" and
        // "report.json" land there.
        return clitest::Run(QStringLiteral(CW_CARDWRIGHT_BIN), arguments, env, m_work.path(), 120000);
    }

    // Private to the owner, as a password file must be.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_work.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Restricted to owner read and write after writing, as the program's password-file
        // handling expects.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return f.fileName();
    }

    // The collection address with the user name and no password.
    QString address(const DavTestServer &server) const
    {
        QUrl url = server.collection();
        url.setUserName(server.user());
        // Only the user name goes into the address. Tests pass the password through
        // --password-file, which the second test shows is required.
        return url.toString();
    }

    QTemporaryDir m_work;
    QTemporaryDir m_home;
};

// The property lines of a vCard text that are not BEGIN/END/VERSION/PRODID,
// sorted, so two writings of the same cards compare.
QStringList properties(const QByteArray &vcf)
{
    QStringList lines;
    // Unfolds continuation lines: a CRLF followed by a space joins the two parts, so "NOTE:ab\r\n
    // c" becomes "NOTE:abc".
    const QString text = QString::fromUtf8(vcf).replace(QStringLiteral("\r\n "), QString());
    // Splits on LF or CRLF and skips empty lines.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("BEGIN:")) && !line.startsWith(QLatin1String("END:"))
            && !line.startsWith(QLatin1String("VERSION:")) && !line.startsWith(QLatin1String("PRODID:")))
            lines << line;
    }
    // Sorted so that writings whose cards or properties come in another order give the same list.
    lines.sort();
    return lines;
}

// Three cards: cli-1 with a nickname and an X- property with a parameter, cli-2 with an e-mail and
// IMPP, and a third with categories and no UID.
const QByteArray kCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:cli-1\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                          "TEL;TYPE=CELL:+1 555 0100\r\nNICKNAME:Annie\r\nX-CUSTOM;X-P=1:kept\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:cli-2\r\nN:Ray;Bob;;;\r\nFN:Bob Ray\r\n"
                          "EMAIL;TYPE=INTERNET:bob@example.org\r\nIMPP:xmpp:bob@example.org\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Po;Cy;;;\r\nFN:Cy Po\r\nCATEGORIES:A,B\r\nEND:VCARD\r\n";

} // namespace

TEST_F(CardDavCli, UploadThenDownloadGivesTheSameCards)
{
    DavTestServer server(DavTestServer::Kind::Radicale);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    const QString input = write(QStringLiteral("in.vcf"), kCards);
    const QString password = write(QStringLiteral("pw.txt"), server.password().toUtf8() + "\n");

    // The first upload creates all three cards.
    Outcome up = run({QStringLiteral("--upload"), address(server), QStringLiteral("--password-file"), password, input});
    ASSERT_EQ(up.status, 0) << up.err.toStdString();
    // The counts are read from the run's standard error.
    EXPECT_TRUE(up.err.contains("3 created, 0 updated, 0 unchanged, 0 failed")) << up.err.toStdString();
    // The password must never appear in the run's messages.
    EXPECT_FALSE(up.err.contains(server.password().toUtf8()));

    // Again: the cards with a UID are found; the one without gets a new one.
    up = run({QStringLiteral("--upload"), address(server), QStringLiteral("--password-file"), password, input});
    ASSERT_EQ(up.status, 0) << up.err.toStdString();
    // The two UID cards match what the server holds; the UID-less card is created again, so the
    // server now holds four cards.
    EXPECT_TRUE(up.err.contains("1 created, 0 updated, 2 unchanged, 0 failed")) << up.err.toStdString();

    // A plain export of the local file, with no server, gives the expected lines.
    const Outcome direct = run({QStringLiteral("--export"), QStringLiteral("direct.vcf"), QStringLiteral("--format"),
        QStringLiteral("vcf30"), input});
    ASSERT_EQ(direct.status, 0) << direct.err.toStdString();
    // Downloads the whole collection as vCard 3.0, with a JSON report of the run.
    const Outcome down = run({QStringLiteral("--export"), QStringLiteral("down.vcf"), QStringLiteral("--format"),
        QStringLiteral("vcf30"), QStringLiteral("--password-file"), password, QStringLiteral("--report"),
        QStringLiteral("report.json"), address(server)});
    ASSERT_EQ(down.status, 0) << down.err.toStdString();
    QFile directFile(m_work.filePath(QStringLiteral("direct.vcf")));
    QFile downFile(m_work.filePath(QStringLiteral("down.vcf")));
    ASSERT_TRUE(directFile.open(QIODevice::ReadOnly) && downFile.open(QIODevice::ReadOnly));
    QStringList expected = properties(directFile.readAll());
    QStringList received = properties(downFile.readAll());
    // The card without a UID was sent twice, each time with a new one, so
    // every line sent comes back, and the UIDs are left out of the match.
    received.removeIf([](const QString &l) { return l.startsWith(QLatin1String("UID:")); });
    expected.removeIf([](const QString &l) { return l.startsWith(QLatin1String("UID:")); });
    // Each expected line must appear somewhere in the download; extra lines, such as those of the
    // duplicate card, are allowed.
    for (const QString &line : std::as_const(expected))
        EXPECT_TRUE(received.contains(line)) << line.toStdString();
    QFile report(m_work.filePath(QStringLiteral("report.json")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray json = report.readAll();
    // Four cards: the three first uploaded plus the second copy of the UID-less card.
    EXPECT_TRUE(json.contains("\"cardsRead\": 4")) << json.constData();
    EXPECT_FALSE(json.contains(server.password().toUtf8()));

    // An update is written over the server's card: the e-mail keeps the
    // type its field has no room for.
    ASSERT_PRED1(testsupport::Succeeded,
        server.putCard(QStringLiteral("cli-2.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:cli-2\r\nN:Ray;Bob;;;\r\nFN:Bob Ray\r\n"
            "EMAIL;TYPE=INTERNET,WORK:bob@example.org\r\nEND:VCARD\r\n"));
    // The local version adds a title, and its e-mail carries only INTERNET.
    const QString titled = write(QStringLiteral("titled.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:cli-2\r\nN:Ray;Bob;;;\r\nFN:Bob Ray\r\nTITLE:Boss\r\n"
        "EMAIL;TYPE=INTERNET:bob@example.org\r\nEND:VCARD\r\n");
    up = run({QStringLiteral("--upload"), address(server), QStringLiteral("--password-file"), password, titled});
    // The UID matches the server's card, so this counts as an update rather than a creation.
    EXPECT_TRUE(up.err.contains("0 created, 1 updated, 0 unchanged, 0 failed")) << up.err.toStdString();
    QByteArray bob;
    // Fetches the stored card straight from the server to check what the update wrote.
    server.request("GET", server.collection().resolved(QUrl(QStringLiteral("cli-2.vcf"))), {}, {}, &bob);
    EXPECT_TRUE(bob.contains("TITLE:Boss")) << bob.constData();
    EXPECT_TRUE(bob.contains("EMAIL;TYPE=INTERNET,WORK:bob@example.org")) << bob.constData();
}

TEST_F(CardDavCli, RefusesAPasswordInTheAddressAndReportsAWrongOne)
{
    DavTestServer server(DavTestServer::Kind::Radicale);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    const QString input = write(QStringLiteral("in.vcf"), kCards);
    QUrl withPassword = server.collection();
    withPassword.setUserName(server.user());
    withPassword.setPassword(server.password());
    // The password is only in the address, with no password file, so the run ends with status 1
    // and a message pointing to --password-file.
    Outcome o = run({QStringLiteral("--upload"), withPassword.toString(), input});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("--password-file")) << o.err.toStdString();

    const QString wrong = write(QStringLiteral("wrong.txt"), "nope\n");
    // A wrong password is reported as refused, and its text is not echoed.
    o = run({QStringLiteral("--upload"), address(server), QStringLiteral("--password-file"), wrong, input});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("refused")) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains("nope"));
}

TEST_F(CardDavCli, ACertificateThatFailsTheCheckIsAnErrorNamingItsFingerprint)
{
    // A self-signed certificate made in the work folder, which the program's check does not
    // accept.
    const DavTestServer::Tls tls = DavTestServer::MakeCertificate(m_work.path(), QStringLiteral("self"));
    ASSERT_FALSE(tls.isEmpty()) << "openssl could not make a certificate";
    DavTestServer server(DavTestServer::Kind::Radicale, tls);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    // Only the first card: the text up to the first "END:VCARD\r\n" plus its 11 characters.
    ASSERT_PRED1(testsupport::Succeeded,
        server.putCard(QStringLiteral("ann.vcf"), kCards.left(kCards.indexOf("END:VCARD\r\n") + 11)));
    const QString password = write(QStringLiteral("pw.txt"), server.password().toUtf8() + "\n");
    const Outcome o = run({QStringLiteral("--export"), m_work.filePath(QStringLiteral("out.vcf")),
        QStringLiteral("--password-file"), password, address(server)});
    EXPECT_EQ(o.status, 1) << o.err.toStdString();
    // The error names the certificate's fingerprint.
    EXPECT_TRUE(o.err.contains(DavTestServer::Fingerprint(tls.certificate).toLatin1())) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("could not be verified")) << o.err.toStdString();
    // A failed download leaves no output file.
    EXPECT_FALSE(QFile::exists(m_work.filePath(QStringLiteral("out.vcf"))));
}

// A server that takes the connection and never answers: the run gives up
// after the idle limit with its message, exit status 1 and no output file.
TEST_F(CardDavCli, AServerThatNeverAnswersEndsTheRunWithinTheLimit)
{
    // Every request is accepted and never answered.
    HttpTestServer silent([](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply;
        reply.mode = HttpTestServer::Reply::Silent;
        return reply;
    });
    // Plain http to the silent server, so no certificate check is involved.
    const QString url = QStringLiteral("http://") + silent.host() + QStringLiteral("/alice/contacts/");
    const Outcome down = run({QStringLiteral("--export"), QStringLiteral("down.vcf"), url});
    EXPECT_EQ(down.status, 1) << down.err.constData();
    // The run gives up after the 30 s idle limit with this exact message.
    EXPECT_TRUE(down.err.contains("No answer from 127.0.0.1 for 30 s; nothing was changed here."))
        << down.err.constData();
    EXPECT_FALSE(QFile::exists(m_work.filePath(QStringLiteral("down.vcf"))));
}
