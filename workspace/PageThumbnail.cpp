#include "workspace/PageThumbnail.h"

#include "kit/TarnApp.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/ThumbnailCache.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Room around the picture for its shadow (radius 2, one point down).
constexpr int shadowMargin = 3;
// The shape of a page whose image is missing: A4 upright.
constexpr double fallbackAspect = 297.0 / 210.0;

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Two passes of a three-tap box filter over the alpha of a premultiplied image: a soft edge of
// about two pixels.
void blurAlpha(QImage &image)
{
    const int w = image.width(), h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = qAlpha(row[x]);
            for (int x = 0; x < w; ++x) {
                const int sum = line[size_t(x)] + (x > 0 ? line[size_t(x - 1)] : 0) +
                                (x + 1 < w ? line[size_t(x + 1)] : 0);
                row[x] = qRgba(0, 0, 0, sum / 3);
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
            for (int y = 0; y < h; ++y) {
                const int sum = line[size_t(y)] + (y > 0 ? line[size_t(y - 1)] : 0) +
                                (y + 1 < h ? line[size_t(y + 1)] : 0);
                reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(0, 0, 0, sum / 3);
            }
        }
    }
}

} // namespace

PageThumbnail::PageThumbnail(ThumbnailCache *cache, const ScannedPage &page, int number,
                             bool selected, QWidget *parent)
    : QWidget(parent), m_cache(cache), m_page(page), m_number(number), m_selected(selected)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QString PageThumbnail::caption() const
{
    return QStringLiteral("Seite ") + QString::number(m_number);
}

void PageThumbnail::setPage(const ScannedPage &page)
{
    const bool picture = page.image.cacheKey() != m_page.image.cacheKey();
    const bool shape = page.image.size() != m_page.image.size();
    m_page = page;
    if (shape)
        updateGeometry();
    if (picture || shape) {
        m_drawn = {};
        update();
    }
}

void PageThumbnail::setNumber(int number)
{
    if (m_number == number)
        return;
    m_number = number;
    update();
}

void PageThumbnail::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void PageThumbnail::pictureReady()
{
    m_drawn = {};
    update();
}

QFont PageThumbnail::captionFont() const
{
    QFont caption = font();
    caption.setPixelSize(
        std::max(8, int(std::lround(QFontInfo(font()).pixelSize() * 10.0 / 13.0))));
    return caption;
}

QRect PageThumbnail::pictureRect(int width) const
{
    const QSize image = m_page.image.size();
    const double aspect = image.isEmpty() ? fallbackAspect : double(image.height()) / image.width();
    const int room = std::max(1, width - 2 * padding);
    int w = room;
    int h = int(std::lround(room * aspect));
    if (h > maximumPictureHeight) {
        h = maximumPictureHeight;
        w = std::max(1, int(std::lround(h / aspect)));
    }
    return QRect((width - w) / 2, padding, w, std::max(1, h));
}

QRect PageThumbnail::pictureRect() const
{
    return pictureRect(width());
}

int PageThumbnail::heightForWidth(int width) const
{
    return padding + pictureRect(width).height() + spacing + QFontMetrics(captionFont()).height() +
           padding;
}

QSize PageThumbnail::sizeHint() const
{
    return {200, heightForWidth(200)};
}

QSize PageThumbnail::minimumSizeHint() const
{
    return {2 * padding + 20, heightForWidth(2 * padding + 20)};
}

void PageThumbnail::renderPicture(const QRect &rect)
{
    const qreal dpr = devicePixelRatioF();
    const QImage picture = m_cache ? m_cache->thumbnail(m_page) : QImage();
    const QSize outer = rect.size() + QSize(2 * shadowMargin, 2 * shadowMargin);
    QImage canvas((QSizeF(outer) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    const QRectF sheet(shadowMargin, shadowMargin, rect.width(), rect.height());
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(rounded(sheet.translated(0, 1), cornerRadius), QColor(0, 0, 0, 84));
    }
    blurAlpha(canvas);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = rounded(sheet, cornerRadius);
    p.fillPath(shape, Qt::white);
    if (!picture.isNull()) {
        p.setClipPath(shape);
        const QSize pixels = (QSizeF(rect.size()) * dpr).toSize();
        p.drawImage(sheet, picture.size() == pixels ? picture
                                                    : picture.scaled(pixels, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
    }
    p.end();
    m_drawn = QPixmap::fromImage(canvas);
    m_drawn.setDevicePixelRatio(dpr);
    m_drawnSize = rect.size();
    m_drawnKey = picture.isNull() ? 0 : m_page.image.cacheKey();
}

void PageThumbnail::paintEvent(QPaintEvent *)
{
    const QRect rect = pictureRect();
    const bool ready = m_cache && m_cache->contains(m_page);
    if (m_drawn.isNull() || m_drawnSize != rect.size() ||
        (ready && m_drawnKey != m_page.image.cacheKey()))
        renderPicture(rect);
    QPainter p(this);
    p.drawPixmap(rect.topLeft() - QPoint(shadowMargin, shadowMargin), m_drawn);
    if (m_selected) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen ring(TarnApp(TarnApp::leaf).color().resolved(palette()), ringWidth, Qt::SolidLine,
                  Qt::FlatCap, Qt::MiterJoin);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(QRectF(rect), cornerRadius));
    }
    p.setFont(captionFont());
    p.setPen(m_selected ? TarnApp(TarnApp::leaf).color().resolved(palette())
                        : foregroundColor(palette(), ForegroundStyle::secondary));
    const int top = rect.bottom() + 1 + spacing;
    p.drawText(QRect(0, top, width(), height() - top), Qt::AlignHCenter | Qt::AlignTop, caption());
}

void PageThumbnail::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PageThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked(event->modifiers());
}

void PageThumbnail::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
    event->accept();
}

void PageThumbnail::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
