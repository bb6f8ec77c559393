/*
 * Runs a Radicale or Xandikos CardDAV server as a child process on a loopback port, and lets tests
 * act on it from outside through curl and openssl. The constructor picks a free port, seeds
 * Radicale's storage with a users file and one address-book props file, then starts the process.
 * start() reports success only once a TCP connection to the port succeeds. The temporary folder
 * and port stay the same across stop() and start(), so a restarted server keeps its data, and
 * setTls() changes what the next start() serves.
 */
#include "support/DavTestServer.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

namespace {

// Creates any missing parent folders first, since the Radicale props files sit several levels
// deep. An open failure is ignored, so it shows up later as a server or request failure.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// Binding to port 0 makes the kernel choose an unused port, which getsockname reads back; the
// socket is then closed so the server can bind that port. Returns 0 if bind or getsockname fails.
quint16 freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Order matters: start() builds its arguments from m_port, and Radicale reads the users file that
// prepareStorage() writes. A failed start() does not throw; callers check error().
DavTestServer::DavTestServer(Kind kind, Tls tls) : m_kind(kind), m_tls(std::move(tls))
{
    m_port = freeLoopbackPort();
    prepareStorage();
    start();
}

DavTestServer::~DavTestServer()
{
    stop();
}

void DavTestServer::prepareStorage()
{
    // Only Radicale gets prepared files; Xandikos is started with --defaults on an empty storage
    // folder.
    if (m_kind == Kind::Radicale) {
        // Plain htpasswd format, one "name:password" line, matching what user() and password()
        // return.
        write(m_dir.filePath(QStringLiteral("users")), "alice:secret\n");
        // The VADDRESSBOOK tag marks the folder as an address book; its place under
        // collection-root gives the /alice/contacts/ path that collection() names.
        write(m_dir.filePath(QStringLiteral("storage/collection-root/alice/contacts/.Radicale.props")),
            R"({"tag": "VADDRESSBOOK", "D:displayname": "Contacts"})");
    }
}

bool DavTestServer::start()
{
    m_error.clear();
    // Each start() makes a new QProcess, replacing any earlier one; the server's stderr reaches
    // the test output while stdout is discarded.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    const QString port = QString::number(m_port);
    if (m_kind == Kind::Radicale) {
        QStringList arguments({QStringLiteral("--config"), QString(), QStringLiteral("--server-hosts"),
            QStringLiteral("127.0.0.1:") + port, QStringLiteral("--storage-filesystem-folder"),
            m_dir.filePath(QStringLiteral("storage")), QStringLiteral("--auth-type"), QStringLiteral("htpasswd"),
            QStringLiteral("--auth-htpasswd-filename"), m_dir.filePath(QStringLiteral("users")),
            QStringLiteral("--auth-htpasswd-encryption"), QStringLiteral("plain"), QStringLiteral("--auth-delay"),
            QStringLiteral("0"), QStringLiteral("--logging-level"), QStringLiteral("error")});
        // With a certificate, TLS is switched on and both PEM paths are passed; root() then
        // reports https.
        if (!m_tls.isEmpty())
            arguments << QStringLiteral("--server-ssl") << QStringLiteral("True")
                      << QStringLiteral("--server-certificate") << m_tls.certificate << QStringLiteral("--server-key")
                      << m_tls.key;
        m_process->start(QStringLiteral("radicale"), arguments);
    } else {
        // No authentication flags here, so user() and password() are empty for Xandikos and
        // request() sends no -u.
        m_process->start(QStringLiteral("xandikos"),
            {QStringLiteral("--defaults"), QStringLiteral("-d"), m_dir.filePath(QStringLiteral("storage")),
                QStringLiteral("-l"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port});
    }
    // This only confirms the executable launched; a missing program fails here, within 10 seconds,
    // with QProcess's error text.
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start the server: ") + m_process->errorString();
        return false;
    }
    // Polls up to 200 times at 50 ms, about 10 seconds, for the port to accept a connection. It
    // stops early once the process is no longer running, so an exited server is reported without
    // waiting the full time.
    for (int i = 0; i < 200; ++i) {
        if (accepts(m_port))
            return true;
        if (m_process->state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the server did not come up on port ") + port;
    return false;
}

// Sends terminate and waits up to 5 seconds, then kills and waits up to 5 more. With no process it
// returns at once, so a second call does nothing.
void DavTestServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

QUrl DavTestServer::root() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                    .arg(m_tls.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
                    .arg(m_port));
}

QUrl DavTestServer::collection() const
{
    // The absolute path replaces root()'s path while keeping its scheme, host and port.
    return root().resolved(QUrl(
        m_kind == Kind::Radicale ? QStringLiteral("/alice/contacts/") : QStringLiteral("/user/contacts/addressbook/")));
}

QString DavTestServer::storageFolder() const
{
    return m_dir.filePath(QStringLiteral("storage/collection-root/alice/contacts"));
}

QString DavTestServer::user() const
{
    return m_kind == Kind::Radicale ? QStringLiteral("alice") : QString();
}

QString DavTestServer::password() const
{
    return m_kind == Kind::Radicale ? QStringLiteral("secret") : QString();
}

int DavTestServer::request(const QByteArray &method, const QUrl &url, const QByteArray &data,
    const QStringList &headers, QByteArray *body) const
{
    // The payload travels through a temporary file read with --data-binary @file, so bytes pass
    // unchanged. -w prints only the status code to stdout, and -o sends the reply body to a second
    // file. When curl prints no readable code, for example after a connection failure or a
    // 60-second timeout, toInt() yields 0. The folder and both files are deleted when the function
    // returns.
    QTemporaryDir dir;
    const QString bodyFile = dir.filePath(QStringLiteral("out"));
    const QString dataFile = dir.filePath(QStringLiteral("in"));
    write(dataFile, data);
    QStringList args {QStringLiteral("-s"), QStringLiteral("-o"), bodyFile, QStringLiteral("-w"),
        QStringLiteral("%{http_code}"), QStringLiteral("-X"), QString::fromLatin1(method)};
    if (!user().isEmpty())
        args << QStringLiteral("-u") << user() + QLatin1Char(':') + password();
    if (!m_tls.isEmpty())
        args << QStringLiteral("--cacert") << m_tls.certificate;
    for (const QString &header : headers)
        args << QStringLiteral("-H") << header;
    // Empty data sends no body at all, as a DELETE needs.
    if (!data.isEmpty())
        args << QStringLiteral("--data-binary") << QLatin1Char('@') + dataFile;
    // FullyEncoded keeps percent-escapes, so names with spaces reach curl as a valid URL.
    args << url.toString(QUrl::FullyEncoded);
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(60000);
    if (body) {
        QFile file(bodyFile);
        *body = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return curl.readAllStandardOutput().toInt();
}

int DavTestServer::putCard(const QString &name, const QByteArray &card, const QString &ifMatch) const
{
    QStringList headers {QStringLiteral("Content-Type: text/vcard; charset=utf-8")};
    // If-Match makes the PUT conditional: the server refuses it when the card's current ETag
    // differs. Empty means unconditional.
    if (!ifMatch.isEmpty())
        headers << QStringLiteral("If-Match: ") + ifMatch;
    // A relative name such as "a.vcf" resolves against the collection's trailing slash, giving
    // .../alice/contacts/a.vcf.
    return request("PUT", collection().resolved(QUrl(name)), card, headers);
}

// Deletes every folder under alice's home, then writes one props file per pair, so the running
// Radicale sees the new set of address books.
void DavTestServer::replaceBooks(const QList<std::pair<QString, QString>> &books)
{
    QDir home(m_dir.filePath(QStringLiteral("storage/collection-root/alice")));
    home.removeRecursively();
    for (const auto &[folder, displayName] : books) {
        write(home.filePath(folder + QStringLiteral("/.Radicale.props")),
            R"({"tag": "VADDRESSBOOK", "D:displayname": ")" + displayName.toUtf8() + R"("})");
    }
}

// Both file names come from `name`; for example "srv" in folder F gives F/srv.crt and F/srv.key.
// -nodes leaves the key unencrypted, so the server reads it without a passphrase; the certificate
// is valid for two days. A timeout or a failing exit returns an empty Tls, which isEmpty()
// detects.
DavTestServer::Tls DavTestServer::MakeCertificate(const QString &folder, const QString &name)
{
    const Tls tls {
        QDir(folder).filePath(name + QStringLiteral(".crt")), QDir(folder).filePath(name + QStringLiteral(".key"))};
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), tls.key,
            QStringLiteral("-out"), tls.certificate});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return {};
    return tls;
}

QString DavTestServer::Fingerprint(const QString &certificate)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256"),
            QStringLiteral("-in"), certificate});
    openssl.waitForFinished(60000);
    // "sha256 Fingerprint=AB:CD:..."
    const QString out = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    // Returns everything after the first '='. With no '=', indexOf gives -1, so mid(0) returns the
    // whole trimmed output.
    return out.mid(out.indexOf(QLatin1Char('=')) + 1);
}

} // namespace testsupport
