/*
 * Pins the behaviour of the engine's plain value records: how settings decode from JSON, encode
 * back and are clamped to a scanner's capabilities, and which texts documents, devices and errors
 * produce. The table-driven tests come in pairs: the _data slot fills named rows, and Qt calls the
 * slot of the same name once per row, where QFETCH reads the columns. The tests share no state but
 * the default locale, set once before the first of them.
 */
#include "engine/ScanDocument.h"
#include "engine/ScanSettings.h"
#include "engine/ScannerCapabilities.h"
#include "engine/ScannerDevice.h"
#include "engine/ScannerError.h"

#include <QJsonDocument>
#include <QTest>

using Source = ScanSettings::Source;
using Mode = ScanSettings::Mode;
Q_DECLARE_METATYPE(ScanSettings)
Q_DECLARE_METATYPE(ScannerCapabilities)

namespace {
ScanSettings withSource(Source s)
{
    ScanSettings v;
    v.source = s;
    return v;
}
// Text that does not parse as an object yields an empty QJsonObject here and so decodes to the
// defaults; a typing slip in a row looks like "{}". Non-object values are therefore tested without
// this helper.
std::optional<ScanSettings> decode(const QByteArray &json)
{
    return ScanSettings::fromJson(QJsonDocument::fromJson(json).object());
}
} // namespace

class TestScanRecords : public QObject {
    Q_OBJECT
private slots:
    // The default locale is process-wide, so texts formatted through it do not depend on the
    // machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void decodesSettings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<ScanSettings>("expected");
        QTest::newRow("empty object gives defaults") << QByteArray("{}") << true << ScanSettings();
        QTest::newRow("ADF Front") << QByteArray(R"({"source":"ADF Front"})") << true
                                   << withSource(Source::front);
        QTest::newRow("ADF Back") << QByteArray(R"({"source":"ADF Back"})") << true
                                  << withSource(Source::back);
        QTest::newRow("ADF Duplex") << QByteArray(R"({"source":"ADF Duplex"})") << true
                                    << withSource(Source::duplex);
        QTest::newRow("raw flatbed") << QByteArray(R"({"source":"flatbed"})") << true
                                     << withSource(Source::flatbed);
        // The source is lenient: an unknown name falls back to duplex without failing the record,
        // and the mode beside it still decodes. The expected value leaves source alone because
        // duplex is already the default.
        QTest::newRow("unknown source is duplex")
            << QByteArray(R"({"source":"Glass","mode":"Gray"})") << true << [] {
                   ScanSettings s;
                   s.mode = Mode::gray;
                   return s;
               }();
        QTest::newRow("numeric source is duplex, rest decodes")
            << QByteArray(R"({"source":3,"resolution":600,"skipBlank":false})") << true << [] {
                   ScanSettings s;
                   s.resolution = 600;
                   s.skipBlank = false;
                   return s;
               }();
        // Null counts as a missing key, even for the resolution and the Bool keys, where other
        // wrong types fail.
        QTest::newRow("null keys take defaults")
            << QByteArray(R"({"source":null,"mode":null,"resolution":null,"autoCrop":null})")
            << true << ScanSettings();
        // The braces fill the fields in declaration order: source, mode, resolution, autoCrop,
        // skipBlank, blankSeparates. Reordering the fields changes the meaning of this row and of
        // the round-trip test.
        QTest::newRow("all keys") << QByteArray(R"({"source":"back","mode":"Lineart",
            "resolution":200,"autoCrop":false,"skipBlank":false,"blankSeparates":true})")
                                  << true
                                  << ScanSettings{Source::back, Mode::lineart, 200, false, false,
                                                  true};
        // The mode is strict where the source is lenient: names are case-sensitive, and a wrong
        // one rejects the whole record. In the failing rows the last column is a filler, compared
        // only when ok is true.
        QTest::newRow("lower-case mode fails") << QByteArray(R"({"mode":"color"})") << false
                                               << ScanSettings();
        QTest::newRow("numeric mode fails") << QByteArray(R"({"mode":1})") << false
                                            << ScanSettings();
        QTest::newRow("string resolution fails") << QByteArray(R"({"resolution":"300"})")
                                                 << false << ScanSettings();
        // JSON numbers are doubles, so a fraction can arrive; it is refused rather than rounded to
        // 300 or 301.
        QTest::newRow("fractional resolution fails") << QByteArray(R"({"resolution":300.5})")
                                                     << false << ScanSettings();
        QTest::newRow("zero resolution fails") << QByteArray(R"({"resolution":0})") << false
                                               << ScanSettings();
        QTest::newRow("negative resolution fails") << QByteArray(R"({"resolution":-300})")
                                                   << false << ScanSettings();
        // Bools are not coerced: neither 1 nor the string "true" passes for true.
        QTest::newRow("number for Bool fails") << QByteArray(R"({"autoCrop":1})") << false
                                               << ScanSettings();
        QTest::newRow("string for Bool fails") << QByteArray(R"({"blankSeparates":"true"})")
                                               << false << ScanSettings();
    }
    void decodesSettings()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(ScanSettings, expected);
        const auto decoded = decode(json);
        // QCOMPARE leaves the test on a mismatch, so the dereference below is reached only when a
        // value is present.
        QCOMPARE(decoded.has_value(), ok);
        if (ok)
            QVERIFY(*decoded == expected);
    }

    void notAnObjectFails()
    {
        QVERIFY(!ScanSettings::fromJson(QJsonValue(3)).has_value());
        QVERIFY(!ScanSettings::fromJson(QJsonValue("x")).has_value());
    }

    void encodesSixKeysAndRoundTrips()
    {
        // flags counts through the eight combinations of the three Bools and also varies the
        // resolution: flags 5 gives autoCrop true, skipBlank false, blankSeparates true and a
        // resolution of 155.
        for (Source s : ScanSettings::allSources())
            for (Mode m : ScanSettings::allModes())
                for (int flags = 0; flags < 8; ++flags) {
                    const ScanSettings v{s, m, 150 + flags, bool(flags & 1), bool(flags & 2),
                                         bool(flags & 4)};
                    const QJsonObject json = v.toJson();
                    QCOMPARE(json.keys().size(), 6);
                    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
                    QVERIFY(decode(text) == v);
                }
        // The encoder writes the raw source name, not the "ADF Duplex" form the decoder also
        // accepts.
        const QJsonObject defaults = ScanSettings().toJson();
        QCOMPARE(defaults.value("source").toString(), QString("duplex"));
        QCOMPARE(defaults.value("mode").toString(), QString("Color"));
        QCOMPARE(defaults.value("resolution").toInt(), 300);
    }

    void clamps_data()
    {
        QTest::addColumn<ScanSettings>("input");
        QTest::addColumn<ScannerCapabilities>("caps");
        QTest::addColumn<ScanSettings>("expected");
        // Assigning the three lists replaces the defaults a ScannerCapabilities starts with, so {}
        // in a row really means an empty list.
        auto caps = [](QList<Source> s, QList<Mode> m, QList<int> r) {
            ScannerCapabilities c;
            c.sources = s;
            c.modes = m;
            c.resolutions = r;
            return c;
        };
        auto settings = [](Source s, Mode m, int r) {
            ScanSettings v;
            v.source = s;
            v.mode = m;
            v.resolution = r;
            return v;
        };
        const ScanSettings base = settings(Source::duplex, Mode::lineart, 300);
        QTest::newRow("flatbed only") << base << caps({Source::flatbed}, {}, {})
                                      << settings(Source::flatbed, Mode::lineart, 300);
        // An empty list means no restriction, not that nothing is supported.
        QTest::newRow("empty lists keep all") << base << caps({}, {}, {}) << base;
        // Lineart is not offered. Color is preferred although gray is listed first; only without
        // color does the first listed mode win, as in the next row.
        QTest::newRow("mode falls to color") << base << caps({}, {Mode::gray, Mode::color}, {})
                                             << settings(Source::duplex, Mode::color, 300);
        QTest::newRow("mode falls to first") << base << caps({}, {Mode::gray}, {})
                                             << settings(Source::duplex, Mode::gray, 300);
        // Distances from 300 are 100, 100 and 50, so 250 wins from the last position.
        QTest::newRow("nearest resolution") << base << caps({}, {}, {200, 400, 250})
                                            << settings(Source::duplex, Mode::lineart, 250);
        // Both are 100 away and the one listed first wins, so a candidate may be replaced only by
        // one that is strictly nearer.
        QTest::newRow("tie: 200 first") << base << caps({}, {}, {200, 400})
                                        << settings(Source::duplex, Mode::lineart, 200);
        QTest::newRow("tie: 400 first") << base << caps({}, {}, {400, 200})
                                        << settings(Source::duplex, Mode::lineart, 400);
        QTest::newRow("150 nearer than 600") << base << caps({}, {}, {150, 600})
                                             << settings(Source::duplex, Mode::lineart, 150);
        QTest::newRow("listed stays") << base << caps({}, {}, {600, 300})
                                      << settings(Source::duplex, Mode::lineart, 300);
        // The source has to change in this row, so the Bools are shown to survive an actual
        // correction.
        ScanSettings flags = base;
        flags.autoCrop = false;
        flags.blankSeparates = true;
        ScanSettings flagsExpected = flags;
        flagsExpected.source = Source::front;
        QTest::newRow("Bools untouched") << flags << caps({Source::front}, {}, {}) << flagsExpected;
    }
    void clamps()
    {
        QFETCH(ScanSettings, input);
        QFETCH(ScannerCapabilities, caps);
        QFETCH(ScanSettings, expected);
        QVERIFY(input.clamped(caps) == expected);
    }

    void defaultCapabilities()
    {
        // A default record does limit: its lists are filled, and flatbed is not among its sources.
        const ScannerCapabilities c;
        QCOMPARE(c.sources, (QList<Source>{Source::duplex, Source::front, Source::back}));
        QCOMPARE(c.resolutions, (QList<int>{150, 200, 300, 400, 600}));
        QCOMPARE(c.modes.size(), 3);
        QVERIFY(!c.hasScanButton && !c.hasPaperSensor);
    }

    void subtitle_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("expected");
        // Zero takes the plural, and the creation time of 14:05:30 shows as 14:05 with the seconds
        // left out.
        QTest::newRow("none") << 0 << QString::fromUtf8("0 Seiten · 14:05");
        QTest::newRow("one") << 1 << QString::fromUtf8("1 Seite · 14:05");
        QTest::newRow("three") << 3 << QString::fromUtf8("3 Seiten · 14:05");
    }
    void subtitle()
    {
        QFETCH(int, pages);
        QFETCH(QString, expected);
        ScanDocument doc;
        doc.createdAt = QDateTime(QDate(2024, 3, 1), QTime(14, 5, 30));
        for (int i = 0; i < pages; ++i)
            doc.pages.append(ScannedPage(QImage(2, 2, QImage::Format_RGB888), 300));
        QCOMPARE(doc.subtitle(), expected);
    }

    void defaultFileName()
    {
        // Parts are zero-padded, and 59 seconds do not round the minute up to 08.
        QCOMPARE(ScanDocument::defaultFileName(QDateTime(QDate(2024, 3, 1), QTime(9, 7, 59))),
                 QString("2024_03_01_09_07"));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no vendor") << "" << "DS-410" << "DS-410";
        QTest::newRow("vendor prepended") << "Epson" << "DS-410" << "Epson DS-410";
        // The vendor is looked for in the model without regard to case; when found, the model's
        // own spelling is used unchanged.
        QTest::newRow("model names vendor") << "FUJITSU" << "Fujitsu fi-7160" << "Fujitsu fi-7160";
    }
    void displayName()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, model);
        QFETCH(QString, expected);
        ScannerDevice d{ScannerBackendKind::sane, "x:1", vendor, model, "sheetfed"};
        QCOMPARE(d.displayName(), expected);
    }

    void deviceIdentity()
    {
        const ScannerDevice a{ScannerBackendKind::sane, "fujitsu:001", "F", "M", "sheetfed"};
        ScannerDevice b = a;
        // The type takes part in equality but not in the id, so a device can be recognised by id
        // while its details differ.
        b.type = "flatbed";
        QCOMPARE(a.id(), QString("sane|fujitsu:001"));
        QCOMPARE(a.id(), b.id());
        QVERIFY(!(a == b));
        const ScannerDevice ic{ScannerBackendKind::imageCapture, "UUID-1", "", "M", ""};
        QCOMPARE(ic.id(), QString("imageCapture|UUID-1"));
        QCOMPARE(backendKindFromRaw("imageCapture"), ScannerBackendKind::imageCapture);
        // Raw backend names are case-sensitive, and an unknown one gives an empty optional.
        QVERIFY(!backendKindFromRaw("ImageCapture").has_value());
    }

    void errorTexts()
    {
        QCOMPARE(ScannerError::timeout("Öffnen").description(),
                 QString::fromUtf8("Der Scanner antwortet nicht (Öffnen)."));
        QCOMPARE(ScannerError::failed("Papierstau").description(), QString("Papierstau"));
        QCOMPARE(ScannerError::noDevice().description(), QString("Kein Scanner gefunden."));
        QCOMPARE(QString::fromUtf8(ScannerError::noDevice().what()),
                 QString("Kein Scanner gefunden."));
    }
};

// Creates a QCoreApplication only; QImage works without a GUI application. The .moc include is
// needed because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestScanRecords)
#include "test_scan_records.moc"
