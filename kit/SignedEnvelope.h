#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A signed envelope is base64url(payload) "." base64url(r || s), a raw ECDSA P-256 signature
// over SHA-256 of the payload bytes.

// The payload when the signature verifies with publicKey (standard Base64 of the DER
// SubjectPublicKeyInfo of a P-256 key); nullopt otherwise.
std::optional<QByteArray> verifiedPayload(const QString &envelope, const QString &publicKey);

// Base64url with optional padding; nullopt when not valid.
std::optional<QByteArray> base64URLDecoded(const QString &text);
