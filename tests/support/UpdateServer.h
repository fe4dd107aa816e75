#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A loopback HTTP server standing in for the update service and the package server.
class UpdateServer : public QObject {
    Q_OBJECT
public:
    // How a body is sent: at once, in small timed pieces, or half of it and then nothing.
    enum class Delivery { whole, throttled, stalled };
    struct Response {
        int status = 200;
        QByteArray body;
        Delivery delivery = Delivery::whole;
        // Moved to this address (status 3xx).
        QByteArray location;
    };

    explicit UpdateServer(QObject *parent = nullptr);

    // http://127.0.0.1:<port>/
    QUrl baseUrl() const;
    QUrl url(const QString &path) const;
    // Serves response for requests of path (query ignored); other paths get 404.
    void serve(const QString &path, const Response &response);
    // Every request so far, with its query.
    const QList<QUrl> &requests() const { return m_requests; }
    int requestCount(const QString &path) const;

private:
    void answer(QTcpSocket *socket, const QByteArray &request);

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QList<QUrl> m_requests;
};
