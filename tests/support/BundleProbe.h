#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// Small programs that run from a bundle of their own, so tests see what the running program
// reads from its Info.json.
namespace BundleProbe {

// In the probe: prints report(); with an argument, then writes it as the running bundle's
// Info.json and prints report() again. The probe's exit code.
int run(int argc, char **argv, const std::function<QString()> &report);

// In the test: runs the probe from a fresh bundle whose Info.json holds info (none when null),
// with these environment entries added; with rewrittenInfo the probe rewrites Info.json between
// its two reports. The printed lines; empty when the probe could not run or failed.
QStringList start(const QString &probe, const QByteArray &info,
                  const QByteArray &rewrittenInfo = {},
                  const QHash<QString, QString> &environment = {});

} // namespace BundleProbe
