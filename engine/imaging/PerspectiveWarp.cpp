#include "engine/imaging/PerspectiveWarp.h"

#include "engine/imaging/Avx2.h"
#include "engine/imaging/GrayThumbnail.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace imaging {
namespace {

// Source coordinates are computed exactly every kSpan pixels and linearly in between, in
// 16.16 fixed point; over such a span a page's perspective is linear to far below a pixel.
constexpr int kSpan = 32;
// How far ahead along a row the source is prefetched, in pixels.
constexpr int kPrefetchAhead = 4 * kSpan;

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

#if IMAGING_AVX2
// Two destination pixels per register, one in each 128-bit half, computed exactly as
// bilinear<CN> does: each source row's neighbour pair as 16-bit lanes weighted (256 - fx, fx),
// then the two rows' sums, offset into 16 bits, weighted (256 - fy, fy). Byte shuffles are
// kept few, as they all compete for one execution port.
template <int CN>
IMAGING_AVX2_FUNCTION inline __m256i neighbourPairs(const uint8_t *a, const uint8_t *b)
{
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(b)), 1);
    // Channel c of both pixels: bytes c and c + CN.
    constexpr char g = CN == 4 ? 3 : -1, h = CN == 4 ? 7 : -1;
    constexpr char n = CN;
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, -1, n, -1, 1, -1, n + 1, -1, 2, -1, n + 2, -1,
                                                   g, -1, h, -1, 0, -1, n, -1, 1, -1, n + 1, -1, 2,
                                                   -1, n + 2, -1, g, -1, h, -1));
}

template <int CN>
IMAGING_AVX2_FUNCTION inline __m256i twoPixels(const uint8_t *src, size_t step, int a, int b,
                                               __m256i wx, __m256i wy)
{
    const __m256i offset = _mm256_set1_epi32(1 << 15), low = _mm256_set1_epi32(0xffff);
    const uint8_t *pa = src + a, *pb = src + b;
    const __m256i top = _mm256_sub_epi32(_mm256_madd_epi16(neighbourPairs<CN>(pa, pb), wx), offset);
    const __m256i bottom =
        _mm256_sub_epi32(_mm256_madd_epi16(neighbourPairs<CN>(pa + step, pb + step), wx), offset);
    const __m256i both = _mm256_or_si256(_mm256_and_si256(top, low), _mm256_slli_epi32(bottom, 16));
    const __m256i rounded =
        _mm256_add_epi32(_mm256_madd_epi16(both, wy), _mm256_set1_epi32((1 << 23) + (1 << 15)));
    return _mm256_srli_epi32(rounded, 16);
}

// Byte offsets of pixels (px, py).
IMAGING_AVX2_FUNCTION inline __m256i pixelOffsets(__m256i px, __m256i py, __m256i rowBytes,
                                                  __m256i pixelBytes)
{
    return _mm256_add_epi32(_mm256_mullo_epi32(py, rowBytes), _mm256_mullo_epi32(px, pixelBytes));
}

// The eight offsets to scalars, two at a time (fewer shuffles than one by one).
IMAGING_AVX2_FUNCTION inline void unpackOffsets(__m256i v, int *to)
{
    const __m128i low = _mm256_castsi256_si128(v), high = _mm256_extracti128_si256(v, 1);
    const uint64_t pairs[4] = {
        uint64_t(_mm_cvtsi128_si64(low)), uint64_t(_mm_extract_epi64(low, 1)),
        uint64_t(_mm_cvtsi128_si64(high)), uint64_t(_mm_extract_epi64(high, 1))};
    for (int k = 0; k < 4; ++k) {
        to[2 * k] = int(uint32_t(pairs[k]));
        to[2 * k + 1] = int(uint32_t(pairs[k] >> 32));
    }
}

// n pixels (a multiple of 8) of a span whose every neighbour lies inside the source, with
// room for 16-byte loads; coordinates and offsets fit 32 bits.
template <int CN>
IMAGING_AVX2_FUNCTION void spanAvx2(const cv::Mat &src, int64_t x, int64_t y, int64_t dx,
                                    int64_t dy, int n, uint8_t *out)
{
    const size_t step = src.step;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(int(x)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dx))));
    __m256i vy = _mm256_add_epi32(_mm256_set1_epi32(int(y)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dy))));
    const __m256i stepX = _mm256_set1_epi32(int(dx * 8)), stepY = _mm256_set1_epi32(int(dy * 8));
    const __m256i rowBytes = _mm256_set1_epi32(int(step)), pixelBytes = _mm256_set1_epi32(CN);
    const __m256i fraction = _mm256_set1_epi32(255), whole = _mm256_set1_epi32(256);
    const __m256i one = _mm256_set1_epi32(1);
    // Pixel k of the eight goes to the low half of register k, pixel k + 4 to its high half.
    const __m256i firstPick = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4);
    // After merging, half h holds channel c of its four pixels in 32-bit lane c: to pixels.
    const __m256i toPixels =
        CN == 4 ? _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8,
                                   12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15)
                : _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1, 0, 4, 8, 1,
                                   5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
    // The source under the pixels kAhead further on is prefetched; row by row a turned page
    // crosses source rows faster than the processor's own prefetcher follows.
    constexpr int kAhead = 64;
    const __m256i aheadX = _mm256_set1_epi32(int(dx * kAhead));
    const __m256i aheadY = _mm256_set1_epi32(int(dy * kAhead));
    const __m256i lastRow = _mm256_set1_epi32(src.rows - 2),
                  lastColumn = _mm256_set1_epi32(src.cols - 1);
    int at[8];
    for (int i = 0; i < n; i += 8, out += 8 * CN) {
        {
            const __m256i px = _mm256_min_epi32(
                lastColumn, _mm256_max_epi32(_mm256_setzero_si256(),
                                             _mm256_srai_epi32(_mm256_add_epi32(vx, aheadX), 16)));
            const __m256i py = _mm256_min_epi32(
                lastRow, _mm256_max_epi32(_mm256_setzero_si256(),
                                          _mm256_srai_epi32(_mm256_add_epi32(vy, aheadY), 16)));
            const __m256i ahead = pixelOffsets(px, py, rowBytes, pixelBytes);
            const uint8_t *p0 = src.data + _mm256_cvtsi256_si32(ahead);
            const uint8_t *p4 = src.data + _mm_cvtsi128_si32(_mm256_extracti128_si256(ahead, 1));
            __builtin_prefetch(p0);
            __builtin_prefetch(p0 + step);
            __builtin_prefetch(p4);
            __builtin_prefetch(p4 + step);
        }
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(vx, 8), fraction);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(vy, 8), fraction);
        // Weight pairs: 256 - f in the low 16 bits, f in the high ones.
        const __m256i wx = _mm256_or_si256(_mm256_slli_epi32(fx, 16), _mm256_sub_epi32(whole, fx));
        const __m256i wy = _mm256_or_si256(_mm256_slli_epi32(fy, 16), _mm256_sub_epi32(whole, fy));
        unpackOffsets(pixelOffsets(_mm256_srli_epi32(vx, 16), _mm256_srli_epi32(vy, 16), rowBytes,
                                   pixelBytes),
                      at);
        vx = _mm256_add_epi32(vx, stepX);
        vy = _mm256_add_epi32(vy, stepY);
        __m256i pick = firstPick, merged = _mm256_setzero_si256();
        for (int k = 0; k < 4; ++k, pick = _mm256_add_epi32(pick, one)) {
            const __m256i pixels = twoPixels<CN>(src.data, step, at[k], at[k + 4],
                                                 _mm256_permutevar8x32_epi32(wx, pick),
                                                 _mm256_permutevar8x32_epi32(wy, pick));
            merged = _mm256_or_si256(merged, _mm256_slli_epi32(pixels, 8 * k));
        }
        const __m256i bytes = _mm256_shuffle_epi8(merged, toPixels);
        if constexpr (CN == 4) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), bytes);
        } else { // 12 bytes from each half; the low half's 4 spare bytes are overwritten
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(bytes));
            const __m128i high = _mm256_extracti128_si256(bytes, 1);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 12), high);
            const uint32_t last = uint32_t(_mm_extract_epi32(high, 2));
            std::memcpy(out + 20, &last, 4);
        }
    }
}
#endif

// std::llround without the library call: the truncated value is exact and so is the fraction
// left, for every magnitude the warp can meet; others go to std::llround.
inline int64_t roundedHalfAway(double v)
{
    if (!(std::abs(v) < 0x1p52))
        return std::llround(v);
    const int64_t whole = int64_t(v);
    const double fraction = v - double(whole);
    return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

// Fills rows [r0, r1) of dst; m maps a destination pixel centre to a source pixel centre.
template <int CN>
void warpRows(const cv::Mat &src, cv::Mat &dst, const cv::Matx33d &m, int r0, int r1)
{
    const int sw = src.cols, sh = src.rows;
    const size_t step = src.step;
    const int64_t maxX = int64_t(sw - 1) << 16, maxY = int64_t(sh - 1) << 16;
#if IMAGING_AVX2
    // The vector spans load 16 bytes from each neighbour pair, so they keep clear of the row's
    // last columns; their coordinates and offsets are 32-bit.
    const bool vector = (CN == 3 || CN == 4) && hasAvx2() && sw < (1 << 14) &&
                        double(sh) * double(step) < double(INT_MAX);
    const int64_t maxVectorX = int64_t(sw - (CN == 3 ? 5 : 3)) << 16;
#endif
    auto map = [&](double u, double v, double &x, double &y) {
        const double z = m(2, 0) * u + m(2, 1) * v + m(2, 2);
        x = (m(0, 0) * u + m(0, 1) * v + m(0, 2)) / z;
        y = (m(1, 0) * u + m(1, 1) * v + m(1, 2)) / z;
    };
    // Rows of a turned page cross many source rows, more than the processor's prefetcher
    // follows: the source under the pixels a few spans ahead, extrapolated from this span, is
    // asked for early (the vector spans do so themselves).
    auto prefetch = [&](double x, double y) {
        if (!(x >= 0 && y >= 0 && x < sw - 1 && y < sh - 1))
            return;
        const uint8_t *p = src.data + size_t(y) * step + size_t(x) * CN;
        const size_t reach = std::min<size_t>(64, size_t(sw - 1 - int(x)) * CN);
        __builtin_prefetch(p);
        __builtin_prefetch(p + reach);
        __builtin_prefetch(p + step);
        __builtin_prefetch(p + step + reach);
    };
    for (int v = r0; v < r1; ++v) {
        uint8_t *out = dst.ptr<uint8_t>(v);
        double xb, yb; // a span's end is the next one's start
        map(0, v, xb, yb);
        for (int u0 = 0; u0 < dst.cols; u0 += kSpan) {
            const int n = std::min(kSpan, dst.cols - u0);
            const double xa = xb, ya = yb;
            map(u0 + n, v, xb, yb);
            int64_t x = roundedHalfAway(xa * 65536), y = roundedHalfAway(ya * 65536);
            const int64_t dx = roundedHalfAway((xb - xa) * 65536 / n);
            const int64_t dy = roundedHalfAway((yb - ya) * 65536 / n);
            const int64_t xe = x + dx * (n - 1), ye = y + dy * (n - 1);
            uint8_t *o = out + size_t(u0) * CN;
            // Both ends inside (and so the whole span): no clamping per pixel.
            if (std::min(x, xe) >= 0 && std::min(y, ye) >= 0 && std::max(x, xe) < maxX &&
                std::max(y, ye) < maxY) {
                int i = 0;
#if IMAGING_AVX2
                if constexpr (CN == 3 || CN == 4) {
                    if (vector && std::max(x, xe) < maxVectorX) {
                        i = n & ~7;
                        spanAvx2<CN>(src, x, y, dx, dy, i, o);
                        x += dx * i;
                        y += dy * i;
                        o += size_t(i) * CN;
                    }
                }
#endif
                if (i == 0 && u0 + kPrefetchAhead < dst.cols) {
                    const double ahead = double(kPrefetchAhead) / n;
                    prefetch(xa + (xb - xa) * ahead, ya + (yb - ya) * ahead);
                }
                for (; i < n; ++i, x += dx, y += dy, o += CN)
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
