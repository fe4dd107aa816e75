#pragma once

#include <QFile>
#include <QString>

// The test keys of tests/keys/ (never release keys).
namespace TestKeys {

inline QString path(const QString &name)
{
    return QStringLiteral(LEAFTARN_SOURCE_DIR) + "/tests/keys/" + name;
}

inline QByteArray bytes(const QString &name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("test key %s missing", qPrintable(name));
    return file.readAll();
}

// A public key file's Base64 text.
inline QString publicKey(const QString &name)
{
    return QString::fromLatin1(bytes(name)).trimmed();
}

} // namespace TestKeys
