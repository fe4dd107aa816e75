/*
 * Checks the geometry and the drawing of the brand's views: crown, wordmark, slogan, version tag,
 * app icon and footer. Geometry tests call functions such as TarnCrown::path and
 * TarnWordmark::geometry without a window and compare numbers. Drawing tests grab a widget into an
 * image and count or read its pixels, and for the wordmark the geometry tells where to look. The
 * crown is described on a grid of 24 by 20 units, which is stretched to whatever rectangle it is
 * drawn in. Widgets are shown only where a layout has to take effect.
 */
#include "kit/TarnApp.h"
#include "kit/views/KitText.h"
#include "kit/views/StyledTextView.h"
#include "kit/views/TarnAppIcon.h"
#include "kit/views/TarnCrown.h"
#include "kit/views/TarnFooter.h"
#include "kit/views/TarnSlogan.h"
#include "kit/views/TarnWordmark.h"
#include "kit/views/VersionTag.h"
#include "tests/support/TestPalettes.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    // Scaling leaves tiny rounding errors. The tolerance is absolute, since a relative one would
    // fail for edges at 0.
    const qreal e = 1e-9;
    return qAbs(a.left() - b.left()) < e && qAbs(a.top() - b.top()) < e &&
           qAbs(a.width() - b.width()) < e && qAbs(a.height() - b.height()) < e;
}

// Used for failure messages only; a rectangle reads like "(2.5,3.2 19x12)".
QString describe(const QList<QRectF> &rects)
{
    QStringList parts;
    for (const QRectF &r : rects)
        parts << QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(' ');
}

// The bounds of each subpath, in the path's order.
QList<QRectF> subpathBounds(const QPainterPath &path)
{
    // Ellipses come back as polygons, yet their bounds stay exact, because the curve pieces meet
    // at the ellipse's outermost points.
    QList<QRectF> bounds;
    for (const QPolygonF &polygon : path.toSubpathPolygons())
        bounds << polygon.boundingRect();
    return bounds;
}

// Grid rectangles scaled into the rectangle r.
QList<QRectF> inGrid(const QRectF &r, const QList<QRectF> &gridRects)
{
    // Width and height scale apart. A 48 x 20 rectangle gives u = 2 and v = 1; one of 36 x 30 at
    // (10, 5) gives 1.5 for both, which puts the outline's left edge at 10 + 2.5 * 1.5 = 13.75.
    const qreal u = r.width() / 24, v = r.height() / 20;
    QList<QRectF> out;
    for (const QRectF &g : gridRects)
        out << QRectF(r.left() + g.left() * u, r.top() + g.top() * v, g.width() * u,
                      g.height() * v);
    return out;
}

// Expected bounds in grid units, as left, top, width and height. Each jewel is centred over one of
// the outline's tips: the left one at x = 0.8 + 1.7 = 2.5, the middle one at 10.1 + 1.9 = 12 and
// the right one at 19.8 + 1.7 = 21.5.
const QRectF outlineBounds(2.5, 3.2, 19, 12);
const QRectF bandBounds(2.5, 16.4, 19, 2.6);
const QRectF leftJewel(0.8, 2.7, 3.4, 3.4);
const QRectF middleJewel(10.1, 0.2, 3.8, 3.8);
const QRectF rightJewel(19.8, 2.7, 3.4, 3.4);

// Counts exact matches only. Smoothed edge pixels are left out, which is why callers ask for a
// minimum and not for a fixed number. The area has to lie inside the image; bottom() and right()
// are the last row and column within it, hence the <=.
int countColour(const QImage &image, const QColor &colour, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

QImage rendered(QWidget &widget, const QPalette &p)
{
    widget.setPalette(p);
    // Without a filled background, pixels the widget leaves alone would not show the palette's
    // window colour. RGB32 has no alpha, so the pixels compare equal to opaque colours.
    widget.setAutoFillBackground(true);
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestBrandViews : public QObject {
    Q_OBJECT
private slots:
    void crownSubpathsPerPart_data()
    {
        QTest::addColumn<TarnCrown::Part>("part");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QList<QRectF>>("expected");
        const QRectF grid(0, 0, 24, 20);
        // The order counts, since bounds are compared by index: outline, band, then the jewels
        // from left to right.
        const QList<QRectF> body = {outlineBounds, bandBounds};
        const QList<QRectF> jewels = {leftJewel, middleJewel, rightJewel};
        QTest::newRow("body") << TarnCrown::Part::body << grid << inGrid(grid, body);
        QTest::newRow("jewels") << TarnCrown::Part::jewels << grid << inGrid(grid, jewels);
        QTest::newRow("all") << TarnCrown::Part::all << grid << inGrid(grid, body + jewels);
        const QRectF wide(0, 0, 48, 20);
        QTest::newRow("all, wider than the aspect")
            << TarnCrown::Part::all << wide << inGrid(wide, body + jewels);
        const QRectF moved(10, 5, 36, 30);
        QTest::newRow("all, moved and scaled")
            << TarnCrown::Part::all << moved << inGrid(moved, body + jewels);
    }

    void crownSubpathsPerPart()
    {
        QFETCH(TarnCrown::Part, part);
        QFETCH(QRectF, rect);
        QFETCH(QList<QRectF>, expected);
        const QList<QRectF> bounds = subpathBounds(TarnCrown::path(rect, part));
        // The sizes have to agree before the loop may index expected.
        QVERIFY2(bounds.size() == expected.size(), qPrintable(describe(bounds)));
        for (qsizetype i = 0; i < bounds.size(); ++i)
            QVERIFY2(fuzzyEqual(bounds[i], expected[i]),
                     qPrintable(QString("subpath %1: %2").arg(i).arg(describe(bounds))));
    }

    void crownOutlineRunsOverThePoints()
    {
        const QPainterPath path = TarnCrown::path(QRectF(0, 0, 24, 20), TarnCrown::Part::body);
        const QPolygonF outline = path.toSubpathPolygons().first();
        // In a 24 x 20 rectangle one unit is one pixel, so these are grid points: up the left
        // side, over three tips with two dips between them, down the right side and back to the
        // start, which a closed subpath repeats.
        const QPolygonF expected({{2.5, 15.2},
                                  {2.5, 5.6},
                                  {7.5, 10.2},
                                  {12, 3.2},
                                  {16.5, 10.2},
                                  {21.5, 5.6},
                                  {21.5, 15.2},
                                  {2.5, 15.2}});
        QCOMPARE(outline, expected);
        // The band's corners are rounded, and it stands apart from the outline.
        QVERIFY(!path.contains(QPointF(2.55, 16.45)));
        // The band reaches from 16.4 to 19, so 17.7 is its middle. The outline ends at 15.2, which
        // leaves 15.8 in the gap between the two.
        QVERIFY(path.contains(QPointF(12, 17.7)));
        QVERIFY(!path.contains(QPointF(12, 15.8)));
    }

    void crownJewelsAreEllipsesInWideRects()
    {
        const QList<QRectF> bounds =
            subpathBounds(TarnCrown::path(QRectF(0, 0, 48, 20), TarnCrown::Part::jewels));
        QCOMPARE(bounds.size(), 3);
        // Both are 3.4 units in the grid; doubled across only, they become 6.8 by 3.4.
        QCOMPARE(bounds[0].width(), 2 * bounds[0].height());
        // An ellipse does not fill its rectangle's corners.
        const QPainterPath path = TarnCrown::path(QRectF(0, 0, 48, 20), TarnCrown::Part::jewels);
        QVERIFY(path.contains(bounds[1].center()));
        QVERIFY(!path.contains(bounds[1].topLeft() + QPointF(0.1, 0.1)));
    }

    void crownInAnEmptyRectCollapsesToItsOrigin()
    {
        // Qt drops subpaths that cover no area; whatever is left lies at the origin.
        const QPainterPath path = TarnCrown::path(QRectF(3, 4, 0, 0));
        QCOMPARE(path.boundingRect().size(), QSizeF(0, 0));
        for (int i = 0; i < path.elementCount(); ++i)
            QCOMPARE(QPointF(path.elementAt(i)), QPointF(3, 4));
    }

    void wordmarkGeometry_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<QSizeF>("crownSize");
        QTest::addColumn<QPointF>("crownOffset");
        QTest::addColumn<qreal>("padding");
        // All values are fractions of the font size: 0.64 for the crown's width, that divided by
        // 1.2 for its height, 0.02 and -0.42 for its offset from the family name and 0.22 for the
        // padding. For 18 this gives 11.52, 9.6, 0.36, -7.56 and 3.96.
        QTest::newRow("title bar")
            << 16.0 << QSizeF(10.24, 10.24 / 1.2) << QPointF(0.32, -6.72) << 3.52;
        QTest::newRow("default") << 18.0 << QSizeF(11.52, 9.6) << QPointF(0.36, -7.56) << 3.96;
        QTest::newRow("large") << 48.0 << QSizeF(30.72, 25.6) << QPointF(0.96, -20.16) << 10.56;
    }

    void wordmarkGeometry()
    {
        QFETCH(qreal, size);
        QFETCH(QSizeF, crownSize);
        QFETCH(QPointF, crownOffset);
        QFETCH(qreal, padding);
        const QFontMetricsF metrics(TarnWordmark::font(size));
        const TarnWordmark::Geometry g = TarnWordmark::geometry(TarnApp::leaf, size);

        QCOMPARE(g.crown.size(), crownSize);
        QCOMPARE(g.crown.topLeft() - g.family.topLeft(), crownOffset);
        QCOMPARE(g.topPadding, padding);
        // The crown's top, 0.2 of the size above the padding, is kept inside the widget.
        QCOMPARE(g.overhang, 0.2 * size);
        // QCOMPARE's tolerance for doubles is relative and accepts no rounding error next to 0, so
        // both sides are raised by 1. For size 16 the family name starts at 3.2 + 3.52 = 6.72, and
        // the crown's offset of -6.72 leads back to 0.
        QCOMPARE(g.crown.top() + 1, 1.0);
        QCOMPARE(g.family.top(), g.overhang + padding);
        QCOMPARE(g.prefix.top(), g.family.top());
        QCOMPARE(g.prefix.left(), 0.0);
        QCOMPARE(g.prefix.width(), metrics.horizontalAdvance("Leaf"));
        QCOMPARE(g.family.left(), g.prefix.right());
        QCOMPARE(g.family.width(), metrics.horizontalAdvance("Tarn"));
        QCOMPARE(g.size, QSizeF(g.family.right(), g.family.bottom()));
        QCOMPARE(g.family.height(), metrics.height());
    }

    void wordmarkNeverWraps()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *wordmark = new TarnWordmark(TarnApp::leaf, 16);
        layout->addWidget(wordmark);
        // Smaller than the wordmark in both directions, so the layout has to hold the window at
        // the wordmark's full size.
        window.resize(40, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The window cannot squeeze it.
        QCOMPARE(wordmark->size(), wordmark->sizeHint());
        QCOMPARE(window.width(), wordmark->width());
        const QFontMetricsF metrics(TarnWordmark::font(16));
        QVERIFY(wordmark->width() >= metrics.horizontalAdvance("LeafTarn"));
        // One line: the text's height plus the room above it.
        QCOMPARE(wordmark->height(), qCeil(metrics.height() + 0.42 * 16));
        QCOMPARE(wordmark->accessibleName(), QString("LeafTarn"));
    }

    void wordmarkColoursFollowThePalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("gold");
        QTest::addColumn<QColor>("primary");
        QTest::newRow("light") << lightWindowPalette() << QColor(0x007AFF) << QColor(0xC9971F)
                               << QColor(Qt::black);
        QTest::newRow("dark") << darkWindowPalette() << QColor(0x0A84FF) << QColor(0xE6BE55)
                              << QColor(0xF0F0F0);
    }

    void wordmarkColoursFollowThePalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(QColor, accent);
        QFETCH(QColor, gold);
        QFETCH(QColor, primary);
        TarnWordmark wordmark(TarnApp::leaf, 48);
        wordmark.resize(wordmark.sizeHint());
        const QImage image = rendered(wordmark, palette);
        const TarnWordmark::Geometry g = TarnWordmark::geometry(TarnApp::leaf, 48);
        // toAlignedRect rounds outwards and can reach past the image; the intersection keeps
        // countColour within it.
        const QRect textLine =
            QRectF(0, g.family.top(), g.size.width(), g.family.height()).toAlignedRect() &
            image.rect();
        const QRect leaf = g.prefix.toAlignedRect() & textLine;
        const QRect tarn = g.family.toAlignedRect() & textLine;
        // Each word is checked for its own colour and for the absence of the other's, so swapped
        // or shared colours fail.
        QVERIFY(countColour(image, accent, leaf) > 50);
        QCOMPARE(countColour(image, primary, leaf), 0);
        QVERIFY(countColour(image, primary, tarn) > 50);
        QCOMPARE(countColour(image, accent, tarn), 0);
        // The whole crown is drawn, also the top of its jewels.
        const QRect crownTop(g.crown.toAlignedRect().left(), 0, qCeil(g.crown.width()), 3);
        // At size 48 the crown is 25.6 high and a grid unit 1.28. The middle jewel begins at about
        // 0.26 and the outer ones at about 3.46, so gold in the three top rows comes from the
        // middle jewel alone.
        QVERIFY(countColour(image, gold, crownTop) > 0);
        QVERIFY(countColour(image, gold, g.crown.toAlignedRect()) > 100);
    }

    void sloganPieces()
    {
        using Piece = StyledText::Piece;
        // Each initial is a piece of its own with both flags set, and the rest of the word has
        // neither. The spaces belong to the plain pieces, so joining all pieces gives the plain
        // text without adding any.
        const QList<Piece> expected = {
            {"T", true, true}, {"idy ", false, false},  {"a", true, true}, {"nd ", false, false},
            {"r", true, true}, {"eady ", false, false}, {"n", true, true}, {"ow", false, false}};
        const StyledText slogan = tarnSlogan();
        QCOMPARE(slogan.pieces(), expected);
        QCOMPARE(slogan.plainText(), QString("Tidy and ready now"));
    }

    void sloganTakesTheCallersColourForPlainPieces()
    {
        StyledTextView view(tarnSlogan());
        view.setFont(kitFont(24));
        view.setSecondary(true);
        view.resize(view.sizeHint());
        const QImage image = rendered(view, lightWindowPalette());
        QColor secondary = secondaryForeground(lightWindowPalette());
        // Black with alpha a over white leaves 1 - a in every channel; an alpha of 0.25, for
        // example, would give 0.75. This holds only for a light palette with a white window.
        const QColor blended = QColor::fromRgbF(1 - secondary.alphaF(), 1 - secondary.alphaF(),
                                                1 - secondary.alphaF());
        // The initials' stems in black, the other letters' in the lighter grey.
        QVERIFY(countColour(image, Qt::black, image.rect()) > 20);
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Adds 1 for a match. One step of leeway allows for rounding in the blend, and
                // equal red and blue keep tinted pixels out.
                grey += qAbs(c.red() - blended.red()) <= 1 && c.red() == c.blue();
            }
        QVERIFY(grey > 20);
        QCOMPARE(view.accessibleName(), QString("Tidy and ready now"));
    }

    void versionTagText_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "1.4"
                               << "v1.4";
        QTest::newRow("with build") << "1.4 (212)"
                                    << "v1.4 (212)";
        // An empty version is not treated specially; the "v" stands alone.
        QTest::newRow("empty") << ""
                               << "v";
    }

    void versionTagText()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        QCOMPARE(VersionTag::text(version), text);
        const VersionTag::Geometry g = VersionTag::geometry(version);
        const QFontMetricsF metrics(VersionTag::font());
        // The text has 5 pixels of room on either side and 1 above and below, hence the 10 and the
        // 2 in the size.
        QCOMPARE(g.text.topLeft(), QPointF(5, 1));
        QCOMPARE(g.size, QSizeF(metrics.horizontalAdvance(text) + 10, metrics.height() + 2));
        QCOMPARE(VersionTag::font().pixelSize(), 10);
        // Monospaced: narrow and wide letters advance alike.
        QCOMPARE(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("MMMM"));
        // Made without a parent, so the test has to delete it.
        VersionTag *tag = versionTag(version);
        QCOMPARE(tag->accessibleName(), text);
        QCOMPARE(tag->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        delete tag;
    }

    void appIconLoadsTheFileOrFallsBack()
    {
        // The window icon serves as the fallback; plain red makes it known by its centre pixel.
        QImage own(16, 16, QImage::Format_RGB32);
        own.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(own)));
        QTemporaryDir dir;
        QFile garbage(dir.filePath("AppIcon.svg"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // The file exists and has the right ending but holds no image, so the fallback also has to
        // work when decoding fails, not only when the file is missing.
        garbage.write("kein Bild");
        garbage.close();

        const auto isOwnIcon = [](const QImage &image) {
            return !image.isNull() && image.pixelColor(image.rect().center()) == QColor(Qt::red);
        };
        QVERIFY(isOwnIcon(TarnAppIcon::load(dir.filePath("fehlt.svg"))));
        QVERIFY(isOwnIcon(TarnAppIcon::load(garbage.fileName())));

        // The shipped artwork.
        const QImage shipped = TarnAppIcon::load(TarnAppIcon::resourcePath());
        // A null image would pass here as well; the size check that follows rules it out.
        QVERIFY(!isOwnIcon(shipped));
        QCOMPARE(shipped.size(), QSize(512, 512));
        // Compares addresses: the image is held once and not loaded anew for each call.
        QCOMPARE(&TarnAppIcon::image(), &TarnAppIcon::image());

        TarnAppIcon icon(44);
        QCOMPARE(icon.sizeHint(), QSize(44, 44));
    }

    void footerLayout()
    {
        TarnFooter footer;
        // The fixed width gives the pixel checks below their columns: 0 and 399 are the ends, 200
        // lies in the middle.
        footer.resize(400, footer.sizeHint().height());
        footer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&footer));
        const QRect crown = footer.crown()->geometry();
        const QRect slogan = footer.slogan()->geometry();
        QCOMPARE(crown.size(), QSize(14, 12));
        QCOMPARE(crown.left(), 16);
        // QRect::right() is the last column inside the rectangle, so + 1 is the first one after
        // the crown, and 8 is the gap: 29 + 1 + 8 = 38.
        QCOMPARE(slogan.left(), crown.right() + 1 + 8);
        QCOMPARE(footer.slogan()->font().pixelSize(), 11);
        QVERIFY(footer.slogan()->isSecondary());
        // One pixel for the rule, then 9 above and 9 below the taller of the two children.
        QCOMPARE(footer.height(), 1 + 9 + qMax(crown.height(), slogan.height()) + 9);
        // The rule runs across the whole width, in gold at 0.6.
        const QImage image = rendered(footer, lightWindowPalette());
        const QColor gold(0xC9971F);
        const QColor rule = image.pixelColor(200, 0);
        // Over white, red comes to 0.6 * 201 + 0.4 * 255 = 222.6, rounded to 223.
        QCOMPARE(rule.red(), qRound(0.6 * gold.red() + 0.4 * 255));
        QCOMPARE(image.pixelColor(0, 0), rule);
        QCOMPARE(image.pixelColor(399, 0), rule);
        // The rule is one pixel high; the row below it is background again.
        QCOMPARE(image.pixelColor(200, 1), QColor(Qt::white));
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates here; the guiless variant would make only
// a core application.
QTEST_MAIN(TestBrandViews)
#include "test_brand_views.moc"
