/*
 * Checks a signed text and gives back its payload only after the signature has held.
 * verifiedPayload splits the envelope, decodes both pieces and the key, loads the key, turns the
 * raw signature into DER and lets OpenSSL verify it; a step that fails ends in nullopt, without
 * saying which. The signature covers the decoded payload bytes, not their Base64 text.
 */
#include "kit/SignedEnvelope.h"

#include "kit/OpenSslHandles.h"

#include <QStringList>
#include <openssl/x509.h>

namespace {

// Standard Base64, padded to a multiple of four, without skipping anything.
std::optional<QByteArray> strictBase64Decoded(const QString &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Done before toLatin1, which would replace characters outside its range.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

PKeyHandle p256PublicKey(const QByteArray &der)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    PKeyHandle key(d2i_PUBKEY(nullptr, &p, der.size()));
    // d2i_PUBKEY moves p past what it parsed, so bytes left over after the key are refused.
    if (!key || p != reinterpret_cast<const unsigned char *>(der.constData()) + der.size())
        return nullptr;
    if (!isP256Key(key.get()))
        return nullptr;
    return key;
}

// The DER form OpenSSL verifies, from a raw 64-byte r || s.
std::optional<QByteArray> derSignature(const QByteArray &raw)
{
    if (raw.size() != 64)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.constData());
    BignumHandle r(BN_bin2bn(bytes, 32, nullptr));
    BignumHandle s(BN_bin2bn(bytes + 32, 32, nullptr));
    EcdsaSigHandle sig(ECDSA_SIG_new());
    if (!r || !s || !sig || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1)
        return std::nullopt;
    // ECDSA_SIG_set0 took both numbers over, so the handles must let go or the numbers would be
    // freed twice; had it failed, the handles would still free them.
    r.release();
    s.release();
    unsigned char *der = nullptr;
    // With der null, OpenSSL allocates the buffer itself, which is freed after the copy.
    const int length = i2d_ECDSA_SIG(sig.get(), &der);
    if (length <= 0)
        return std::nullopt;
    QByteArray result(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return result;
}

} // namespace

std::optional<QByteArray> base64URLDecoded(const QString &text)
{
    QString standard = text;
    standard.replace('-', '+').replace('_', '/');
    // Ten characters get two "=", eleven get one, twelve none.
    while (standard.size() % 4 != 0)
        standard += '=';
    return strictBase64Decoded(standard);
}

std::optional<QByteArray> verifiedPayload(const QString &envelope, const QString &publicKey)
{
    const QStringList pieces = envelope.split('.', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const auto payload = base64URLDecoded(pieces[0]);
    const auto signature = base64URLDecoded(pieces[1]);
    const auto keyBytes = strictBase64Decoded(publicKey);
    if (!payload || !signature || !keyBytes)
        return std::nullopt;
    const PKeyHandle key = p256PublicKey(*keyBytes);
    const auto der = derSignature(*signature);
    if (!key || !der)
        return std::nullopt;

    MdContextHandle context(EVP_MD_CTX_new());
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return std::nullopt;
    const int verdict = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char *>(der->constData()), der->size(),
        reinterpret_cast<const unsigned char *>(payload->constData()), payload->size());
    // 0 means a wrong signature and a negative value an error, so only 1 may pass.
    if (verdict != 1)
        return std::nullopt;
    return *payload;
}
