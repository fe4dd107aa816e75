/*
 * Sizes and paints one page image inside a padded canvas. Image, scale and area together give the
 * size, so each setter resizes the canvas, tells the layout and repaints. Painting lays the shadow
 * first and the page over it, from a kept reduced copy below scale 1 and from the image itself
 * otherwise.
 */
#include "workspace/PreviewCanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

PreviewCanvas::PreviewCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewCanvas"));
}

void PreviewCanvas::setImage(const QImage &image)
{
    m_image = image;
    resize(sizeHint());
    updateGeometry();
    update();
}

void PreviewCanvas::setScale(qreal scale, const QSize &area)
{
    m_scale = scale;
    m_area = area;
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize PreviewCanvas::pageSize() const
{
    if (m_image.isNull())
        return {};
    // At least 1 each way, so a strongly reduced page never rounds to nothing and paintEvent can
    // divide by its sides.
    return {std::max(1, int(std::lround(m_image.width() * m_scale))),
            std::max(1, int(std::lround(m_image.height() * m_scale)))};
}

QSize PreviewCanvas::sizeHint() const
{
    const QSize page = pageSize();
    // A 1000 x 1400 image at 0.5 needs 540 x 740; an area of 800 x 600 makes that 800 x 740.
    return QSize(page.width() + 2 * padding, page.height() + 2 * padding).expandedTo(m_area);
}

QRect PreviewCanvas::pageRect() const
{
    const QSize page = pageSize();
    return QRect(QPoint((width() - page.width()) / 2, (height() - page.height()) / 2), page);
}

void PreviewCanvas::paintEvent(QPaintEvent *event)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QRect page = pageRect();

    // A shadow of radius 6 without offset: rings fading out from the page's edge, a third of
    // black at the edge.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int ring = shadowRadius; ring >= 1; --ring) {
        // The translucent fills overlap, largest first, so darkness adds up towards the page: ring
        // 6 adds alpha 1 of 255, ring 1 adds 31.
        const qreal strength = 0.33 * std::pow(1.0 - qreal(ring) / (shadowRadius + 1), 2) / 2;
        painter.setBrush(QColor(0, 0, 0, int(std::lround(255 * strength))));
        painter.drawRoundedRect(QRectF(page).adjusted(-ring, -ring, ring, ring), ring, ring);
    }

    const QRect target = page.intersected(event->rect());
    if (target.isEmpty())
        return;
    if (m_scale < 1) {
        // Averaged down once per size: scaling on the fly would drop whole lines of pixels.
        if (m_reducedFrom != m_image.cacheKey() || m_reduced.size() != page.size()) {
            m_reduced =
                m_image.scaled(page.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The key tells a new image of the same size apart, the size a new scale.
            m_reducedFrom = m_image.cacheKey();
        }
        painter.drawImage(target, m_reduced, target.translated(-page.topLeft()));
        return;
    }
    m_reduced = {};
    // Only the part that is exposed, taken from the matching part of the bitmap.
    const qreal sx = qreal(m_image.width()) / page.width();
    const qreal sy = qreal(m_image.height()) / page.height();
    // At scale 2 sx is 0.5: a strip 20 wide starting 40 into the page comes from 10 pixels
    // starting at pixel 20.
    const QRectF source((target.x() - page.x()) * sx, (target.y() - page.y()) * sy,
                        target.width() * sx, target.height() * sy);
    painter.drawImage(QRectF(target), m_image, source);
}

void PreviewCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pageRect().contains(event->position().toPoint())) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
