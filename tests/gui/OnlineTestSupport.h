#pragma once

#include "core/HttpTestServer.h"
#include "core/online/UpdateChecker.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace onlinetest {

// Records the web pages the program asks the desktop to open, instead of
// starting a browser, for as long as it lives.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    OpenedPages();
    ~OpenedPages() override;

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url);
};

// Points every update check started while it lives at the given host and
// a fresh state file in a throw-away folder, with a short time-out; the
// extra step may adjust more. Restores the suite-wide default afterwards:
// checks against a closed port on 127.0.0.1 and throw-away state files.
class CheckerOptions {
public:
    explicit CheckerOptions(
        const QString &serverHost, int timeoutMs = 2000, std::function<void(UpdateCheckOptions &)> extra = {});
    ~CheckerOptions();
    // The state file of the checks made while this lives.
    const QString &statePath() const { return m_statePath; }

private:
    QString m_statePath;
};

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

} // namespace onlinetest
