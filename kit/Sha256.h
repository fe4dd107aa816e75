#pragma once

#include "kit/OpenSslHandles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// SHA-256, fed in pieces.
class Sha256 {
public:
    Sha256();
    void addData(QByteArrayView bytes);
    // The 32-byte digest, empty when OpenSSL failed; the hash starts afresh afterwards.
    QByteArray result();

    static QByteArray hash(QByteArrayView bytes);

private:
    MdContextHandle m_context;
};

// Two lower-case hexadecimal digits per digest byte, in order.
QStringList hexStrings(const QByteArray &digest);
