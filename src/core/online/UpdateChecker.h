#pragma once

#include "core/online/RequestValues.h"
#include "core/online/UpdateState.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

// Everything one update check needs, so that it can run on any thread.
struct UpdateCheckOptions {
    QString appCaption; // sent as appname
    QString appVersion; // sent as version and compared with the reply
    QString serverHost; // "ServerHost" setting, may carry a port
    QString statePath = UpdateState::DefaultPath();
    QString machineIdPath = RequestValues::kMachineIdPath;
    int timeoutMs = 10000;
    // Today's date; the system clock when unset.
    std::function<QDate()> today;
    // Dates are stored in this locale's short format.
    QLocale locale = QLocale::system();
    // Request values; taken from the system when unset.
    std::function<QString()> osDescription;
    std::function<QString()> localeName;
    // The request: HTTPS, then plain HTTP (Http::PostHttpsThenHttp) when
    // unset; empty when it failed.
    std::function<std::optional<QString>(
        const QString &host, const QString &path, const QStringList &fields, int timeoutMs)>
        post;
};

// What a check found. The main window reads it once the check is over.
struct UpdateCheckResult {
    bool requestSent = false; // a post was attempted
    bool failed = false; // the failure mark at the end
    bool noticeWanted = false;
    int showUpdate = 1; // ShowUpdate as read; 0 = notices off
    QString replyVersion; // the version named by the reply
    QString downloadUrl; // from this reply or the stored one
};

// The update check: reads and writes the per-user state, rations the
// requests (five a day, notices on the first three), posts to
// "/php/check2.php" (HTTPS, then HTTP) and decides whether a notice is
// wanted. Synchronous and silent: a worker thread runs CheckNow.
class UpdateChecker {
public:
    static inline const QString kPath = QStringLiteral("/php/check2.php");
    static constexpr int kRequestsPerDay = 5;
    static constexpr int kNoticesPerDay = 3;

    explicit UpdateChecker(UpdateCheckOptions options);

    UpdateCheckResult CheckNow();

    // The state the check opened (for the menu command, after the check).
    UpdateState &state() { return m_state; }

    // The request fields in the order the server reads them.
    static QStringList RequestFields(const QString &appCaption, const QString &appVersion, const QString &os,
        const QString &localeName, const QString &guid, int howMany);

    // Where the notice's link goes: the download address when it is an
    // http(s) address (any letter case), else the home page.
    static QString NoticeLinkTarget(const QString &downloadUrl, const QString &homePage);

private:
    QDate today() const;
    void readReply(const QString &reply, UpdateCheckResult &result);

    UpdateCheckOptions m_options;
    UpdateState m_state;
};
