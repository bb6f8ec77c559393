// The questions opening a server address book can ask, against a real
// Radicale on 127.0.0.1: whether to trust a certificate that failed the
// check (https with a self-signed certificate), and which of several
// address books to open.
#include "MainWindowFixture.h"
#include "gui/ChooseBookDialog.h"
#include "gui/ServerAccountDialog.h"
#include "support/DavTestServer.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

using testsupport::DavTestServer;

// Builds a minimal vCard 3.0; card("ann", "Ann", "Lee") gives the lines UID:ann, N:Lee;Ann;;; and
// FN:Ann Lee.
QByteArray card(const char *uid, const char *first, const char *last)
{
    return QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:") + uid + "\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first
        + " " + last + "\r\nEND:VCARD\r\n";
}

struct ServerQuestions : MainWindowFixture {
    // Holds the certificate files MakeCertificate writes; they go when the fixture is destroyed.
    QTemporaryDir certificates;
    QTimer watcher; // answers the dialogs a server job opens later

    // Answers the server dialog, and then the choice of address book with
    // `row` (-1: Cancel) when it comes; `names` gets the rows offered.
    void onDialogs(const DavTestServer &server, int row = 0, QStringList *names = nullptr)
    {
        // Drops the handler from an earlier call, so only the latest server, row and names list
        // answer the dialogs.
        watcher.disconnect();
        // Polls every 10 ms, because during the asynchronous job the dialogs can open at any time,
        // and more than one can open one after another.
        watcher.setInterval(10);
        // The server is captured by reference. It must outlive the polling, which waitForServer
        // stops.
        QObject::connect(&watcher, &QTimer::timeout, [this, &server, row, names] {
            QWidget *modal = QApplication::activeModalWidget();
            // Any other modal widget is left alone; the answers for it come from `answers`.
            if (auto *dialog = qobject_cast<ServerAccountDialog *>(modal)) {
                dialog->findChild<QLineEdit *>(QStringLiteral("EditServer"))->setText(server.root().toString());
                dialog->findChild<QLineEdit *>(QStringLiteral("EditUser"))->setText(server.user());
                dialog->findChild<QLineEdit *>(QStringLiteral("EditPassword"))->setText(server.password());
                dialog->accept();
            } else if (auto *choice = qobject_cast<ChooseBookDialog *>(modal)) {
                auto *list = choice->findChild<QListWidget *>(QStringLiteral("ListBooks"));
                if (names) {
                    for (int i = 0; i < list->count(); ++i)
                        *names << list->item(i)->text();
                }
                // Row -1 leaves no row current, and Cancel is clicked instead of OK.
                list->setCurrentRow(row);
                auto *buttons = choice->findChild<QDialogButtonBox *>(QStringLiteral("ButtonBox"));
                buttons->button(row < 0 ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
            }
        });
        watcher.start();
    }

    // Until every server job has ended, retries after a trusted certificate
    // included.
    void waitForServer()
    {
        // Three rounds of up to 30 seconds each. After a Yes, a retry can start once the first job
        // has ended, so a single wait could return between the two jobs.
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !form->ImportRunning(); }, 30000));
            settle();
        }
        // Stopped so that later dialogs in the test are not answered by a stale handler.
        watcher.stop();
    }

    void open(const DavTestServer &server, int row = 0, QStringList *names = nullptr)
    {
        onDialogs(server, row, names);
        action("openServerBookAction")->trigger();
        waitForServer();
    }

    QString panel() const { return w<QLabel>("ServerPanel")->text(); }
    // The settings file is read as text to check the stored trust entries.
    QString settingsFile() { return QString::fromUtf8(testsupport::readFile(ws().settings().path())); }
    QString hostPort(const DavTestServer &server) const
    {
        return QStringLiteral("127.0.0.1:") + QString::number(server.root().port());
    }
    // Must match the window's question word for word. Both %1 are filled with the host and port,
    // and %2 with the fingerprint.
    QString trustQuestion(const DavTestServer &server, const QString &fingerprint) const
    {
        return QStringLiteral("The certificate of %1 could not be verified.\n\nSHA-256 fingerprint:\n%2\n\n"
                              "Trust this certificate for %1?")
            .arg(hostPort(server), fingerprint);
    }
};

} // namespace

TEST_F(ServerQuestions, ACertificateThatFailsIsTrustedOnlyWhenTheUserSaysYes)
{
    const DavTestServer::Tls first = DavTestServer::MakeCertificate(certificates.path(), QStringLiteral("first"));
    const DavTestServer::Tls second = DavTestServer::MakeCertificate(certificates.path(), QStringLiteral("second"));
    // An empty Tls means the certificate could not be made, so the test stops here.
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "openssl could not make a certificate";
    DavTestServer server(DavTestServer::Kind::Radicale, first);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    ASSERT_PRED1(testsupport::Succeeded, server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee")));
    // The fingerprint is computed on the test side, so the question and the settings can be
    // compared against it.
    const QString firstFingerprint = DavTestServer::Fingerprint(first.certificate);
    start();

    // No: nothing is linked or trusted, and the message says why.
    answers = {MessageDialogs::Answer::No};
    open(server);
    // Two messages: the trust question, then the error that explains why the open failed.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].message, trustQuestion(server, firstFingerprint));
    EXPECT_EQ(shown[0].buttonCaptions, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_TRUE(shown[1].message.startsWith(
        QStringLiteral("The certificate of %1 could not be verified: ").arg(hostPort(server))))
        << shown[1].message.toStdString();
    EXPECT_EQ(list()->model()->rowCount(), 0);
    // An empty panel means no server book is linked.
    EXPECT_EQ(panel(), QString());
    EXPECT_FALSE(settingsFile().contains(QStringLiteral("TrustedCertificates")));

    // Yes: the trust is kept for the host and the book opens.
    shown.clear();
    answers = {MessageDialogs::Answer::Yes};
    open(server);
    // Exactly one message, the question; after Yes the open goes through without an error.
    ASSERT_EQ(shown.size(), 1) << shown.value(1).message.toStdString();
    EXPECT_EQ(shown[0].message, trustQuestion(server, firstFingerprint));
    EXPECT_EQ(list()->model()->rowCount(), 1);
    EXPECT_EQ(panel(), QStringLiteral("Linked to Contacts on ") + hostPort(server));
    // Trust is stored under [TrustedCertificates], keyed by host and port, with a value that
    // begins sha256//.
    EXPECT_TRUE(settingsFile().contains(
        QStringLiteral("[TrustedCertificates]\r\n") + hostPort(server) + QStringLiteral("=sha256//")))
        << settingsFile().toStdString();
    // The first certificate's fingerprint appears after a space and ends a line of the file.
    EXPECT_TRUE(settingsFile().contains(QLatin1Char(' ') + firstFingerprint + QStringLiteral("\r\n")));

    // A later sync asks nothing and sends the edit.
    shown.clear();
    // A card added on the server side gives the sync something to receive; the row count goes from
    // 1 to 2.
    ASSERT_PRED1(testsupport::Succeeded, server.putCard(QStringLiteral("bob.vcf"), card("bob", "Bob", "Ray")));
    action("syncWithServerAction")->trigger();
    waitForServer();
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).message.toStdString();
    EXPECT_EQ(list()->model()->rowCount(), 2);

    // Another certificate on the same port: the sync asks again, about it.
    server.stop();
    server.setTls(second);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_PRED1(testsupport::Succeeded, server.putCard(QStringLiteral("cy.vcf"), card("cy", "Cy", "Fox")));
    answers = {MessageDialogs::Answer::Yes};
    action("syncWithServerAction")->trigger();
    waitForServer();
    // One question only, because the stored trust covers only the first fingerprint.
    ASSERT_EQ(shown.size(), 1) << shown.value(1).message.toStdString();
    EXPECT_EQ(shown[0].message, trustQuestion(server, DavTestServer::Fingerprint(second.certificate)));
    EXPECT_EQ(list()->model()->rowCount(), 3);
    // After Yes to the second certificate, the first fingerprint is gone from the file.
    EXPECT_FALSE(settingsFile().contains(firstFingerprint));
}

TEST_F(ServerQuestions, TheChosenOfSeveralAddressBooksIsOpenedAndACancelKeepsTheBook)
{
    DavTestServer server(DavTestServer::Kind::Radicale);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    // Sets up two address books, family and work, shown as Family and Work, in place of the
    // server's books.
    server.replaceBooks(
        {{QStringLiteral("family"), QStringLiteral("Family")}, {QStringLiteral("work"), QStringLiteral("Work")}});
    const QStringList vcard {QStringLiteral("Content-Type: text/vcard; charset=utf-8")};
    // Both collections sit under /alice/, resolved against the server root.
    const QUrl family = server.root().resolved(QUrl(QStringLiteral("/alice/family/")));
    const QUrl work = server.root().resolved(QUrl(QStringLiteral("/alice/work/")));
    ASSERT_PRED1(testsupport::Succeeded,
        server.request("PUT", family.resolved(QUrl(QStringLiteral("fay.vcf"))), card("fay", "Fay", "Lee"), vcard));
    ASSERT_PRED1(testsupport::Succeeded,
        server.request("PUT", work.resolved(QUrl(QStringLiteral("walt.vcf"))), card("walt", "Walt", "Ray"), vcard));
    ASSERT_PRED1(testsupport::Succeeded,
        server.request("PUT", work.resolved(QUrl(QStringLiteral("wes.vcf"))), card("wes", "Wes", "Fox"), vcard));
    start();

    // The second row, whichever order the server lists the books in.
    QStringList offered;
    // Picks row 1. The server's listing order is not fixed, so the chosen book is read from
    // offered[1].
    open(server, 1, &offered);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()),
        QSet<QString>({QStringLiteral("Family"), QStringLiteral("Work")}));
    // Work holds Walt and Wes, so choosing it gives 2 cards; Family holds only Fay, so choosing it
    // gives 1.
    const bool workChosen = offered[1] == QLatin1String("Work");
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).message.toStdString();
    const QString linked = panel();
    EXPECT_EQ(linked, QStringLiteral("Linked to %1 on %2").arg(offered[1], hostPort(server)));
    const QStringList cards = captions();
    const QString names = cards.join(u',');
    EXPECT_EQ(cards.size(), workChosen ? 2 : 1) << names.toStdString();
    EXPECT_EQ(names.contains(QLatin1String("Walt")), workChosen) << names.toStdString();
    EXPECT_EQ(names.contains(QLatin1String("Fay")), !workChosen) << names.toStdString();

    // Cancel on the choice: the book, its link and its report stay.
    const QString imported = w<QLabel>("ImportCountPanel")->text();
    // Row -1 makes the handler click Cancel on the choice.
    open(server, -1);
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).message.toStdString();
    EXPECT_EQ(panel(), linked);
    EXPECT_EQ(captions(), cards);
    EXPECT_EQ(w<QLabel>("ImportCountPanel")->text(), imported);
}
