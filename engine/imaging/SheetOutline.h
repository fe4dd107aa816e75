#pragma once

#include <QImage>
#include <QPointF>
#include <array>
#include <optional>

namespace imaging {

// The edge of a sheet of paper found against the darker scanner background.
struct SheetOutline {
    // Top-left, top-right, bottom-right, bottom-left, in pixels from the image's top-left
    // corner (0…W, 0…H). A corner of a sheet cut by the image border may lie outside.
    std::array<QPointF, 4> corners;
    // 0…1: how well the outline is a quadrilateral times how strongly its edges stand out.
    double confidence = 0;
};

// The outermost bright four-sided region that the background surrounds, so boxes and lines
// printed on the page never count as its edge. Nullopt when the image holds no such region.
std::optional<SheetOutline> findSheetOutline(const QImage &image);

} // namespace imaging
