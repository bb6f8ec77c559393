#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Form posts to the maker's web server through libcurl. Every call is
// synchronous, keeps no shared state and may run on any thread.
namespace Http {

// A post that did not produce a usable reply: no connection, a time-out, a
// reply too large, or (plain HTTP only) an error status.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server's replies are a few short lines; anything larger is refused
// rather than held in memory.
inline constexpr qsizetype kMaxReplyBytes = 1024 * 1024;

// scheme + "://" + host + path. The host may carry a port ("127.0.0.1:8080").
QString ServerAddress(const QString &scheme, const QString &host, const QString &path);

// The fields ("name=value", split at the first "=") as an
// application/x-www-form-urlencoded body, names and values in UTF-8.
QByteArray EncodeForm(const QStringList &fields);

// Posts the fields to the address and returns the reply body (decoded as
// UTF-8). "https://" addresses send "Connection: close" and return a reply
// with an error status like any other; other addresses raise on an error
// status. Connecting may take up to timeoutMs, and the reply up to timeoutMs
// more. Throws HttpError on failure. `caFile` names certificates to trust
// in place of the system's (a local server with its own certificate).
QString HttpPost(const QString &address, const QStringList &fields, int timeoutMs, const QString &caFile = {});

// The calling pattern of the online features: HTTPS first, plain HTTP when
// that raises. Empty when both raise. `httpsFailed`, when given, tells
// whether the HTTPS attempt raised.
std::optional<QString> PostHttpsThenHttp(
    const QString &host, const QString &path, const QStringList &fields, int timeoutMs, bool *httpsFailed = nullptr);

} // namespace Http
