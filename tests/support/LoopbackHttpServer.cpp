/*
 * Accepts connections on a loopback port, gathers the bytes of each until one request is complete,
 * and lets a replaceable handler choose the answer. Data runs from accept through readFrom, which
 * parses and records the request, to send, which writes the answer and starts the close. A silent
 * answer instead parks the socket in m_held until answerHeld takes it up. Socket signals drive all
 * of this, so the server's thread must run an event loop while a client waits.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTemporaryDir>

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LoopbackHttpServer::Response
LoopbackHttpServer::Response::http(int status, const QByteArray &body,
                                   const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return {Kind::http, status, headers, body};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::raw(const QByteArray &bytes)
{
    return {Kind::raw, 0, {}, bytes};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::silent()
{
    return {Kind::silent, 0, {}, {}};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::close()
{
    return {Kind::close, 0, {}, {}};
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent), m_server(std::make_unique<QTcpServer>())
{
    listen();
}

LoopbackHttpServer::LoopbackHttpServer(const QSslConfiguration &tls, QObject *parent)
    : QObject(parent), m_tls(true)
{
    // setSslConfiguration belongs to QSslServer, so the concrete type is kept until it is
    // configured and only then moved into the base pointer.
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    listen();
}

void LoopbackHttpServer::listen()
{
    // Until a test sets its own handler, requests get an empty 200; calling an empty std::function
    // would throw.
    m_handler = [](const Request &) { return Response::http(200); };
    // The signal comes once a socket is in the pending queue, which for QSslServer is after the
    // handshake, so accept finds it there.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &LoopbackHttpServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("loopback server: cannot listen: %s", qPrintable(m_server->errorString()));
}

QSslConfiguration LoopbackHttpServer::selfSignedTls()
{
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return {};
    // Both files are read into memory before the function returns, because the temporary folder is
    // removed with dir.
    QFile keyFile(key), certFile(cert);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        return {};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The readyRead lambda holds c as a plain pointer, so the socket is aborted before its
    // Connection is deleted. The QPointer is null when a disconnected socket has already been
    // destroyed.
    for (Connection *c : std::as_const(m_connections)) {
        if (c->socket)
            c->socket->abort();
        delete c;
    }
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(m_tls ? "https" : "http").arg(port()));
}

void LoopbackHttpServer::respondWith(const Response &response)
{
    m_handler = [response](const Request &) { return response; };
}

int LoopbackHttpServer::heldCount() const
{
    int n = 0;
    // Sockets the client has closed stay in m_held but add 0 here, being either null or no longer
    // connected.
    for (const auto &s : m_held)
        n += s && s->state() == QAbstractSocket::ConnectedState;
    return n;
}

void LoopbackHttpServer::answerHeld(const Response &response)
{
    // The list is emptied before anything is sent, so no connection is answered twice.
    const auto held = std::exchange(m_held, {});
    for (const auto &socket : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            send(socket, response);
    }
}

void LoopbackHttpServer::accept()
{
    // One signal may stand for several queued connections, hence the loop.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // The Connection lives until the destructor, while its socket may go earlier through
        // deleteLater.
        auto *c = new Connection{socket, {}, false};
        m_connections.append(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFrom(c); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        readFrom(c); // bytes that came with the handshake
    }
}

// Runs on each readyRead and returns early until the head and the whole body are in the buffer,
// parsing from the start each time. Once done is set, later bytes are ignored, so a connection
// serves one request.
void LoopbackHttpServer::readFrom(Connection *c)
{
    if (!c->socket || c->done)
        return;
    c->buffer += c->socket->readAll();
    const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
    // Splitting at '\n' leaves a '\r' that trimmed() removes. value() yields an empty array for a
    // missing part, so a malformed first line gives an empty method or path instead of an
    // assertion.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    // Stays 0 without a Content-Length or when its value is not a number; the body is then empty.
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({key, value});
        if (key.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    const qsizetype bodyStart = headEnd + 4;
    // With headEnd 50 and length 10, the body starts at 54 and the request is complete at 64
    // bytes.
    if (c->buffer.size() - bodyStart < length)
        return; // the body is still coming
    request.body = c->buffer.mid(bodyStart, length);
    c->done = true;

    // Recorded before the handler runs and the signal goes out, so both find the request in
    // requests(). The signal comes last, when a silent answer is already counted as held.
    m_requests.append(request);
    const Response response = m_handler(request);
    if (response.kind == Response::Kind::silent)
        m_held.append(c->socket);
    else
        send(c->socket, response);
    emit requestReceived();
}

void LoopbackHttpServer::send(QTcpSocket *socket, const Response &response)
{
    switch (response.kind) {
    case Response::Kind::silent:
        return;
    case Response::Kind::close:
        socket->abort();
        return;
    case Response::Kind::raw:
        socket->write(response.body);
        break;
    case Response::Kind::http: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        bool typed = false;
        for (const auto &[key, value] : response.headers) {
            head += key + ": " + value + "\r\n";
            typed |= key.compare("Content-Type", Qt::CaseInsensitive) == 0;
        }
        if (!typed)
            head += "Content-Type: text/plain\r\n";
        // Counts bytes, not characters, as the receiver needs to find the end of the body.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + response.body);
        break;
    }
    }
    // Closes only after the written bytes have gone out, unlike abort(), which drops them.
    socket->disconnectFromHost();
}
