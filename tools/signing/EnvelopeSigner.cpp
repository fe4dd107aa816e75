/*
 * Creates or loads a P-256 key with OpenSSL and signs payloads with it. A signer comes only from
 * generate() or fromPem(), so the other methods can rely on having a key. envelope() encodes the
 * payload and the result of rawSignature(), which turns OpenSSL's DER signature into a fixed 64
 * bytes. Signing and key-writing errors are thrown as std::runtime_error, while an unusable PEM
 * gives nullopt.
 */
#include "tools/signing/EnvelopeSigner.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdexcept>

namespace {

// Takes over the caller's reference and frees it with the last copy, so copied signers share one
// key.
std::shared_ptr<EVP_PKEY> shared(EVP_PKEY *key)
{
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

} // namespace

EnvelopeSigner EnvelopeSigner::generate()
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!key)
        throw std::runtime_error("P-256 key generation failed");
    return EnvelopeSigner(shared(key));
}

std::optional<EnvelopeSigner> EnvelopeSigner::fromPem(const QByteArray &pem)
{
    // The BIO reads the bytes of pem in place, so pem must stay unchanged until the key is parsed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()),
                                                  BIO_free);
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key)
        return std::nullopt;
    // The key gets its owner before the curve check, so a key of another kind is freed on the
    // early return.
    auto owned = shared(key);
    if (!isP256Key(key))
        return std::nullopt;
    return EnvelopeSigner(owned);
}

QByteArray EnvelopeSigner::privateKeyPem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), m_key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1)
        throw std::runtime_error("cannot write the private key");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's own buffer, so the bytes are copied before the BIO is freed.
    return QByteArray(data, int(length));
}

QString EnvelopeSigner::publicKeyBase64() const
{
    // A null pointer makes i2d_PUBKEY allocate the buffer, which is why it is released with
    // OPENSSL_free after the copy.
    unsigned char *der = nullptr;
    const int length = i2d_PUBKEY(m_key.get(), &der);
    if (length <= 0)
        throw std::runtime_error("cannot write the public key");
    const QByteArray bytes(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray EnvelopeSigner::rawSignature(const QByteArray &payload) const
{
    MdContextHandle context(EVP_MD_CTX_new());
    size_t length = 0;
    // With no output buffer, EVP_DigestSign only reports the largest size the signature can have.
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char *>(payload.constData()),
                       payload.size()) != 1)
        throw std::runtime_error("signing failed");
    QByteArray der(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(der.data()), &length,
                       reinterpret_cast<const unsigned char *>(payload.constData()),
                       payload.size()) != 1)
        throw std::runtime_error("signing failed");
    // length now holds the actual DER size, which may be below the first figure. d2i_ECDSA_SIG
    // advances the pointer it is given, hence the separate p.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    EcdsaSigHandle sig(d2i_ECDSA_SIG(nullptr, &p, long(length)));
    if (!sig)
        throw std::runtime_error("signing failed");
    QByteArray raw(64, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(raw.data());
    // Fixed width: a short r or s must keep its leading zero bytes.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out, 32) != 32 ||
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out + 32, 32) != 32)
        throw std::runtime_error("signing failed");
    return raw;
}

QString EnvelopeSigner::envelope(const QByteArray &payload) const
{
    // The dot is not in the base64url alphabet, so it separates the parts unambiguously; the 64
    // signature bytes become 86 characters.
    return base64URLEncoded(payload) + '.' + base64URLEncoded(rawSignature(payload));
}

QString base64URLEncoded(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
