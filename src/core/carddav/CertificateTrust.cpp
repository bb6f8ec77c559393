/*
 * Keeps the certificates the user chose to trust as one "PIN FINGERPRINT" value per "host:port"
 * key in the TrustedCertificates section. HostPort builds the key, Find rejects any value not in
 * the exact formats, and Remember overwrites the key.
 */
#include "core/carddav/CertificateTrust.h"

#include "core/app/Settings.h"

#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("TrustedCertificates");

bool wellFormed(const CertificateTrust::Entry &entry)
{
    // Anything else handed to libcurl as a pin would be read as a file name.
    static const QRegularExpression pin(QStringLiteral("^sha256//[A-Za-z0-9+/]{43}=$"));
    // The pin is "sha256//" plus 44 base64 characters; the fingerprint is 32 uppercase hex pairs
    // joined by colons.
    static const QRegularExpression fingerprint(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){31}$"));
    return pin.match(entry.pin).hasMatch() && fingerprint.match(entry.fingerprint).hasMatch();
}

} // namespace

QString CertificateTrust::HostPort(const QUrl &url)
{
    const QString host = url.host().toLower();
    // The port defaults to 80 for http and 443 for any other scheme. An IPv6 host is bracketed, so
    // ::1 on 8443 gives "[::1]:8443".
    const int port = url.port(url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? 80 : 443);
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

std::optional<CertificateTrust::Entry> CertificateTrust::Find(const Settings &settings, const QString &hostPort)
{
    // "PIN FINGERPRINT"
    const QStringList parts = settings.ini().readString(kSection, hostPort).split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    const Entry entry {parts[0], parts[1]};
    if (!wellFormed(entry))
        return std::nullopt;
    return entry;
}

bool CertificateTrust::Remember(Settings &settings, const QString &hostPort, const Entry &entry)
{
    return settings.WriteValue(kSection, hostPort, entry.pin + QLatin1Char(' ') + entry.fingerprint);
}
