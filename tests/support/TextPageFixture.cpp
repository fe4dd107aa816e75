/*
 * Paints pages of text with QPainter on an RGB32 image and converts them to the requested format
 * at the end. Lengths start in millimetres or points and are scaled by dpi, so a page keeps its
 * proportions at another resolution. page() prints the caller's lines and leaves them sharp;
 * letter() lays out a fixed invoice whose text shifts with index and blurs it with soften().
 */
#include "tests/support/TextPageFixture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The size is set in pixels so that it follows the dpi argument, not the paint device's own
// resolution: 10 pt at 300 dpi is 41.67, rounded to 42. Qt rejects a pixel size of zero, hence the
// lower bound.
QFont sans(double pointSize, int dpi, bool bold = false)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(qMax(1, qRound(pointSize * dpi / 72.0)));
    font.setBold(bold);
    return font;
}

// Rounds to whole pixels: 25 mm at 300 dpi is 295.
int mm(double millimetres, int dpi)
{
    return qRound(millimetres * dpi / 25.4);
}

// A [1 2 1] blur in both directions: the softness of a scanner's optics.
QImage soften(const QImage &sharp)
{
    QImage src = sharp.convertToFormat(QImage::Format_RGB888);
    QImage out(src.size(), QImage::Format_RGB888);
    const int w = src.width(), h = src.height();
    QList<int> row(w * 3);
    for (int y = 0; y < h; ++y) {
        // At the top and bottom the border line stands in for its missing neighbour.
        const uchar *up = src.constScanLine(qMax(0, y - 1));
        const uchar *mid = src.constScanLine(y);
        const uchar *down = src.constScanLine(qMin(h - 1, y + 1));
        // The vertical pass keeps unscaled sums of up to 4 * 255 = 1020, so rounding happens only
        // once, in the horizontal pass.
        for (int i = 0; i < w * 3; ++i)
            row[i] = up[i] + 2 * mid[i] + down[i];
        uchar *o = out.scanLine(y);
        // Both passes together weigh 16, and the 8 rounds to nearest. Plain white gives (4080 + 8)
        // / 16 = 255, which still fits a byte; a lone black pixel on white becomes 191.
        for (int x = 0; x < w; ++x) {
            const int l = qMax(0, x - 1) * 3, c = x * 3, r = qMin(w - 1, x + 1) * 3;
            for (int k = 0; k < 3; ++k)
                o[c + k] = uchar((row[l + k] + 2 * row[c + k] + row[r + k] + 8) / 16);
        }
    }
    return out;
}

const QStringList paragraphs = {
    "vielen Dank für Ihren Auftrag vom letzten Monat. Wie besprochen übersenden wir Ihnen",
    "heute die Rechnung über die gelieferten Waren und die erbrachten Leistungen. Bitte",
    "prüfen Sie die Aufstellung und überweisen Sie den Betrag innerhalb von vierzehn Tagen",
    "auf das unten genannte Konto. Für Rückfragen stehen wir Ihnen gern zur Verfügung.",
    "Die Lieferung erfolgte in drei Teilen; die Größe der Pakete und das Gewicht wurden",
    "auf den Lieferscheinen vermerkt. Bei Beanstandungen bitten wir um eine kurze Nachricht",
    "innerhalb einer Woche, damit wir den Schaden mit der Spedition klären können.",
    "Außerdem möchten wir Sie auf unsere neuen Öffnungszeiten hinweisen: Ab dem ersten",
    "Juli ist unser Büro in der Hauptstraße montags bis freitags von acht bis achtzehn",
    "Uhr geöffnet. Samstags erreichen Sie uns telefonisch von neun bis zwölf Uhr.",
    "Wir freuen uns auf die weitere Zusammenarbeit und verbleiben mit freundlichen Grüßen",
};

const QStringList items = {
    "Büroklammern, verzinkt, 1000 Stück",    "Ordner A4, breiter Rücken, blau",
    "Kopierpapier weiß, 80 g/m², 500 Blatt", "Schreibtischunterlage aus Filz",
    "Kugelschreiber, schwarz, 50 Stück",     "Versandkosten und Verpackung",
};

} // namespace

QSize TextPageFixture::a4(int dpi)
{
    return QSize(mm(210, dpi), mm(297, dpi));
}

QImage TextPageFixture::page(const QSize &pixels, int dpi, const QStringList &lines,
                             double pointSize, QImage::Format format)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(sans(pointSize, dpi));
    p.setPen(Qt::black);
    const int step = qRound(pointSize * 1.6 * dpi / 72.0);
    // drawText takes the baseline, so the first one lies a full step below the margin: 14 pt at
    // 300 dpi gives 118 + 93 = 211. Text beyond the edges is cut off, not wrapped.
    int y = mm(10, dpi) + step;
    for (const QString &line : lines) {
        p.drawText(mm(10, dpi), y, line);
        y += step;
    }
    p.end();
    // Thresholding keeps glyph edges solid in a one-bit format, where diffusion would scatter
    // dots.
    return image.convertToFormat(format, Qt::ThresholdDither);
}

// Works down the page with y as the next baseline: subject at 77 mm, body at 97 mm, table header
// at 157 mm, total at 198 mm and signature at 213 mm, clear of the small print that starts at 275
// mm. index must not be negative, because its remainders pick list elements.
QImage TextPageFixture::letter(int dpi, int index, QImage::Format format)
{
    const QSize size = a4(dpi);
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(252, 251, 247));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int left = mm(25, dpi), right = size.width() - mm(20, dpi);
    const QColor accent(0, 92, 170), ink(25, 25, 30);

    // Letterhead: logo and company name in the accent colour, a rule below.
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRect(left, mm(12, dpi), mm(18, dpi), mm(18, dpi)));
    p.setBrush(QColor(240, 160, 0));
    p.drawEllipse(QRect(left + mm(5, dpi), mm(17, dpi), mm(8, dpi), mm(8, dpi)));
    p.setPen(accent);
    p.setFont(sans(20, dpi, true));
    p.drawText(left + mm(24, dpi), mm(24, dpi), "Müller & Söhne Bürobedarf GmbH");
    p.setFont(sans(8, dpi));
    p.drawText(left + mm(24, dpi), mm(29, dpi),
               "Hauptstraße 12 · 80331 München · Telefon 089 123456");
    p.fillRect(QRect(left, mm(34, dpi), right - left, mm(0.8, dpi)), accent);

    // Address block, date and subject.
    p.setPen(ink);
    p.setFont(sans(10, dpi));
    const int line = mm(5, dpi);
    int y = mm(52, dpi);
    for (const QString &text : {QString("Frau Jördis Weißenböck"),
                                QString("Gärtnerweg %1").arg(3 + index), QString("50667 Köln")}) {
        p.drawText(left, y, text);
        y += line;
    }
    // The day stays between 10 and 27 and needs no padding: index 20 gives 12.
    p.drawText(right - mm(40, dpi), mm(52, dpi), QString("%1.03.2024").arg(10 + index % 18));
    y += 2 * line;
    p.setFont(sans(11, dpi, true));
    p.drawText(left, y, QString("Rechnung Nr. %1").arg(20240 + index));
    y += 2 * line;

    // Body text.
    p.setFont(sans(10, dpi));
    p.drawText(left, y, "Sehr geehrte Frau Weißenböck,");
    y += 2 * line;
    for (int i = 0; i < paragraphs.size(); ++i) {
        p.drawText(left, y, paragraphs[(i + index) % paragraphs.size()]);
        y += line;
    }
    y += line;

    // Table with a tinted header row.
    p.fillRect(QRect(left, y - mm(4, dpi), right - left, mm(6, dpi)), QColor(220, 232, 245));
    p.setFont(sans(10, dpi, true));
    p.drawText(left + mm(2, dpi), y, "Pos.");
    p.drawText(left + mm(15, dpi), y, "Bezeichnung");
    p.drawText(right - mm(30, dpi), y, "Betrag");
    p.setFont(sans(10, dpi));
    y += line + mm(1, dpi);
    for (int i = 0; i < items.size(); ++i) {
        p.drawText(left + mm(2, dpi), y, QString::number(i + 1));
        p.drawText(left + mm(15, dpi), y, items[(i + index) % items.size()]);
        // Cents run from 10 to 75, always two digits; the third row at index 0 reads 26,36.
        p.drawText(right - mm(30, dpi), y,
                   QString("%1,%2 €").arg(12 + 7 * i + index).arg(10 + i * 13));
        y += line;
    }
    p.fillRect(QRect(left, y - mm(3, dpi), right - left, mm(0.3, dpi)), ink);
    y += line;
    p.setFont(sans(10, dpi, true));
    p.drawText(right - mm(60, dpi), y, QString("Summe: %1,45 €").arg(190 + index));

    // Signature in blue ink and small print at the foot.
    p.setPen(QPen(QColor(20, 40, 150), mm(0.5, dpi)));
    // The brush still holds the logo's orange and would fill the area enclosed by the curve.
    p.setBrush(Qt::NoBrush);
    y += 3 * line;
    QPainterPath signature(QPointF(left, y));
    signature.cubicTo(left + mm(10, dpi), y - mm(12, dpi), left + mm(20, dpi), y + mm(8, dpi),
                      left + mm(45, dpi), y - mm(4, dpi));
    p.drawPath(signature);
    p.setPen(ink);
    p.setFont(sans(6, dpi));
    int foot = size.height() - mm(22, dpi);
    for (const char *text :
         {"Geschäftsführer: Jürgen Müller · Amtsgericht München HRB 12345 · USt-IdNr. DE123456789",
          "Bankverbindung: Stadtsparkasse München · IBAN DE12 7015 0000 0123 4567 89 · BIC "
          "SSKMDEMMXXX",
          "Es gelten unsere Allgemeinen Geschäftsbedingungen. Gerichtsstand ist München."}) {
        p.drawText(left, foot, QString::fromUtf8(text));
        foot += mm(3, dpi);
    }
    p.end();
    // The blur comes first because soften() returns RGB888 whatever format is asked for.
    return soften(image).convertToFormat(format, Qt::ThresholdDither);
}
