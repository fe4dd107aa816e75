#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <variant>

// One value written to a SANE option.
using ProfileValue = std::variant<bool, int, QString>;

// Per-model tuning of the SANE driver, decoded from a profiles file.
struct ScannerProfile {
    struct Match {
        std::optional<QString> backend;
        std::optional<QString> model;
    };
    struct BlankSkip {
        QString option;
        int on = 0;
        int off = 0;
    };

    QString id;
    std::optional<QString> name;
    Match match;
    // Option name and value, sorted by option name: the order in which they are written.
    std::optional<QList<QPair<QString, ProfileValue>>> options;
    std::optional<BlankSkip> blankSkip;
    std::optional<int> maxPageHeightMM;
    std::optional<QString> scanButton;
    std::optional<QString> paperSensor;

    // nullopt when a required key is missing or any value has the wrong type.
    static std::optional<ScannerProfile> fromJson(const QJsonValue &value);
};
