#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <atomic>
#include <memory>
#include <stdexcept>

class DavCertificateError;

// A request that got no usable answer: no connection, a time-out, a refused
// address or redirect, a reply too large, a cancel. The text is for the user
// and never holds the password.
class DavError : public std::runtime_error {
public:
    explicit DavError(const QString &message, int status = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_status(status)
    {
    }
    const QString &message() const { return m_message; }
    // The HTTP status behind the error (401: the login was refused), else 0.
    int status() const { return m_status; }
    // The answer outgrew the size limit: a smaller request may still work.
    bool tooLarge() const { return m_tooLarge; }
    static DavError TooLarge(const QString &message)
    {
        DavError error(message);
        error.m_tooLarge = true;
        return error;
    }
    // The user stopped the request: not a failure to report.
    bool cancelled() const { return m_cancelled; }
    static DavError Cancelled(const QString &message)
    {
        DavError error(message);
        error.m_cancelled = true;
        return error;
    }

private:
    QString m_message;
    int m_status;
    bool m_tooLarge = false;
    bool m_cancelled = false;
};

struct DavReply {
    int status = 0;
    QByteArray body;
    QString etag; // the ETag header
    QUrl url; // where the answer came from, after same-host redirects
    bool ok() const { return status >= 200 && status <= 299; }
};

// The HTTP side of a CardDAV session over libcurl: synchronous, one
// connection kept alive between requests, meant for a worker thread.
//
// Rules for every request: only http and https; plain http only to a
// loopback address unless the user allowed it; certificates verified (or
// the key the user trusted for the host, see refusedCertificate());
// redirects followed only to the same scheme, host and port (the
// credentials go nowhere else); reply bodies limited in size.
class DavConnection {
public:
    struct Options {
        QString userName;
        QString password;
        bool allowPlainHttp = false; // plain http to a host that is not loopback
        QString caFile; // certificates to trust in place of the system's
        // "sha256//BASE64" of a server key the user chose to trust though
        // its certificate failed the check. It stands for the certificate
        // checks: a server with another key is refused.
        QString pinnedPublicKey;
        // Connecting gives up after timeoutMs; a request gives up when
        // nothing at all arrives (or leaves) for idleTimeoutMs. There is no
        // limit on the whole request: a large book may take minutes to come
        // down, but a server that has stopped answering is noticed at once.
        int timeoutMs = 15000;
        int idleTimeoutMs = 30000;
        qsizetype maxReplyBytes = 64 * 1024 * 1024;
        // Set from another thread to stop the request under way.
        const std::atomic<bool> *cancel = nullptr;
    };

    explicit DavConnection(Options options);
    ~DavConnection();
    DavConnection(const DavConnection &) = delete;
    DavConnection &operator=(const DavConnection &) = delete;

    // Sends the request and returns any HTTP answer (error statuses too).
    // Throws DavError when there is none, and before sending anything when
    // a header holds a control character, or when the answer's ETag or
    // redirect address does.
    DavReply Send(
        const QByteArray &method, const QUrl &url, const QByteArray &body = {}, const QList<QByteArray> &headers = {});

    // Whether plain http may go to this host without asking: 127.0.0.0/8,
    // ::1 and "localhost".
    static bool IsLoopback(const QUrl &url);
    // Why the address cannot be used, or an empty text.
    QString Refusal(const QUrl &url) const;
    // A redirect the rules allow: same scheme, host and port.
    static bool SameOrigin(const QUrl &a, const QUrl &b);
    // Whether a text holds a control character (below 32, or 127). Such a
    // value from a server (an ETag, a redirect address, a sync token) could
    // end a header line early and add lines of the server's choosing to
    // the next request, so it is refused.
    static bool HoldsControlCharacters(QByteArrayView text);
    static bool HoldsControlCharacters(QStringView text);

    const Options &options() const { return m_options; }
    // The certificate the last refused request met, when that was the
    // reason (also after a caller turned the DavCertificateError it threw
    // into a message); else null.
    const DavCertificateError *refusedCertificate() const { return m_refused.get(); }

private:
    DavReply sendOnce(const QByteArray &method, const QUrl &url, const QByteArray &body,
        const QList<QByteArray> &headers, QUrl &location);
    [[noreturn]] void refuseCertificate(const QUrl &url, bool pinMismatch, const QString &reason);

    Options m_options;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    std::shared_ptr<const DavCertificateError> m_refused;
};
