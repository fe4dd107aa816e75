#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// The program's own environment changes, kept apart from the environment it was started with,
// which is the one its child processes get.
namespace ProcessEnvironment {

// The environment as it was before the program changed any variable.
QProcessEnvironment atStart();
// Sets a variable of this process (replacing an earlier value).
void set(const QString &name, const QString &value);
// Starts program on its own, with the start environment and without input or output; the
// reason when it could not be started.
std::optional<QString> startDetached(const QString &program, const QStringList &arguments);

} // namespace ProcessEnvironment
