/*
 * Checks that symbol names and SVG drawings match one to one, that icons take their colour from
 * the palette or from a given tint, that they show at several sizes, and that the desktop theme's
 * icon is preferred where it exists. The tests render an icon into an image and compare the
 * colours of its fully opaque pixels, since blended edges would add shades of their own. Palette
 * and icon theme hold for the whole process, so the tests that change them save the old ones and
 * set them again.
 */
#include "platform/SymbolIcons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// At the default side of 48, one unit of the 24 by 24 drawings covers two pixels.
QImage render(const QIcon &icon, QIcon::Mode mode = QIcon::Normal, int side = 48)
{
    return icon.pixmap(QSize(side, side), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The colours of the pixels the symbol covers fully.
QSet<QRgb> solidColours(const QImage &image)
{
    QSet<QRgb> colours;
    // The mask drops the alpha byte, so that 0xfffafafa can be compared with the plain colour
    // 0xfafafa.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y) & 0xffffff);
    return colours;
}

} // namespace

class TestSymbolIcons : public QObject {
    Q_OBJECT

private slots:
    void everySymbolHasADrawingAndEveryDrawingASymbol()
    {
        const QStringList names = symbolNames();
        // An empty or shortened list would pass the loop below without testing much.
        QVERIFY(names.size() > 40);
        for (const QString &name : names) {
            QSvgRenderer renderer(symbolResourcePath(name));
            QVERIFY2(renderer.isValid(), qPrintable(name));
            QCOMPARE(renderer.viewBox(), QRect(0, 0, 24, 24));
        }
        // Read from the source folder and not from the built-in resources, so that a drawing
        // nobody has given a name is noticed as well.
        const QStringList files = QDir(LEAFTARN_SOURCE_DIR "/resources/icons")
                                      .entryList({"*.svg"}, QDir::Files, QDir::Name);
        QStringList drawn;
        for (const QString &file : files)
            drawn << file.chopped(4);
        // Cutting off ".svg" can change the order: "a.b.svg" sorts before "a.svg", but "a" before
        // "a.b". Hence the names are sorted again before the comparison.
        drawn.sort();
        QCOMPARE(drawn, names);
    }

    void drawsInThePaletteTextColour()
    {
        const QPalette saved = QGuiApplication::palette();
        QPalette dark = saved;
        // Each icon mode gets a colour of its own, so a mix-up between normal, disabled and
        // selected shows at once.
        dark.setColor(QPalette::Active, QPalette::WindowText, QColor(250, 250, 250));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(90, 90, 90));
        dark.setColor(QPalette::Active, QPalette::HighlightedText, QColor(0, 0, 255));
        QGuiApplication::setPalette(dark);
        const QIcon icon = symbolIcon("trash");
        QCOMPARE(solidColours(render(icon)), QSet<QRgb>{0xfafafa});
        QCOMPARE(solidColours(render(icon, QIcon::Disabled)), QSet<QRgb>{0x5a5a5a});
        QCOMPARE(solidColours(render(icon, QIcon::Selected)), QSet<QRgb>{0x0000ff});
        // The same icon follows a later change of palette.
        QGuiApplication::setPalette(saved);
        QCOMPARE(solidColours(render(icon)),
                 QSet<QRgb>{saved.color(QPalette::Active, QPalette::WindowText).rgb() & 0xffffff});
    }

    void drawsInAGivenTint()
    {
        const QImage image = render(symbolIcon("checkmark.circle.fill", QColor(0x2e, 0x8b, 0x57)));
        QCOMPARE(solidColours(image), QSet<QRgb>{0x2e8b57});
        // The check mark is cut out of the filled circle.
        int holes = 0;
        // Counts the fully transparent pixels in the middle third, 16 by 16 of the 48 by 48
        // pixels. A plain filled circle would have none there.
        for (int y = 16; y < 32; ++y)
            for (int x = 16; x < 32; ++x)
                holes += qAlpha(image.pixel(x, y)) == 0;
        QVERIFY(holes > 20);
        QCOMPARE(qAlpha(image.pixel(10, 24)), 255); // inside the circle, away from the mark
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);     // outside the circle
    }

    void scalesToAnySize_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("16") << 16;
        QTest::newRow("18") << 18;
        QTest::newRow("64") << 64;
    }

    void scalesToAnySize()
    {
        QFETCH(int, side);
        for (const QString &name : symbolNames()) {
            const QImage image = render(symbolIcon(name), QIcon::Normal, side);
            QCOMPARE(image.size(), QSize(side, side));
            // Below 20 pixels a thin stroke may cover no pixel fully, so an opaque pixel is
            // required at 64 but not at 16 and 18.
            QVERIFY2(!solidColours(image).isEmpty() || side < 20, qPrintable(name));
            // The weaker test for all sizes: at least one pixel must not be fully transparent.
            bool drawn = false;
            for (int y = 0; y < side && !drawn; ++y)
                for (int x = 0; x < side && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(name));
        }
    }

    void unknownNameGivesNoIcon()
    {
        QVERIFY(symbolIcon("gibt.es.nicht").isNull());
        QVERIFY(symbolResourcePath("gibt.es.nicht").isEmpty());
        // A known name does give an icon, so the empty results above come from the name and not
        // from a lookup that always fails.
        QVERIFY(!symbolIcon("scanner").isNull());
    }

    void prefersTheDesktopThemeWhenItHasTheIcon()
    {
        QTemporaryDir dir;
        const QString theme = dir.path() + "/probe";
        // The smallest theme that will do: an index and one folder for icons of 16 pixels, which
        // is why the icon is rendered at 16 below.
        QVERIFY(QDir().mkpath(theme + "/16x16/places"));
        QFile index(theme + "/index.theme");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=probe\nDirectories=16x16/places\n\n"
                    "[16x16/places]\nSize=16\nType=Fixed\n");
        // Closed, and so written out, before Qt loads the theme from disk.
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(theme + "/16x16/places/folder.png"));
        const QStringList savedPaths = QIcon::themeSearchPaths();
        const QString savedName = QIcon::themeName();
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName("probe");

        // The theme's picture is plain red, so red pixels show that it was used and not the
        // built-in drawing.
        QCOMPARE(solidColours(render(symbolIcon("folder"), QIcon::Normal, 16)),
                 QSet<QRgb>{0xff0000});
        // Our own drawing where the theme lacks the icon, and whenever a tint is asked for.
        QVERIFY(!solidColours(render(symbolIcon("eye"))).contains(0xff0000));
        // The theme does have this icon, but its picture is red, so a blue result can only come
        // from the tinted drawing.
        QCOMPARE(solidColours(render(symbolIcon("folder", Qt::blue), QIcon::Normal, 16)),
                 QSet<QRgb>{0x0000ff});

        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setThemeName(savedName);
    }
};

QTEST_MAIN(TestSymbolIcons)
#include "test_symbol_icons.moc"
