#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

// Reads the certificate an https server presents, for a user who is asked
// whether to trust it. The probe only completes the TLS handshake: no
// request, no credentials and no body go to the server, and the checks it
// turns off hold for that one connection.
class CertificateProbe {
public:
    struct Presented {
        QString fingerprint; // SHA-256 of the certificate, "AB:CD:..."
        QString pin; // "sha256//BASE64" of its public key, as libcurl pins it
    };

    // Throws DavError when no certificate could be read.
    static Presented Fetch(const QUrl &url, int timeoutMs, const std::atomic<bool> *cancel);
    // The fingerprint and pin of a certificate in PEM form; both empty when
    // the text is not a certificate.
    static Presented Describe(const QByteArray &pem);
};
