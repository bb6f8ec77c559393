/*
 * Only stores the message in DavError and moves the three strings into members.
 */
#include "core/carddav/DavCertificateError.h"

DavCertificateError::DavCertificateError(const QString &message, QString hostPort, QString fingerprint, QString pin)
    : DavError(message), m_hostPort(std::move(hostPort)), m_fingerprint(std::move(fingerprint)), m_pin(std::move(pin))
{
}
