#include "workspace/ThumbnailCache.h"

#include <QPointer>
#include <QThread>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

bool isGray(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

// A page image read row by row as one (gray) or three (red, green, blue) bytes a pixel.
class RowReader {
public:
    explicit RowReader(const QImage &image) : m_image(image), m_table(image.colorTable())
    {
        const QImage::Format f = image.format();
        const bool mono = f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
        if (mono) {
            m_zero = m_table.value(0, qRgb(0, 0, 0));
            m_one = m_table.value(1, qRgb(255, 255, 255));
        }
        m_channels =
            f == QImage::Format_Grayscale8 || (mono && isGray(m_zero) && isGray(m_one)) ? 1 : 3;
        m_row.resize(size_t(m_channels) * size_t(image.width()));
    }

    int channels() const { return m_channels; }

    const uchar *row(int y)
    {
        const int width = m_image.width();
        const uchar *line = m_image.constScanLine(y);
        uchar *out = m_row.data();
        switch (m_image.format()) {
        case QImage::Format_RGB888:
        case QImage::Format_Grayscale8:
            return line;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: {
            const bool msb = m_image.format() == QImage::Format_Mono;
            for (int x = 0; x < width; ++x) {
                const int bit =
                    msb ? (line[x >> 3] >> (7 - (x & 7))) & 1 : (line[x >> 3] >> (x & 7)) & 1;
                const QRgb c = bit ? m_one : m_zero;
                if (m_channels == 1) {
                    out[x] = uchar(qRed(c));
                } else {
                    out[3 * x] = uchar(qRed(c));
                    out[3 * x + 1] = uchar(qGreen(c));
                    out[3 * x + 2] = uchar(qBlue(c));
                }
            }
            return out;
        }
        default: {
            // 32-bit pixels (render converts the rest first); alpha is left out.
            const auto *pixels = reinterpret_cast<const QRgb *>(line);
            for (int x = 0; x < width; ++x) {
                out[3 * x] = uchar(qRed(pixels[x]));
                out[3 * x + 1] = uchar(qGreen(pixels[x]));
                out[3 * x + 2] = uchar(qBlue(pixels[x]));
            }
            return out;
        }
        }
    }

private:
    const QImage &m_image;
    QList<QRgb> m_table;
    QRgb m_zero = 0, m_one = 0;
    int m_channels = 3;
    std::vector<uchar> m_row;
};

bool readable(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// A picture in floating point: width × height pixels of channels values each.
struct Plane {
    int width = 0, height = 0, channels = 1;
    std::vector<float> values;
    float *at(int x, int y) { return &values[(size_t(y) * width + x) * channels]; }
};

// The image in blocks of factor × factor pixels, each block's mean one pixel; a remainder of
// less than a block at the right and bottom edges is left out.
Plane blockMeans(const QImage &image, int factor)
{
    RowReader reader(image);
    Plane plane;
    plane.channels = reader.channels();
    plane.width = std::max(1, image.width() / factor);
    plane.height = std::max(1, image.height() / factor);
    factor = std::min({factor, image.width(), image.height()});
    plane.values.assign(size_t(plane.width) * plane.height * plane.channels, 0.0f);
    const int n = plane.width * plane.channels;
    std::vector<quint32> sums(static_cast<size_t>(n));
    for (int by = 0; by < plane.height; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = by * factor; y < (by + 1) * factor; ++y) {
            const uchar *row = reader.row(y);
            if (plane.channels == 1) {
                for (int bx = 0; bx < plane.width; ++bx) {
                    const uchar *p = row + size_t(bx) * factor;
                    quint32 s = 0;
                    for (int j = 0; j < factor; ++j)
                        s += p[j];
                    sums[size_t(bx)] += s;
                }
            } else {
                for (int bx = 0; bx < plane.width; ++bx) {
                    const uchar *p = row + size_t(3) * bx * factor;
                    quint32 r = 0, g = 0, b = 0;
                    for (int j = 0; j < factor; ++j, p += 3) {
                        r += p[0];
                        g += p[1];
                        b += p[2];
                    }
                    sums[size_t(3) * bx] += r;
                    sums[size_t(3) * bx + 1] += g;
                    sums[size_t(3) * bx + 2] += b;
                }
            }
        }
        const float area = float(factor) * float(factor);
        float *out = plane.at(0, by);
        for (int i = 0; i < n; ++i)
            out[i] = float(sums[size_t(i)]) / area;
    }
    return plane;
}

// How the cells of one axis fall onto the output cells when n cells become m (n >= m): cell i
// lies in output cell first[i] with the share weight[i] of its width, and the rest of it in the
// next one.
struct AxisShares {
    std::vector<int> first;
    std::vector<float> weight;

    AxisShares(int n, int m) : first(size_t(n)), weight(size_t(n))
    {
        const double scale = double(m) / n;
        for (int i = 0; i < n; ++i) {
            const double begin = i * scale;
            const double end = (i + 1) * scale;
            const int cell = std::min(m - 1, int(begin));
            first[size_t(i)] = cell;
            weight[size_t(i)] =
                end <= cell + 1 || cell + 1 >= m ? 1.0f : float((cell + 1 - begin) / scale);
        }
    }
};

// The plane scaled down to size, every output pixel the mean of the area it covers.
Plane areaMean(Plane &in, QSize size)
{
    Plane out;
    out.width = size.width();
    out.height = size.height();
    out.channels = in.channels;
    out.values.assign(size_t(out.width) * out.height * out.channels, 0.0f);
    const AxisShares columns(in.width, out.width);
    const AxisShares rows(in.height, out.height);
    const int c = in.channels;
    std::vector<float> line(size_t(out.width) * c);
    for (int y = 0; y < in.height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const float *px = in.at(0, y);
        for (int x = 0; x < in.width; ++x, px += c) {
            const float w = columns.weight[size_t(x)];
            float *to = &line[size_t(columns.first[size_t(x)]) * c];
            for (int k = 0; k < c; ++k)
                to[k] += w * px[k];
            if (w < 1.0f)
                for (int k = 0; k < c; ++k)
                    to[c + k] += (1.0f - w) * px[k];
        }
        const int r = rows.first[size_t(y)];
        const float w = rows.weight[size_t(y)];
        float *into = out.at(0, r);
        for (size_t i = 0; i < line.size(); ++i)
            into[i] += w * line[i];
        if (w < 1.0f) {
            float *next = out.at(0, r + 1);
            for (size_t i = 0; i < line.size(); ++i)
                next[i] += (1.0f - w) * line[i];
        }
    }
    const float area = float(double(in.width) / out.width * double(in.height) / out.height);
    for (float &v : out.values)
        v /= area;
    return out;
}

QImage toImage(const Plane &plane)
{
    QImage out(plane.width, plane.height, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const auto value = [](float v) { return std::clamp(int(v + 0.5f), 0, 255); };
    for (int y = 0; y < plane.height; ++y) {
        auto *dest = reinterpret_cast<QRgb *>(out.scanLine(y));
        const float *from = &plane.values[size_t(y) * plane.width * plane.channels];
        for (int x = 0; x < plane.width; ++x, from += plane.channels) {
            const int r = value(from[0]);
            dest[x] = plane.channels == 1 ? qRgb(r, r, r) : qRgb(r, value(from[1]), value(from[2]));
        }
    }
    return out;
}

} // namespace

ThumbnailCache::ThumbnailCache(QSize bound, QObject *parent)
    : QObject(parent), m_bound(bound.expandedTo(QSize(1, 1))),
      m_receiver(new QObject, [](QObject *receiver) { receiver->deleteLater(); })
{
    // Half the cores: painting on the GUI thread hands its larger fills to the global pool,
    // whose threads must find a free core at once.
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    m_pool.setObjectName(QStringLiteral("thumbnails"));
}

ThumbnailCache::~ThumbnailCache()
{
    // Pictures under way are dropped; those not yet begun are not drawn.
    m_pool.clear();
    m_pool.waitForDone();
}

QImage ThumbnailCache::render(const QImage &image, QSize bound)
{
    if (image.isNull() || bound.isEmpty())
        return {};
    const QSize target = image.size().scaled(bound, Qt::KeepAspectRatio).boundedTo(image.size());
    if (target.isEmpty())
        return {};
    // Rare formats are read through a copy.
    const QImage source =
        readable(image.format()) ? image : image.convertToFormat(QImage::Format_RGB888);
    if (source.isNull())
        return {};
    // Whole blocks first (sums of bytes), then the fractional rest. All on this thread: Qt's
    // own scaling would hand parts of it to the global pool.
    const int factor =
        std::max(1, std::min(source.width() / target.width(), source.height() / target.height()));
    Plane blocks = blockMeans(source, factor);
    const QSize blocked(blocks.width, blocks.height);
    return toImage(blocked == target ? blocks : areaMean(blocks, target.boundedTo(blocked)));
}

QImage ThumbnailCache::thumbnail(const ScannedPage &page)
{
    if (page.image.isNull())
        return {};
    const qint64 key = page.image.cacheKey();
    auto it = m_entries.find(page.id);
    if (it != m_entries.end() && it->imageKey == key)
        return it->picture;
    m_entries.insert(page.id, Entry{key, {}});
    QPointer<ThumbnailCache> self(this);
    m_requests = m_requests == std::numeric_limits<int>::max() ? 0 : m_requests + 1;
    m_pool.start(
        [receiver = m_receiver, self, id = page.id, key, image = page.image,
         bound = m_bound]() mutable {
            QImage picture = render(image, bound);
            image = QImage(); // the full-size page is not held past here
            QMetaObject::invokeMethod(
                receiver.get(),
                [self, id, key, picture = std::move(picture)] {
                    if (self)
                        self->deliver(id, key, picture);
                },
                Qt::QueuedConnection);
        },
        m_requests);
    return {};
}

bool ThumbnailCache::contains(const ScannedPage &page) const
{
    const auto it = m_entries.constFind(page.id);
    return it != m_entries.cend() && it->imageKey == page.image.cacheKey() && !it->picture.isNull();
}

void ThumbnailCache::retain(const QSet<QUuid> &pageIDs)
{
    m_entries.removeIf([&](const auto &entry) { return !pageIDs.contains(entry.key()); });
}

void ThumbnailCache::deliver(const QUuid &pageID, qint64 imageKey, const QImage &picture)
{
    auto it = m_entries.find(pageID);
    // A page that left meanwhile, or whose image was replaced, takes no late picture.
    if (it == m_entries.end() || it->imageKey != imageKey)
        return;
    if (picture.isNull()) {
        // Nothing could be drawn (no memory, an empty image): asked again on the next paint.
        m_entries.erase(it);
        return;
    }
    it->picture = picture;
    emit ready(pageID);
}
