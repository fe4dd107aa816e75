#pragma once

#include "engine/ScannedPage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// One document of the workspace.
struct ScanDocument {
    QUuid id = QUuid::createUuid();
    int number = 1;
    QDateTime createdAt = QDateTime::currentDateTime();
    QList<ScannedPage> pages;
    QString fileName;

    // createdAt as "yyyy_MM_dd_HH_mm" in local time: the default file name before it is made
    // unique among the open documents.
    static QString defaultFileName(const QDateTime &createdAt);

    // "3 Seiten · 14:05" in the default locale.
    QString subtitle() const;
};
