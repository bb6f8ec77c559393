/*
 * Sends CardDAV requests over one reused libcurl handle. Send checks each address with Refusal,
 * calls sendOnce, and follows up to five same-origin redirects. sendOnce resets the handle and
 * sets it up from the Options and a fresh Transfer. The body, header and progress callbacks fill
 * in that Transfer while curl_easy_perform runs, and sendOnce then turns the outcome into a
 * DavReply or a DavError. A certificate failure goes to refuseCertificate, which probes the
 * presented certificate with CertificateProbe. It throws a DavCertificateError that is also kept
 * in m_refused until the next Send.
 */
#include "core/carddav/DavConnection.h"

#include "core/carddav/CertificateProbe.h"
#include "core/carddav/CertificateTrust.h"
#include "core/carddav/DavCertificateError.h"
#include "core/carddav/SyncOutcome.h"
#include "core/i18n/Translator.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>

#include <curl/curl.h>

namespace {

// This is the number of redirects followed in one Send; the sixth is refused.
constexpr int kMaxRedirects = 5;

void ensureCurlInitialised()
{
    // The function-local static runs curl_global_init once per process, at the first connection. A
    // failed result is kept, so every later constructor throws it again.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw DavError(QStringLiteral("libcurl: ") + QString::fromUtf8(curl_easy_strerror(result)));
}

struct HeaderListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// This is the state one transfer shares with the three callbacks. sendOnce creates a fresh one per
// request, so no header or body from an earlier request carries over.
struct Transfer {
    QByteArray body;
    QByteArray etag;
    QByteArray location;
    // The number of body bytes accepted before the transfer is aborted, taken from maxReplyBytes.
    qsizetype limit = 0;
    bool tooLarge = false;
    const std::atomic<bool> *cancel = nullptr;
    // Idle guard: the last moment anything was received or sent.
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t sent = 0;
    std::chrono::milliseconds idleLimit {0};
    bool idle = false;

    void touch() { lastActivity = Clock::now(); }
};

// Returning fewer bytes than given makes libcurl abort with a write error, and tooLarge lets
// sendOnce tell that case apart. The limit is inclusive: a body may reach exactly the limit, but a
// chunk that would pass it by one byte is dropped whole.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t length = size * count;
    t->touch();
    if (static_cast<size_t>(t->body.size()) + length > static_cast<size_t>(t->limit)) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, qsizetype(length));
    return length;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t length = size * count;
    t->touch();
    // Each call brings one header line with its line ending, which trimmed() removes. A status
    // line clears the ETag and Location, so only the final answer's values remain.
    const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
    const qsizetype colon = line.indexOf(':');
    if (line.startsWith("HTTP/")) {
        // A new answer (after "100 Continue" or an authentication round).
        t->etag.clear();
        t->location.clear();
    } else if (colon > 0) {
        // Header names are compared lower-cased. A line without a colon, or one that starts with a
        // colon, is ignored.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "etag")
            t->etag = value;
        else if (name == "location")
            t->location = value;
    }
    return length;
}

// libcurl calls this periodically, and a nonzero return aborts the transfer. Upload progress
// counts as activity, so a slow large upload does not trip the idle limit; received data is
// recorded by onBody and onHeader.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->cancel && t->cancel->load())
        return 1;
    if (uploaded != t->sent) {
        t->sent = uploaded;
        t->touch();
    }
    // For example, with idleTimeoutMs at 30000, more than 30 s without a header, a body byte or
    // upload progress sets idle and aborts. A limit of zero or less turns the guard off.
    if (t->idleLimit.count() > 0 && Transfer::Clock::now() - t->lastActivity > t->idleLimit) {
        t->idle = true;
        return 1;
    }
    return 0;
}

QString hostOf(const QUrl &url)
{
    return url.host(QUrl::FullyEncoded);
}

// A server that stopped answering: the sync and the download change nothing
// here before an answer is whole, so the text can say so.
QString noAnswerFor(const QUrl &url, int ms)
{
    // Milliseconds are rounded up to whole seconds: 15000 gives 15 and 1500 gives 2.
    return FillPlaceholders(Translate(QStringLiteral("No answer from %s for %s s; nothing was changed here.")),
        {hostOf(url), QString::number((ms + 999) / 1000)});
}

} // namespace

// Holding the handle here keeps curl out of the header. The deleter cleans the handle up when the
// connection is destroyed.
struct DavConnection::Handle {
    struct Deleter {
        void operator()(CURL *h) const { curl_easy_cleanup(h); }
    };
    std::unique_ptr<CURL, Deleter> curl;
};

DavConnection::DavConnection(Options options) : m_options(std::move(options)), m_handle(std::make_unique<Handle>())
{
    // Global initialisation must come before the first easy handle is created.
    ensureCurlInitialised();
    m_handle->curl.reset(curl_easy_init());
    if (!m_handle->curl)
        throw DavError(QStringLiteral("libcurl: no handle"));
}

DavConnection::~DavConnection() = default;

bool DavConnection::IsLoopback(const QUrl &url)
{
    // Only these literal host forms count: "localhost", "::1", or 127 followed by three
    // dot-separated groups of one to three digits. A name that merely resolves to loopback does
    // not count.
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (host == QLatin1String("::1"))
        return true;
    static const QRegularExpression v4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return v4.match(host).hasMatch();
}

bool DavConnection::SameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString DavConnection::Refusal(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    // The checks run in order: a malformed or non-web address first, then plain http to a
    // non-loopback host unless allowPlainHttp is set. An empty result means the address may be
    // used.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return Translate(QStringLiteral("%s is not a server address (http or https)."))
            .replace(QLatin1String("%s"), url.toDisplayString(QUrl::RemoveUserInfo));
    if (scheme == QLatin1String("http") && !IsLoopback(url) && !m_options.allowPlainHttp)
        return Translate(QStringLiteral("%s is not encrypted (http); only https is used without asking."))
            .replace(QLatin1String("%s"), hostOf(url));
    return {};
}

bool DavConnection::HoldsControlCharacters(QByteArrayView text)
{
    // Bytes are compared as unsigned, so UTF-8 bytes of 128 and above are not taken for control
    // characters.
    return std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) < 32 || uchar(c) == 127; });
}

bool DavConnection::HoldsControlCharacters(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

DavReply DavConnection::Send(
    const QByteArray &method, const QUrl &url, const QByteArray &body, const QList<QByteArray> &headers)
{
    // This is cleared first, so refusedCertificate() reports only a refusal met by this request.
    m_refused.reset();
    // User info in the address is dropped; credentials come only from Options.
    QUrl target = url.adjusted(QUrl::RemoveUserInfo);
    for (int hop = 0;; ++hop) {
        if (const QString refusal = Refusal(target); !refusal.isEmpty())
            throw DavError(refusal);
        QUrl location;
        DavReply reply = sendOnce(method, target, body, headers, location);
        // Only these statuses are followed, and only when a Location header came with them. Any
        // other answer, error statuses included, goes back to the caller.
        const bool redirect = reply.status == 301 || reply.status == 302 || reply.status == 303 || reply.status == 307
            || reply.status == 308;
        if (!redirect || location.isEmpty())
            return reply;
        // A relative Location resolves against the current target.
        const QUrl next = target.resolved(location).adjusted(QUrl::RemoveUserInfo);
        if (!SameOrigin(next, target) || hop >= kMaxRedirects) {
            // The credentials were given for this server only.
            throw DavError(Translate(QStringLiteral("The server sent the request on to %s; it was not followed."))
                               .replace(QLatin1String("%s"), next.toDisplayString(QUrl::RemoveUserInfo)));
        }
        // Each hop passes Refusal again at the top of the loop, and the same method, body and
        // headers go to the next address.
        target = next;
    }
}

DavReply DavConnection::sendOnce(
    const QByteArray &method, const QUrl &url, const QByteArray &body, const QList<QByteArray> &headers, QUrl &location)
{
    CURL *h = m_handle->curl.get();
    // The handle is reused to keep the connection alive, so the previous request's options are all
    // reset before this one is set up.
    curl_easy_reset(h);

    Transfer t;
    t.limit = m_options.maxReplyBytes;
    t.idleLimit = std::chrono::milliseconds(m_options.idleTimeoutMs);
    t.cancel = m_options.cancel;
    // libcurl fills this with a more specific text than curl_easy_strerror; it is read only after
    // a failed perform.
    char errorText[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, HeaderListDeleter> list;
    for (const QByteArray &header : headers) {
        // This runs before anything is sent. The message names the header only by the text before
        // its colon, so the value is not shown.
        if (HoldsControlCharacters(header))
            throw DavError(Translate(QStringLiteral("A value from the server holds control characters and was not "
                                                    "sent back: %s"))
                               .replace(QLatin1String("%s"), QString::fromUtf8(header.left(header.indexOf(':')))));
        curl_slist *grown = curl_slist_append(list.get(), header.constData());
        if (!grown)
            throw DavError(QStringLiteral("out of memory"));
        // curl_slist_append returns the list's head, or null while leaving the old list intact.
        // Release then reset moves ownership to that head without freeing nodes.
        list.release();
        list.reset(grown);
    }
    // curl adds "Expect: 100-continue" to large bodies; some servers stall on it.
    curl_slist *grown = curl_slist_append(list.get(), "Expect:");
    // If this append fails, the request goes out without the empty Expect header.
    if (grown) {
        list.release();
        list.reset(grown);
    }

    // Each value is converted to the encoding handed to libcurl: UTF-8 for the address and
    // credentials, the local 8-bit encoding for the CA file path, and Latin-1 for the pin.
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray user = m_options.userName.toUtf8();
    const QByteArray password = m_options.password.toUtf8();
    const QByteArray caFile = m_options.caFile.toLocal8Bit();
    const QByteArray pinned = m_options.pinnedPublicKey.toLatin1();

    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Send handles redirects itself, so every hop passes Refusal and SameOrigin.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // NOSIGNAL keeps libcurl from using signals for its time-outs, as a worker thread requires.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only connecting has a fixed time limit; the rest of the request is bounded by the idle guard
    // in onProgress.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.timeoutMs));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty caFile leaves libcurl's default CA store in use.
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    if (!pinned.isEmpty()) {
        // The key the user trusted for this host replaces the chain and
        // name checks: only the holder of that key gets past the handshake,
        // and a certificate made for another name (a server reached by its
        // address) could otherwise never be trusted.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, pinned.constData());
    }
    if (!user.isEmpty()) {
        // Basic, sent with the first request: offering several schemes would
        // make every request a round trip without credentials first. The
        // address has passed Refusal(): https, loopback, or plain http the
        // user accepted.
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    // CUSTOMREQUEST sets the method word, and the options below decide whether a body goes out.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
    if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method != "DELETE" || !body.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    // This blocks until the transfer is done or a callback aborts it. A cancel, size or idle abort
    // also shows as a curl error, so the checks below go from the most specific cause to the
    // generic one.
    const CURLcode result = curl_easy_perform(h);
    if (m_options.cancel && m_options.cancel->load())
        throw DavError::Cancelled(Translate(QStringLiteral("Cancelled.")));
    if (t.tooLarge)
        throw DavError::TooLarge(
            Translate(QStringLiteral("The server's answer is larger than %s MB; it was not read."))
                .replace(QLatin1String("%s"), QString::number(m_options.maxReplyBytes / (1024 * 1024))));
    if (t.idle)
        throw DavError(noAnswerFor(url, m_options.idleTimeoutMs));
    if (result == CURLE_OPERATION_TIMEDOUT)
        throw DavError(noAnswerFor(url, m_options.timeoutMs));
    // Two certificate failures go to refuseCertificate, which always throws. Any other error
    // becomes a generic "no answer" message.
    if (result != CURLE_OK) {
        const QString reason
            = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(result));
        if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
            refuseCertificate(url, result == CURLE_SSL_PINNEDPUBKEYNOTMATCH, reason);
        throw DavError(FillPlaceholders(Translate(QStringLiteral("No answer from %s: %s")), {hostOf(url), reason}));
    }
    DavReply reply;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    reply.status = int(status);
    reply.body = std::move(t.body);
    // ETag and Location go back into later request headers, so control characters in either refuse
    // the whole reply.
    if (HoldsControlCharacters(t.etag) || HoldsControlCharacters(t.location))
        throw DavError(Translate(QStringLiteral("The server %s answered with a header that holds control characters."))
                           .replace(QLatin1String("%s"), hostOf(url)));
    reply.etag = QString::fromUtf8(t.etag);
    reply.url = url;
    // Location is kept for any status, but Send uses it only on a redirect.
    if (!t.location.isEmpty())
        location = QUrl(QString::fromUtf8(t.location));
    return reply;
}

void DavConnection::refuseCertificate(const QUrl &url, bool pinMismatch, const QString &reason)
{
    // The certificate is probed on a second, unchecked connection so the user can see what was
    // presented. A failed probe is reported as the original failure, except a cancel, which is
    // rethrown.
    const QString hostPort = CertificateTrust::HostPort(url);
    const QString failed = FillPlaceholders(Translate(QStringLiteral("No answer from %s: %s")), {hostOf(url), reason});
    CertificateProbe::Presented presented;
    try {
        presented = CertificateProbe::Fetch(url, m_options.timeoutMs, m_options.cancel);
    } catch (const DavError &) {
        if (m_options.cancel && m_options.cancel->load())
            throw;
        throw DavError(failed);
    }
    // The key already trusted failed for another reason: trusting it again
    // would change nothing.
    if (presented.pin == m_options.pinnedPublicKey)
        throw DavError(failed);
    const QString message = pinMismatch
        ? Translate(QStringLiteral("The certificate of %s is not the one trusted for it."))
              .replace(QLatin1String("%s"), hostPort)
        : FillPlaceholders(
            Translate(QStringLiteral("The certificate of %s could not be verified: %s")), {hostPort, reason});
    // A copy is kept so refusedCertificate() still reports it after the thrown exception is caught
    // and dropped; the thrown object is a copy of this one.
    m_refused = std::make_shared<const DavCertificateError>(message, hostPort, presented.fingerprint, presented.pin);
    throw DavCertificateError(*m_refused);
}
