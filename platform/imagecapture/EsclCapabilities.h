#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace imagecapture {

// What one input source of an eSCL scanner offers; sizes in 1/300 inch.
struct EsclInputCaps {
    int maxWidth = 0;
    int maxHeight = 0;
    QStringList colorModes;      // "RGB24", "Grayscale8", "BlackAndWhite1"
    QStringList documentFormats; // MIME types
    QList<int> resolutions;      // ascending
};

// An eSCL ScannerCapabilities document.
struct EsclCapabilities {
    QString makeAndModel;
    QString uuid;
    std::optional<EsclInputCaps> platen;
    std::optional<EsclInputCaps> adfSimplex;
    std::optional<EsclInputCaps> adfDuplex;

    // nullopt when the text is not a ScannerCapabilities document.
    static std::optional<EsclCapabilities> parse(const QByteArray &xml);
};

} // namespace imagecapture
