#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <utility>

namespace testsupport {

// A real CardDAV server for one test, on 127.0.0.1 and a free port, with
// its storage in a temporary folder. The destructor stops it.
//   Radicale: user "alice", password "secret", one address book
//             /alice/contacts/ ("Contacts"); sync-collection offered.
//   Xandikos: no login; the principal /user/ and its address book
//             /user/contacts/addressbook/.
class DavTestServer {
public:
    enum class Kind { Radicale, Xandikos };
    // A certificate and its key, PEM files.
    struct Tls {
        QString certificate;
        QString key;
        bool isEmpty() const { return certificate.isEmpty(); }
    };

    // With a certificate (Radicale only) the server speaks https.
    explicit DavTestServer(Kind kind, Tls tls = {});
    ~DavTestServer();
    DavTestServer(const DavTestServer &) = delete;
    DavTestServer &operator=(const DavTestServer &) = delete;

    // Empty when the server is running; else why it is not.
    const QString &error() const { return m_error; }

    // "http://127.0.0.1:PORT/" ("https://..." with a certificate)
    QUrl root() const;
    // The address book's collection URL.
    QUrl collection() const;
    QString user() const;
    // Radicale: the folder that holds the address book's card files.
    QString storageFolder() const;
    QString password() const;

    // Stops the server; start() brings it back on the same port and storage.
    void stop();
    bool start();
    // The certificate the next start() serves.
    void setTls(const Tls &tls) { m_tls = tls; }

    // Radicale: replaces alice's address books with these (folder name,
    // display name) while the server runs. collection() then names none.
    void replaceBooks(const QList<std::pair<QString, QString>> &books);
    // A self-signed certificate for 127.0.0.1 (and localhost) with a new key,
    // made with the openssl command in `folder`; empty when that failed.
    static Tls MakeCertificate(const QString &folder, const QString &name);
    // The certificate's SHA-256 fingerprint as openssl prints it, "AB:CD:...".
    static QString Fingerprint(const QString &certificate);

    // A request with the test's own credentials, through curl, for changes
    // "made by someone else". Returns the HTTP status; `body` gets the reply.
    int request(const QByteArray &method, const QUrl &url, const QByteArray &data = {}, const QStringList &headers = {},
        QByteArray *body = nullptr) const;
    // PUTs a card at collection()/name.
    int putCard(const QString &name, const QByteArray &card, const QString &ifMatch = {}) const;

private:
    void prepareStorage();

    Kind m_kind;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
    Tls m_tls;
};

// An HTTP status of success (servers differ between 200, 201 and 204).
inline bool Succeeded(int status)
{
    return status >= 200 && status <= 299;
}

// A free TCP port on 127.0.0.1 (bound, read, released).
quint16 freeLoopbackPort();
// Whether something listens on the port of 127.0.0.1.
bool accepts(quint16 port);

} // namespace testsupport
