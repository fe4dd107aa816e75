/*
 * Formats a document's creation time as its default file name and its page count and time as a
 * subtitle, both in local time.
 */
#include "engine/ScanDocument.h"

#include <QLocale>

QString ScanDocument::defaultFileName(const QDateTime &createdAt)
{
    return createdAt.toLocalTime().toString("yyyy_MM_dd_HH_mm");
}

QString ScanDocument::subtitle() const
{
    const qsizetype count = pages.size();
    const QString word = count == 1 ? "Seite" : "Seiten";
    const QString time = QLocale().toString(createdAt.toLocalTime().time(), QLocale::ShortFormat);
    return QString::number(count) + " " + word + QString::fromUtf8(" \u00B7 ") + time;
}
