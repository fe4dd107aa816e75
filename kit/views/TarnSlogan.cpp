/*
 * Splits each word of the tagline into a heavy initial and a plain rest; the last word gets no
 * trailing space.
 */
#include "kit/views/TarnSlogan.h"

#include <QStringList>

StyledText tarnSlogan()
{
    const QStringList words = {"Tidy", "and", "ready", "now"};
    QList<StyledText::Piece> pieces;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        pieces.append({word.left(1), true, true});
        pieces.append({word.mid(1) + (i + 1 < words.size() ? " " : ""), false, false});
    }
    return StyledText(pieces);
}
