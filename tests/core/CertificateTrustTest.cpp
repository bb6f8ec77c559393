/*
 * Tests how trusted server certificates are named, stored and read back.
 * CertificateTrust::HostPort reduces a URL to a lower-case host and port. Remember and Find keep
 * one pin-and-fingerprint entry per host:port in Settings, and Find refuses hand-edited values
 * that lack that form. CertificateProbe::Describe is checked on text that holds no certificate.
 */
#include "core/carddav/CertificateTrust.h"

#include "core/app/Settings.h"
#include "core/carddav/CertificateProbe.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A SHA-256 digest is 32 bytes, which base64 writes as 43 characters and one '=' pad, so this has
// the shape of a real pin.
const QString kPin = QStringLiteral("sha256//") + QString(43, QLatin1Char('A')) + QLatin1Char('=');
// 32 hex bytes joined by colons, the form of a SHA-256 fingerprint.
const QString kFingerprint = QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                            "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89");

} // namespace

TEST(CertificateTrustStore, HostAndPortNameTheTrust)
{
    // The cases cover a host whose case is folded, the https default 443 filled in, user info
    // dropped, and an IPv6 address kept in brackets.
    const struct {
        const char *url;
        const char *hostPort;
    } cases[] = {
        {"https://Dav.Example.org/alice/", "dav.example.org:443"},
        {"https://dav.example.org:8443/", "dav.example.org:8443"},
        {"https://alice@127.0.0.1:5232/x/", "127.0.0.1:5232"},
        {"https://[::1]:8443/", "[::1]:8443"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CertificateTrust::HostPort(QUrl(QString::fromLatin1(c.url))), QString::fromLatin1(c.hostPort))
            << c.url;
}

TEST(CertificateTrustStore, KeptInSettingsPerHostAndReplacedOnlyThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        Settings settings;
        settings.open(path);
        ASSERT_TRUE(CertificateTrust::Remember(settings, QStringLiteral("a.example:443"), {kPin, kFingerprint}));
        ASSERT_TRUE(CertificateTrust::Remember(settings, QStringLiteral("[::1]:8443"), {kPin, kFingerprint}));
    }
    Settings settings;
    settings.open(path);
    const std::optional<CertificateTrust::Entry> kept
        = CertificateTrust::Find(settings, QStringLiteral("a.example:443"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->pin, kPin);
    EXPECT_EQ(kept->fingerprint, kFingerprint);
    EXPECT_TRUE(CertificateTrust::Find(settings, QStringLiteral("[::1]:8443")).has_value());
    // The same host on another port is a separate entry.
    EXPECT_FALSE(CertificateTrust::Find(settings, QStringLiteral("a.example:8443")).has_value());
    EXPECT_FALSE(CertificateTrust::Find(settings, QStringLiteral("b.example:443")).has_value());
}

TEST(CertificateTrustStore, AHandEditedValueThatIsNoPinIsIgnored)
{
    // libcurl would read a pin that is not "sha256//..." as a file name.
    const QString values[] = {
        QStringLiteral("/etc/ssl/key.pem ") + kFingerprint,
        kPin,
        kPin + QStringLiteral(" AB:CD"),
        QStringLiteral("sha256//short= ") + kFingerprint,
    };
    for (const QString &value : values) {
        Settings settings;
        settings.openInMemory();
        // The value is written under TrustedCertificates directly, past Remember, as a hand edit
        // would be. Each value lacks either a valid pin or a full fingerprint after the blank.
        settings.WriteValue(QStringLiteral("TrustedCertificates"), QStringLiteral("a.example:443"), value);
        EXPECT_FALSE(CertificateTrust::Find(settings, QStringLiteral("a.example:443")).has_value())
            << value.toStdString();
    }
}

TEST(CertificateTrustStore, TextThatIsNoCertificateDescribesNothing)
{
    // An empty text and a PEM frame whose body is too short for a certificate both give an empty
    // pin and an empty fingerprint.
    for (const QByteArray &text : {QByteArray(),
             QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n-----END "
                        "CERTIFICATE-----\n")}) {
        const CertificateProbe::Presented presented = CertificateProbe::Describe(text);
        EXPECT_TRUE(presented.pin.isEmpty());
        EXPECT_TRUE(presented.fingerprint.isEmpty());
    }
}
