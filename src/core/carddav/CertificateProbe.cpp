/*
 * Reads the certificate an https server presents and turns it into the two strings that the trust
 * prompt and pinning use. Fetch opens a libcurl connection that stops after the TLS handshake. It
 * turns peer and host checks off and collects certificate info. leafPem then takes the first
 * certificate's PEM text from libcurl's list. Describe parses that text with OpenSSL into a
 * SHA-256 fingerprint of the whole certificate and a "sha256//" base64 pin of its public key. Any
 * failure along the way gives an empty Presented, which Fetch turns into a DavError; a raised
 * cancel flag aborts the handshake and is reported as cancelled.
 */
#include "core/carddav/CertificateProbe.h"

#include "core/carddav/DavConnection.h"
#include "core/i18n/Translator.h"

#include <QCryptographicHash>

#include <curl/curl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

// These deleters let unique_ptr free the libcurl handle and the OpenSSL objects on every return
// and throw path of Describe and Fetch.
struct CurlDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct BioDeleter {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct X509Deleter {
    void operator()(X509 *x) const { X509_free(x); }
};

// A nonzero return makes libcurl abort the transfer, so a raised cancel flag stops the handshake;
// with no flag given the probe always continues.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic<bool> *>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// The "Cert:" entry of the first (the server's own) certificate libcurl
// lists: its PEM text.
QByteArray leafPem(CURL *h)
{
    curl_certinfo *info = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CERTINFO, &info) != CURLE_OK || !info || info->num_of_certs < 1)
        return {};
    // Each certinfo entry is a "Name:value" line. Only the first certificate in the chain is
    // searched, and mid(5) drops the five characters of "Cert:".
    for (const curl_slist *entry = info->certinfo[0]; entry; entry = entry->next) {
        const QByteArray line(entry->data);
        if (line.startsWith("Cert:"))
            return line.mid(5);
    }
    return {};
}

} // namespace

CertificateProbe::Presented CertificateProbe::Describe(const QByteArray &pem)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return {};
    std::unique_ptr<X509, X509Deleter> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        return {};
    // EVP_MAX_MD_SIZE holds any digest. For SHA-256, digestLength comes back as 32, which gives 32
    // hex pairs joined by colons.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (X509_digest(certificate.get(), EVP_sha256(), digest, &digestLength) != 1)
        return {};
    // libcurl pins the hash of the whole SubjectPublicKeyInfo.
    unsigned char *keyInfo = nullptr;
    // Because keyInfo starts as nullptr, i2d allocates the DER buffer itself. It is copied into
    // key before OPENSSL_free releases it.
    const int keyLength = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &keyInfo);
    if (keyLength <= 0)
        return {};
    const QByteArray key(reinterpret_cast<const char *>(keyInfo), keyLength);
    OPENSSL_free(keyInfo);

    Presented presented;
    presented.fingerprint = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), int(digestLength)).toHex(':').toUpper());
    // A SHA-256 hash is 32 bytes, so its base64 is 44 characters ending in one "=", the form
    // CertificateTrust accepts.
    presented.pin = QStringLiteral("sha256//")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64());
    return presented;
}

CertificateProbe::Presented CertificateProbe::Fetch(const QUrl &url, int timeoutMs, const std::atomic<bool> *cancel)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw DavError(QStringLiteral("libcurl: no handle"));
    CURL *h = curl.get();
    // User info is removed, so no credentials appear in the address handed to libcurl.
    const QByteArray address = url.adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded).toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    // The handshake and nothing else: no request line, no header, no login.
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    // With verification off, an untrusted or mismatched certificate still completes the handshake
    // and can be shown; only this probe's own handle is affected.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    // The same limit bounds both connecting and the whole probe, since with CONNECT_ONLY the
    // transfer ends once the connection is up.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, cancel);
    const CURLcode result = curl_easy_perform(h);
    if (cancel && cancel->load())
        throw DavError::Cancelled(Translate(QStringLiteral("Cancelled.")));
    // A failed handshake and an unreadable certificate both give an empty pin, so this one check
    // covers both.
    const Presented presented = result == CURLE_OK ? Describe(leafPem(h)) : Presented {};
    if (presented.pin.isEmpty())
        throw DavError(Translate(QStringLiteral("The certificate of %s could not be read."))
                           .replace(QLatin1String("%s"), url.host()));
    return presented;
}
