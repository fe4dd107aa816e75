#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop on SIGTERM and SIGINT, so that a logout or Ctrl+C shuts down as cleanly
// as the quit command does.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
