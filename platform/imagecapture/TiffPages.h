#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace imagecapture {

// Writes the images as the pages of one uncompressed baseline TIFF file (1-bit, 8-bit gray
// or 24-bit colour, by each image's format). False when the file cannot be written.
bool writeTiffPages(const QString &path, const QList<QImage> &pages);

} // namespace imagecapture
