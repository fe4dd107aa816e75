/*
 * Answers HTTP requests on the loopback interface from a table of responses keyed by path. Each
 * connection collects its request in a buffer of its own until the header is complete, then
 * answer() logs the target, looks up the response and sends it in the chosen way. It all runs on
 * signals, so a test gets replies only while its event loop runs.
 */
#include "tests/support/UpdateServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

UpdateServer::UpdateServer(QObject *parent) : QObject(parent)
{
    // Without a port given, the system picks a free one, so several servers can run at once.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("loopback server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Shared with the lambda because a request can arrive in several reads.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (buffer->contains("\r\n\r\n")) {
                    const QByteArray request = *buffer;
                    buffer->clear();
                    answer(socket, request);
                }
            });
        }
    });
}

QUrl UpdateServer::baseUrl() const
{
    return QUrl(QString("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

QUrl UpdateServer::url(const QString &path) const
{
    return baseUrl().resolved(QUrl(path));
}

void UpdateServer::serve(const QString &path, const Response &response)
{
    m_responses.insert(path, response);
}

int UpdateServer::requestCount(const QString &path) const
{
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const QUrl &u) { return u.path() == path; }));
}

void UpdateServer::answer(QTcpSocket *socket, const QByteArray &request)
{
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    // Drops the query for the lookup: "GET /a?x=1 HTTP/1.1" is logged in full but served as /a.
    const QUrl target = baseUrl().resolved(QUrl(QString::fromUtf8(line.value(1))));
    m_requests << target;
    const Response response =
        m_responses.value(target.path(), Response{404, "not found", Delivery::whole, {}});

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
    // States the full size even when the body is held back, so the client knows that bytes are
    // still due.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    switch (response.delivery) {
    case Delivery::whole:
        socket->write(response.body);
        // Qt sends what is still queued before it closes the connection.
        socket->disconnectFromHost();
        break;
    case Delivery::stalled:
        socket->write(response.body.left(response.body.size() / 2));
        socket->flush();
        break;
    case Delivery::throttled: {
        // Twenty pieces, one every 30 ms, so that progress is seen rising.
        const qsizetype piece = std::max<qsizetype>(1, response.body.size() / 20);
        // As a child of the socket, the timer ends with it if the client hangs up early.
        auto timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QPointer<QTcpSocket> guard(socket);
        connect(timer, &QTimer::timeout, socket, [guard, timer, sent, piece, body = response.body] {
            if (!guard)
                return;
            guard->write(body.mid(*sent, piece));
            *sent += piece;
            if (*sent >= body.size()) {
                timer->stop();
                guard->disconnectFromHost();
            }
        });
        timer->start(30);
        break;
    }
    }
}
