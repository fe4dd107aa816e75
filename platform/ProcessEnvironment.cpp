/*
 * Keeps a copy of the environment from before set() first changes it. The copy is taken once, at
 * load or by an earlier call, and startDetached() hands it to child processes. One mutex guards
 * the copy and the writes made through set().
 */
#include "platform/ProcessEnvironment.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <optional>

namespace ProcessEnvironment {

namespace {

// A local static is built on first use, so static initialisers in other files can already call in
// here.
QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

std::optional<QProcessEnvironment> &snapshot()
{
    static std::optional<QProcessEnvironment> env;
    return env;
}

// The caller must hold lock(). Only the first call copies; later ones keep that copy.
void takeSnapshot()
{
    if (!snapshot())
        snapshot() = QProcessEnvironment::systemEnvironment();
}

// Taken while the program loads, before any code of ours can change a variable.
[[maybe_unused]] const bool takenAtLoad = [] {
    QMutexLocker l(&lock());
    takeSnapshot();
    return true;
}();

} // namespace

QProcessEnvironment atStart()
{
    QMutexLocker l(&lock());
    takeSnapshot();
    return *snapshot();
}

void set(const QString &name, const QString &value)
{
    QMutexLocker l(&lock());
    // Must come before qputenv(), or the first change would end up in the snapshot.
    takeSnapshot();
    qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

std::optional<QString> startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // atStart() takes the mutex itself, and it is not recursive, so this function must not hold
    // it.
    process.setProcessEnvironment(atStart());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return process.errorString();
    return std::nullopt;
}

} // namespace ProcessEnvironment
