/*
 * Tests page outline detection, cropping, blank-page detection and the polygon area behind
 * PageImaging.h on pictures drawn by the tests themselves. Because sheet position, tilt and number
 * of dark pixels are chosen beforehand, results can be held against known values. Small helpers
 * then measure a cropped page: linePosition finds a printed line, frameTilt derives the remaining
 * tilt from it, and widestBackgroundStrip looks for background left at the edges. The blank-page
 * rows sit right at the limits, so the helpers that draw them place dark pixels to fit the
 * thumbnail grid.
 */
#include "engine/PageImaging.h"
#include "tests/support/PageFixtures.h"
#include "tests/support/TextPageFixture.h"

#include <QPainter>
#include <QTest>
#include <QtConcurrent>
#include <cmath>

using Mark = PageFixtures::Mark;
// These types are used as QTest data columns, which need them known to Qt's meta-type system.
Q_DECLARE_METATYPE(QList<QPointF>)
Q_DECLARE_METATYPE(QList<Mark>)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

constexpr double kPi = 3.14159265358979323846;

// Brings colour, 32-bit and line art images to one format, so the measuring helpers can use the
// same gray limits for all.
QImage gray(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Sub-pixel position of the darkest line crossing `pos` between `from` and `to` (a row when
// `alongRows`, else a column), weighted by darkness around the darkest pixel.
double linePosition(const QImage &g, bool alongRows, int pos, int from, int to)
{
    // With alongRows, pos is a fixed column and i runs down the rows; otherwise pos is a row and i
    // runs across the columns.
    auto at = [&](int i) { return alongRows ? qGray(g.pixel(pos, i)) : qGray(g.pixel(i, pos)); };
    int darkest = from;
    for (int i = from; i < to; ++i)
        if (at(i) < at(darkest))
            darkest = i;
    double sum = 0, weight = 0;
    for (int i = std::max(from, darkest - 4); i <= std::min(to - 1, darkest + 4); ++i) {
        // Pixels of gray 200 or lighter weigh nothing, so paper does not pull the result. Gray 0
        // in row 80 and gray 100 in row 81 weigh 200 and 100, which gives (200 * 80.5 + 100 *
        // 81.5) / 300 = 80.83. The added 0.5 refers to pixel centres.
        const double w = std::max(0, 200 - at(i));
        sum += w * (i + 0.5);
        weight += w;
    }
    // If even the darkest pixel is too light to have a weight, its centre is returned instead of
    // dividing by zero.
    return weight > 0 ? sum / weight : darkest + 0.5;
}

// Tilt in degrees of the printed frame's top and left lines (textPage puts them 7 % in).
std::pair<double, double> frameTilt(const QImage &page)
{
    const QImage g = gray(page);
    const int w = g.width(), h = g.height();
    // Each line is sampled at 30 % and 85 % of its length and searched for between 3 % and 11 %, a
    // band around its place at 7 %. The two samples lie far apart to make small angles measurable:
    // on a page 1000 pixels wide they are 550 apart, and 0.3° shifts the line by 2.9 pixels.
    const int x1 = w * 30 / 100, x2 = w * 85 / 100;
    const double yA = linePosition(g, true, x1, h * 3 / 100, h * 11 / 100);
    const double yB = linePosition(g, true, x2, h * 3 / 100, h * 11 / 100);
    const int y1 = h * 30 / 100, y2 = h * 85 / 100;
    const double xA = linePosition(g, false, y1, w * 3 / 100, w * 11 / 100);
    const double xB = linePosition(g, false, y2, w * 3 / 100, w * 11 / 100);
    // The left line's angle is measured against the vertical, hence x over y. A plain rotation
    // gives the two results opposite signs.
    return {std::atan2(yB - yA, x2 - x1) * 180 / kPi, std::atan2(xB - xA, y2 - y1) * 180 / kPi};
}

// The widest run of background (gray below 128) reaching in from any edge, as a fraction of
// the side it is measured along.
double widestBackgroundStrip(const QImage &page)
{
    const QImage g = gray(page);
    const int w = g.width(), h = g.height();
    double widest = 0;
    // Nine rows and nine columns are sampled, at every tenth of the side, and each is followed
    // inwards from both of its ends.
    for (int k = 1; k <= 9; ++k) {
        const int x = w * k / 10, y = h * k / 10;
        auto run = [&](auto pixel, int limit) {
            int n = 0;
            // The limit has to be tested before the pixel is read, otherwise a line that is dark
            // throughout would run out of the image.
            while (n < limit && pixel(n) < 128)
                ++n;
            return n;
        };
        widest = std::max(widest, run([&](int i) { return qGray(g.pixel(i, y)); }, w) / double(w));
        widest = std::max(widest,
                          run([&](int i) { return qGray(g.pixel(w - 1 - i, y)); }, w) / double(w));
        widest = std::max(widest, run([&](int i) { return qGray(g.pixel(x, i)); }, h) / double(h));
        widest = std::max(widest,
                          run([&](int i) { return qGray(g.pixel(x, h - 1 - i)); }, h) / double(h));
    }
    return widest;
}

// A white page with `count` black thumbnail pixels, `step` apart inside `area` (in thumbnail
// pixels), each drawn as a `cell` × `cell` block of the page.
QImage darkCells(QSize size, int cell, int count, QRect area, int step = 4)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(255);
    int placed = 0;
    // QRect::bottom() and right() are the last row and column inside, hence the <= comparisons.
    // The gaps between cells keep dark pixels from touching each other.
    for (int y = area.top(); y <= area.bottom() && placed < count; y += step)
        for (int x = area.left(); x <= area.right() && placed < count; x += step, ++placed)
            for (int dy = 0; dy < cell; ++dy)
                std::fill_n(image.scanLine(y * cell + dy) + x * cell, cell, uchar(0));
    // An area too small for count cells gives a null image instead of one with too few.
    // blankBoundary() turns that into a failure.
    return placed == count ? image : QImage();
}

// A plain sheet with a black block on it, on a uniform background.
QImage sheetOn(QSize canvas, QRect sheet, int background = 40, int paper = 245, bool block = true)
{
    QImage image(canvas, QImage::Format_RGB888);
    image.fill(QColor(background, background, background));
    QPainter p(&image);
    p.fillRect(sheet, QColor(paper, paper, paper));
    // The block starts a fifth in from the left and top and ends a third from the right and half
    // from the bottom. On a 300 × 300 sheet it measures 140 × 150.
    if (block)
        p.fillRect(sheet.adjusted(sheet.width() / 5, sheet.height() / 5, -sheet.width() / 3,
                                  -sheet.height() / 2),
                   Qt::black);
    return image;
}

// 4000 × 3 white with `blocks` black 10 × 3 blocks, each one dark pixel of the thumbnail.
QImage wideStrip(int blocks)
{
    QImage image(4000, 3, QImage::Format_Grayscale8);
    image.fill(255);
    // The thumbnail is 400 pixels wide, a tenth of the strip. Starting at 2000, a multiple of 10,
    // makes each block fill one thumbnail pixel, the first of them column 200.
    for (int y = 0; y < 3; ++y)
        std::fill_n(image.scanLine(y) + 2000, 10 * blocks, uchar(0));
    return image;
}

} // namespace

class TestPageImaging : public QObject {
    Q_OBJECT
private slots:
    void quadArea_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("area");
        QTest::newRow("empty") << QList<QPointF>{} << 0.0;
        QTest::newRow("one point") << QList<QPointF>{{0.5, 0.5}} << 0.0;
        // This square and the next run in opposite directions; both have to give a positive area.
        QTest::newRow("unit square") << QList<QPointF>{{0, 1}, {1, 1}, {1, 0}, {0, 0}} << 1.0;
        QTest::newRow("counter-clockwise") << QList<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}} << 1.0;
        QTest::newRow("triangle") << QList<QPointF>{{0, 0}, {4, 0}, {0, 3}} << 6.0;
        // The cross products of neighbouring corners are -0.625, -0.775, 0.04 and 0.04. They add
        // up to -1.32, and half of that without its sign is 0.66.
        QTest::newRow("skewed quad")
            << QList<QPointF>{{0.1, 0.9}, {0.8, 0.95}, {0.9, 0.1}, {0.05, 0.05}} << 0.66;
        // The outline crosses itself, so its two halves run in opposite directions and their areas
        // cancel out.
        QTest::newRow("crossed corners cancel")
            << QList<QPointF>{{0, 0}, {1, 1}, {1, 0}, {0, 1}} << 0.0;
    }
    void quadArea()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, area);
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside the class.
        QVERIFY2(std::abs(::quadArea(points) - area) < 1e-12,
                 qPrintable(QString::number(::quadArea(points))));
    }

    void straightensRotatedSheet_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("3°") << 3.0 << 150 << QImage::Format_RGB888;
        QTest::newRow("7°") << 7.0 << 150 << QImage::Format_RGB888;
        QTest::newRow("15°") << 15.0 << 150 << QImage::Format_RGB888;
        QTest::newRow("-4°") << -4.0 << 150 << QImage::Format_RGB888;
        QTest::newRow("7° gray") << 7.0 << 150 << QImage::Format_Grayscale8;
        QTest::newRow("7° line art") << 7.0 << 150 << QImage::Format_Mono;
        QTest::newRow("7° 32-bit") << 7.0 << 150 << QImage::Format_RGB32;
        QTest::newRow("3° at 300 dpi") << 3.0 << 300 << QImage::Format_RGB888;
    }
    void straightensRotatedSheet()
    {
        QFETCH(double, degrees);
        QFETCH(int, dpi);
        QFETCH(QImage::Format, format);
        const QImage sheet = PageFixtures::framedPage(TextPageFixture::a4(dpi), dpi);
        // Leaves room for the turned sheet. At 15° an A4 page spans about 1.33 times its width and
        // 1.15 times its height, so it still fits after being moved off centre by 0.1 and 0.15
        // inches.
        const QSize canvas(sheet.width() * 145 / 100, sheet.height() * 120 / 100);
        const auto placed = PageFixtures::onBackground(sheet, canvas, degrees,
                                                       QPointF(dpi * 0.1, -dpi * 0.15), 40, format);

        // The outline is the sheet's edge (not the printed frame), bottom-left origin.
        const auto quad = detectDocumentQuad(placed.image);
        QVERIFY(quad);
        QVERIFY(quad->confidence > 0.5f && quad->confidence <= 1.0f);
        // Listed in the order of placed.corners, since the loop compares them index by index.
        const QPointF found[4] = {quad->topLeft, quad->topRight, quad->bottomRight,
                                  quad->bottomLeft};
        for (int k = 0; k < 4; ++k) {
            // The fixture gives corners in pixels from the top, the detector as fractions from the
            // bottom, so y is turned over.
            const QPointF truth(placed.corners[k].x() / canvas.width(),
                                1.0 - placed.corners[k].y() / canvas.height());
            // On a canvas 1800 pixels wide a tolerance of 0.002 is 3.6 pixels.
            QVERIFY2(std::abs(found[k].x() - truth.x()) < 0.002 &&
                         std::abs(found[k].y() - truth.y()) < 0.002,
                     qPrintable(QStringLiteral("corner %1: %2,%3 instead of %4,%5")
                                    .arg(k)
                                    .arg(found[k].x())
                                    .arg(found[k].y())
                                    .arg(truth.x())
                                    .arg(truth.y())));
        }

        const auto cropped = autoCrop(placed.image);
        QVERIFY(cropped);
        QCOMPARE(cropped->format(), format);
        // One percent in whole pixels, since the division is an integer one: 12 for a width of
        // 1240.
        QVERIFY2(
            std::abs(cropped->width() - sheet.width()) <= sheet.width() / 100 &&
                std::abs(cropped->height() - sheet.height()) <= sheet.height() / 100,
            qPrintable(QStringLiteral("%1 × %2").arg(cropped->width()).arg(cropped->height())));
        // The printed frame has to be straight again. This would also catch a crop of the right
        // size that is still turned.
        const auto [top, left] = frameTilt(*cropped);
        QVERIFY2(std::abs(top) <= 0.3 && std::abs(left) <= 0.3,
                 qPrintable(QStringLiteral("tilt %1°, %2°").arg(top).arg(left)));
        const double strip = widestBackgroundStrip(*cropped);
        // Up to 1 % of dark background may remain along an edge: 12 pixels of 1240 pass, 13 do
        // not.
        QVERIFY2(strip <= 0.01, qPrintable(QString::number(strip)));
    }

    void cropsOnlyUsableOutlines_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("outlined");
        QTest::addColumn<bool>("cropped");
        const QSize canvas(1200, 1500);
        QImage empty(canvas, QImage::Format_RGB888);
        empty.fill(QColor(40, 40, 40));
        const QImage bleed = PageFixtures::framedPage(canvas, 150);
        QImage round(canvas, QImage::Format_RGB888);
        round.fill(QColor(40, 40, 40));
        {
            // The inner block ends the painter before the image is copied into its data row.
            QPainter p(&round);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(245, 245, 245));
            p.drawEllipse(QPointF(600, 750), 400, 400);
        }
        const auto noisy = PageFixtures::onBackground(empty, canvas, 0);

        QTest::newRow("empty background") << noisy.image << false << false;
        // The disc covers about 28 % of the canvas, well within the sizes accepted below, so its
        // shape has to be what rules it out.
        QTest::newRow("round shape") << round << false << false;
        // Paper and background differ by only 25 gray levels, and without the black block nothing
        // else stands out.
        QTest::newRow("faint sheet")
            << sheetOn(canvas, QRect(200, 200, 800, 1000), 220, 245, false) << false << false;
        // The paper fills the scan: the outline is the whole image.
        QTest::newRow("full bleed") << bleed << true << false;
        // 1192 × 1490 of 1200 × 1500 pixels is 98.7 %. The outline is found but not cropped, while
        // the next row at 96.8 % is, so the upper limit lies between them.
        QTest::newRow("sheet fills 98.7 %")
            << sheetOn(canvas, QRect(4, 5, 1192, 1490)) << true << false;
        QTest::newRow("large sheet, 96.8 %")
            << sheetOn(canvas, QRect(10, 12, 1180, 1476)) << true << true;
        // 300 × 300 of 1,800,000 pixels is 5 % and still cropped; the next row with 180 × 200, or
        // 2 %, is not. The lower limit lies between these two.
        QTest::newRow("small sheet, 5 %")
            << sheetOn(canvas, QRect(500, 600, 300, 300)) << true << true;
        QTest::newRow("tiny sheet, 2 %")
            << sheetOn(canvas, QRect(500, 600, 180, 200)) << true << false;
    }
    void cropsOnlyUsableOutlines()
    {
        QFETCH(QImage, image);
        QFETCH(bool, outlined);
        QFETCH(bool, cropped);
        // Detection and cropping are checked separately, because a sheet can have an outline and
        // still not be worth cropping.
        QCOMPARE(detectDocumentQuad(image).has_value(), outlined);
        QCOMPARE(autoCrop(image).has_value(), cropped);
    }

    void clampsCornersToTheImage_data()
    {
        QTest::addColumn<QRect>("sheet");
        QTest::addColumn<QSize>("expected");
        // Sheets 2 pixels from two borders: the corners pushed 4 pixels out land on 0 and W
        // (or H), so the crop spans the image exactly in that direction.
        QTest::newRow("left and right") << QRect(2, 100, 996, 600) << QSize(1000, 608);
        QTest::newRow("top and bottom") << QRect(150, 2, 600, 796) << QSize(608, 800);
        // Only the top and left sides are clamped. The right side goes from 702 to 706 and the
        // bottom from 502 to 506, which gives the expected size.
        QTest::newRow("top-left corner") << QRect(2, 2, 700, 500) << QSize(706, 506);
    }
    void clampsCornersToTheImage()
    {
        QFETCH(QRect, sheet);
        QFETCH(QSize, expected);
        const auto cropped = autoCrop(sheetOn(QSize(1000, 800), sheet));
        QVERIFY(cropped);
        // One pixel of tolerance leaves room for rounding where the outline is found.
        QVERIFY2(
            std::abs(cropped->width() - expected.width()) <= 1 &&
                std::abs(cropped->height() - expected.height()) <= 1,
            qPrintable(QStringLiteral("%1 × %2").arg(cropped->width()).arg(cropped->height())));
    }

    void concurrentCallsAgree()
    {
        const QImage sheet = PageFixtures::framedPage(TextPageFixture::a4(100), 100);
        const QImage scan =
            PageFixtures::onBackground(sheet, QSize(1100, 1400), 5, QPointF()).image;
        // Dereferenced without a check, so this scan has to be one that autoCrop accepts.
        const QImage serial = *autoCrop(scan);
        QList<QImage> inputs(4, scan);
        // Calls autoCrop from the thread pool and waits for all four results. A failed crop
        // becomes a null image, which then differs from the serial one.
        const QList<QImage> results = QtConcurrent::blockingMapped(
            inputs, [](const QImage &i) { return autoCrop(i).value_or(QImage()); });
        for (const QImage &r : results)
            QCOMPARE(r, serial);
    }

    void blankBoundary_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("blank");
        // 400 × 565 thumbnail, m = 28, window 360 × 509 = 183,240 pixels: blank up to 549.
        const QRect window(20, 28, 360, 509);
        // 549 of 183,240 pixels are 0.2996 %, and 550 are 0.3002 %, so a single pixel decides
        // between the two rows.
        QTest::newRow("549 dark, as large as the thumbnail")
            << darkCells(QSize(400, 565), 1, 549, window) << true;
        QTest::newRow("550 dark, as large as the thumbnail")
            << darkCells(QSize(400, 565), 1, 550, window) << false;
        // Five times larger: each 5 × 5 block becomes one dark thumbnail pixel.
        QTest::newRow("549 dark, scaled down")
            << darkCells(QSize(2000, 2825), 5, 549, window) << true;
        QTest::newRow("550 dark, scaled down")
            << darkCells(QSize(2000, 2825), 5, 550, window) << false;
        // In the margin rows the dark pixels number far more than 549, so they pass only if the
        // margin is left out of the count. The step of 2 is needed to fit them in: 20 × 565 pixels
        // hold 2830 cells at that spacing, but only 710 at the default step of 4.
        QTest::newRow("2000 dark in the left margin")
            << darkCells(QSize(400, 565), 1, 2000, QRect(0, 0, 20, 565), 2) << true;
        QTest::newRow("2000 dark in the right margin")
            << darkCells(QSize(400, 565), 1, 2000, QRect(380, 0, 20, 565), 2) << true;
        QTest::newRow("2000 dark in the top margin")
            << darkCells(QSize(400, 565), 1, 2000, QRect(0, 0, 400, 28), 2) << true;
        // Starts at row 537, directly below the window, whose last row is 28 + 509 - 1 = 536.
        QTest::newRow("2000 dark in the bottom margin")
            << darkCells(QSize(400, 565), 1, 2000, QRect(0, 537, 400, 28), 2) << true;
        // 4000 × 3 gives a thumbnail one row high, no margin rows and a window of 360 pixels.
        QTest::newRow("wide strip, 1 dark of 360") << wideStrip(1) << true;
        // One dark pixel of 360 is 0.28 % and two are 0.56 %, on either side of the same limit.
        QTest::newRow("wide strip, 2 dark of 360") << wideStrip(2) << false;
        QImage white(2480, 3508, QImage::Format_RGB888);
        white.fill(Qt::white);
        QTest::newRow("white A4") << white << true;
        QImage tall(10, 1000, QImage::Format_Grayscale8); // thumbnail 40,000 rows high
        tall.fill(255);
        // A page that cannot be analysed counts as not blank, so it is kept. The null image at the
        // end is treated the same way.
        QTest::newRow("strip too tall to analyse") << tall << false;
        // Smaller than the thumbnail: scaled up by the same filter.
        QImage small(100, 141, QImage::Format_Grayscale8);
        small.fill(255);
        QTest::newRow("small white page") << small << true;
        // The previous row holds its own copy, because scanLine detaches the shared pixels before
        // they are changed. Enlarged four times, the 10 × 10 block covers about 1600 thumbnail
        // pixels, well over the limit.
        for (int y = 60; y < 70; ++y)
            std::fill_n(small.scanLine(y) + 45, 10, uchar(0));
        QTest::newRow("small page with a dark block") << small << false;
        QTest::newRow("null image") << QImage() << false;
    }
    void blankBoundary()
    {
        QFETCH(QImage, image);
        QFETCH(bool, blank);
        // A null image is allowed only in the row named for it. In any other row it means that
        // darkCells could not place its cells.
        QVERIFY(!image.isNull() || QByteArray(QTest::currentDataTag()) == "null image");
        QCOMPARE(isBlankPage(image), blank);
    }

    void keepsPagesWithWriting_data()
    {
        QTest::addColumn<QList<Mark>>("marks");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("blank");
        const auto g = QImage::Format_Grayscale8;
        QTest::newRow("one line of text") << QList<Mark>{Mark::TextLine} << g << false;
        QTest::newRow("signature") << QList<Mark>{Mark::Signature} << g << false;
        QTest::newRow("page number") << QList<Mark>{Mark::PageNumber} << g << false;
        QTest::newRow("stamp") << QList<Mark>{Mark::Stamp} << g << false;
        // Punch holes alone count as blank further down; together with a page number they must not
        // hide the writing.
        QTest::newRow("page number and punch holes")
            << QList<Mark>{Mark::PageNumber, Mark::PunchHoles} << g << false;
        QTest::newRow("text line, colour")
            << QList<Mark>{Mark::TextLine} << QImage::Format_RGB888 << false;
        QTest::newRow("text line, 32-bit")
            << QList<Mark>{Mark::TextLine} << QImage::Format_RGB32 << false;
        QTest::newRow("text line, line art")
            << QList<Mark>{Mark::TextLine} << QImage::Format_Mono << false;
        QTest::newRow("white") << QList<Mark>{} << g << true;
        QTest::newRow("white, line art") << QList<Mark>{} << QImage::Format_Mono << true;
        QTest::newRow("speckles") << QList<Mark>{Mark::Speckles} << g << true;
        QTest::newRow("punch holes") << QList<Mark>{Mark::PunchHoles} << g << true;
        QTest::newRow("bleed-through") << QList<Mark>{Mark::BleedThrough} << g << true;
        QTest::newRow("dark border only") << QList<Mark>{Mark::BorderShadow} << g << true;
        // These marks are blank one by one, and their dark pixels together must not pass the limit
        // either.
        QTest::newRow("holes, speckles and bleed-through")
            << QList<Mark>{Mark::PunchHoles, Mark::Speckles, Mark::BleedThrough} << g << true;
    }
    void keepsPagesWithWriting()
    {
        QFETCH(QList<Mark>, marks);
        QFETCH(QImage::Format, format);
        QFETCH(bool, blank);
        const QImage page = PageFixtures::markedPage(TextPageFixture::a4(300), 300, marks, format);
        QCOMPARE(isBlankPage(page), blank);
    }
};

QTEST_MAIN(TestPageImaging)
#include "test_page_imaging.moc"
