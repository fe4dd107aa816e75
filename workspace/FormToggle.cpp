/*
 * Draws and measures a two-state switch row: title and optional wrapped subtitle on the left, a
 * capsule with a knob on the right. The base class keeps the checked state and the text; the code
 * here supplies only geometry and painting. Sizing and painting both go through textRect and
 * switchSize, so the subtitle is painted into the same width for which its height was measured. A
 * change to the layout of one side has to be made in the other as well, or the subtitle will be
 * cut off.
 */
#include "workspace/FormToggle.h"

#include "workspace/ForegroundStyle.h"
#include "workspace/TextStyles.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int gap = 12;
constexpr int lineGap = 2;
} // namespace

FormToggle::FormToggle(const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), m_subtitle(subtitle)
{
    setCheckable(true);
    setText(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QSize FormToggle::switchSize() const
{
    // The switch grows with the font but is never lower than 16. The width is 9/5 of the height in
    // integer arithmetic: a height of 20 gives 36, and 16 gives 28.
    const int height = std::max(16, fontMetrics().height());
    return {height * 9 / 5, height};
}

QRect FormToggle::textRect(int width) const
{
    // Gives only the width left beside the switch; the height is 0 and each caller sets its own.
    // The width stays at least 1 even when the row is narrower than the switch and gap.
    return QRect(0, 0, std::max(1, width - switchSize().width() - gap), 0);
}

int FormToggle::heightForWidth(int width) const
{
    int height = fontMetrics().height();
    if (!m_subtitle.isEmpty()) {
        const QFontMetrics caption(calloutFont(this));
        // The 10000 is just spare height, so that wrapping is limited by the width alone.
        height += lineGap + caption
                                .boundingRect(textRect(width).adjusted(0, 0, 0, 10000),
                                              Qt::TextWordWrap, m_subtitle)
                                .height();
    }
    return std::max(height, switchSize().height());
}

QSize FormToggle::sizeHint() const
{
    const int width = fontMetrics().horizontalAdvance(text()) + gap + switchSize().width();
    // With a subtitle the hint is at least 420 wide, so the text does not have to wrap in a column
    // as narrow as a short title.
    const int hinted = m_subtitle.isEmpty() ? width : std::max(width, 420);
    return {hinted, heightForWidth(hinted)};
}

QSize FormToggle::minimumSizeHint() const
{
    // Room for a few letters is enough, because paintEvent elides a title that does not fit.
    const int width =
        fontMetrics().horizontalAdvance(QStringLiteral("W…W")) + gap + switchSize().width();
    // The height at the usual width: narrower, the layout asks heightForWidth.
    return {width, heightForWidth(sizeHint().width())};
}

void FormToggle::changeEvent(QEvent *event)
{
    // Title height, subtitle height and switch size all follow the font, so the layout must ask
    // for the hints again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void FormToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();

    QRect text = textRect(width());
    const int titleHeight = fontMetrics().height();
    text.setHeight(titleHeight);
    // Without a subtitle the title is centred in the row; with one it stays at the top and the
    // subtitle starts below it.
    if (m_subtitle.isEmpty())
        text.moveTop((height() - titleHeight) / 2);
    QColor primary = foregroundColor(palette(), ForegroundStyle::primary);
    if (!enabled)
        primary.setAlphaF(primary.alphaF() * 0.4f);
    painter.setPen(primary);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(this->text(), Qt::ElideRight, text.width()));

    if (!m_subtitle.isEmpty()) {
        QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
        if (!enabled)
            secondary.setAlphaF(secondary.alphaF() * 0.4f);
        painter.setPen(secondary);
        painter.setFont(calloutFont(this));
        QRect below = textRect(width());
        below.setTop(titleHeight + lineGap);
        below.setBottom(height());
        painter.drawText(below, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_subtitle);
    }

    // The switch: a capsule with a round knob, at the trailing edge, centred on the title line.
    const QSize size = switchSize();
    // With a subtitle the result can be negative: a title 14 high and a switch 16 high give -1,
    // which the track raises to 0.
    const int top =
        m_subtitle.isEmpty() ? (height() - size.height()) / 2 : (titleHeight - size.height()) / 2;
    const QRectF track(width() - size.width(), std::max(0, top), size.width(), size.height());
    QColor fill = isChecked() ? accentColor(palette()) : palette().color(QPalette::Mid);
    if (!enabled)
        fill.setAlphaF(0.4f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 4;
    // The knob keeps 2 free on each side. In a track of 36 by 20 it is 16 wide and starts 2 from
    // the left edge when off, 18 when on.
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(enabled ? QColor(Qt::white) : QColor(250, 250, 250));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
    if (hasFocus()) {
        QColor ring = accentColor(palette());
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1,
                                track.height() / 2 + 1);
    }
}
