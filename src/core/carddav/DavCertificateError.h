#pragma once

#include "core/carddav/DavConnection.h"

// The server's certificate failed the check, or is not the one trusted for
// its host. Carries what the user needs to decide whether to trust it
// explicitly: the host and port, the certificate's fingerprint and the pin
// of its key.
class DavCertificateError : public DavError {
public:
    DavCertificateError(const QString &message, QString hostPort, QString fingerprint, QString pin);

    const QString &hostPort() const { return m_hostPort; } // "host:port"
    const QString &fingerprint() const { return m_fingerprint; } // "AB:CD:..."
    const QString &pin() const { return m_pin; } // "sha256//BASE64"

private:
    QString m_hostPort;
    QString m_fingerprint;
    QString m_pin;
};
