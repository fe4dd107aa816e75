#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <array>

namespace imaging {

// The quadrilateral `corners` (top-left, top-right, bottom-right, bottom-left, in pixels from
// the image's top-left corner) mapped onto an upright rectangle of `size`, bilinear. The result
// keeps the image's format family: RGB888, BGR888, Grayscale8, 32-bit and 1-bit formats come
// back as they are, other colour formats as RGB888 and other gray ones as Grayscale8. A null
// image when the result cannot be allocated.
QImage warpToRectangle(const QImage &image, const std::array<QPointF, 4> &corners, QSize size);

} // namespace imaging
