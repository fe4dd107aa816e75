#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The seal of a bundle: its file CodeSignature, a signed envelope of the listing of every
// folder, file and link below the bundle (the seal itself excepted) with its mode, size and
// SHA-256 or link target.
class BundleSeal {
public:
    static constexpr const char *fileName = "CodeSignature";

    // The listing as JSON text, sorted by path; nullopt and the reason (German or English)
    // when the bundle holds something that cannot be sealed.
    static std::optional<QByteArray> listing(const QString &bundleDir, QString *reason = nullptr);
    // Nullopt when the seal's signature verifies with publicKey and the bundle is exactly what
    // it lists; otherwise the reason.
    static std::optional<QString> check(const QString &bundleDir, const QString &publicKey);
};
