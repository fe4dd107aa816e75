#pragma once

#include "kit/OpenSslHandles.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// Signs envelopes with a P-256 private key: the counterpart of verifiedPayload, for the tools
// and the tests.
class EnvelopeSigner {
public:
    // A fresh key pair.
    static EnvelopeSigner generate();
    // A P-256 private key in PEM form; nullopt for anything else.
    static std::optional<EnvelopeSigner> fromPem(const QByteArray &pem);

    // PKCS#8 PEM of the private key.
    QByteArray privateKeyPem() const;
    // Standard Base64 of the DER SubjectPublicKeyInfo (124 characters).
    QString publicKeyBase64() const;

    // The raw 64-byte r || s signature over SHA-256 of payload; a fresh one every call.
    QByteArray rawSignature(const QByteArray &payload) const;
    // base64url(payload) "." base64url(signature), without padding.
    QString envelope(const QByteArray &payload) const;

private:
    explicit EnvelopeSigner(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> m_key;
};

// Base64url without padding.
QString base64URLEncoded(const QByteArray &bytes);
