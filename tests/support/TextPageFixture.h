#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>

// Generated pages of printed text, as a scanner would deliver them, for the PDF writer's tests
// and benchmarks. Needs a QGuiApplication for the fonts.
class TextPageFixture {
public:
    // A white page of pixels at dpi with the lines printed in black, one below the other, in a
    // sans-serif font of pointSize, starting 1 cm from the top-left corner.
    static QImage page(const QSize &pixels, int dpi, const QStringList &lines,
                       double pointSize = 14, QImage::Format format = QImage::Format_RGB888);

    // A German business letter on A4 at dpi: coloured letterhead, address, body text, a table
    // and small print; index varies the content. Colour pages come slightly soft, like a scan.
    static QImage letter(int dpi, int index, QImage::Format format = QImage::Format_RGB888);

    // A4 in pixels at dpi (210 × 297 mm).
    static QSize a4(int dpi);
};
