#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <optional>

// The sheet's outline in a scanned image: corners in normalised coordinates (0…1, origin at the
// bottom-left corner of the image) and a confidence in 0…1.
struct DocumentQuad {
    QPointF topLeft, topRight, bottomRight, bottomLeft;
    float confidence = 0;
};

// The outline of the sheet of paper against the scanner's background, when its confidence is
// above 0.5.
std::optional<DocumentQuad> detectDocumentQuad(const QImage &image);
// Shoelace area of a polygon, absolute.
double quadArea(const QList<QPointF> &points);
// The sheet cut out, upright and rectangular; nullopt when no usable outline was found.
// Keeps the image's pixel format family (colour, gray, 1-bit).
std::optional<QImage> autoCrop(const QImage &image);
// True when the page counts as blank: under 0.3 % dark pixels inside the margins of a gray
// thumbnail 400 pixels wide, and no cluster of ink there (a text line, a signature, a stamp, a
// page number); dust specks, filing holes near the edge and faint bleed-through do not count.
// Never throws; false when it cannot be analysed.
bool isBlankPage(const QImage &image);
