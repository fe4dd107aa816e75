#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The update service's answer to a check.
struct UpdateAnswer {
    bool available = false;
    // A signed envelope of an UpdateManifest's JSON text; none when absent or null.
    std::optional<QString> manifest;

    // Strict decoding of the JSON body; on failure nullopt and, when error is given, the reason.
    static std::optional<UpdateAnswer> decode(const QByteArray &json, QString *error = nullptr);

    friend bool operator==(const UpdateAnswer &, const UpdateAnswer &) = default;
};
