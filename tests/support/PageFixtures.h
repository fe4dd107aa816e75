#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <array>

// Generated scans for the imaging, scan-run and PDF tests: a sheet on the scanner's dark
// background, and white pages carrying a few marks for the blank-page test. Text is drawn with
// real fonts, so a QGuiApplication must exist; every generator is deterministic for a seed.
// A4 sizes and letter pages: TextPageFixture.
class PageFixtures {
public:
    // What can be put on an otherwise white page.
    enum class Mark {
        TextLine,     // one line of 11 pt text in the upper third
        Signature,    // a short handwritten signature, lower right
        PageNumber,   // "- 3 -" in 10 pt, centred 20 mm above the bottom edge
        Stamp,        // a round red stamp
        Speckles,     // a few hundred dust specks of 1 to 3 pixels
        PunchHoles,   // two filing holes near the left edge, showing the dark scanner background
        BleedThrough, // the back side's text shining through, faint and mirrored
        BorderShadow, // dark strips in the outermost 2 % along the left and the top edge
    };

    // A white page (with a faint paper grain) carrying the marks.
    static QImage markedPage(QSize size, int dpi, const QList<Mark> &marks,
                             QImage::Format format = QImage::Format_Grayscale8, quint32 seed = 1);

    // A printed page: a frame 7 % inside the edges (its lines show any tilt), a heading, body
    // text and a dark logo block.
    static QImage framedPage(QSize size, int dpi, QImage::Format format = QImage::Format_RGB888,
                             quint32 seed = 1);

    // A sheet laid on a scanner's dark background.
    struct PlacedSheet {
        QImage image;
        // The sheet's corners in the image, top-left, top-right, bottom-right, bottom-left, in
        // pixels from the image's top-left corner.
        std::array<QPointF, 4> corners;
    };

    // The sheet rotated by `degrees` (clockwise on screen) about its centre, placed with its
    // centre at the canvas centre plus `offset`, on a noisy background of mean gray
    // `background`.
    static PlacedSheet onBackground(const QImage &sheet, QSize canvas, double degrees,
                                    QPointF offset = QPointF(), int background = 40,
                                    QImage::Format format = QImage::Format_RGB888,
                                    quint32 seed = 1);
};
