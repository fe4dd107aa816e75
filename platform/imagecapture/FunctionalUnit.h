#pragma once

#include "platform/imagecapture/ImageCaptureTypes.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace imagecapture {

// One part of a scanner that takes paper: the flatbed glass or the document feeder. Lives on
// the service thread; read and set it there only.
class FunctionalUnit {
public:
    explicit FunctionalUnit(unsigned type);
    virtual ~FunctionalUnit() = default;

    unsigned type() const { return m_type; }

    // Ascending, without repeats.
    QList<int> supportedResolutions() const { return m_supportedResolutions; }
    void setSupportedResolutions(QList<int> resolutions);
    int resolution() const { return m_resolution; }
    void setResolution(int dpi) { m_resolution = dpi; }

    PixelDataType pixelDataType() const { return m_pixelDataType; }
    void setPixelDataType(PixelDataType type) { m_pixelDataType = type; }
    int bitDepth() const { return m_bitDepth; }
    void setBitDepth(int depth) { m_bitDepth = depth; }

    // Physical size and scan area are given in the measurement unit.
    MeasurementUnit measurementUnit() const { return m_unit; }
    void setMeasurementUnit(MeasurementUnit unit) { m_unit = unit; }
    QSizeF physicalSize() const;
    QRectF scanArea() const;
    void setScanArea(const QRectF &area);

    // For the backings: the size in inches, and the scan area in inches.
    void setPhysicalSizeInches(const QSizeF &size);
    QSizeF physicalSizeInches() const { return m_physicalInches; }
    QRectF scanAreaInches() const { return m_scanAreaInches; }

private:
    double perInch() const;

    const unsigned m_type;
    QList<int> m_supportedResolutions;
    int m_resolution = 300;
    PixelDataType m_pixelDataType = PixelDataType::rgb;
    int m_bitDepth = 8;
    MeasurementUnit m_unit = MeasurementUnit::inches;
    QSizeF m_physicalInches{8.5, 11.69};
    QRectF m_scanAreaInches{0, 0, 8.5, 11.69};
};

} // namespace imagecapture
