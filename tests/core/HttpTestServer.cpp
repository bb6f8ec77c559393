#include "HttpTestServer.h"

#include <QList>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds how long the thread takes to notice m_stop once the destructor sets it.
constexpr int kPollMs = 50;
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// send may write only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// failed call instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

QString decodeFormPart(QByteArray part)
{
    // '+' becomes a space before percent-decoding, so an encoded "%2B" still ends as '+'; the
    // reverse order would turn it into a space too.
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

} // namespace

QStringList HttpTestServer::Request::fields() const
{
    QStringList out;
    // Splitting an empty body would yield one empty element, which would read as one empty field.
    if (body.isEmpty())
        return out;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // A pair without '=' is decoded whole; otherwise only the first '=' divides it, so "a=b=c"
        // gives name "a" and value "b=c".
        out << (eq < 0 ? decodeFormPart(pair)
                       : decodeFormPart(pair.left(eq)) + u'=' + decodeFormPart(pair.mid(eq + 1)));
    }
    return out;
}

QString HttpTestServer::Request::header(const QByteArray &name) const
{
    // Splitting on '\n' and trimming also strips the '\r' of each line; names compare
    // case-insensitively, the first match wins and an absent header gives an empty string.
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    return QString();
}

HttpTestServer::HttpTestServer(Handler handler) : m_handler(std::move(handler))
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port, which getsockname then reads back; on failure the
    // socket is closed and no thread is started.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 16) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(addr.sin_port);
    // Started last, after m_port and the socket are ready, since run() uses both through this.
    m_thread = std::thread([this] { run(); });
}

HttpTestServer::~HttpTestServer()
{
    // Set before join so any poll loop returns within one kPollMs step; the listening socket is
    // closed only after the thread can no longer poll it.
    m_stop = true;
    m_thread.join();
    ::close(m_listenFd);
}

QString HttpTestServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Returns true on readiness, which includes hangup or error so the following recv sees 0 or -1. It
// returns false on a poll failure or once m_stop is set.
bool HttpTestServer::waitReadable(int fd) const
{
    pollfd p {fd, POLLIN, 0};
    while (!m_stop) {
        const int n = ::poll(&p, 1, kPollMs);
        if (n > 0)
            return true;
        if (n < 0)
            return false;
    }
    return false;
}

void HttpTestServer::run()
{
    while (!m_stop) {
        if (!waitReadable(m_listenFd))
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Counted before serve, so connections dropped for sending no HTTP, such as TLS, are
        // included.
        ++m_connections;
        serve(fd);
        ::close(fd);
    }
}

bool HttpTestServer::readRequest(int fd, Request &request)
{
    QByteArray data;
    char buffer[16384];
    qsizetype headerEnd = -1;
    while (headerEnd < 0) {
        if (!waitReadable(fd))
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, n);
        // A TLS handshake or other non-HTTP bytes: drop the connection.
        if (!(data[0] >= 'A' && data[0] <= 'Z'))
            return false;
        // Checked after each read, so the buffer may pass kMaxHeaderBytes by less than one buffer
        // before the request is dropped.
        if (data.size() > kMaxHeaderBytes)
            return false;
        headerEnd = data.indexOf("\r\n\r\n");
    }
    request.headers = data.left(headerEnd);
    // value() gives an empty array when the request line has fewer than two words.
    const QList<QByteArray> requestLine = request.headers.left(request.headers.indexOf("\r\n")).split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    // A missing Content-Length gives 0, so only the bytes already read after the blank line form
    // the body.
    const qsizetype length = request.header("Content-Length").toLongLong();
    request.body = data.mid(headerEnd + 4);
    // Reads until at least length bytes; any surplus from the last recv stays in the body.
    while (request.body.size() < length) {
        if (!waitReadable(fd))
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        request.body.append(buffer, n);
    }
    return true;
}

void HttpTestServer::serve(int fd)
{
    Request request;
    if (!readRequest(fd, request))
        return;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    const Reply reply = m_handler(request);
    switch (reply.mode) {
    case Reply::Normal: {
        // The reason phrase is always "Status" whatever the code; reply.headers goes between fixed
        // lines, so each of its lines must end in CR LF.
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status)
            + " Status\r\nContent-Type: text/html; "
              "charset=UTF-8\r\nConnection: close\r\n"
            + reply.headers + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        // The && skips the body when sending the head failed.
        sendAll(fd, head.constData(), head.size()) && sendAll(fd, reply.body.constData(), reply.body.size());
        break;
    }
    case Reply::Silent: {
        // Hold the connection until the client gives up or the test ends.
        char sink[1024];
        while (waitReadable(fd) && ::recv(fd, sink, sizeof sink, 0) > 0) { }
        break;
    }
    case Reply::Huge: {
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(reply.hugeSize) + "\r\n\r\n";
        if (!sendAll(fd, head.constData(), head.size()))
            break;
        const QByteArray chunk(64 * 1024, 'x');
        // Stops early when the client hangs up or the server is stopping, so a client that gives
        // up does not keep the thread busy for all 100 MB.
        for (qint64 sent = 0; sent < reply.hugeSize && !m_stop; sent += chunk.size()) {
            if (!sendAll(fd, chunk.constData(), chunk.size()))
                break;
        }
        break;
    }
    case Reply::Stall:
    case Reply::Drop: {
        // Both modes announce 4096 bytes but send only a short prefix. Drop returns at once and
        // run closes the socket; Stall drains until the peer closes or the server stops.
        const QByteArray head
            = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: 4096\r\n\r\n"
              "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
        if (!sendAll(fd, head.constData(), head.size()) || reply.mode == Reply::Drop)
            break;
        char sink[1024];
        while (!m_stop && waitReadable(fd) && ::recv(fd, sink, sizeof sink, 0) > 0) { }
        break;
    }
    case Reply::Garbage: {
        QByteArray junk;
        // A fixed 4096-byte sequence, the same on every call.
        for (int i = 0; i < 4096; ++i)
            junk.append(static_cast<char>((i * 7919 + 13) & 0xFF));
        sendAll(fd, junk.constData(), junk.size());
        break;
    }
    }
}
