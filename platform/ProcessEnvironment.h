#pragma once

#include <QProcessEnvironment>
#include <QString>

// The program's own environment changes, kept apart from the environment it was started with,
// which is the one its child processes get.
namespace ProcessEnvironment {

// The environment as it was before the program changed any variable.
QProcessEnvironment atStart();
// Sets a variable of this process (replacing an earlier value).
void set(const QString &name, const QString &value);

} // namespace ProcessEnvironment
