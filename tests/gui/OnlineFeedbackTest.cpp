/*
 * Checks the feedback window against a local HttpTestServer whose reply body, status and silence
 * are read from fixture fields at each request. openWindow starts the server on first use and
 * keeps it for the whole test, so requests from several windows pile up and sentFields reads only
 * the last one. type fills the message and address, click presses a part with the left button and
 * send clicks the send button; expectedFields builds the posted fields in order: command, app
 * caption, version, feedback, and the address only when one is given. Message boxes are recorded
 * by the fixture instead of shown.
 */
#include "MainWindowFixture.h"
#include "OnlineTestSupport.h"
#include "gui/FeedbackDialog.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

struct FeedbackWindow : MainWindowFixture {
    std::unique_ptr<HttpTestServer> server;
    QByteArray replyBody = "OK";
    int replyStatus = 200;
    bool silent = false;

    void serve()
    {
        // The reply reads the fields through this at each request, so a test may change them after
        // the server exists.
        server = std::make_unique<HttpTestServer>([this](const HttpTestServer::Request &) {
            HttpTestServer::Reply reply;
            reply.body = replyBody;
            reply.status = replyStatus;
            // Silent sends nothing back, leaving the dialog to its time-out.
            if (silent)
                reply.mode = HttpTestServer::Reply::Silent;
            return reply;
        });
    }

    std::unique_ptr<FeedbackDialog> openWindow()
    {
        if (!server)
            serve();
        auto window = std::make_unique<FeedbackDialog>(ws().identity(), server->host(), form.get());
        window->show();
        return window;
    }

    static void type(FeedbackDialog *window, const QString &message, const QString &email = {})
    {
        window->findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"))->setPlainText(message);
        window->findChild<QLineEdit *>(QStringLiteral("emailEdit"))->setText(email);
    }
    static void click(FeedbackDialog *window, const char *part)
    {
        QTest::mousePress(window->findChild<QWidget *>(QString::fromLatin1(part)), Qt::LeftButton);
    }
    static void send(FeedbackDialog *window) { window->findChild<QPushButton *>(QStringLiteral("sendButton"))->click(); }

    QStringList sentFields() const
    {
        const auto requests = server->requests();
        // With no request yet the list is empty.
        return requests.empty() ? QStringList() : requests.back().fields();
    }
    QStringList expectedFields(const QString &feedback, const QString &email = {})
    {
        QStringList fields {"cmd=feedback", "appname=" + ws().identity().AppCaption,
            "version=" + ws().identity().AppVersion, "feedback=" + feedback};
        if (!email.isEmpty())
            fields << "email=" + email;
        return fields;
    }
};

const QString kFailureText
    = QStringLiteral("Something went wrong. Your feedback could not be delivered.\n\nPlease try again later.");

} // namespace

TEST_F(FeedbackWindow, SendsTheChoiceMessageAndAddressAndClosesOnSuccess)
{
    start();
    // Spaces and a line end around OK still count as success.
    replyBody = " OK\r\n";
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), ws().identity().AppProduct + " feedback");
    click(window.get(), "likePanel");
    type(window.get(), QStringLiteral("  Nice tool\nthanks \n"), QStringLiteral(" a.b+c@my-host.example "));
    send(window.get());

    EXPECT_EQ(server->requests().at(0).path, "/php/feedback.php");
    EXPECT_EQ(sentFields(), expectedFields("I like it!\rNice tool\nthanks", "a.b+c@my-host.example"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "Success");
    EXPECT_EQ(shown[0].message, "Your feedback is received.\n\nThank you!");
    // Success closes the window.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FeedbackWindow, AnyOtherReplyIsAFailureThatKeepsTheText)
{
    start();
    const struct {
        QByteArray body;
        int status;
    } cases[] = {{"ok", 200}, {"OK.", 200}, {"OK", 500}, {"", 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString() + " " + std::to_string(c.status));
        replyBody = c.body;
        replyStatus = c.status;
        // Each case gets a fresh window and a cleared record of boxes, but the same server.
        shown.clear();
        auto window = openWindow();
        type(window.get(), QStringLiteral("Hello"));
        send(window.get());
        EXPECT_EQ(sentFields(), expectedFields("Hello"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].caption, "Failure");
        EXPECT_EQ(shown[0].message, kFailureText);
        // On failure the window stays open with the text as typed.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"))->toPlainText(), "Hello");
    }
}

// Addresses with no dot in the host, ending in a dot, holding a space or a non-ASCII letter give
// an error box; a message of only whitespace, or none at all, is refused with no box.
TEST_F(FeedbackWindow, BadAddressesAndEmptyMessagesSendNothing)
{
    start();
    const struct {
        const char *message;
        const char *email;
        bool errorBox;
    } cases[] = {
        {"Hi", "a@localhost", true},
        {"Hi", "a@b.cd.", true},
        {"Hi", "a b@c.de", true},
        {"Hi", "ü@x.de", true},
        {" \r\n\t ", "", false},
        {"", "a@b.cd", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.message) + "|" + c.email);
        shown.clear();
        auto window = openWindow();
        click(window.get(), "dislikePanel"); // a choice alone is not sent
        type(window.get(), QString::fromUtf8(c.message), QString::fromUtf8(c.email));
        send(window.get());
        // The server is shared by all cases, so zero connections means no case reached it.
        EXPECT_EQ(server->connections(), 0);
        EXPECT_TRUE(window->isVisible());
        if (c.errorBox) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].caption, "Failure");
            EXPECT_EQ(shown[0].message, "Invalid e-mail address!");
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

TEST_F(FeedbackWindow, ChoicesToggleAndTheServerAlwaysSeesTheEnglishLabel)
{
    const QString languages = folder.makeLanguagesFolder();
    testsupport::writeFile(languages + QStringLiteral("/German.lang.txt"),
        "{I like it!}Gefällt mir!\r\n{I dislike it!}I dislike it!\r\n{Success}Erfolg\r\n");
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    auto window = openWindow();
    auto *like = window->findChild<QFrame *>(QStringLiteral("likePanel"));
    auto *dislike = window->findChild<QFrame *>(QStringLiteral("dislikePanel"));

    click(window.get(), "likeImage");
    click(window.get(), "likePanel");
    // Pressing the image and then the panel of the same choice toggles it off, so the image and
    // its panel act as one target.
    EXPECT_EQ(window->choice(), Feedback::Choice::None); // twice: no choice
    // A right press changes nothing.
    QTest::mousePress(like, Qt::RightButton);
    EXPECT_EQ(window->choice(), Feedback::Choice::None);
    click(window.get(), "likePanel");
    click(window.get(), "dislikeImage");
    EXPECT_EQ(window->choice(), Feedback::Choice::Dislike); // the selection moves
    EXPECT_EQ(like->frameShadow(), QFrame::Raised);
    EXPECT_EQ(dislike->frameShadow(), QFrame::Sunken);
    // The chosen panel is sunken and painted in the highlight colour, while the other is raised.
    EXPECT_EQ(dislike->palette().color(QPalette::Window), window->palette().color(QPalette::Highlight));

    type(window.get(), QStringLiteral("Zu langsam"));
    send(window.get());
    // The dislike entry translates to itself, so only the English label is sent.
    EXPECT_EQ(sentFields(), expectedFields("I dislike it!\rZu langsam"));

    auto second = openWindow();
    click(second.get(), "likeCaption");
    type(second.get(), QStringLiteral("Schön"));
    send(second.get());
    // A translated label is sent as the English one followed by the translation in brackets.
    EXPECT_EQ(sentFields(), expectedFields("I like it! (Gefällt mir!)\rSchön"));
    // The success box uses the translated caption.
    EXPECT_EQ(shown.last().caption, "Erfolg");

    const QString dir = qEnvironmentVariable("CW_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        auto shot = openWindow();
        click(shot.get(), "likePanel");
        type(shot.get(), QStringLiteral("Works well."), QStringLiteral("me@example.com"));
        shot->grab().save(dir + QStringLiteral("/feedback-window.png"));
    }
}

// A server that never answers: the program keeps handling events while the
// post waits for its time-outs, and the window cannot be closed half-way.
TEST_F(FeedbackWindow, StaysResponsiveWhileAPostWaits)
{
    start();
    silent = true;
    auto window = openWindow();
    window->setTimeoutMs(400);
    type(window.get(), QStringLiteral("Hello"));
    bool sawSending = false;
    // At 50 ms the post is still waiting: the timer sees sending() true and its close and reject
    // are refused; send returns after the 400 ms time-out with the failure box.
    QTimer::singleShot(50, window.get(), [&] {
        sawSending = window->sending();
        window->close();
        window->reject();
    });
    send(window.get());
    EXPECT_TRUE(sawSending);
    EXPECT_FALSE(window->sending());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, kFailureText);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(FeedbackWindow, LimitsTheMessageAndTheAddress)
{
    start();
    auto window = openWindow();
    auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"));
    // Fifty characters over the limit are cut off even when the text is set from code.
    memo->setPlainText(QString(FeedbackDialog::kMaxMessageLength + 50, u'x'));
    EXPECT_EQ(memo->toPlainText().size(), FeedbackDialog::kMaxMessageLength);
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("emailEdit"))->maxLength(), 100);
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}
