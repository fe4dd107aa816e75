/*
 * Wraps an OpenSSL digest context as a running hash and builds the one-shot and file digests on
 * it. A null m_context marks a failure: addData then does nothing and result() returns an empty
 * array, so checking the end result is enough.
 */
#include "kit/Sha256.h"

#include <QFile>

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        m_context.reset();
}

void Sha256::addData(QByteArrayView bytes)
{
    if (m_context && EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) != 1)
        m_context.reset();
}

QByteArray Sha256::result()
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    // A finished context takes no more data until it is initialised again, hence the second init
    // in the same condition.
    if (!m_context ||
        EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char *>(digest.data()),
                           &length) != 1 ||
        EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    digest.resize(length);
    return digest;
}

QByteArray Sha256::hash(QByteArrayView bytes)
{
    Sha256 sha;
    sha.addData(bytes);
    return sha.result();
}

std::optional<QByteArray> Sha256::hashFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256 sha;
    for (;;) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        sha.addData(chunk);
    }
    // read() returns an empty array both at the end and on an error; error() tells them apart.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return sha.result();
}

QStringList hexStrings(const QByteArray &digest)
{
    QStringList list;
    list.reserve(digest.size());
    // Without quint8 a byte of 0xFF could be negative as a char and print as ffffffff.
    for (const char byte : digest)
        list << QString::asprintf("%02x", unsigned(quint8(byte)));
    return list;
}
