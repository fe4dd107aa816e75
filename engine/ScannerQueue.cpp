#include "engine/ScannerQueue.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

ScannerQueue::ScannerQueue(const QString &name) : m_thread(new QThread), m_context(new QObject)
{
    m_thread->setObjectName(name);
    m_context->moveToThread(m_thread);
    m_thread->start();
}

ScannerQueue::~ScannerQueue()
{
    shutdown(std::chrono::seconds(3));
}

void ScannerQueue::submit(Job job)
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

bool ScannerQueue::shutdown(std::chrono::milliseconds bound)
{
    if (!m_thread)
        return true;
    // Quitting is itself a job, so everything submitted before still runs.
    // The context is deleted on its own thread as the thread finishes.
    QThread *thread = m_thread;
    QObject *context = m_context;
    QMetaObject::invokeMethod(
        m_context,
        [thread, context] {
            context->deleteLater();
            thread->quit();
        },
        Qt::QueuedConnection);
    const bool ended = m_thread->wait(QDeadlineTimer(bound));
    if (ended)
        delete m_thread;
    m_context = nullptr;
    m_thread = nullptr;
    return ended;
}
