/*
 * Draws one line of text and elides it to the width at hand. The full string is kept, and the cut
 * is computed anew for each paint, so resizing needs no bookkeeping. The size hints let a layout
 * shrink the label below its full text.
 */
#include "workspace/ElidedLabel.h"

#include <QPainter>
#include <cmath>

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // The hint follows the text, so the layout has to ask again; a repaint alone would keep the
    // old width.
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

QString ElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(m_text, m_mode, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // One pixel more than the advance, which elision measures with its bearings.
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1;
    return {width + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // Short text is never cut: if it needs 12 pixels and "W…W" needs 30, the minimum is 12.
    const int width = std::min(sizeHint().width() - m.left() - m.right(),
                               fontMetrics().horizontalAdvance(QStringLiteral("W…W")));
    return {width + m.left() + m.right(), sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, displayedText());
}
