#pragma once

#include <QDateTime>
#include <QImage>
#include <QUuid>

// One page of the workspace. The image is held in the compact format of its scan.
struct ScannedPage {
    QUuid id = QUuid::createUuid();
    QImage image;
    int dpi = 300;
    QDateTime scannedAt = QDateTime::currentDateTime();

    ScannedPage() = default;
    ScannedPage(QImage image, int dpi, QDateTime scannedAt = QDateTime::currentDateTime())
        : image(std::move(image)), dpi(dpi), scannedAt(std::move(scannedAt))
    {
    }
};
