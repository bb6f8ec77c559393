/*
 * Posts URL-encoded forms with libcurl's easy interface. HttpPost sets up one handle per call and
 * collects the reply through appendReply into a capped buffer. Every failure is turned into an
 * HttpError by fail. PostHttpsThenHttp wraps HttpPost in the HTTPS-then-HTTP fallback. libcurl's
 * global set-up runs once, on the first post.
 */
#include "core/online/Http.h"

#include <QUrl>

#include <curl/curl.h>
#include <memory>

namespace Http {

namespace {

// curl_global_init is not thread-safe; a function-local static runs it once.
void ensureCurlInitialised()
{
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    // The result is kept, so after a failed initialisation every later post throws too, with no
    // new attempt.
    if (result != CURLE_OK)
        throw HttpError(QStringLiteral("libcurl initialisation failed: %1")
                            .arg(QString::fromUtf8(curl_easy_strerror(result)))
                            .toStdString());
}

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

struct ReplyBuffer {
    QByteArray bytes;
    bool tooLarge = false;
};

size_t appendReply(char *data, size_t size, size_t count, void *userData)
{
    auto *reply = static_cast<ReplyBuffer *>(userData);
    const size_t length = size * count;
    // Checked before appending, so the buffer never grows past kMaxReplyBytes; the chunk that
    // would cross the limit is dropped and the transfer stops.
    if (static_cast<size_t>(reply->bytes.size()) + length > static_cast<size_t>(kMaxReplyBytes)) {
        reply->tooLarge = true;
        return 0; // a short count makes libcurl abort the transfer
    }
    reply->bytes.append(data, static_cast<qsizetype>(length));
    return length;
}

[[noreturn]] void fail(const QString &address, const QString &reason)
{
    throw HttpError(QStringLiteral("POST %1 failed: %2").arg(address, reason).toStdString());
}

void setOption(CURL *handle, CURLoption option, auto value, const QString &address)
{
    if (curl_easy_setopt(handle, option, value) != CURLE_OK)
        fail(address, QStringLiteral("libcurl option %1 refused").arg(int(option)));
}

} // namespace

QString ServerAddress(const QString &scheme, const QString &host, const QString &path)
{
    return scheme + QStringLiteral("://") + host + path;
}

QByteArray EncodeForm(const QStringList &fields)
{
    QByteArray body;
    for (const QString &field : fields) {
        if (!body.isEmpty())
            body += '&';
        const qsizetype eq = field.indexOf(u'=');
        // A field without "=" is sent as a bare name; "a b=x&y" becomes "a%20b=x%26y", with the
        // "&" in the value encoded.
        body += QUrl::toPercentEncoding(eq < 0 ? field : field.left(eq));
        if (eq >= 0)
            body += '=' + QUrl::toPercentEncoding(field.mid(eq + 1));
    }
    return body;
}

QString HttpPost(const QString &address, const QStringList &fields, int timeoutMs, const QString &caFile)
{
    ensureCurlInitialised();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        fail(address, QStringLiteral("no libcurl handle"));
    CURL *h = handle.get();

    const bool https = address.toLower().startsWith(QStringLiteral("https://"));
    const QByteArray url = address.toUtf8();
    const QByteArray body = EncodeForm(fields);
    const QByteArray caPath = caFile.toLocal8Bit();
    // libcurl reads 0 as no limit, so a time-out of 0 or less becomes 1 ms.
    const long timeout = timeoutMs > 0 ? timeoutMs : 1;
    ReplyBuffer reply;
    char errorText[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    if (https) {
        headers.reset(curl_slist_append(nullptr, "Connection: close"));
        if (!headers)
            fail(address, QStringLiteral("out of memory"));
    }

    setOption(h, CURLOPT_URL, url.constData(), address);
    // Only the two web schemes, never redirected elsewhere.
    setOption(h, CURLOPT_PROTOCOLS_STR, "http,https", address);
    setOption(h, CURLOPT_FOLLOWLOCATION, 0L, address);
    // Signals are no way to time out a worker thread.
    setOption(h, CURLOPT_NOSIGNAL, 1L, address);
    setOption(h, CURLOPT_CONNECTTIMEOUT_MS, timeout, address);
    // Connecting and waiting for the reply each get the time-out; the total
    // also stops a server that trickles its answer.
    setOption(h, CURLOPT_TIMEOUT_MS, 2 * timeout, address);
    setOption(h, CURLOPT_POST, 1L, address);
    // libcurl keeps a pointer to the body rather than a copy, so body must live until
    // curl_easy_perform returns, as it does here.
    setOption(h, CURLOPT_POSTFIELDS, body.constData(), address);
    setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()), address);
    setOption(h, CURLOPT_WRITEFUNCTION, &appendReply, address);
    setOption(h, CURLOPT_WRITEDATA, &reply, address);
    setOption(h, CURLOPT_ERRORBUFFER, errorText, address);
    // Over HTTPS an error status is returned as an ordinary reply; over plain HTTP libcurl fails
    // on any status of 400 or more.
    if (https)
        setOption(h, CURLOPT_HTTPHEADER, headers.get(), address);
    else
        setOption(h, CURLOPT_FAILONERROR, 1L, address);
    // An empty caFile leaves libcurl's default certificate store in place.
    if (!caPath.isEmpty())
        setOption(h, CURLOPT_CAINFO, caPath.constData(), address);

    const CURLcode result = curl_easy_perform(h);
    // Checked before the result: the stopped write also makes perform fail, and this check reports
    // the real reason.
    if (reply.tooLarge)
        fail(address, QStringLiteral("reply larger than %1 bytes").arg(kMaxReplyBytes));
    if (result != CURLE_OK) {
        // Uses the error buffer's detailed message when libcurl filled it, and the code's generic
        // text otherwise.
        const QString reason
            = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(result));
        fail(address, reason);
    }
    if (!https) {
        // Example: a 404 answer to a plain-HTTP post throws "status 404" instead of returning the
        // body.
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400)
            fail(address, QStringLiteral("status %1").arg(status));
    }
    return QString::fromUtf8(reply.bytes);
}

std::optional<QString> PostHttpsThenHttp(
    const QString &host, const QString &path, const QStringList &fields, int timeoutMs, bool *httpsFailed)
{
    // Cleared first, so the caller's flag never keeps a value from an earlier call.
    if (httpsFailed)
        *httpsFailed = false;
    try {
        // Any reply over HTTPS ends the call, even one with an error status, because HttpPost does
        // not throw for those.
        return HttpPost(ServerAddress(QStringLiteral("https"), host, path), fields, timeoutMs);
    } catch (const std::exception &) {
        if (httpsFailed)
            *httpsFailed = true;
    }
    try {
        return HttpPost(ServerAddress(QStringLiteral("http"), host, path), fields, timeoutMs);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace Http
