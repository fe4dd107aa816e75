#include "workspace/ThumbnailCache.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <vector>

namespace {

// The pixels of one source row as 8-bit red, green and blue.
void readRow(const QImage &image, int y, std::vector<uchar> &rgb, const QList<QRgb> &table)
{
    const int width = image.width();
    const uchar *line = image.constScanLine(y);
    uchar *out = rgb.data();
    switch (image.format()) {
    case QImage::Format_RGB888:
        std::copy(line, line + 3 * width, out);
        return;
    case QImage::Format_Grayscale8:
        for (int x = 0; x < width; ++x)
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = line[x];
        return;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        const bool msb = image.format() == QImage::Format_Mono;
        const QRgb zero = table.value(0, qRgb(0, 0, 0));
        const QRgb one = table.value(1, qRgb(255, 255, 255));
        for (int x = 0; x < width; ++x) {
            const int bit =
                msb ? (line[x >> 3] >> (7 - (x & 7))) & 1 : (line[x >> 3] >> (x & 7)) & 1;
            const QRgb c = bit ? one : zero;
            out[3 * x] = uchar(qRed(c));
            out[3 * x + 1] = uchar(qGreen(c));
            out[3 * x + 2] = uchar(qBlue(c));
        }
        return;
    }
    default: {
        // Only 32-bit RGB arrives here (render converts the rest first).
        const auto *pixels = reinterpret_cast<const QRgb *>(line);
        for (int x = 0; x < width; ++x) {
            out[3 * x] = uchar(qRed(pixels[x]));
            out[3 * x + 1] = uchar(qGreen(pixels[x]));
            out[3 * x + 2] = uchar(qBlue(pixels[x]));
        }
    }
    }
}

bool readable(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_RGB32:
        return true;
    default:
        return false;
    }
}

// The image reduced by an integer factor in each direction, each output pixel the mean of its
// factor × factor block (the last blocks take what is left).
QImage reduce(const QImage &image, int factor)
{
    const int width = image.width(), height = image.height();
    const int outWidth = (width + factor - 1) / factor;
    const int outHeight = (height + factor - 1) / factor;
    QImage out(outWidth, outHeight, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const QList<QRgb> table = image.colorTable();
    std::vector<uchar> row(size_t(3) * size_t(width));
    std::vector<quint32> sums(size_t(3) * size_t(outWidth));
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = oy * factor, y1 = std::min(height, y0 + factor);
        for (int y = y0; y < y1; ++y) {
            readRow(image, y, row, table);
            for (int x = 0; x < width; ++x) {
                quint32 *s = &sums[size_t(3) * size_t(x / factor)];
                s[0] += row[3 * size_t(x)];
                s[1] += row[3 * size_t(x) + 1];
                s[2] += row[3 * size_t(x) + 2];
            }
        }
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox) {
            const int x0 = ox * factor, x1 = std::min(width, x0 + factor);
            const quint32 n = quint32((x1 - x0) * (y1 - y0));
            const quint32 *s = &sums[size_t(3) * size_t(ox)];
            line[ox] =
                qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n));
        }
    }
    return out;
}

} // namespace

ThumbnailCache::ThumbnailCache(QSize bound, QObject *parent)
    : QObject(parent), m_bound(bound.expandedTo(QSize(1, 1))),
      m_receiver(new QObject, [](QObject *receiver) { receiver->deleteLater(); })
{
}

ThumbnailCache::~ThumbnailCache() = default;

QImage ThumbnailCache::render(const QImage &image, QSize bound)
{
    if (image.isNull() || bound.isEmpty())
        return {};
    const QSize target = image.size().scaled(bound, Qt::KeepAspectRatio).boundedTo(image.size());
    if (target.isEmpty())
        return {};
    const QImage source =
        readable(image.format()) ? image
        : image.hasAlphaChannel()
            ? image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32)
            : image.convertToFormat(QImage::Format_RGB32);
    // Block means bring the image near twice the target, smooth scaling does the rest.
    const int factor = std::max(
        1, std::min(source.width() / target.width(), source.height() / target.height()) / 2);
    QImage reduced = reduce(source, factor);
    if (reduced.size() == target)
        return reduced;
    return reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage ThumbnailCache::thumbnail(const ScannedPage &page)
{
    const qint64 key = page.image.cacheKey();
    auto it = m_entries.find(page.id);
    if (it != m_entries.end() && it->imageKey == key)
        return it->picture;
    m_entries.insert(page.id, Entry{key, {}});
    QPointer<ThumbnailCache> self(this);
    QThreadPool::globalInstance()->start([receiver = m_receiver, self, id = page.id, key,
                                          image = page.image, bound = m_bound]() mutable {
        QImage picture = render(image, bound);
        image = QImage(); // the full-size page is not held past here
        QMetaObject::invokeMethod(
            receiver.get(),
            [self, id, key, picture = std::move(picture)] {
                if (self)
                    self->deliver(id, key, picture);
            },
            Qt::QueuedConnection);
    });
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
