#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 (a free port) for tests. It records every request whole and
// answers as its handler says: any status with headers and body, raw bytes, nothing at all
// (the connection stays open until answerHeld or the server ends), or a closed connection.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path; // with the query, as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header of that name, compared without regard to case; empty when absent.
        QByteArray header(const QByteArray &name) const;
    };

    struct Response {
        enum class Kind { http, raw, silent, close };
        Kind kind = Kind::http;
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body; // the body, or the bytes for raw

        static Response http(int status, const QByteArray &body = {},
                             const QList<QPair<QByteArray, QByteArray>> &headers = {});
        static Response raw(const QByteArray &bytes);
        static Response silent();
        static Response close();
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    // Speaks https with this certificate and key; only handshakes that succeed get as far as
    // a request.
    explicit LoopbackHttpServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // A fresh self-signed certificate for 127.0.0.1 (made by the openssl tool) with its key;
    // a null configuration when that fails.
    static QSslConfiguration selfSignedTls();

    // http://127.0.0.1:<port>/, or https:// with TLS.
    QUrl baseUrl() const;
    quint16 port() const { return m_server->serverPort(); }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The same response for every request.
    void respondWith(const Response &response);

    QList<Request> requests() const { return m_requests; }
    // Connections answered silently so far and still open.
    int heldCount() const;
    // Answers every held connection now.
    void answerHeld(const Response &response);

signals:
    void requestReceived();

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool done = false;
    };

    void accept();
    void readFrom(Connection *connection);
    static void send(QTcpSocket *socket, const Response &response);

    void listen();

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    Handler m_handler;
    QList<Request> m_requests;
    QList<Connection *> m_connections;
    QList<QPointer<QTcpSocket>> m_held;
};
