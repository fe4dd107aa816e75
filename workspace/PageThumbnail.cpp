/*
 * Draws one page as a picture with a soft shadow above its caption, and reports clicks and menu
 * requests as signals. Drawing is kept in two layers: m_sheet, the blank sheet with its shadow,
 * and m_drawn, the same sheet with the page's picture on it. The setters and pictureReady schedule
 * a repaint, and paintEvent rebuilds the layers when they no longer fit. pictureRect serves both
 * the size hints and the painting, so the space asked for matches what is drawn.
 */
#include "workspace/PageThumbnail.h"

#include "workspace/ForegroundStyle.h"
#include "workspace/TextStyles.h"
#include "workspace/ThumbnailCache.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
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

// Two passes of a three-tap box filter over a black shadow in a premultiplied image: a soft
// edge of about two pixels.
void blurShadow(QImage &image)
{
    const int w = image.width(), h = image.height();
    // Rows are stepped by bytesPerLine, four bytes to a pixel, rather than by the width.
    const qsizetype stride = image.bytesPerLine() / 4;
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    std::vector<int> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(pixels[y * stride + x]);
    std::vector<int> pass(alpha.size());
    // Each round blurs along the rows into pass, then along the columns back into alpha.
    // Neighbours outside the image count as 0. Across a straight edge, 84 84 84 0 0 0 becomes 84
    // 84 56 28 0 0 after one round and 84 74 56 28 9 0 after two, with divisions rounding down.
    for (int round = 0; round < 2; ++round) {
        for (int y = 0; y < h; ++y) {
            const int *in = &alpha[size_t(y) * w];
            int *out = &pass[size_t(y) * w];
            for (int x = 0; x < w; ++x)
                out[x] = (in[x] + (x > 0 ? in[x - 1] : 0) + (x + 1 < w ? in[x + 1] : 0)) / 3;
        }
        for (int y = 0; y < h; ++y) {
            const int *up = y > 0 ? &pass[size_t(y - 1) * w] : nullptr;
            const int *mid = &pass[size_t(y) * w];
            const int *down = y + 1 < h ? &pass[size_t(y + 1) * w] : nullptr;
            int *out = &alpha[size_t(y) * w];
            for (int x = 0; x < w; ++x)
                out[x] = (mid[x] + (up ? up[x] : 0) + (down ? down[x] : 0)) / 3;
        }
    }
    // Black needs no colour scaling in a premultiplied image, so writing the alpha is enough.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[y * stride + x] = qRgba(0, 0, 0, alpha[size_t(y) * w + x]);
}

} // namespace

PageThumbnail::PageThumbnail(ThumbnailCache *cache, const ScannedPage &page, int number,
                             bool selected, QWidget *parent)
    : QWidget(parent), m_cache(cache), m_page(page), m_number(number), m_selected(selected)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts to ask heightForWidth, as the tile's height follows from the page's shape at
    // the given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QString PageThumbnail::caption() const
{
    return QCoreApplication::translate("LeafTarn", "Seite %n", nullptr, m_number);
}

void PageThumbnail::setPage(const ScannedPage &page)
{
    // Copies of an image share its cacheKey, so a page passed again with the same picture costs no
    // redraw.
    const bool picture = page.image.cacheKey() != m_page.image.cacheKey();
    const bool shape = page.image.size() != m_page.image.size();
    m_page = page;
    // Another image size can mean another aspect and so another height for the same width.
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
    // Emptying m_drawn makes the next paintEvent fetch the picture again.
    m_drawn = {};
    update();
}

QRect PageThumbnail::pictureRect(int width) const
{
    const QSize image = m_page.image.size();
    const double aspect = image.isEmpty() ? fallbackAspect : double(image.height()) / image.width();
    // At least 1, so that a very narrow tile still gives a valid rectangle.
    const int room = std::max(1, width - 2 * padding);
    int w = room;
    // With room for 100 and the fallback shape, the height is 141.4, rounded to 141. If that
    // exceeds the maximum, the height is capped and the width recomputed from it, which keeps the
    // proportions; the picture is then centred.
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
    // The same stack paintEvent draws: picture, spacing and one caption line between two paddings.
    return padding + pictureRect(width).height() + spacing +
           QFontMetrics(captionFont(this)).height() + padding;
}

QSize PageThumbnail::sizeHint() const
{
    return {200, heightForWidth(200)};
}

QSize PageThumbnail::minimumSizeHint() const
{
    return {2 * padding + 20, heightForWidth(2 * padding + 20)};
}

void PageThumbnail::renderSheet(const QRect &rect, qreal dpr)
{
    const QSize outer = rect.size() + QSize(2 * shadowMargin, 2 * shadowMargin);
    QImage canvas((QSizeF(outer) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    const QRectF sheet(shadowMargin, shadowMargin, rect.width(), rect.height());
    {
        // The inner scope ends this painter before blurShadow writes to the pixels directly.
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        // The shadow lies one point lower than the sheet, so part of it shows below the white
        // sheet painted over it.
        p.fillPath(rounded(sheet.translated(0, 1), cornerRadius), QColor(0, 0, 0, 84));
    }
    blurShadow(canvas);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rounded(sheet, cornerRadius), Qt::white);
    p.end();
    m_sheet = canvas;
}

void PageThumbnail::renderPicture(const QRect &rect)
{
    const qreal dpr = devicePixelRatioF();
    // The sheet does not depend on the page, so a new picture of the same size skips the blur.
    if (m_sheet.isNull() || m_drawnSize != rect.size() || m_sheet.devicePixelRatio() != dpr) {
        renderSheet(rect, dpr);
        m_drawnSize = rect.size();
    }
    const QImage picture = m_cache ? m_cache->thumbnail(m_page) : QImage();
    if (picture.isNull()) {
        m_drawn = QPixmap::fromImage(m_sheet);
        // Key 0 records that the blank sheet is shown. Once the cache contains the page, its image
        // key differs and paintEvent draws again.
        m_drawnKey = 0;
        return;
    }
    // Painted on a copy, so that m_sheet stays blank for the next picture.
    QImage canvas = m_sheet.copy();
    canvas.setDevicePixelRatio(dpr);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF sheet(shadowMargin, shadowMargin, rect.width(), rect.height());
    p.setClipPath(rounded(sheet, cornerRadius));
    p.drawImage(sheet, picture);
    p.end();
    m_drawn = QPixmap::fromImage(canvas);
    m_drawnKey = m_page.image.cacheKey();
}

void PageThumbnail::paintEvent(QPaintEvent *)
{
    const QRect rect = pictureRect();
    // Asks only whether the picture is there. While it is not, an existing m_drawn of the right
    // size stays in use instead of being rendered on every paint.
    const bool ready = m_cache && m_cache->contains(m_page);
    if (m_drawn.isNull() || m_drawnSize != rect.size() ||
        (ready && m_drawnKey != m_page.image.cacheKey()))
        renderPicture(rect);
    QPainter p(this);
    // The pixmap is larger than the picture by the shadow's margin on each side, so it starts that
    // much further up and left.
    p.drawPixmap(rect.topLeft() - QPoint(shadowMargin, shadowMargin), m_drawn);
    if (m_selected) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen ring(accentColor(palette()), ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(QRectF(rect), cornerRadius));
    }
    p.setFont(captionFont(this));
    p.setPen(m_selected ? accentColor(palette())
                        : foregroundColor(palette(), ForegroundStyle::secondary));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    const int top = rect.bottom() + 1 + spacing;
    p.drawText(QRect(0, top, width(), height() - top), Qt::AlignHCenter | Qt::AlignTop, caption());
}

void PageThumbnail::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so that release is no
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PageThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs press and release of the left button, the release still inside the tile;
    // dragging out before letting go cancels it.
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
        // The caption's height enters heightForWidth, so a new font needs a new layout, whereas
        // new colours need only a repaint.
        updateGeometry();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
