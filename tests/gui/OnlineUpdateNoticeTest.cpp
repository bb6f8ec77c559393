/*
 * Runs the main window's startup update check against a local HTTP test server and checks what
 * reaches the server, the state of the update-notifications command, the state file and the notice
 * shown. CheckerOptions points every check made during a test at that server and a fresh state
 * file, and its destructor restores the suite default. The Notice fixture builds an UpdateNotice
 * directly, under a plain parent widget, to test its link, placement, countdown, dragging and
 * close button without a window or a check.
 */
#include "MainWindowFixture.h"
#include "OnlineTestSupport.h"
#include "core/online/UpdateState.h"
#include "gui/UpdateCheck.h"
#include "gui/UpdateNotice.h"

#include <QFrame>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

using onlinetest::waitUntil;

namespace {

// Only the body is set; every other reply field keeps its default.
HttpTestServer::Reply replyWith(const QByteArray &body)
{
    HttpTestServer::Reply reply;
    reply.body = body;
    return reply;
}

struct UpdateNoticeWindow : MainWindowFixture {
    // Found by object name; the helpers dereference the result without a null check, so the window
    // must own such a timer.
    QTimer *updateCheckDelay() const { return form->findChild<QTimer *>(QStringLiteral("updateCheckDelay")); }
    UpdateNotice *notice() const { return form->findChild<UpdateNotice *>(); }
    // Starts the window and lets its one check run to the end.
    void startAndCheck()
    {
        start();
        // The check must be scheduled on the delay timer right after start; the later wait covers
        // that delay plus the request, hence 15 seconds.
        ASSERT_TRUE(updateCheckDelay()->isActive());
        // The window enables the command when it has taken the result.
        ASSERT_TRUE(waitUntil([this] { return action("updateNotificationsAction")->isEnabled(); }, 15000));
    }
};

struct Notice : ::testing::Test {
    QWidget mainWindow;
    std::unique_ptr<UpdateNotice> make(const QString &url)
    {
        // The fourth field is the home page, which test 333 shows is opened whenever the download
        // link is not an http or https address.
        return std::make_unique<UpdateNotice>(UpdateNotice::Notice {QStringLiteral("Cardwright"), QStringLiteral("2.6"), url,
                                             QStringLiteral("https://home.example/cardwright/")},
            &mainWindow);
    }
    static QRect expectedPlace(const UpdateNotice &notice)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The notice sits 5 pixels in from the top right of the primary screen's free area.
        // Example: an area at (0,0), 1920 wide, and a notice 320 wide gives x = 1920 - 320 - 5 =
        // 1595 and y = 5. x uses the notice's current width while the expected width is fixed at
        // 320, so callers wait until both agree.
        return QRect(area.x() + area.width() - notice.width() - 5, area.y() + 5, 320, 68);
    }
};

} // namespace

TEST_F(UpdateNoticeWindow, ANewerVersionShowsTheNoticeAndTheCommandTogglesNotices)
{
    HttpTestServer server([](const HttpTestServer::Request &) {
        return replyWith("<version>9.9</version>\r\n<url>https://127.0.0.1/download</url>\r\n");
    });
    // Must be created before startAndCheck so the window's check uses this server and state file.
    onlinetest::CheckerOptions options(server.host());
    startAndCheck();

    const std::vector<HttpTestServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/php/check2.php");
    const QStringList fields = requests[0].fields();
    // Seven fields in all: the first five are compared in order, the sixth (index 5) is not
    // checked, and the seventh must be howmany=1.
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields.mid(0, 5),
        QStringList({"cmd=check", "appname=" + ws().identity().AppCaption, "version=" + ws().identity().AppVersion,
            "os=Test OS", "local=en-US"}));
    EXPECT_EQ(fields[6], "howmany=1");

    QAction *command = action("updateNotificationsAction");
    EXPECT_TRUE(command->isEnabled());
    EXPECT_TRUE(command->isChecked());

    UpdateNotice *shownNotice = notice();
    ASSERT_NE(shownNotice, nullptr);
    // Waits for the full 320-pixel width as well, not just for the notice to become visible.
    ASSERT_TRUE(waitUntil([&] { return shownNotice->isVisible() && shownNotice->width() == 320; }));
    EXPECT_EQ(shownNotice->findChild<QLabel *>(QStringLiteral("downloadLink"))->text(),
        "Click to download " + ws().identity().AppProduct + " 9.9");
    EXPECT_EQ(shownNotice->LinkTarget(), "https://127.0.0.1/download");
    EXPECT_TRUE(shownNotice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(shownNotice->windowFlags().testFlag(Qt::FramelessWindowHint));

    command->trigger();
    EXPECT_FALSE(command->isChecked());
    // The state file is opened again after each trigger so that the value written by the command
    // is read back rather than a value loaded earlier.
    UpdateState state;
    state.open(options.statePath());
    EXPECT_EQ(state.ShowUpdate(), 0);
    command->trigger();
    EXPECT_TRUE(command->isChecked());
    state.open(options.statePath());
    EXPECT_EQ(state.ShowUpdate(), 1);
}

TEST_F(UpdateNoticeWindow, NoNoticeForTheRunningVersionOrAnUnreadableReply)
{
    // One reply carries version 1.0, and the other two do not match the expected version-and-url
    // form.
    const QByteArray replies[] = {"<version>1.0</version>\r\n", "ERROR: unknown", "\x01\x02<version>"};
    for (const QByteArray &body : replies) {
        SCOPED_TRACE(body.toStdString());
        // The lambda captures body by reference; this is valid because the server lives only for
        // this iteration.
        HttpTestServer server([&](const HttpTestServer::Request &) { return replyWith(body); });
        onlinetest::CheckerOptions options(server.host());
        startAndCheck();
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(notice(), nullptr);
        EXPECT_TRUE(action("updateNotificationsAction")->isEnabled());
        EXPECT_TRUE(shown.isEmpty()); // silent
        // Destroying the window here, while server and options still live, lets the next iteration
        // start a new window under its own server and hook.
        form.reset();
    }
}

// The machine identifier cannot be read, which marks the check as failed
// before the request; a good reply on either path still shows the notice.
TEST_F(UpdateNoticeWindow, AGoodReplyOnEitherPathClearsAnEarlierFailureMark)
{
    const QByteArray body = "<version>9.9</version>\r\n<url>https://127.0.0.1/download</url>\r\n";
    HttpTestServer plainHttp([&](const HttpTestServer::Request &) { return replyWith(body); });
    // A path in the test folder that is never created, so the machine identifier cannot be read.
    const QString missingId = folder.file(QStringLiteral("no-machine-id"));
    const struct {
        const char *path;
        std::function<void(UpdateCheckOptions &)> extra;
    } cases[] = {
        // The local server speaks plain HTTP: HTTPS fails, the fall-back answers.
        {"plain HTTP after HTTPS failed", [&](UpdateCheckOptions &o) { o.machineIdPath = missingId; }},
        {"HTTPS",
            [&](UpdateCheckOptions &o) {
                o.machineIdPath = missingId;
                // Replacing post makes the HTTPS path return the good body without contacting the
                // server, so only the first case reaches plainHttp.
                o.post = [&](const QString &, const QString &, const QStringList &, int) {
                    return std::optional<QString>(QString::fromUtf8(body));
                };
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        onlinetest::CheckerOptions options(plainHttp.host(), 2000, c.extra);
        startAndCheck();
        ASSERT_NE(notice(), nullptr);
        EXPECT_EQ(notice()->LinkTarget(), "https://127.0.0.1/download");
        form.reset();
    }
    // One request: the case with the replaced post never reaches the local server.
    EXPECT_EQ(plainHttp.requests().size(), 1u);
}

TEST_F(UpdateNoticeWindow, NotificationsSwitchedOffSendNothingAndClearTheCheckMark)
{
    HttpTestServer server([](const HttpTestServer::Request &) { return replyWith("<version>9.9</version>"); });
    onlinetest::CheckerOptions options(server.host());
    // Written before start, because the window's check reads this state file when it runs.
    UpdateState state;
    state.open(options.statePath());
    state.SetShowUpdate(false);
    startAndCheck();
    // The reply would announce 9.9, but with notices switched off no connection is opened at all.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(action("updateNotificationsAction")->isEnabled());
    EXPECT_FALSE(action("updateNotificationsAction")->isChecked());
    EXPECT_EQ(notice(), nullptr);
}

// A server that never answers: the window keeps working during the check,
// and closing it meanwhile waits for the check instead of crashing.
TEST_F(UpdateNoticeWindow, TheWindowStaysResponsiveAndClosesSafelyDuringACheck)
{
    HttpTestServer server([](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply;
        // Silent mode means the server never answers, so the check runs until its 1500 ms
        // time-out.
        reply.mode = HttpTestServer::Reply::Silent;
        return reply;
    });
    onlinetest::CheckerOptions options(server.host(), 1500);
    start();
    UpdateCheck *checker = nullptr;
    // The checker may not exist yet, or may not be running yet, right after start, so it is
    // polled.
    ASSERT_TRUE(waitUntil([&] {
        checker = form->findChild<UpdateCheck *>();
        return checker && checker->isRunning();
    }));
    bool handled = false;
    // A zero-delay timer on the form runs only if the event loop keeps turning while the check is
    // still running.
    QTimer::singleShot(0, form.get(), [&] { handled = true; });
    QTest::qWait(30);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(checker->isRunning());
    // The command stays disabled until the window has taken the check's result.
    EXPECT_FALSE(action("updateNotificationsAction")->isEnabled());

    form->close();
    form.reset(); // waits for the check
    // Closing during the check shows no message.
    EXPECT_TRUE(shown.isEmpty());
}

// Only http and https links, with the scheme in any letter case, open unchanged; an empty link,
// file paths, file: URLs and other schemes open the home page. A new OpenedPages in each iteration
// records exactly that iteration's one opened page.
TEST_F(Notice, ItsLinkOpensOnlyWebAddressesElseTheHomePage)
{
    const struct {
        const char *url;
        const char *opened;
    } cases[] = {
        {"https://dl.example/setup", "https://dl.example/setup"},
        {"HTTP://dl.example/setup", "HTTP://dl.example/setup"},
        {"", "https://home.example/cardwright/"},
        {"C:\\Temp\\setup.exe", "https://home.example/cardwright/"},
        {"/usr/bin/xterm", "https://home.example/cardwright/"},
        {"file:///etc/passwd", "https://home.example/cardwright/"},
        {"javascript:alert(1)", "https://home.example/cardwright/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        onlinetest::OpenedPages pages;
        auto notice = make(QString::fromUtf8(c.url));
        ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        QTest::mouseClick(notice->findChild<QLabel *>(QStringLiteral("downloadLink")), Qt::LeftButton);
        ASSERT_EQ(pages.urls.size(), 1);
        EXPECT_EQ(pages.urls[0], QUrl(QString::fromUtf8(c.opened)));
        EXPECT_FALSE(notice->isVisible());
    }
}

TEST_F(Notice, AppearsTopRightAndClosesItselfAfterElevenSeconds)
{
    auto notice = make(QString());
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && notice->geometry() == expectedPlace(*notice); }));
    // countDownToClose is called kCountdown - 1 times and the notice must still be visible; the
    // next call must close it.
    for (int second = 1; second < UpdateNotice::kCountdown; ++second)
        notice->countDownToClose();
    EXPECT_TRUE(notice->isVisible());
    notice->countDownToClose();
    EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }));

    const QString dir = qEnvironmentVariable("CW_SCREENSHOT_DIR");
    // A screenshot is taken only when CW_SCREENSHOT_DIR is set; the wait's result is ignored, so
    // the image is saved even if the wait times out.
    if (!dir.isEmpty()) {
        auto shot = make(QStringLiteral("https://dl.example/"));
        waitUntil([&] { return shot->isVisible() && shot->width() == 320; });
        shot->grab().save(dir + QStringLiteral("/update-notice.png"));
    }
}

TEST_F(Notice, DragsWithTheMouseAndClosesWithItsButton)
{
    auto notice = make(QString());
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && notice->geometry() == expectedPlace(*notice); }));
    const QPoint before = notice->pos();
    auto *panel = notice->findChild<QFrame *>(QStringLiteral("noticeFrame"));

    QTest::mousePress(panel, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(panel, QPoint(40, 40));
    QTest::mouseRelease(panel, Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_EQ(notice->pos(), before); // the right button does not drag

    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(panel, QPoint(30, 25));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 25));
    // The left-button drag from (10,10) to (30,25) moves the notice by (20,15).
    EXPECT_EQ(notice->pos(), before + QPoint(20, 15));

    notice->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(notice->isVisible());
}
