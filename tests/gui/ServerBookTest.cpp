// The window with a real CardDAV server (Radicale on 127.0.0.1): opening the
// address book from the File menu, syncing with its shortcut, the conflict
// question and the exit question.
#include "MainWindowFixture.h"
#include "core/carddav/CardDavSync.h"
#include "gui/ServerAccountDialog.h"
#include "gui/TextViewer.h"
#include "support/DavTestServer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

using testsupport::DavTestServer;

// The X-CUSTOM property has no field in the window; the last check reads the server's copy for it,
// showing that sending an edit to this card keeps properties the window does not show.
const QByteArray kAnn = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                        "EMAIL;TYPE=INTERNET:ann@example.org\r\nX-CUSTOM:kept\r\nEND:VCARD\r\n";

// The server is started by member initialisation when each test is built, so a failed start shows
// up only through error(), which the test checks before it uses the server.
struct ServerBookWindow : MainWindowFixture {
    DavTestServer server {DavTestServer::Kind::Radicale};

    // Answers the next server dialog with the test server's account.
    void onServerDialog(const QString &address)
    {
        // The zero-delay timer queues the answer so that it runs inside the modal dialog's own
        // event loop, after trigger() has opened the dialog; done directly, there would be no
        // dialog yet. Call this before the trigger.
        QTimer::singleShot(0, [this, address] {
            auto *dialog = qobject_cast<ServerAccountDialog *>(QApplication::activeModalWidget());
            // ASSERT_NE inside the lambda returns only from the lambda: a missing dialog fails the
            // test, but the test body goes on.
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit *>(QStringLiteral("EditServer"))->setText(address);
            dialog->findChild<QLineEdit *>(QStringLiteral("EditUser"))->setText(server.user());
            dialog->findChild<QLineEdit *>(QStringLiteral("EditPassword"))->setText(server.password());
            // The test never ticks Remember, and the box must start unticked.
            EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("CheckRemember"))->isChecked());
            dialog->accept();
        });
    }

    void waitForServer()
    {
        // Waits up to 30 seconds for the open or sync job to end, then settles so the panels and
        // the list show the result.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !form->ImportRunning(); }, 30000));
        settle();
    }

    QString panel() const { return w<QLabel>("ServerPanel")->text(); }

    // Scans contact numbers 1 to 49 of the active book for the first name. It returns 0 when no
    // contact matches, which the test treats as a failure.
    int contactNamed(const char *first)
    {
        for (int no = 1; no < 50; ++no) {
            if (ws().GetContactValue(ws().book().activeBookNo(), no, QStringLiteral("FirstName")) == QLatin1String(first))
                return no;
        }
        return 0;
    }
};

} // namespace

TEST_F(ServerBookWindow, OpenEditSyncConflictAndSendAtExit)
{
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    // The card is put before start(), so the first open has one contact to import.
    ASSERT_PRED1(testsupport::Succeeded, server.putCard(QStringLiteral("ann.vcf"), kAnn));
    start();

    onServerDialog(server.root().toString());
    action("openServerBookAction")->trigger();
    waitForServer();
    EXPECT_TRUE(panel().startsWith(QStringLiteral("Linked to Contacts on 127.0.0.1:"))) << panel().toStdString();
    EXPECT_EQ(list()->model()->rowCount(), 1);
    EXPECT_TRUE(w<QLabel>("ImportCountPanel")->text().contains(QStringLiteral("1 contact imported")));
    const int ann = contactNamed("Ann");
    ASSERT_NE(ann, 0);

    // The same field changed on both sides: the question, answered "Take
    // the server's".
    ws().SaveContactValue(ws().book().activeBookNo(), ann, QStringLiteral("Email1"), QStringLiteral("mine@example.org"));
    // Reloading the contact lets the server panel count the change that has not been sent.
    form->LoadContacts(ws().book().activeBookNo(), ann);
    settle();
    EXPECT_TRUE(panel().endsWith(QStringLiteral("1 change not sent"))) << panel().toStdString();
    // Email1 now differs on both sides since the last sync, which makes the conflict.
    ASSERT_PRED1(testsupport::Succeeded,
        server.putCard(QStringLiteral("ann.vcf"), QByteArray(kAnn).replace("ann@example.org", "srv@example.org")));
    answers = {MessageDialogs::Answer::No};
    // Cleared so that shown[0] is the conflict question.
    shown.clear();
    EXPECT_EQ(action("syncWithServerAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    action("syncWithServerAction")->trigger();
    waitForServer();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].message.contains(QStringLiteral("mine@example.org"))) << shown[0].message.toStdString();
    EXPECT_EQ(shown[0].buttonCaptions,
        QStringList({QStringLiteral("Keep mine"), QStringLiteral("Take the server's"), QStringLiteral("Keep both")}));
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), ann, QStringLiteral("Email1")), "srv@example.org");
    // With the server's value taken, nothing is left to send.
    EXPECT_FALSE(panel().contains(QStringLiteral("not sent"))) << panel().toStdString();

    // The summary stays beside the link; Details... and File, Last Sync
    // Report... show what happened to each contact.
    EXPECT_EQ(
        w<QLabel>("SyncSummaryPanel")->text(), QStringLiteral("Synced with Contacts: 1 received, 0 sent, 1 conflict."));
    // Details... opens the report as a child of the window, which is then found by its object
    // name.
    w<QPushButton>("ButtonSyncDetails")->click();
    const auto *report = form->findChild<TextViewer *>(QStringLiteral("SyncReportWindow"));
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text().contains(QStringLiteral("Asked: Ann Lee ("))) << report->text().toStdString();
    EXPECT_TRUE(report->text().contains(QStringLiteral("chosen: Take the server's)"))) << report->text().toStdString();
    EXPECT_TRUE(report->text().contains(QStringLiteral("Merged: Ann Lee"))) << report->text().toStdString();
    EXPECT_TRUE(action("lastSyncReportAction")->isEnabled());

    // What the sync took is one step of Edit, Undo; taken back, the
    // contact holds this side's value again, waiting to be sent.
    EXPECT_EQ(caption(action("undoAction")), QStringLiteral("Undo Sync of 1 Contact"));
    action("undoAction")->trigger();
    settle();
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), ann, QStringLiteral("Email1")), "mine@example.org");
    EXPECT_TRUE(panel().endsWith(QStringLiteral("1 change not sent"))) << panel().toStdString();
    action("redoAction")->trigger();
    settle();
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), ann, QStringLiteral("Email1")), "srv@example.org");

    // An edit left at exit: sent when the question is answered Yes.
    ws().SaveContactValue(ws().book().activeBookNo(), ann, QStringLiteral("Title"), QStringLiteral("Pilot"));
    shown.clear();
    answers = {MessageDialogs::Answer::Yes};
    // Closing asks whether to send the edit left at exit; with Yes queued, the change is sent and
    // the window closes.
    form->close();
    EXPECT_FALSE(form->isVisible());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].message.startsWith(QStringLiteral("Send 1 change to 127.0.0.1:")))
        << shown[0].message.toStdString();
    QByteArray card;
    // The card is read straight from the server, not through the window, so the check sees what
    // was actually stored.
    server.request("GET", server.collection().resolved(QUrl(QStringLiteral("ann.vcf"))), {}, {}, &card);
    EXPECT_TRUE(card.contains("TITLE:Pilot")) << card.constData();
    EXPECT_TRUE(card.contains("X-CUSTOM:kept")) << card.constData();
}
