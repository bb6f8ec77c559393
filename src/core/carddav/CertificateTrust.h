#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class Settings;

// Certificates the user chose to trust though they failed the check: one
// per host and port, in settings.ini. A trusted host's connections pin the
// certificate's key, so a different certificate there fails and is asked
// about again; the trust is never widened to it silently.
class CertificateTrust {
public:
    struct Entry {
        QString pin; // "sha256//BASE64" of the key
        QString fingerprint; // "AB:CD:...", as the user saw it
    };

    // "host:port" of an address, the port written out (443 for https).
    static QString HostPort(const QUrl &url);
    // The trust kept for the host, if any and well-formed.
    static std::optional<Entry> Find(const Settings &settings, const QString &hostPort);
    // Replaces the host's trust. False when settings.ini could not be written.
    static bool Remember(Settings &settings, const QString &hostPort, const Entry &entry);
};
