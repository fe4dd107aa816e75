/*
 * Derives shorter date and time patterns by editing the locale's own format strings, so order and
 * separators stay those of the locale.
 */
#include "workspace/DateFormats.h"

#include <QRegularExpression>

QString abbreviatedDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("dddd[,.]?\\s*")));
    format.remove(QRegularExpression(QStringLiteral("[,\\s]*dddd")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

// The lookarounds match runs of exactly two letters: "dd.MM.yy" becomes "d.M.yyyy", while "yyyy"
// or "MMMM" stays as it is.
QString numericDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    format.replace(QRegularExpression(QStringLiteral("(?<!d)dd(?!d)")), QStringLiteral("d"));
    format.replace(QRegularExpression(QStringLiteral("(?<!M)MM(?!M)")), QStringLiteral("M"));
    format.replace(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
    return format;
}

QString shortenedTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Takes the separator along: "h:mm:ss" becomes "h:mm".
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return format.trimmed();
}
