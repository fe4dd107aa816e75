#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One LeafTarn per user: the first process listens on a local socket; a later one hands over
// to it ("reopen") and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket in $XDG_RUNTIME_DIR, else in the temporary folder, named for the user.
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another process took the hand-over: this one should exit.
    bool handOverToRunning(int timeoutMs = 1000);
    // Starts listening; false when another process listens already or the socket cannot be made.
    bool listen();

signals:
    // A later launch asked this process to come to the front.
    void reopenRequested();

private:
    QString m_path;
    QLocalServer *m_server = nullptr;
};
