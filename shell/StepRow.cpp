/*
 * Draws one step of the list by hand. Everything visible follows from standing(), which compares
 * the row's own step with the current one: font, colours and the content of the circle are worked
 * out afresh at each paint. A change of the current step therefore needs no more than a repaint.
 */
#include "shell/StepRow.h"

#include "platform/SymbolIcons.h"
#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"

#include <QPainter>

StepRow::StepRow(SetupStep step, QWidget *parent)
    : QAbstractButton(parent), m_step(step), m_current(step)
{
    setText(title(step));
    setFixedHeight(rowHeight);
    // The rows take no keyboard focus, so a click on one leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Returns early for an unchanged step, which spares the repaint when the list passes the same step
// again.
void StepRow::setCurrent(SetupStep current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

// Decided by raw values: with 2 as the current one, row 1 is passed, row 2 is current and row 3 is
// ahead.
StepRow::Standing StepRow::standing() const
{
    if (rawValue(m_step) < rawValue(m_current))
        return Standing::passed;
    if (m_step == m_current)
        return Standing::current;
    return Standing::ahead;
}

// Empty for a passed step, where paintEvent draws the check mark instead of a number.
QString StepRow::indicatorText() const
{
    return showsCheckmark() ? QString() : QString::number(rawValue(m_step));
}

QFont StepRow::titleFont() const
{
    return ShellStyle::systemFont(13, standing() == Standing::current ? QFont::DemiBold
                                                                      : QFont::Normal);
}

QColor StepRow::titleColor() const
{
    return standing() == Standing::ahead ? ShellStyle::secondary(palette())
                                         : ShellStyle::primary(palette());
}

QColor StepRow::indicatorFill() const
{
    switch (standing()) {
    case Standing::passed:
        return ShellStyle::green(palette());
    case Standing::current:
        return accentColor(palette());
    // A step ahead gets the invalid colour below; indicatorOutline covers just this case, so a
    // circle is either filled or outlined.
    case Standing::ahead:
        break;
    }
    return {};
}

QColor StepRow::indicatorOutline() const
{
    return standing() == Standing::ahead ? ShellStyle::secondary(palette(), 0.5) : QColor();
}

// Circle, gap and title in the font of the present standing: 20 + 10 + the width of the text.
QSize StepRow::sizeHint() const
{
    return {indicatorSide + spacing + QFontMetrics(titleFont()).horizontalAdvance(text()),
            rowHeight};
}

void StepRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Holds for all drawing that follows, so the welcome row fades as a whole, indicator included.
    p.setOpacity(opacity());

    // Centred in the row: (34 - 20) / 2 = 7, so the circle reaches from 7 to 27.
    const QRectF circle(0, (rowHeight - indicatorSide) / 2.0, indicatorSide, indicatorSide);
    if (const QColor fill = indicatorFill(); fill.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
    }
    if (const QColor outline = indicatorOutline(); outline.isValid()) {
        p.setPen(QPen(outline, 1));
        p.setBrush(Qt::NoBrush);
        // A pen of width 1 is centred on its path. Moving the path in by half a pixel keeps the
        // line within the 20 pixels of a filled circle.
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (showsCheckmark()) {
        // The centre is (10, 17), so the mark covers 10 by 10 pixels from (5, 12).
        const QRectF mark(circle.center() - QPointF(5, 5), QSizeF(10, 10));
        symbolIcon(QStringLiteral("checkmark"), Qt::white).paint(&p, mark.toAlignedRect());
    } else {
        const bool current = standing() == Standing::current;
        p.setFont(ShellStyle::systemFont(11, current ? QFont::Bold : QFont::Normal));
        // White stands on the accent fill; a step ahead has no fill and needs the secondary colour
        // to be readable.
        p.setPen(current ? QColor(Qt::white) : ShellStyle::secondary(palette()));
        p.drawText(circle, Qt::AlignCenter, indicatorText());
    }

    p.setFont(titleFont());
    p.setPen(titleColor());
    // Starts at 30 for all rows, so the titles line up whatever the indicator shows.
    const QRectF titleRect(indicatorSide + spacing, 0, width() - indicatorSide - spacing,
                           rowHeight);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}
