#include "engine/imaging/GrayThumbnail.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace imaging {
namespace {

// The image itself when GrayRows reads its format, else a copy in gray or RGB888.
QImage readable(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            return image;
        return image.convertToFormat(QImage::Format_RGB888);
    default:
        return image.convertToFormat(image.isGrayscale() ? QImage::Format_Grayscale8
                                                         : QImage::Format_RGB888);
    }
}

// Rows of a readable image as 8-bit luma, converted a block of rows at a time. Rows must be
// asked for in ascending order (repeats allowed); a row's pointer is valid until the next call.
class GrayRows {
public:
    explicit GrayRows(const QImage &image) : m_image(image)
    {
        constexpr bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
        switch (m_image.format()) {
        case QImage::Format_RGB888:
            m_code = cv::COLOR_RGB2GRAY;
            m_channels = 3;
            break;
        case QImage::Format_BGR888:
            m_code = cv::COLOR_BGR2GRAY;
            m_channels = 3;
            break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
            m_code = little ? cv::COLOR_BGRA2GRAY : -1;
            m_channels = 4;
            break;
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            m_code = cv::COLOR_RGBA2GRAY;
            m_channels = 4;
            break;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            m_mono = true;
            for (int bit = 0; bit < 2; ++bit)
                m_monoGray[bit] = bit < m_image.colorCount() ? uint8_t(qGray(m_image.color(bit)))
                                                             : uint8_t(bit == 0 ? 0 : 255);
            break;
        default: // Grayscale8
            break;
        }
        if (m_code >= 0 || m_mono)
            m_block.create(kBlock, m_image.width(), CV_8UC1);
    }

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    const uint8_t *row(int y)
    {
        if (m_code < 0 && !m_mono)
            return m_image.constScanLine(y);
        if (m_first < 0 || y < m_first || y >= m_first + kBlock) {
            m_first = y;
            const int n = std::min(kBlock, m_image.height() - y);
            if (m_mono)
                unpack(y, n);
            else
                cv::cvtColor(cv::Mat(n, m_image.width(), CV_8UC(m_channels),
                                     const_cast<uchar *>(m_image.constScanLine(y)),
                                     size_t(m_image.bytesPerLine())),
                             m_block.rowRange(0, n), m_code);
        }
        return m_block.ptr<uint8_t>(y - m_first);
    }

private:
    static constexpr int kBlock = 16;

    void unpack(int y0, int n)
    {
        const bool lsb = m_image.format() == QImage::Format_MonoLSB;
        const int w = m_image.width();
        for (int i = 0; i < n; ++i) {
            const uchar *line = m_image.constScanLine(y0 + i);
            uint8_t *out = m_block.ptr<uint8_t>(i);
            for (int x = 0; x < w; ++x) {
                const int shift = lsb ? (x & 7) : 7 - (x & 7);
                out[x] = m_monoGray[(line[x >> 3] >> shift) & 1];
            }
        }
    }

    QImage m_image;
    int m_code = -1;
    int m_channels = 1;
    bool m_mono = false;
    uint8_t m_monoGray[2] = {0, 255}; // Qt's own table when an image has none
    cv::Mat m_block;
    int m_first = -1;
};

// How much of source pixel `src` an output cell covers, in 1/256 of a pixel.
struct Tap {
    int src;
    uint32_t weight;
};

// For each of n output cells over `extent` source pixels: its taps and its total weight.
struct Cells {
    std::vector<Tap> taps;
    std::vector<size_t> begin; // taps of cell i: [begin[i], begin[i + 1])
    std::vector<uint64_t> weight;

    Cells(int extent, int n) : begin(n + 1), weight(n)
    {
        auto edge = [&](int i) { return (int64_t(extent) * 256 * i + n / 2) / n; };
        for (int i = 0; i < n; ++i) {
            const int64_t lo = edge(i), hi = edge(i + 1);
            begin[i] = taps.size();
            weight[i] = uint64_t(hi - lo);
            for (int64_t p = lo >> 8; p <= (hi - 1) >> 8 && p < extent; ++p) {
                const int64_t overlap = std::min(hi, (p + 1) * 256) - std::max(lo, p * 256);
                if (overlap > 0)
                    taps.push_back({int(p), uint32_t(overlap)});
            }
        }
        begin[n] = taps.size();
    }
};

// Adds one gray row, weighted, to the column sums. A weight is at most 256, so each product
// fits 16 bits (which the vectoriser multiplies fastest).
void accumulate(uint32_t *__restrict acc, const uint8_t *__restrict src, int n, uint16_t weight)
{
    for (int i = 0; i < n; ++i)
        acc[i] += uint16_t(uint16_t(src[i]) * weight);
}

} // namespace

cv::Mat grayThumbnail(const QImage &image, cv::Size size)
{
    if (image.isNull() || size.width < 1 || size.height < 1)
        return {};
    const QImage source = readable(image);
    const int w = source.width();
    const Cells rows(source.height(), size.height), cols(w, size.width);
    std::vector<double> colScale(size.width);
    for (int c = 0; c < size.width; ++c)
        colScale[c] = 1.0 / double(cols.weight[c]);

    cv::Mat out(size, CV_8UC1);
    // Bands of output rows are independent: each reads its own source rows.
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range &band) {
        GrayRows gray(source);
        std::vector<uint32_t> acc(static_cast<size_t>(w));
        for (int r = band.start; r < band.end; ++r) {
            std::fill(acc.begin(), acc.end(), 0u);
            for (size_t t = rows.begin[r]; t < rows.begin[r + 1]; ++t)
                accumulate(acc.data(), gray.row(rows.taps[t].src), w,
                           uint16_t(rows.taps[t].weight));
            uint8_t *dst = out.ptr<uint8_t>(r);
            const double rowScale = 1.0 / double(rows.weight[r]);
            for (int c = 0; c < size.width; ++c) {
                uint64_t sum = 0;
                for (size_t t = cols.begin[c]; t < cols.begin[c + 1]; ++t)
                    sum += uint64_t(acc[size_t(cols.taps[t].src)]) * cols.taps[t].weight;
                const double mean = double(sum) * rowScale * colScale[c];
                dst[c] = uint8_t(std::min(255.0, mean + 0.5));
            }
        }
    });
    return out;
}

cv::Mat grayImage(const QImage &image)
{
    if (image.isNull())
        return {};
    GrayRows gray(readable(image));
    cv::Mat out(gray.height(), gray.width(), CV_8UC1);
    for (int y = 0; y < gray.height(); ++y)
        std::copy_n(gray.row(y), gray.width(), out.ptr<uint8_t>(y));
    return out;
}

} // namespace imaging
