#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QObject;
class QThread;

// A serial queue on one worker thread of its own: jobs run one at a time, in the order they were
// submitted. Jobs travel as queued events of the thread's event loop, which keeps their order.
class ScannerQueue {
public:
    using Job = std::function<void()>;

    explicit ScannerQueue(const QString &name = QStringLiteral("de.leaftarn.scanner"));
    ~ScannerQueue();
    ScannerQueue(const ScannerQueue &) = delete;
    ScannerQueue &operator=(const ScannerQueue &) = delete;

    // Runs job on the queue after everything submitted before. Ignored once shut down.
    void submit(Job job);

    // Lets the jobs submitted so far run, then ends the thread. Returns false when the thread
    // did not end within bound: it is then left to finish on its own and never destroyed, so a
    // job stuck in a driver cannot take the program down with it.
    bool shutdown(std::chrono::milliseconds bound);

    QThread *thread() const { return m_thread; }

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
};
