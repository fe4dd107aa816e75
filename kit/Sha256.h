#pragma once

#include "kit/OpenSslHandles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <optional>

// SHA-256, fed in pieces.
class Sha256 {
public:
    Sha256();
    void addData(QByteArrayView bytes);
    // The 32-byte digest, empty when OpenSSL failed; the hash starts afresh afterwards.
    QByteArray result();

    static QByteArray hash(QByteArrayView bytes);
    // The digest of a file read in chunks of 1 MiB; nullopt when it cannot be read.
    static std::optional<QByteArray> hashFile(const QString &path);

private:
    MdContextHandle m_context;
};

// Two lower-case hexadecimal digits per digest byte, in order.
QStringList hexStrings(const QByteArray &digest);
