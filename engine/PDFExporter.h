#pragma once

#include "engine/EngineError.h"
#include "engine/ScannedPage.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <hpdf.h>

class CancelFlag;

namespace tesseract {
class TessBaseAPI;
}

// Writes the pages of one document as one PDF file: one page per scanned page, the image
// filling it, and on request an invisible layer of the recognised text lines. Keeps no state.
// The file is written on the calling thread; text recognition runs on worker threads of the
// export, several pages at once, and the pages are written in list order.
class PDFExporter {
public:
    PDFExporter() = delete;

    // One recognised line: its text and its box in normalised image coordinates (0…1 on both
    // axes, origin at the bottom-left corner of the image).
    struct TextLine {
        QString text;
        QRectF box;
    };

    class ExportError : public EngineError {
    public:
        explicit ExportError(const QString &message) : EngineError(message) {}
        const QString &message() const { return description(); }
    };

    // Writes the file at path. The new file replaces what is there only once it is complete;
    // on failure the old file stays as it was. Throws ExportError. Returns false when cancel
    // was set before the file was complete: then nothing is written.
    static bool exportPages(const QList<ScannedPage> &pages, const QString &path, bool ocr,
                            const CancelFlag *cancel = nullptr);

    // The text lines of one page image scanned at dpi, with engine when given (a loaded engine
    // serves many pages), else with an engine of its own. Recognition ends early, with no
    // lines, once stop answers true. Never throws: a failure gives an empty list.
    static QList<TextLine> recognizeText(const QImage &image, int dpi,
                                         tesseract::TessBaseAPI *engine = nullptr,
                                         const std::function<bool()> &stop = {});

    // Draws the lines as invisible text onto the open page of doc; pageBox is its media box.
    static void drawTextLayer(const QList<TextLine> &lines, HPDF_Doc doc, HPDF_Page page,
                              const QRectF &pageBox);

    // A page of width × height pixels at dpi, in PDF points.
    static QRectF mediaBox(const QSize &pixels, int dpi);
};
