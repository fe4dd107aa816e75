/*
 * Paints a StyledText itself instead of using a label, so the constructor hands its plain text to
 * accessibility tools.
 */
#include "kit/views/StyledTextView.h"

#include "kit/views/KitText.h"

#include <QPainter>
#include <cmath>

StyledTextView::StyledTextView(StyledText text, QWidget *parent)
    : QWidget(parent), m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_text.plainText());
}

void StyledTextView::setSecondary(bool secondary)
{
    m_secondary = secondary;
    // The colour does not change the size, so a repaint is enough.
    update();
}

QSize StyledTextView::sizeHint() const
{
    const QSizeF size = m_text.size(font());
    // Rounded up so that a width of 40.2 gets 41 pixels and the last letter is not clipped.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void StyledTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor primary = primaryForeground(palette());
    const qreal top = (height() - m_text.size(font()).height()) / 2;
    m_text.draw(painter, QPointF(0, top), font(),
                m_secondary ? secondaryForeground(palette()) : primary, primary);
}
