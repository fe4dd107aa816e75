/*
 * Lets a later launch pass its request to the process already running, over a local socket whose
 * default path is the same for both. A new process tries handOverToRunning first and calls listen
 * only if that returns false. The listening side reads the message, emits reopenRequested and
 * disconnects, which is what the sender waits for.
 */
#include "shell/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

QString SingleInstance::defaultSocketPath()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    // The user id keeps the sockets of several users apart in a shared temporary folder.
    return dir + "/leaftarn-" + QString::number(getuid()) + ".socket";
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::handOverToRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write("reopen\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running one closes after reading; waiting for that makes the hand-over certain.
    socket.waitForDisconnected(timeoutMs);
    // Running into the timeout above is no failure, as the message has already been written.
    return true;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *client = m_server->nextPendingConnection()) {
                connect(client, &QLocalSocket::readyRead, this, [this, client] {
                    // Only the start is compared, so the line break doesn't matter; the client is
                    // disconnected whatever it sent.
                    if (client->readAll().startsWith("reopen"))
                        emit reopenRequested();
                    client->disconnectFromServer();
                });
                connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    if (m_server->isListening())
        return true;
    // Listening replaces the socket file, so first make sure nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    // An answer means another process owns the path. Removing the file below has to wait for this
    // test, or a running server would lose its socket file and later launches couldn't reach it.
    if (probe.waitForConnected(500))
        return false;
    if (m_server->listen(m_path))
        return true;
    // A socket file left by a process that ended without closing it.
    QLocalServer::removeServer(m_path);
    return m_server->listen(m_path);
}
