/*
 * Draws the logo tile with sizes and colours worked out from the given size and the current
 * palette.
 */
#include "shell/LeafTarnLogo.h"

#include "platform/SymbolIcons.h"
#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"

#include <QPainter>
#include <cmath>

LeafTarnLogo::LeafTarnLogo(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    // Rounded up so that a fractional tile still fits: a size of 50.5 gives a 51-pixel widget.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void LeafTarnLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(palette());
    QColor fill = accent;
    fill.setAlphaF(backgroundOpacity);
    const QRectF tile(0, 0, m_size, m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, cornerRadius(), cornerRadius());

    // For a size of 64 the symbol is 26.88 wide, and its aligned rectangle runs from 18 to 46.
    const qreal side = symbolSize();
    const QRectF symbol(tile.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    symbolIcon(QStringLiteral("scanner.fill"), accent).paint(&p, symbol.toAlignedRect());
}
