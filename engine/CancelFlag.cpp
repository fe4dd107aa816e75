/*
 * A boolean shared between threads, read and written under one mutex.
 */
#include "engine/CancelFlag.h"

#include <QMutexLocker>

bool CancelFlag::value() const
{
    QMutexLocker locker(&m_lock);
    return m_value;
}

void CancelFlag::set(bool value)
{
    QMutexLocker locker(&m_lock);
    m_value = value;
}
