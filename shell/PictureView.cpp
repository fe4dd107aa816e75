/*
 * Hosts a drawing function in a widget: each paint moves the origin so that the content is
 * centred, then calls the function with the current palette. The factories pair a drawing with its
 * size, which is fixed from then on.
 */
#include "shell/PictureView.h"

#include "shell/SplitIllustration.h"
#include "shell/StackIllustration.h"

#include <QPainter>
#include <cmath>

PictureView::PictureView(QSizeF contentSize, Draw draw, QWidget *parent)
    : QWidget(parent), m_contentSize(contentSize), m_draw(std::move(draw))
{
}

PictureView *PictureView::stack(QWidget *parent)
{
    return new PictureView(
        StackIllustration::size(),
        [](QPainter &p, const QPalette &) { StackIllustration().paint(p); }, parent);
}

PictureView *PictureView::pageGroup(const PageGroup &group, QWidget *parent)
{
    // The lambda holds its own copy of the group, so the caller's may go away; later changes to it
    // do not show.
    return new PictureView(
        group.size(), [group](QPainter &p, const QPalette &pal) { group.paint(p, pal); }, parent);
}

PictureView *PictureView::split(QWidget *parent)
{
    return new PictureView(
        SplitIllustration::size(),
        [](QPainter &p, const QPalette &pal) { SplitIllustration().paint(p, pal); }, parent);
}

QPointF PictureView::contentOrigin() const
{
    // Negative when the widget is smaller than the content, which then overhangs evenly on both
    // sides.
    return {(width() - m_contentSize.width()) / 2, (height() - m_contentSize.height()) / 2};
}

QSize PictureView::sizeHint() const
{
    // Rounded up, since cutting 60.2 to 60 would clip the drawing.
    return {int(std::ceil(m_contentSize.width())), int(std::ceil(m_contentSize.height()))};
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.translate(contentOrigin());
    m_draw(p, palette());
}
