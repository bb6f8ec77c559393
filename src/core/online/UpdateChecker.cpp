/*
 * Runs one update check from the given options. It reads the per-user state, counts the run,
 * rations requests per day, posts the request fields and turns the reply into an
 * UpdateCheckResult. The state is written before the request, so a request that fails still uses
 * up one of the day's requests. readReply stores the reply's version and scrambled address back
 * into the same state. Functions set in the options take the place of the clock, the system values
 * and the network call.
 */
#include "core/online/UpdateChecker.h"

#include "core/online/Http.h"
#include "core/online/OnlineText.h"
#include "core/text/TextLines.h"

#include <QRegularExpression>

UpdateChecker::UpdateChecker(UpdateCheckOptions options) : m_options(std::move(options))
{
}

QDate UpdateChecker::today() const
{
    return m_options.today ? m_options.today() : QDate::currentDate();
}

QStringList UpdateChecker::RequestFields(const QString &appCaption, const QString &appVersion, const QString &os,
    const QString &localeName, const QString &guid, int howMany)
{
    return {QStringLiteral("cmd=check"), QStringLiteral("appname=") + appCaption,
        QStringLiteral("version=") + appVersion, QStringLiteral("os=") + os, QStringLiteral("local=") + localeName,
        QStringLiteral("guid=") + guid, QStringLiteral("howmany=") + QString::number(howMany)};
}

QString UpdateChecker::NoticeLinkTarget(const QString &downloadUrl, const QString &homePage)
{
    // The prefix test ignores letter case; anything else, including an empty address, gives the
    // home page.
    const QString lower = downloadUrl.toLower();
    if (lower.startsWith(QStringLiteral("https://")) || lower.startsWith(QStringLiteral("http://")))
        return downloadUrl;
    return homePage;
}

UpdateCheckResult UpdateChecker::CheckNow()
{
    UpdateCheckResult result;
    bool failed = false;

    QString guid;
    try {
        guid = RequestValues::GetMachineGuid(m_options.machineIdPath);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!m_state.open(m_options.statePath))
        failed = true;

    const QString lastCheck = m_state.LastUpdateCheck();
    const int lastCount = m_state.LastUpdateCheckCount();
    const QString installed = m_state.InstalledVersion();

    // HowMany counts the checks since the installed version last changed. A stored 4 with the same
    // version gives 5; a different or first version restarts at 1.
    const int howMany = (installed == m_options.appVersion ? m_state.HowMany() : 0) + 1;
    m_state.write(UpdateState::kHowMany, howMany);
    m_state.write(UpdateState::kInstalledVersion, m_options.appVersion);

    const QString storedUrl = m_state.CurrentURL();
    // The stored address is kept scrambled; it fills the result even when no request is made.
    if (!storedUrl.isEmpty())
        result.downloadUrl = OnlineText::UnscrambleText(storedUrl, OnlineText::kUpdateUrlKey);
    result.showUpdate = m_state.ShowUpdate();
    // With notices off no request is made, but this run has already been counted above.
    if (result.showUpdate == 0) {
        result.failed = failed;
        return result;
    }

    const QString todayText = m_options.locale.toString(today(), QLocale::ShortFormat);
    // The day is compared as short-format date text in the options' locale, so a new date restarts
    // the count.
    const bool checkedToday = lastCheck == todayText;
    if (checkedToday && lastCount >= kRequestsPerDay) {
        result.failed = failed;
        return result;
    }
    // Example: a fourth check today writes 4 and is sent; a sixth finds 5 stored and returns
    // above.
    const int newCount = checkedToday ? lastCount + 1 : 1;
    m_state.write(UpdateState::kLastUpdateCheck, todayText);
    m_state.write(UpdateState::kLastUpdateCheckCount, newCount);

    const QString os = m_options.osDescription ? m_options.osDescription() : RequestValues::OSDescription();
    const QString localeName = m_options.localeName ? m_options.localeName() : RequestValues::CurrentLocaleName();
    const QStringList fields = RequestFields(m_options.appCaption, m_options.appVersion, os, localeName, guid, howMany);

    result.requestSent = true;
    const std::optional<QString> reply = m_options.post
        ? m_options.post(m_options.serverHost, kPath, fields, m_options.timeoutMs)
        : Http::PostHttpsThenHttp(m_options.serverHost, kPath, fields, m_options.timeoutMs);
    // A reply on either path clears a mark set before the request; only a
    // failed request or an "ERROR" reply counts.
    failed = !reply.has_value() || reply->startsWith(QStringLiteral("ERROR"));

    if (!failed) {
        readReply(*reply, result);
        static const QRegularExpression wholeNumber(QStringLiteral("^\\d+$"));
        // A version counts only if it is all digits once its dots are removed and it fits an int.
        // 2.10.3 gives 2103; 2.1b or an empty version gives no notice.
        const QString digits = QString(result.replyVersion).remove(u'.');
        bool numeric = false;
        digits.toInt(&numeric);
        numeric = numeric && wholeNumber.match(digits).hasMatch();
        // Notices go only to the first three requests of a day; with newCount 4 or 5 the request
        // is still sent but no notice is wanted.
        result.noticeWanted
            = result.replyVersion != m_options.appVersion && numeric && (!checkedToday || newCount <= kNoticesPerDay);
    }
    result.failed = failed;
    return result;
}

void UpdateChecker::readReply(const QString &reply, UpdateCheckResult &result)
{
    const QStringList lines = SplitLines(reply);
    if (!lines.isEmpty()) {
        // A first line without the version tags stores and reports an empty version.
        result.replyVersion = OnlineText::ExtractTagValue(lines[0], QStringLiteral("version"));
        m_state.write(UpdateState::kCurrentVersion, result.replyVersion);
    }
    // With fewer than two lines, downloadUrl keeps the address read from the state.
    if (lines.size() >= 2) {
        result.downloadUrl = OnlineText::ExtractTagValue(lines[1], QStringLiteral("url"));
        m_state.write(
            UpdateState::kCurrentURL, OnlineText::ScrambleText(result.downloadUrl, OnlineText::kUpdateUrlKey));
    }
}
