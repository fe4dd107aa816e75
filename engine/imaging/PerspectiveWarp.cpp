#include "engine/imaging/PerspectiveWarp.h"

#include "engine/imaging/GrayThumbnail.h"

#include <algorithm>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace imaging {
namespace {

// Source coordinates are computed exactly every kSpan pixels and linearly in between, in
// 16.16 fixed point; over such a span a page's perspective is linear to far below a pixel.
constexpr int kSpan = 32;

template <int CN>
inline void bilinear(const uint8_t *src, size_t step, int ix, int iy, int fx, int fy, uint8_t *out)
{
    const uint8_t *r0 = src + size_t(iy) * step + size_t(ix) * CN;
    const uint8_t *r1 = r0 + step;
    for (int c = 0; c < CN; ++c) {
        const int a = r0[c], b = r0[c + CN], d = r1[c], e = r1[c + CN];
        const int top = (a << 8) + (b - a) * fx, bottom = (d << 8) + (e - d) * fx;
        out[c] = uint8_t(((top << 8) + (bottom - top) * fy + (1 << 15)) >> 16);
    }
}

// Fills rows [r0, r1) of dst; m maps a destination pixel centre to a source pixel centre.
template <int CN>
void warpRows(const cv::Mat &src, cv::Mat &dst, const cv::Matx33d &m, int r0, int r1)
{
    const int sw = src.cols, sh = src.rows;
    const size_t step = src.step;
    const int64_t maxX = int64_t(sw - 1) << 16, maxY = int64_t(sh - 1) << 16;
    auto map = [&](double u, double v, double &x, double &y) {
        const double z = m(2, 0) * u + m(2, 1) * v + m(2, 2);
        x = (m(0, 0) * u + m(0, 1) * v + m(0, 2)) / z;
        y = (m(1, 0) * u + m(1, 1) * v + m(1, 2)) / z;
    };
    for (int v = r0; v < r1; ++v) {
        uint8_t *out = dst.ptr<uint8_t>(v);
        for (int u0 = 0; u0 < dst.cols; u0 += kSpan) {
            const int n = std::min(kSpan, dst.cols - u0);
            double xa, ya, xb, yb;
            map(u0, v, xa, ya);
            map(u0 + n, v, xb, yb);
            int64_t x = std::llround(xa * 65536), y = std::llround(ya * 65536);
            const int64_t dx = std::llround((xb - xa) * 65536 / n);
            const int64_t dy = std::llround((yb - ya) * 65536 / n);
            const int64_t xe = x + dx * (n - 1), ye = y + dy * (n - 1);
            uint8_t *o = out + size_t(u0) * CN;
            // Both ends inside (and so the whole span): no clamping per pixel.
            if (std::min(x, xe) >= 0 && std::min(y, ye) >= 0 && std::max(x, xe) < maxX &&
                std::max(y, ye) < maxY) {
                for (int i = 0; i < n; ++i, x += dx, y += dy, o += CN)
                    bilinear<CN>(src.data, step, int(x >> 16), int(y >> 16), int(x >> 8) & 255,
                                 int(y >> 8) & 255, o);
                continue;
            }
            for (int i = 0; i < n; ++i, x += dx, y += dy, o += CN) {
                const int64_t cx = std::clamp<int64_t>(x, 0, maxX);
                const int64_t cy = std::clamp<int64_t>(y, 0, maxY);
                int ix = int(cx >> 16), iy = int(cy >> 16);
                int fx = int(cx >> 8) & 255, fy = int(cy >> 8) & 255;
                if (ix >= sw - 1) { // last column: weight it fully from its left neighbour
                    ix = std::max(0, sw - 2);
                    fx = sw > 1 ? 256 : 0;
                }
                if (iy >= sh - 1) {
                    iy = std::max(0, sh - 2);
                    fy = sh > 1 ? 256 : 0;
                }
                if (sw == 1 || sh == 1) { // no neighbour to blend with
                    for (int c = 0; c < CN; ++c)
                        o[c] = src.data[size_t(iy) * step + size_t(ix) * CN + c];
                    continue;
                }
                bilinear<CN>(src.data, step, ix, iy, fx, fy, o);
            }
        }
    }
}

void warp(const cv::Mat &src, cv::Mat &dst, const cv::Matx33d &m)
{
    cv::parallel_for_(cv::Range(0, dst.rows), [&](const cv::Range &rows) {
        switch (src.channels()) {
        case 1:
            warpRows<1>(src, dst, m, rows.start, rows.end);
            break;
        case 3:
            warpRows<3>(src, dst, m, rows.start, rows.end);
            break;
        default:
            warpRows<4>(src, dst, m, rows.start, rows.end);
            break;
        }
    });
}

int bytesPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale8:
        return 1;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return 4;
    default:
        return 0;
    }
}

// A matrix over the image's pixels (no copy).
cv::Mat view(const QImage &image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC(bytesPerPixel(image.format())),
                   const_cast<uchar *>(image.constBits()), size_t(image.bytesPerLine()));
}

cv::Mat view(QImage &image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC(bytesPerPixel(image.format())),
                   image.bits(), size_t(image.bytesPerLine()));
}

// Gray to 1 bit at mid gray, in the source's 1-bit format and colour table.
QImage toMono(const cv::Mat &gray, const QImage &like)
{
    QImage out(gray.cols, gray.rows, like.format());
    if (out.isNull())
        return out;
    QList<QRgb> table = like.colorTable();
    if (table.size() < 2)
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)}; // Qt's own default
    out.setColorTable(table);
    const int darkBit = qGray(table[0]) <= qGray(table[1]) ? 0 : 1;
    const bool lsb = like.format() == QImage::Format_MonoLSB;
    for (int y = 0; y < gray.rows; ++y) {
        const uint8_t *g = gray.ptr<uint8_t>(y);
        uchar *line = out.scanLine(y);
        std::fill(line, line + out.bytesPerLine(), 0);
        for (int x = 0; x < gray.cols; ++x) {
            const int bit = g[x] < 128 ? darkBit : 1 - darkBit;
            if (bit)
                line[x >> 3] |= uchar(lsb ? 1 << (x & 7) : 0x80 >> (x & 7));
        }
    }
    return out;
}

} // namespace

QImage warpToRectangle(const QImage &image, const std::array<QPointF, 4> &corners, QSize size)
{
    if (image.isNull() || size.width() < 1 || size.height() < 1)
        return {};
    const cv::Point2f rect[4] = {{0, 0},
                                 {float(size.width()), 0},
                                 {float(size.width()), float(size.height())},
                                 {0, float(size.height())}};
    cv::Point2f quad[4];
    for (int k = 0; k < 4; ++k)
        quad[k] = cv::Point2f(float(corners[k].x()), float(corners[k].y()));
    // Destination to source over continuous coordinates, then shifted to pixel centres.
    const cv::Matx33d toSource(cv::getPerspectiveTransform(rect, quad));
    const cv::Matx33d toCentre(1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    const cv::Matx33d fromCentre(1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    const cv::Matx33d m = toCentre * toSource * fromCentre;

    const QImage::Format format = image.format();
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        const cv::Mat gray = grayImage(image);
        cv::Mat out(size.height(), size.width(), CV_8UC1);
        warp(gray, out, m);
        return toMono(out, image);
    }
    const QImage src =
        bytesPerPixel(format) > 0
            ? image
            : image.convertToFormat(image.isGrayscale()       ? QImage::Format_Grayscale8
                                    : image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB888);
    QImage out(size, src.format());
    if (out.isNull())
        return out;
    cv::Mat dst = view(out);
    warp(view(src), dst, m);
    return out;
}

} // namespace imaging
