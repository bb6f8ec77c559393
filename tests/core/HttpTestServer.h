#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP/1.1 server for tests, listening on 127.0.0.1 only. It answers
// each request through a handler and records what it received. Connections
// are served one after another.
class HttpTestServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray headers; // the raw header block
        QByteArray body;
        // The form fields as "name=value", decoded, in the order sent.
        QStringList fields() const;
        QString header(const QByteArray &name) const;
    };

    struct Reply {
        enum Mode {
            Normal, // status and body
            Silent, // reads the request and never answers
            Huge, // announces and streams `hugeSize` bytes
            Garbage, // bytes that are not HTTP at all
            Stall, // the head and the first bytes of the body, then silence
            Drop, // the head and the first bytes of the body, then it hangs up
        } mode
            = Normal;
        int status = 200;
        QByteArray body;
        qint64 hugeSize = 100LL * 1024 * 1024;
        QByteArray headers {}; // more header lines, each ending in CR LF
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit HttpTestServer(Handler handler);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    // "127.0.0.1:<port>", the form of the ServerHost setting.
    QString host() const;
    std::vector<Request> requests() const;
    // Connections accepted, including ones that sent no HTTP (TLS).
    int connections() const { return m_connections; }

private:
    void run();
    void serve(int fd);
    bool readRequest(int fd, Request &request);
    bool waitReadable(int fd) const;

    Handler m_handler;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_connections {0};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};
