/*
 * Runs an event loop on its own thread and uses a QObject living there as the target for calls
 * from other threads.
 */
#include "platform/imagecapture/ServiceThread.h"

#include <QMetaObject>

namespace imagecapture {

ServiceThread::ServiceThread()
{
    m_thread.setObjectName("imagecapture");
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

ServiceThread::~ServiceThread()
{
    // The context is deleted on its own thread while the loop still runs; after quit() this
    // blocking call could wait forever.
    runSync([this] {
        delete m_context;
        m_context = nullptr;
    });
    m_thread.quit();
    m_thread.wait();
}

bool ServiceThread::isCurrent() const
{
    return QThread::currentThread() == &m_thread;
}

void ServiceThread::runSync(const std::function<void()> &fn) const
{
    // A blocking queued call to the current thread would deadlock.
    if (isCurrent()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(m_context, fn, Qt::BlockingQueuedConnection);
}

void ServiceThread::post(std::function<void()> fn) const
{
    QMetaObject::invokeMethod(m_context, std::move(fn), Qt::QueuedConnection);
}

} // namespace imagecapture
