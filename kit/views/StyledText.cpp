/*
 * Measures and paints a line made of pieces that share one baseline. size() and draw() get each
 * piece's font from pieceFont() and add up the same advances, so a line takes the width it was
 * measured with.
 */
#include "kit/views/StyledText.h"

#include <QFontMetricsF>
#include <QPainter>

QString StyledText::plainText() const
{
    QString text;
    for (const Piece &piece : m_pieces)
        text += piece.text;
    return text;
}

QFont StyledText::pieceFont(const Piece &piece, const QFont &font)
{
    QFont f = font;
    if (piece.heavy)
        f.setWeight(QFont::ExtraBold);
    return f;
}

// Ascent and descent are maximised separately: with ascents 11 and 12 and descents 4 and 3, the
// height is 12 + 4 = 16. Without pieces the width is 0 and the height that of font.
QSizeF StyledText::size(const QFont &font) const
{
    qreal width = 0;
    qreal ascent = QFontMetricsF(font).ascent();
    qreal descent = QFontMetricsF(font).descent();
    for (const Piece &piece : m_pieces) {
        const QFontMetricsF metrics(pieceFont(piece, font));
        width += metrics.horizontalAdvance(piece.text);
        ascent = qMax(ascent, metrics.ascent());
        descent = qMax(descent, metrics.descent());
    }
    return QSizeF(width, ascent + descent);
}

void StyledText::draw(QPainter &painter, const QPointF &topLeft, const QFont &font,
                      const QColor &plain, const QColor &primary) const
{
    qreal ascent = QFontMetricsF(font).ascent();
    for (const Piece &piece : m_pieces)
        ascent = qMax(ascent, QFontMetricsF(pieceFont(piece, font)).ascent());
    // drawText() takes the baseline, not the top, hence the added ascent.
    QPointF pen(topLeft.x(), topLeft.y() + ascent);
    painter.save();
    for (const Piece &piece : m_pieces) {
        const QFont f = pieceFont(piece, font);
        painter.setFont(f);
        painter.setPen(piece.primary ? primary : plain);
        painter.drawText(pen, piece.text);
        pen.rx() += QFontMetricsF(f).horizontalAdvance(piece.text);
    }
    painter.restore();
}
