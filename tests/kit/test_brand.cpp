/*
 * Checks the product's value type and the brand colours. A Color holds a light and a dark value
 * written as 0xRRGGBB; resolved picks one of them by a palette or a flag, and fixed turns a single
 * value into a QColor. The table test passes the two numbers through its columns and rebuilds the
 * Color from them.
 */
#include "kit/Color.h"
#include "kit/TarnApp.h"
#include "tests/support/TestPalettes.h"

#include <QSet>
#include <QTest>
#include <unordered_set>

class TestBrand : public QObject {
    Q_OBJECT
private slots:
    void leafNamesTheProduct()
    {
        const TarnApp app = TarnApp::leaf;
        QCOMPARE(app.prefix() + "Tarn", QString("LeafTarn"));
        QCOMPARE(TarnApp::allCases().size(), size_t(1));
        QVERIFY(TarnApp::allCases()[0] == app);
        QCOMPARE(sizeof(TarnApp), size_t(1));
        // Equal values have to collapse into one entry, in Qt's set and in the standard one, which
        // takes a hash that agrees with the comparison.
        QCOMPARE(QSet<TarnApp>({app, TarnApp::leaf}).size(), 1);
        QCOMPARE(std::unordered_set<TarnApp>({app, TarnApp::leaf}).size(), size_t(1));
    }

    void resolvesByAppearance_data()
    {
        QTest::addColumn<quint32>("lightValue");
        QTest::addColumn<quint32>("darkValue");
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("expected");
        const QPalette light = lightWindowPalette();
        const QPalette dark = darkWindowPalette();
        // Neither light nor dark: the light value.
        const QPalette undecided =
            windowPalette(QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80));
        const Color accent = TarnApp(TarnApp::leaf).color();
        const Color gold = Color::tarnGold();
        const auto row = [](const char *name, Color c, const QPalette &p, QColor expected) {
            QTest::newRow(name) << c.light() << c.dark() << p << expected;
        };
        row("accent light", accent, light, QColor(0, 122, 255));
        row("accent dark", accent, dark, QColor(10, 132, 255));
        row("accent undecided", accent, undecided, QColor(0, 122, 255));
        row("gold light", gold, light, QColor(201, 151, 31));
        row("gold dark", gold, dark, QColor(230, 190, 85));
        row("gold undecided", gold, undecided, QColor(201, 151, 31));
        row("pair dark", Color(0x112233, 0x445566), dark, QColor(0x44, 0x55, 0x66));
    }

    void resolvesByAppearance()
    {
        QFETCH(quint32, lightValue);
        QFETCH(quint32, darkValue);
        const Color color(lightValue, darkValue);
        QFETCH(QPalette, palette);
        QFETCH(QColor, expected);
        const QColor c = color.resolved(palette);
        QCOMPARE(c.spec(), QColor::Rgb);
        // Channels are compared as fractions of 255: a red of 201 is expected as 201 / 255, about
        // 0.788.
        QCOMPARE(c.redF(), expected.red() / 255.0f);
        QCOMPARE(c.greenF(), expected.green() / 255.0f);
        QCOMPARE(c.blueF(), expected.blue() / 255.0f);
        QCOMPARE(c.alphaF(), 1.0f);
    }

    void ignoresBitsAbove23()
    {
        // The top byte is dropped and not read as alpha, so 0xFF123456 and 0x123456 are one
        // colour, also when two Colors are compared.
        QCOMPARE(Color::fixed(0xFF123456), Color::fixed(0x123456));
        QCOMPARE(Color::fixed(0x01ABCDEF), QColor(0xAB, 0xCD, 0xEF));
        QVERIFY(Color(0xFF123456, 0x80ABCDEF) == Color(0x123456, 0xABCDEF));
        // false asks for the light value. The dark one is 0, so a mix-up would show as black.
        QCOMPARE(Color(0xFF123456, 0).resolved(false), QColor(0x12, 0x34, 0x56));
    }

    void goldIsOneValueAccentIsMadeAnew()
    {
        // Compares addresses: each call has to return a reference to the same object. The accent
        // below is compared by value only.
        QCOMPARE(&Color::tarnGold(), &Color::tarnGold());
        const TarnApp app = TarnApp::leaf;
        QVERIFY(app.color() == app.color());
    }
};

QTEST_GUILESS_MAIN(TestBrand)
#include "test_brand.moc"
