#pragma once

#include <QMutex>

// The cancel request of a running scan: written on the GUI thread, read on the scanner queue.
// Every access takes the lock.
class CancelFlag {
public:
    bool value() const;
    void set(bool value);

private:
    mutable QMutex m_lock;
    bool m_value = false;
};
