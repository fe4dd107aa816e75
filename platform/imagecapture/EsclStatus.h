#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace imagecapture {

// An eSCL ScannerStatus document.
struct EsclStatus {
    QString state;    // "Idle", "Processing", "Stopped", "Testing"
    QString adfState; // "ScannerAdfLoaded", "ScannerAdfEmpty", …; empty without a feeder

    bool adfLoaded() const { return adfState == "ScannerAdfLoaded"; }
    bool adfEmpty() const { return adfState == "ScannerAdfEmpty"; }

    static std::optional<EsclStatus> parse(const QByteArray &xml);
};

} // namespace imagecapture
