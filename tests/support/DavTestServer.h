#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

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

    explicit DavTestServer(Kind kind);
    ~DavTestServer();
    DavTestServer(const DavTestServer &) = delete;
    DavTestServer &operator=(const DavTestServer &) = delete;

    // Empty when the server is running; else why it is not.
    const QString &error() const { return m_error; }

    // "http://127.0.0.1:PORT/"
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
};

// An HTTP status of success (servers differ between 200, 201 and 204).
inline bool Succeeded(int status)
{
    return status >= 200 && status <= 299;
}

// A free TCP port on 127.0.0.1 (bound, read, released).
quint16 freeLoopbackPort();

} // namespace testsupport
