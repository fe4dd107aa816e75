/*
 * Draws synthetic scans with QPainter: a page is filled with a paper colour, drawn on, grained and
 * converted, and a sheet can then be turned and laid on a gray canvas with its corner positions
 * reported. Each call seeds one random generator that feeds text, specks and noise in turn, so
 * adding or reordering a draw changes everything random after it for the same seed. Work is done
 * in RGB32, which the noise step needs, and the conversion to the wanted format comes last.
 */
#include "tests/support/PageFixtures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>
#include <QTransform>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;

// Converts a length on paper to pixels, unrounded: 25 mm at 300 dpi is about 295.3.
double mm(double millimetres, int dpi)
{
    return millimetres / kMmPerInch * dpi;
}

QFont fontAt(double points, int dpi, bool bold = false, const QString &family = "DejaVu Serif")
{
    QFont font(family);
    // A point is 1/72 inch, so 11 pt at 300 dpi gives 46 pixels. Setting pixels ties the text to
    // the dpi passed in, not to the image's own resolution; the floor of 1 is there because Qt
    // rejects a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(points / 72.0 * dpi))));
    font.setBold(bold);
    return font;
}

const QStringList &words()
{
    static const QStringList list = {
        "Rechnung",   "Lieferung", "vom",   "und",     "die",        "der",      "Betrag",
        "Kunde",      "Auftrag",   "bitte", "Zahlung", "innerhalb",  "Tagen",    "ohne",
        "Abzug",      "Anlage",    "gemäß", "Vertrag", "Nummer",     "Datum",    "für",
        "Ihre",       "Anfrage",   "wir",   "danken",  "freundlich", "Grüßen",   "mit",
        "Unterlagen", "erhalten",  "Sie",   "anbei",   "Konto",      "Leistung", "Monat"};
    return list;
}

// Adds random words until the next one would exceed maxChars. The space is counted even before the
// first word: with a limit of 10, "Rechnung" fits (0 + 1 + 8 = 9), then "vom" does not (8 + 1 + 3
// = 12). The rejected word has still used up a random number, and a tiny limit gives an empty
// string.
QString sentence(QRandomGenerator &rng, int maxChars)
{
    QString s;
    while (true) {
        const QString w = words().at(int(rng.bounded(quint32(words().size()))));
        if (s.size() + 1 + w.size() > maxChars)
            break;
        s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + w;
    }
    return s;
}

// Slight grain of paper or scanner noise: every pixel moved by up to ±amplitude gray levels.
void addNoise(QImage &image, int amplitude, QRandomGenerator &rng)
{
    for (int y = 0; y < image.height(); ++y) {
        // The cast needs 32-bit pixels, so this must run before the format conversion.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // For amplitude 3 the draw is 0 to 6, giving a shift of -3 to 3. All three channels
            // share it, so the grain changes brightness and not hue, except where clamping cuts
            // in.
            const int d = int(rng.bounded(quint32(2 * amplitude + 1))) - amplitude;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

QImage finished(const QImage &rgb32, QImage::Format format)
{
    // A plain threshold turns light paper and its grain white; the default diffusion would scatter
    // black dots over the page.
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
        return rgb32.convertToFormat(format, Qt::ThresholdDither);
    return rgb32.convertToFormat(format);
}

void drawTextBlock(QPainter &p, QRandomGenerator &rng, const QRectF &area, int dpi, int lines,
                   double points)
{
    p.setFont(fontAt(points, dpi));
    // Line pitch and character width are estimates in millimetres from the point size. At 11 pt
    // they are 5.5 mm and 2.09 mm, so an area 170 mm wide gets up to 81 characters a line.
    const double lineHeight = mm(points * 0.5, dpi);
    const int chars = int(area.width() / (mm(points * 0.19, dpi)));
    for (int i = 0; i < lines; ++i) {
        // This is the baseline, so the first line sits one pitch below the top of the area, and
        // text stops at the bottom even if lines remain.
        const double y = area.top() + (i + 1) * lineHeight;
        if (y > area.bottom())
            break;
        // Every seventh line is half as long, like the end of a paragraph.
        p.drawText(QPointF(area.left(), y), sentence(rng, i % 7 == 6 ? chars / 2 : chars));
    }
}

// A sheet of paper of the colour, drawn on by `draw(painter, width, height)`, then grained and
// converted to the format.
template <typename Draw>
QImage paper(QSize size, QRgb colour, QImage::Format format, QRandomGenerator &rng, Draw draw)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    {
        // The inner block ends the painter before addNoise writes to the pixels directly.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p, double(size.width()), double(size.height()));
    }
    addNoise(image, 3, rng);
    return finished(image, format);
}

} // namespace

// Marks are drawn in the fixed order below, whatever their order in the list, and duplicates
// change nothing. Bleed-through comes first so that the ink of the others lies over it. Its text
// also draws on the generator, so with the same seed the specks and grain differ between pages
// with and without it.
QImage PageFixtures::markedPage(QSize size, int dpi, const QList<Mark> &marks,
                                QImage::Format format, quint32 seed)
{
    QRandomGenerator rng(seed);
    return paper(size, qRgb(246, 246, 244), format, rng, [&](QPainter &p, double w, double h) {
        if (marks.contains(Mark::BleedThrough)) {
            // Mirrored, much lighter than ink, the way a back side shines through thin paper.
            p.save();
            // Together these map x to w - x: text starting 25 mm from the left appears 25 mm from
            // the right edge, reading backwards.
            p.translate(w, 0);
            p.scale(-1, 1);
            p.setPen(QColor(218, 218, 216));
            drawTextBlock(p, rng, QRectF(mm(25, dpi), mm(30, dpi), w - mm(45, dpi), h * 0.75), dpi,
                          40, 11);
            p.restore();
        }
        p.setPen(QColor(20, 20, 20));
        if (marks.contains(Mark::TextLine)) {
            p.setFont(fontAt(11, dpi));
            p.drawText(QPointF(mm(25, dpi), h * 0.3),
                       QStringLiteral("Sehr geehrte Damen und Herren, anbei erhalten Sie die "
                                      "Unterlagen."));
        }
        if (marks.contains(Mark::PageNumber)) {
            p.setFont(fontAt(10, dpi));
            // The box spans 25 to 17 mm above the bottom edge, which centres the number 21 mm
            // above it.
            p.drawText(QRectF(0, h - mm(25, dpi), w, mm(8, dpi)), Qt::AlignCenter,
                       QStringLiteral("- 3 -"));
        }
        if (marks.contains(Mark::Signature)) {
            QPainterPath path;
            const QPointF o(w * 0.6, h * 0.8);
            // Offsets are in millimetres from the start point, with negative y going up; the
            // stroke ends 42 mm to the right.
            const double u = mm(1, dpi);
            path.moveTo(o);
            path.cubicTo(o + QPointF(4 * u, -12 * u), o + QPointF(8 * u, -10 * u),
                         o + QPointF(7 * u, 2 * u));
            path.cubicTo(o + QPointF(6 * u, 8 * u), o + QPointF(12 * u, -8 * u),
                         o + QPointF(18 * u, -2 * u));
            path.cubicTo(o + QPointF(22 * u, 3 * u), o + QPointF(26 * u, -6 * u),
                         o + QPointF(30 * u, -1 * u));
            path.cubicTo(o + QPointF(34 * u, 2 * u), o + QPointF(38 * u, -3 * u),
                         o + QPointF(42 * u, 0));
            p.setPen(QPen(QColor(25, 35, 110), 0.4 * u, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        if (marks.contains(Mark::Stamp)) {
            const QPointF c(w * 0.7, h * 0.55);
            const double r = mm(15, dpi);
            p.setPen(QPen(QColor(190, 40, 40), mm(0.8, dpi)));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            p.setFont(fontAt(9, dpi, true, "DejaVu Sans"));
            p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                       QStringLiteral("BEZAHLT"));
        }
        if (marks.contains(Mark::Speckles)) {
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 600; ++i) {
                // The upper bound is exclusive, so specks are gray 20 to 119.
                const int g = int(rng.bounded(20, 120));
                p.setBrush(QColor(g, g, g));
                const double d = 1 + rng.generateDouble() * 2; // 1 to 3 pixels across
                p.drawEllipse(QRectF(rng.generateDouble() * w, rng.generateDouble() * h, d, d));
            }
        }
        if (marks.contains(Mark::PunchHoles)) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 40, 40));
            const double r = mm(3, dpi);
            // The hole centres lie 40 mm above and below mid-height, 80 mm apart.
            for (const double dy : {-40.0, 40.0})
                p.drawEllipse(QPointF(mm(12, dpi), h / 2 + mm(dy, dpi)), r, r);
        }
        if (marks.contains(Mark::BorderShadow)) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 30, 30));
            p.drawRect(QRectF(0, 0, w * 0.02, h));
            p.drawRect(QRectF(0, 0, w, h * 0.015));
        }
    });
}

QImage PageFixtures::framedPage(QSize size, int dpi, QImage::Format format, quint32 seed)
{
    QRandomGenerator rng(seed);
    return paper(size, qRgb(245, 245, 242), format, rng, [&](QPainter &p, double w, double h) {
        // The printed frame: a box close to the edge that must never be taken for the sheet.
        p.setPen(QPen(QColor(30, 30, 30), std::max(1.0, mm(0.5, dpi))));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(w * 0.07, h * 0.07, w * 0.86, h * 0.86));
        // The height uses w as well, which keeps the block square.
        p.fillRect(QRectF(w * 0.12, h * 0.1, w * 0.12, w * 0.12), QColor(20, 60, 120));
        p.setPen(QColor(15, 15, 15));
        p.setFont(fontAt(16, dpi, true, "DejaVu Sans"));
        p.drawText(QPointF(w * 0.3, h * 0.14), QStringLiteral("Rechnung Nr. 2024-117"));
        // The 60 lines are only a ceiling. On A4 the area is about 193 mm high, so at a 5.5 mm
        // pitch the text stops after 35.
        drawTextBlock(p, rng, QRectF(w * 0.12, h * 0.22, w * 0.76, h * 0.65), dpi, 60, 11);
    });
}

PageFixtures::PlacedSheet PageFixtures::onBackground(const QImage &sheet, QSize canvas,
                                                     double degrees, QPointF offset, int background,
                                                     QImage::Format format, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(qRgb(background, background, background));
    // QTransform applies the last call first: the sheet's centre moves to the origin, is rotated
    // there, then goes to the canvas centre plus offset. For a 200 x 100 sheet on a 400 x 300
    // canvas, unrotated and without offset, the top-left corner lands at (100, 100).
    QTransform t;
    t.translate(canvas.width() / 2.0 + offset.x(), canvas.height() / 2.0 + offset.y());
    t.rotate(degrees);
    t.translate(-sheet.width() / 2.0, -sheet.height() / 2.0);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(t);
        p.drawImage(QPointF(0, 0), sheet.convertToFormat(QImage::Format_RGB32));
    }
    // Covers the sheet too, on top of any grain it already has.
    addNoise(image, 6, rng);
    PlacedSheet placed;
    placed.image = finished(image, format);
    const double sw = sheet.width(), sh = sheet.height();
    // Mapped through the same transform that drew the sheet, so they match it exactly. They may be
    // fractional, or lie outside the canvas when the sheet overhangs it.
    placed.corners = {t.map(QPointF(0, 0)), t.map(QPointF(sw, 0)), t.map(QPointF(sw, sh)),
                      t.map(QPointF(0, sh))};
    return placed;
}
