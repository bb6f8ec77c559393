/*
 * Tests the update check end to end against a local HTTP server whose reply each test sets, with
 * the day supplied through a clock the test moves and the state kept in an INI file inside a
 * temporary directory. The fixture fixes the OS description, locale name and machine id so the
 * request fields can be compared exactly, and guards the reply with replyMutex because the handler
 * runs on the server thread. Each check() builds fresh options and a fresh checker, so changes to
 * today, appVersion or the reply apply to the next call, while the state file carries counts and
 * stored values between calls.
 */
#include "HttpTestServer.h"
#include "core/app/IniFile.h"
#include "core/online/OnlineText.h"
#include "core/online/UpdateChecker.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mutex>

namespace {

// A check against a local server whose reply the test sets, on a clock the
// test moves.
class UpdateCheck : public ::testing::Test {
protected:
    UpdateCheck()
        : server([this](const HttpTestServer::Request &request) {
              std::lock_guard lock(replyMutex);
              // Any other path gets a 404, so a wrong script path shows up as a failed check.
              if (request.path != "/php/check2.php")
                  return HttpTestServer::Reply {HttpTestServer::Reply::Normal, 404, "not here"};
              return reply;
          })
    {
        // Written before every test so the guid field is filled and can be recomputed with
        // GetMachineGuid for comparison.
        testsupport::writeFile(machineIdFile(), "0123456789abcdef0123456789abcdef\n");
        // The default reply offers 2.6 against the installed 2.5, with CRLF line ends.
        setReply("<version>2.6</version>\r\n<url>https://www.quorbit.example/get/cw-2.6.zip</url>\r\n");
    }

    QString machineIdFile() const { return dir.filePath(QStringLiteral("machine-id")); }
    QString statePath() const { return dir.filePath(QStringLiteral("config/QUORBIT/Cardwright/UpdateState.ini")); }

    void setReply(const QByteArray &body, int status = 200)
    {
        std::lock_guard lock(replyMutex);
        // The reply is reset first so a mode or status from an earlier case does not carry over.
        reply = {};
        reply.status = status;
        reply.body = body;
    }
    void setReplyMode(HttpTestServer::Reply::Mode mode)
    {
        std::lock_guard lock(replyMutex);
        reply = {};
        reply.mode = mode;
    }

    UpdateCheckOptions options(const QString &host) const
    {
        UpdateCheckOptions o;
        o.appCaption = QStringLiteral("QUORBIT - Cardwright");
        o.appVersion = appVersion;
        o.serverHost = host;
        o.statePath = statePath();
        o.machineIdPath = machineIdFile();
        o.timeoutMs = 2000;
        // The lambda reads the member through this, so moving today with addDays changes the date
        // the next check sees.
        o.today = [this] { return today; };
        o.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        o.osDescription = [] { return QStringLiteral("Debian GNU/Linux (Version 12, OS Build 6.1, 64-bit Edition)"); };
        o.localeName = [] { return QStringLiteral("de-DE"); };
        return o;
    }

    UpdateCheckResult check() { return UpdateChecker(options(server.host())).CheckNow(); }

    // Reads the Settings section straight from the file, apart from the code under test.
    QString stored(const QString &name) const
    {
        IniFile ini(statePath());
        ini.load();
        return ini.readString(QStringLiteral("Settings"), name);
    }
    // Writes through UpdateState, the same store the checker uses.
    void store(const QString &name, const QString &value)
    {
        UpdateState state;
        state.open(statePath());
        state.write(name, value);
    }

    QTemporaryDir dir;
    QDate today {2024, 3, 1};
    QString appVersion = QStringLiteral("2.5");
    std::mutex replyMutex;
    HttpTestServer::Reply reply;
    HttpTestServer server;
};

} // namespace

TEST_F(UpdateCheck, FirstRunSendsTheFieldsInOrderAndStoresTheReply)
{
    const UpdateCheckResult r = check();
    EXPECT_TRUE(r.requestSent);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(r.noticeWanted);
    EXPECT_EQ(r.replyVersion, "2.6");
    EXPECT_EQ(r.downloadUrl, "https://www.quorbit.example/get/cw-2.6.zip");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const QStringList fields = requests[0].fields();
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields[0], "cmd=check");
    EXPECT_EQ(fields[1], "appname=QUORBIT - Cardwright");
    EXPECT_EQ(fields[2], "version=2.5");
    EXPECT_EQ(fields[3], "os=Debian GNU/Linux (Version 12, OS Build 6.1, 64-bit Edition)");
    EXPECT_EQ(fields[4], "local=de-DE");
    EXPECT_EQ(fields[5], "guid=" + RequestValues::GetMachineGuid(machineIdFile()));
    EXPECT_EQ(fields[6], "howmany=1");
    EXPECT_EQ(server.connections(), 2); // HTTPS failed, HTTP answered

    // The date is stored in the short format of the US English locale passed in the options.
    EXPECT_EQ(stored("LastUpdateCheck"),
        QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QLocale::ShortFormat));
    EXPECT_EQ(stored("LastUpdateCheckCount"), "1");
    EXPECT_EQ(stored("InstalledVersion"), "2.5");
    EXPECT_EQ(stored("HowMany"), "1");
    EXPECT_EQ(stored("CurrentVersion"), "2.6");
    EXPECT_NE(stored("CurrentURL"), r.downloadUrl); // never in the clear
    EXPECT_EQ(OnlineText::UnscrambleText(stored("CurrentURL"), OnlineText::kUpdateUrlKey), r.downloadUrl);
}

// Each day allows five requests and three notices; HowMany counts every start even when nothing is
// sent, while LastUpdateCheckCount stops at 5.
TEST_F(UpdateCheck, FiveRequestsAndThreeNoticesADay)
{
    for (int start = 1; start <= 7; ++start) {
        const UpdateCheckResult r = check();
        EXPECT_EQ(r.requestSent, start <= 5) << start;
        EXPECT_EQ(r.noticeWanted, start <= 3) << start;
        EXPECT_EQ(stored("LastUpdateCheckCount"), QString::number(std::min(start, 5))) << start;
        EXPECT_EQ(stored("HowMany"), QString::number(start));
    }
    ASSERT_EQ(server.requests().size(), 5u);
    EXPECT_EQ(server.requests()[4].fields().value(6), "howmany=5");

    // On a new day the count restarts at 1, and howmany is 8: seven earlier starts plus this one.
    today = today.addDays(1);
    const UpdateCheckResult next = check();
    EXPECT_TRUE(next.requestSent);
    EXPECT_TRUE(next.noticeWanted);
    EXPECT_EQ(stored("LastUpdateCheckCount"), "1");
    EXPECT_EQ(server.requests().back().fields().value(6), "howmany=8");

    // A new version starts its own count of starts.
    appVersion = QStringLiteral("2.6");
    check();
    EXPECT_EQ(server.requests().back().fields().value(6), "howmany=1");
}

TEST_F(UpdateCheck, TheReplyDecidesTheNotice)
{
    struct Case {
        const char *reply;
        bool notice;
        const char *storedVersion; // CurrentVersion afterwards
    };
    // Any version unlike the installed 2.5 wants a notice, older ones included; unreadable
    // versions are stored without a notice; an empty or ERROR reply leaves CurrentVersion as it
    // was, while other tagless replies clear it.
    const Case cases[] = {
        {"<version>2.6</version>\r\n<url>https://x.example/</url>", true, "2.6"},
        {"<version>2.4</version>\n<url>https://x.example/</url>", true, "2.4"}, // older counts too
        {"<version>2.5</version>\r\n<url>https://x.example/</url>", false, "2.5"},
        {"<version>beta</version>\r\n<url>https://x.example/</url>", false, "beta"},
        {"<version></version>", false, ""},
        {"2.6\r\nhttps://x.example/", false, ""}, // tags missing
        {"<Version>2.6</Version>", false, ""}, // letter case counts
        {"<version>2.6.1.99999999999</version>", false, "2.6.1.99999999999"}, // no whole number fits
        {"ERROR: unknown application", false, "unchanged"},
        {"", false, "unchanged"},
    };
    for (const Case &c : cases) {
        // The count is reset each time, or the limit of five requests a day would stop the later
        // cases of these ten.
        store(UpdateState::kCurrentVersion, QStringLiteral("unchanged"));
        store(UpdateState::kLastUpdateCheckCount, QStringLiteral("0"));
        setReply(c.reply);
        const UpdateCheckResult r = check();
        EXPECT_TRUE(r.requestSent) << c.reply;
        EXPECT_EQ(r.noticeWanted, c.notice) << c.reply;
        EXPECT_EQ(stored("CurrentVersion"), QString::fromUtf8(c.storedVersion)) << c.reply;
    }
}

TEST_F(UpdateCheck, AVersionWithoutAddressKeepsTheStoredOne)
{
    check();
    // A reply with a version but no url tag keeps the address stored by the first check as
    // downloadUrl.
    setReply("<version>2.7</version>");
    const UpdateCheckResult r = check();
    EXPECT_TRUE(r.noticeWanted);
    EXPECT_EQ(r.replyVersion, "2.7");
    EXPECT_EQ(r.downloadUrl, "https://www.quorbit.example/get/cw-2.6.zip");

    const QString home = QStringLiteral("https://www.quorbit.example/cardwright/");
    // An http or https address, in either letter case, is kept as the link; an empty string, file
    // paths and other schemes fall back to the home page.
    EXPECT_EQ(UpdateChecker::NoticeLinkTarget(r.downloadUrl, home), r.downloadUrl);
    EXPECT_EQ(UpdateChecker::NoticeLinkTarget(QStringLiteral("HTTP://X.example/a"), home), "HTTP://X.example/a");
    for (const char *other : {"", "C:\\Windows\\evil.exe", "/usr/bin/true", "file:///etc/passwd", "javascript:x"})
        EXPECT_EQ(UpdateChecker::NoticeLinkTarget(QString::fromUtf8(other), home), home) << other;
}

TEST_F(UpdateCheck, FailuresAreSilentAndCounted)
{
    struct Case {
        const char *name;
        HttpTestServer::Reply::Mode mode;
    };
    // Oversized and binary replies mark the check as sent but failed, want no notice, still raise
    // the day's count and leave CurrentVersion empty.
    const Case cases[] = {
        {"100 MB reply", HttpTestServer::Reply::Huge},
        {"binary garbage", HttpTestServer::Reply::Garbage},
    };
    int count = 0;
    for (const Case &c : cases) {
        setReplyMode(c.mode);
        const UpdateCheckResult r = check();
        EXPECT_TRUE(r.requestSent) << c.name;
        EXPECT_TRUE(r.failed) << c.name;
        EXPECT_FALSE(r.noticeWanted) << c.name;
        EXPECT_EQ(stored("LastUpdateCheckCount"), QString::number(++count)) << c.name;
        EXPECT_EQ(stored("CurrentVersion"), QString()) << c.name;
    }
    setReply("<html>internal error</html>", 500);
    EXPECT_TRUE(check().failed);

    // A server that never answers is given up after the time-outs.
    setReplyMode(HttpTestServer::Reply::Silent);
    UpdateCheckOptions o = options(server.host());
    // A short time-out so the silent server is given up quickly.
    o.timeoutMs = 300;
    const UpdateCheckResult silent = UpdateChecker(o).CheckNow();
    EXPECT_TRUE(silent.failed);
    EXPECT_FALSE(silent.noticeWanted);
}

TEST_F(UpdateCheck, NotificationsOffSendNothing)
{
    // With ShowUpdate at 0 no connection is made and the day's count is not written, though
    // HowMany still counts the start.
    store(UpdateState::kShowUpdate, QStringLiteral("0"));
    const UpdateCheckResult r = check();
    EXPECT_EQ(r.showUpdate, 0);
    EXPECT_FALSE(r.requestSent);
    EXPECT_FALSE(r.noticeWanted);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(stored("HowMany"), "1"); // starts are still counted
    EXPECT_EQ(stored("LastUpdateCheckCount"), QString());

    UpdateState state;
    ASSERT_TRUE(state.open(statePath()));
    // SetShowUpdate(true) writes "1", after which the next check sends again.
    ASSERT_TRUE(state.SetShowUpdate(true));
    EXPECT_EQ(stored("ShowUpdate"), "1");
    EXPECT_TRUE(check().requestSent);
}

TEST_F(UpdateCheck, DamagedStateValuesCountAsDefaults)
{
    QDir().mkpath(QFileInfo(statePath()).absolutePath());
    // A negative HowMany, a non-numeric count and "yes" for ShowUpdate are all read as defaults,
    // so the request goes out with howmany=1.
    testsupport::writeFile(statePath(),
        "[Settings]\r\nHowMany=-7\r\nLastUpdateCheckCount=many\r\nShowUpdate=yes\r\n"
        "InstalledVersion=2.5\r\nCurrentURL=not hex at all\r\n");
    const UpdateCheckResult r = check();
    EXPECT_TRUE(r.requestSent);
    EXPECT_EQ(server.requests().back().fields().value(6), "howmany=1");
    EXPECT_EQ(stored("LastUpdateCheckCount"), "1");

    // A state file that is not text at all is started afresh.
    testsupport::writeFile(statePath(), QByteArray("\xFF\xFE\x00\x01garbage", 11));
    EXPECT_TRUE(check().requestSent);
    EXPECT_EQ(stored("HowMany"), "1");
}

TEST_F(UpdateCheck, UnreadableMachineIdStillChecks)
{
    QDir(dir.path()).mkdir(QStringLiteral("machine-id-folder"));
    UpdateCheckOptions o = options(server.host());
    // A directory as the id path makes GetMachineGuid throw; the check still goes out, with an
    // empty guid field.
    o.machineIdPath = dir.filePath(QStringLiteral("machine-id-folder"));
    const UpdateCheckResult r = UpdateChecker(o).CheckNow();
    // The HTTP fall-back clears the mark the failed read set.
    EXPECT_TRUE(r.requestSent);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(r.noticeWanted);
    EXPECT_EQ(server.requests().back().fields().value(5), "guid=");
}
