#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ScannerCapabilities;

// What one scan run asks of the scanner; stored as JSON under "scan.settings".
struct ScanSettings {
    enum class Source { duplex, front, back, flatbed };
    enum class Mode { color, gray, lineart };

    Source source = Source::duplex;
    Mode mode = Mode::color;
    int resolution = 300;
    bool autoCrop = true;
    bool skipBlank = true;
    bool blankSeparates = false;

    bool operator==(const ScanSettings &) const = default;

    static QList<Source> allSources();
    static QList<Mode> allModes();
    static QString rawValue(Source source);
    static QString rawValue(Mode mode);
    static std::optional<Source> sourceFromRaw(const QString &raw);
    static std::optional<Mode> modeFromRaw(const QString &raw);

    QJsonObject toJson() const;
    // Lenient on "source", strict on every other key; nullopt when decoding fails.
    static std::optional<ScanSettings> fromJson(const QJsonValue &value);

    // The settings fitted to what a device offers.
    ScanSettings clamped(const ScannerCapabilities &caps) const;
};
