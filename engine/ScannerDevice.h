#pragma once

#include <QHash>
#include <QString>
#include <optional>

enum class ScannerBackendKind { sane, imageCapture };

QString rawValue(ScannerBackendKind kind);
std::optional<ScannerBackendKind> backendKindFromRaw(const QString &raw);

// A scanner as one driver sees it.
struct ScannerDevice {
    ScannerBackendKind backend = ScannerBackendKind::sane;
    QString name;
    QString vendor;
    QString model;
    QString type;

    bool operator==(const ScannerDevice &) const = default;

    // Backend raw value, "|", name: the device's identity and its "scan.device" value.
    QString id() const;
    // "Vendor Model", or the model alone when it already names the vendor.
    QString displayName() const;
};

size_t qHash(const ScannerDevice &device, size_t seed = 0);
