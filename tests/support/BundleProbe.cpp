/*
 * Lets a test observe a program running from its own bundle. start() runs in the test: it builds a
 * temporary bundle, copies the probe into it and launches it; run() is the probe's side and prints
 * reports that start() collects from standard output.
 */
#include "tests/support/BundleProbe.h"

#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace BundleProbe {

int run(int argc, char **argv, const std::function<QString()> &report)
{
    QCoreApplication app(argc, argv);
    printf("%s\n", qPrintable(report()));
    if (argc > 1) {
        QFile info(AppBundle::bundleDir().value_or(QString()) + "/Info.json");
        if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        info.write(argv[1]);
        // Closing flushes the new contents to disk before the second report reads them.
        info.close();
        printf("%s\n", qPrintable(report()));
    }
    return 0;
}

QStringList start(const QString &probe, const QByteArray &info, const QByteArray &rewrittenInfo,
                  const QHash<QString, QString> &environment)
{
    QTemporaryDir dir;
    const QString bundle = dir.path() + "/LeafTarn.app";
    if (!QDir().mkpath(bundle + "/bin"))
        return {};
    // Null means no file at all; an empty but non-null array still creates an empty one.
    if (!info.isNull()) {
        QFile file(bundle + "/Info.json");
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(info);
    }
    const QString exe = bundle + "/bin/leaftarn";
    // The copy keeps the source's permissions, so it stays executable.
    if (!QFile::copy(probe, exe))
        return {};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(exe, rewrittenInfo.isNull() ? QStringList()
                                              : QStringList{QString::fromUtf8(rewrittenInfo)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // Dropping empty parts removes the piece after the last newline, but also any blank report.
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace BundleProbe
