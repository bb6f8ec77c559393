#include "OnlineTestSupport.h"

#include "gui/UpdateCheck.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace onlinetest {

namespace {

QTemporaryDir &stateFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString freshStatePath()
{
    static std::atomic<int> counter {0};
    return stateFolder().filePath(QStringLiteral("UpdateState-%1.ini").arg(++counter));
}

// The suite-wide default: no window test reaches beyond 127.0.0.1 or
// touches the user's real update state. Port 1 is closed, so the check
// fails at once and shows nothing.
void installDefault()
{
    UpdateCheck::SetOptionsHook([](UpdateCheckOptions &o) {
        o.serverHost = QStringLiteral("127.0.0.1:1");
        o.statePath = freshStatePath();
        o.timeoutMs = 1000;
    });
}

const bool kDefaultInstalled = (installDefault(), true);

} // namespace

OpenedPages::OpenedPages()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

OpenedPages::~OpenedPages()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void OpenedPages::open(const QUrl &url)
{
    urls << url;
}

CheckerOptions::CheckerOptions(
    const QString &serverHost, int timeoutMs, std::function<void(UpdateCheckOptions &)> extra)
    : m_statePath(freshStatePath())
{
    UpdateCheck::SetOptionsHook([=, path = m_statePath](UpdateCheckOptions &o) {
        o.serverHost = serverHost;
        o.statePath = path;
        o.timeoutMs = timeoutMs;
        o.osDescription = [] { return QStringLiteral("Test OS"); };
        o.localeName = [] { return QStringLiteral("en-US"); };
        if (extra)
            extra(o);
    });
}

CheckerOptions::~CheckerOptions()
{
    (void)kDefaultInstalled;
    installDefault();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace onlinetest

// The test sources are globbed as *.cpp only: name the header's moc here.
