/*
 * Converts a unit's size and scan area between inches, in which they are stored, and the current
 * measurement unit. Changing the unit therefore changes the numbers callers read and pass, not the
 * stored area.
 */
#include "platform/imagecapture/FunctionalUnit.h"

#include <algorithm>

namespace imagecapture {

FunctionalUnit::FunctionalUnit(unsigned type) : m_type(type) {}

void FunctionalUnit::setSupportedResolutions(QList<int> resolutions)
{
    std::sort(resolutions.begin(), resolutions.end());
    // std::unique drops only adjacent repeats, so the sort has to come first: 300, 75, 300 ends as
    // 75, 300.
    resolutions.erase(std::unique(resolutions.begin(), resolutions.end()), resolutions.end());
    m_supportedResolutions = resolutions;
}

double FunctionalUnit::perInch() const
{
    switch (m_unit) {
    case MeasurementUnit::centimeters:
        return 2.54;
    case MeasurementUnit::points:
        return 72.0;
    case MeasurementUnit::inches:
        break;
    }
    return 1.0;
}

QSizeF FunctionalUnit::physicalSize() const
{
    return m_physicalInches * perInch();
}

QRectF FunctionalUnit::scanArea() const
{
    const double f = perInch();
    return {m_scanAreaInches.x() * f, m_scanAreaInches.y() * f, m_scanAreaInches.width() * f,
            m_scanAreaInches.height() * f};
}

void FunctionalUnit::setScanArea(const QRectF &area)
{
    const double f = perInch();
    m_scanAreaInches = QRectF(area.x() / f, area.y() / f, area.width() / f, area.height() / f);
}

void FunctionalUnit::setPhysicalSizeInches(const QSizeF &size)
{
    m_physicalInches = size;
    // A new size resets the scan area to the whole surface, so a smaller area has to be set
    // afterwards.
    m_scanAreaInches = QRectF(QPointF(0, 0), size);
}

} // namespace imagecapture
