#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// A line of text in pieces, some of them heavy and in the primary colour; the rest take the
// font and colour the caller draws it with.
class StyledText {
public:
    struct Piece {
        QString text;
        bool heavy = false;
        bool primary = false;
        bool operator==(const Piece &) const = default;
    };

    StyledText() = default;
    explicit StyledText(QList<Piece> pieces) : m_pieces(std::move(pieces)) {}

    const QList<Piece> &pieces() const { return m_pieces; }
    QString plainText() const;

    // The line's size in font.
    QSizeF size(const QFont &font) const;
    // Draws the line with its top-left corner at topLeft.
    void draw(QPainter &painter, const QPointF &topLeft, const QFont &font, const QColor &plain,
              const QColor &primary) const;

    bool operator==(const StyledText &) const = default;

private:
    static QFont pieceFont(const Piece &piece, const QFont &font);

    QList<Piece> m_pieces;
};
