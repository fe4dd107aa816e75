#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The signed description of one release, as the update service hands it out.
struct UpdateManifest {
    // The platform this program asks for and accepts releases of.
    static constexpr const char *platformName = "linux";

    qint64 v = 0;
    QString product;
    QString platform;
    QString version;
    QString build;
    std::optional<QString> bundleId;
    std::optional<QString> minimumSystem;
    QUrl url;
    QString fileName;
    qint64 size = 0;
    QString sha256;
    QString notes;
    double published = 0;

    // "1.4 (212)", or "1.4" when the build is empty.
    QString label() const;
    static QString label(const QString &version, const QString &build);

    // Strict decoding of the JSON text; on failure nullopt and, when error is given, the reason.
    static std::optional<UpdateManifest> decode(const QByteArray &json, QString *error = nullptr);
    // The same keys; the optional ones left out when empty.
    QJsonObject toJson() const;

    friend bool operator==(const UpdateManifest &, const UpdateManifest &) = default;
};
