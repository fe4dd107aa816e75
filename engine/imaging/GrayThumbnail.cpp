#include "engine/imaging/GrayThumbnail.h"

#include "engine/imaging/Avx2.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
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

// 8-bit luma exactly as OpenCV's colour conversion computes it: 15-bit weights of R, G and B,
// rounded. c0…c2 weight the pixel's first three bytes.
struct LumaWeights {
    int c0, c1, c2;
};
constexpr LumaWeights kRgbFirst{9798, 19235, 3735}, kBgrFirst{3735, 19235, 9798};

inline uint8_t luma(const uint8_t *p, LumaWeights w)
{
    return uint8_t((p[0] * w.c0 + p[1] * w.c1 + p[2] * w.c2 + (1 << 14)) >> 15);
}

#if IMAGING_AVX2
// Eight pixels of CN bytes at p, four in each 128-bit half (three-byte pixels packed in its
// first 12 bytes), taken to luma: (byte 0, byte 1) and (byte 2, 1) as 16-bit pairs against
// (c0, c1) and (c2, rounding), one 32-bit lane each.
template <int CN>
IMAGING_AVX2_FUNCTION inline __m256i lumaLanes(const uint8_t *p, __m256i first, __m256i second)
{
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    if constexpr (CN == 3) // 24 bytes: the first four pixels to the low half, four to the high
        v = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0));
    constexpr char a = 0, b = CN, c = 2 * CN, d = 3 * CN;
    const __m256i pair01 =
        _mm256_shuffle_epi8(v, _mm256_setr_epi8(a, -1, a + 1, -1, b, -1, b + 1, -1, c, -1, c + 1,
                                                -1, d, -1, d + 1, -1, a, -1, a + 1, -1, b, -1,
                                                b + 1, -1, c, -1, c + 1, -1, d, -1, d + 1, -1));
    const __m256i pair2 = _mm256_or_si256(
        _mm256_shuffle_epi8(v, _mm256_setr_epi8(a + 2, -1, -1, -1, b + 2, -1, -1, -1, c + 2, -1, -1,
                                                -1, d + 2, -1, -1, -1, a + 2, -1, -1, -1, b + 2, -1,
                                                -1, -1, c + 2, -1, -1, -1, d + 2, -1, -1, -1)),
        _mm256_set1_epi32(1 << 16));
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(pair01, first), _mm256_madd_epi16(pair2, second)), 15);
}

// The kernels read the image as one stream, which the processor's own prefetcher follows too
// slowly: they ask for the bytes 2 KiB ahead. A prefetch never faults, so it may reach past the
// image's end.
inline void prefetchAhead(const uint8_t *p)
{
    _mm_prefetch(reinterpret_cast<const char *>(uintptr_t(p) + 2048), _MM_HINT_T0);
}
#endif

// Adds one gray row, weighted, to the column sums. A weight is at most 256, so each product
// fits 16 bits (which the vectoriser multiplies fastest).
void addRow(uint32_t *__restrict acc, const uint8_t *__restrict src, int n, uint16_t weight)
{
    for (int i = 0; i < n; ++i)
        acc[i] += uint16_t(uint16_t(src[i]) * weight);
}

#if IMAGING_AVX2
IMAGING_AVX2_FUNCTION void addRowAvx2(uint32_t *__restrict acc, const uint8_t *__restrict src,
                                      int n, uint16_t weight)
{
    const __m256i w = _mm256_set1_epi16(short(weight));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        prefetchAhead(src + i);
        const __m256i products = _mm256_mullo_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i))), w);
        __m256i *low = reinterpret_cast<__m256i *>(acc + i), *high = low + 1;
        _mm256_storeu_si256(
            low, _mm256_add_epi32(_mm256_loadu_si256(low),
                                  _mm256_cvtepu16_epi32(_mm256_castsi256_si128(products))));
        _mm256_storeu_si256(
            high, _mm256_add_epi32(_mm256_loadu_si256(high),
                                   _mm256_cvtepu16_epi32(_mm256_extracti128_si256(products, 1))));
    }
    addRow(acc + i, src + i, n - i, weight);
}
#else
constexpr auto addRowAvx2 = addRow;
#endif

#if IMAGING_AVX2
IMAGING_AVX2_FUNCTION inline void addSums(uint32_t *to, __m256i v)
{
    __m256i *sums = reinterpret_cast<__m256i *>(to);
    _mm256_storeu_si256(sums, _mm256_add_epi32(_mm256_loadu_si256(sums), v));
}

// Luma of a row added, weighted, to the column sums, without an 8-bit row in between; with
// kTwo to a second set of sums as well, with its own weight.
template <int CN, bool kTwo>
IMAGING_AVX2_FUNCTION void accumulateLumaAvx2(const uint8_t *__restrict src, int width,
                                              LumaWeights w, uint32_t *__restrict acc,
                                              uint16_t weight, uint32_t *__restrict acc2,
                                              uint16_t weight2)
{
    const __m256i first = _mm256_set1_epi32((w.c1 << 16) | w.c0);
    const __m256i second = _mm256_set1_epi32(((1 << 14) << 16) | w.c2);
    // Luma fills the low 16 bits of each lane: a multiply-add with (weight, 0) weights it.
    const __m256i weights = _mm256_set1_epi32(weight), weights2 = _mm256_set1_epi32(weight2);
    int x = 0;
    for (; (x + 8) * CN + (CN == 3 ? 8 : 0) <= width * CN; x += 8) {
        prefetchAhead(src + x * CN);
        const __m256i lumas = lumaLanes<CN>(src + x * CN, first, second);
        addSums(acc + x, _mm256_madd_epi16(lumas, weights));
        if constexpr (kTwo)
            addSums(acc2 + x, _mm256_madd_epi16(lumas, weights2));
    }
    for (; x < width; ++x) {
        const uint16_t value = luma(src + x * CN, w);
        acc[x] += uint16_t(value * weight);
        if constexpr (kTwo)
            acc2[x] += uint16_t(value * weight2);
    }
}
#endif

// Rows of a readable image as 8-bit luma, converted a block of rows at a time, or added straight
// to column sums. Rows must be asked for in ascending order (repeats allowed); a row's pointer
// is valid until the next call.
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
            m_blueFirst = true;
            break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
            m_code = little ? cv::COLOR_BGRA2GRAY : -1;
            m_channels = 4;
            m_blueFirst = true;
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

    // Adds row y's luma times weight to acc, one sum per column, and when acc2 is given times
    // weight2 to acc2.
    void accumulate(int y, uint32_t *acc, uint16_t weight, uint32_t *acc2 = nullptr,
                    uint16_t weight2 = 0)
    {
#if IMAGING_AVX2
        if (m_code >= 0 && m_avx2) {
            const uint8_t *line = m_image.constScanLine(y);
            const LumaWeights w = m_blueFirst ? kBgrFirst : kRgbFirst;
            const int width = m_image.width();
            if (m_channels == 3)
                (acc2 ? accumulateLumaAvx2<3, true>
                      : accumulateLumaAvx2<3, false>)(line, width, w, acc, weight, acc2, weight2);
            else
                (acc2 ? accumulateLumaAvx2<4, true>
                      : accumulateLumaAvx2<4, false>)(line, width, w, acc, weight, acc2, weight2);
            return;
        }
#endif
        const auto add = m_avx2 ? addRowAvx2 : addRow;
        const uint8_t *gray = row(y);
        add(acc, gray, m_image.width(), weight);
        if (acc2)
            add(acc2, gray, m_image.width(), weight2);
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
    bool m_blueFirst = false;
    bool m_avx2 = hasAvx2();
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

// For each of n output cells over `extent` source pixels: its taps and its total weight. A
// cell's taps are consecutive pixels; `first` and `spread` give them again as weights per cell
// from its first pixel on, `stride` apart (at least the largest tap count, `span`, and at
// least 8), padded with zero weights.
struct Cells {
    std::vector<Tap> taps;
    std::vector<size_t> begin; // taps of cell i: [begin[i], begin[i + 1])
    std::vector<uint64_t> weight;
    std::vector<int> first;
    std::vector<uint32_t> spread; // cell i: [i * stride, (i + 1) * stride)
    size_t span = 1, stride = 8;

    Cells(int extent, int n) : begin(n + 1), weight(n), first(n)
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
            span = std::max(span, taps.size() - begin[i]);
        }
        begin[n] = taps.size();
        stride = std::max(span, stride);
        spread.assign(size_t(n) * stride, 0);
        for (int i = 0; i < n; ++i) {
            first[i] = begin[i] < begin[i + 1] ? taps[begin[i]].src : 0;
            for (size_t t = begin[i]; t < begin[i + 1]; ++t)
                spread[size_t(i) * stride + size_t(taps[t].src - first[i])] = taps[t].weight;
        }
    }
};

// One thumbnail row from its column sums: each cell's weighted sum over its columns, divided
// by the cell's area and rounded. Every cell sums the same number of columns, kSpan when it is
// known when compiling (0: cols.span), so there is no branch to mispredict.
template <size_t kSpan>
void reduceColumns(const uint32_t *__restrict acc, const Cells &cols,
                   const double *__restrict colScale, double rowScale, uint8_t *__restrict dst)
{
    const size_t span = kSpan ? kSpan : cols.span, n = cols.first.size();
    const int *first = cols.first.data();
    const uint32_t *weights = cols.spread.data();
    for (size_t c = 0; c < n; ++c, weights += cols.stride) {
        const uint32_t *column = acc + first[c];
        uint64_t sum = 0;
        for (size_t i = 0; i < span; ++i)
            sum += uint64_t(column[i]) * weights[i];
        const double rounded = double(sum) * rowScale * colScale[c] + 0.5;
        dst[c] = uint8_t(rounded < 255.0 ? rounded : 255.0);
    }
}

using ColumnReduction = void (*)(const uint32_t *, const Cells &, const double *, double,
                                 uint8_t *);

#if IMAGING_AVX2
// A cell of at most 8 columns: its 8 sums times its 8 weights as four 64-bit partial sums.
IMAGING_AVX2_FUNCTION inline __m256i cellProducts(const uint32_t *acc, const uint32_t *weights)
{
    const __m256i sums = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(acc));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights));
    // 64-bit products of the even lanes and of the odd ones.
    return _mm256_add_epi64(_mm256_mul_epu32(sums, w), _mm256_mul_epu32(_mm256_srli_epi64(sums, 32),
                                                                        _mm256_srli_epi64(w, 32)));
}

// reduceColumns for cells of at most 8 columns whose sums stay below 2^52: four cells at a time,
// their sums converted to double exactly and scaled as the scalar code does.
IMAGING_AVX2_FUNCTION void reduceColumnsAvx2(const uint32_t *__restrict acc, const Cells &cols,
                                             const double *__restrict colScale, double rowScale,
                                             uint8_t *__restrict dst)
{
    const size_t n = cols.first.size();
    const int *first = cols.first.data();
    const uint32_t *weights = cols.spread.data();
    const __m256i exponent = _mm256_set1_epi64x(0x4330000000000000); // 2^52
    const __m256d two52 = _mm256_set1_pd(0x1p52), row = _mm256_set1_pd(rowScale);
    const __m256d half = _mm256_set1_pd(0.5), top = _mm256_set1_pd(255.0);
    size_t c = 0;
    for (; c + 4 <= n; c += 4, weights += 32) {
        const __m256i p0 = cellProducts(acc + first[c], weights);
        const __m256i p1 = cellProducts(acc + first[c + 1], weights + 8);
        const __m256i p2 = cellProducts(acc + first[c + 2], weights + 16);
        const __m256i p3 = cellProducts(acc + first[c + 3], weights + 24);
        const __m256i p01 =
            _mm256_add_epi64(_mm256_unpacklo_epi64(p0, p1), _mm256_unpackhi_epi64(p0, p1));
        const __m256i p23 =
            _mm256_add_epi64(_mm256_unpacklo_epi64(p2, p3), _mm256_unpackhi_epi64(p2, p3));
        const __m256i sums = _mm256_add_epi64(_mm256_permute2x128_si256(p01, p23, 0x20),
                                              _mm256_permute2x128_si256(p01, p23, 0x31));
        const __m256d exact =
            _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(sums, exponent)), two52);
        const __m256d rounded = _mm256_add_pd(
            _mm256_mul_pd(_mm256_mul_pd(exact, row), _mm256_loadu_pd(colScale + c)), half);
        const __m128i values = _mm256_cvttpd_epi32(_mm256_min_pd(rounded, top));
        const __m128i words = _mm_packs_epi32(values, values);
        const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        std::memcpy(dst + c, &bytes, 4);
    }
    for (; c < n; ++c, weights += 8) {
        const __m256i products = cellProducts(acc + first[c], weights);
        const __m128i pair =
            _mm_add_epi64(_mm256_castsi256_si128(products), _mm256_extracti128_si256(products, 1));
        const int64_t sum = _mm_cvtsi128_si64(pair) + _mm_extract_epi64(pair, 1);
        const __m128d rounded = _mm_set_sd(double(sum) * rowScale * colScale[c] + 0.5);
        dst[c] = uint8_t(_mm_cvttsd_si32(_mm_min_sd(rounded, _mm_set_sd(255.0))));
    }
}
#endif

ColumnReduction columnReduction(const Cells &cols, const Cells &rows)
{
#if IMAGING_AVX2
    const double largestSum = 255.0 *
                              double(*std::max_element(rows.weight.begin(), rows.weight.end())) *
                              double(*std::max_element(cols.weight.begin(), cols.weight.end()));
    if (cols.stride == 8 && largestSum < 0x1p52 && hasAvx2())
        return reduceColumnsAvx2;
#endif
    // Downscaling to a thumbnail spans a handful of columns a cell.
    static constexpr ColumnReduction fixed[] = {
        reduceColumns<0>,  reduceColumns<1>,  reduceColumns<2>, reduceColumns<3>, reduceColumns<4>,
        reduceColumns<5>,  reduceColumns<6>,  reduceColumns<7>, reduceColumns<8>, reduceColumns<9>,
        reduceColumns<10>, reduceColumns<11>, reduceColumns<12>};
    return cols.span < std::size(fixed) ? fixed[cols.span] : reduceColumns<0>;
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

    const ColumnReduction reduce = columnReduction(cols, rows);
    cv::Mat out(size, CV_8UC1);
    // Bands of output rows are independent: each reads its own source rows.
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range &band) {
        GrayRows gray(source);
        // Columns past the last one stay 0 for the padded weights of the last cells.
        std::vector<uint32_t> acc(size_t(w) + cols.stride);
        std::vector<uint32_t> next(acc.size());
        bool begun = false; // next holds the first source row of cell r
        for (int r = band.start; r < band.end; ++r) {
            if (begun)
                std::swap(acc, next);
            else
                std::fill_n(acc.begin(), w, 0u);
            const size_t end = rows.begin[r + 1];
            for (size_t t = rows.begin[r] + (begun ? 1 : 0); t < end; ++t) {
                const Tap &tap = rows.taps[t];
                // A cell's last source row is often the next cell's first: both sums at once.
                begun = t + 1 == end && r + 1 < band.end && end < rows.begin[r + 2] &&
                        rows.taps[end].src == tap.src;
                if (begun) {
                    std::fill_n(next.begin(), w, 0u);
                    gray.accumulate(tap.src, acc.data(), uint16_t(tap.weight), next.data(),
                                    uint16_t(rows.taps[end].weight));
                } else {
                    gray.accumulate(tap.src, acc.data(), uint16_t(tap.weight));
                }
            }
            reduce(acc.data(), cols, colScale.data(), 1.0 / double(rows.weight[r]),
                   out.ptr<uint8_t>(r));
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
