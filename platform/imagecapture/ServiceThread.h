#pragma once

#include <QObject>
#include <QThread>
#include <functional>

namespace imagecapture {

// The one thread on which the layer's objects live and every callback of the layer runs.
class ServiceThread {
public:
    ServiceThread();
    ~ServiceThread();
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    // An object living on the service thread, for timers and queued calls.
    QObject *context() const { return m_context; }
    bool isCurrent() const;
    // Runs fn on the service thread and waits for it; runs it directly when already there.
    void runSync(const std::function<void()> &fn) const;
    // Queues fn on the service thread.
    void post(std::function<void()> fn) const;

private:
    QThread m_thread;
    QObject *m_context = nullptr;
};

} // namespace imagecapture
