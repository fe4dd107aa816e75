/*
 * Checks the translation between SANE option descriptors and the program's own settings: names to
 * sources and modes, constraints to resolution lists, and values to the bytes or words that an
 * option takes. No device is involved, since the descriptors are built by hand. The tables are
 * filled by functions ending in _data, and Qt Test runs the function of the same name once for
 * each row.
 */
#include "engine/sane/SaneOptions.h"

#include <QTest>

using Source = ScanSettings::Source;
using Mode = ScanSettings::Mode;

// Makes the optionals usable as columns of the test tables. The macro specialises a template, so
// it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<ScanSettings::Source>)
Q_DECLARE_METATYPE(std::optional<ScanSettings::Mode>)

namespace {

// A descriptor with a constraint built from numbers: a range from {min, max, quant}, a word
// list from its values.
struct Descriptor {
    // The constraint in d points into range or words of the same object. A copied Descriptor would
    // still point into the one it was copied from, so build it in place and pass only d on.
    SANE_Option_Descriptor d{};
    SANE_Range range{};
    std::vector<SANE_Word> words;

    Descriptor(SANE_Value_Type type, SANE_Constraint_Type constraint, const QList<int> &numbers,
               bool fixed16 = false)
    {
        d.name = "resolution";
        d.type = type;
        d.size = sizeof(SANE_Word);
        d.constraint_type = constraint;
        // SANE_FIX shifts a number into 16.16 fixed point, so 300 becomes 300 * 65536 = 19660800.
        const auto word = [&](int v) { return fixed16 ? SANE_FIX(v) : SANE_Word(v); };
        if (constraint == SANE_CONSTRAINT_RANGE) {
            // value() gives 0 for an index past the end, so a shorter list leaves the missing
            // limits or step at 0.
            range = {word(numbers.value(0)), word(numbers.value(1)), word(numbers.value(2))};
            d.constraint.range = &range;
        } else if (constraint == SANE_CONSTRAINT_WORD_LIST) {
            // A SANE word list starts with its own length, which stays a plain integer even when
            // the values are fixed point: {300, 600} is stored as 2, 300 << 16, 600 << 16.
            words.push_back(SANE_Word(numbers.size()));
            for (int n : numbers)
                words.push_back(word(n));
            // Taken only after the last push_back, because a growing vector may move its words and
            // leave an earlier pointer dangling.
            d.constraint.word_list = words.data();
        }
    }
};

} // namespace

class TestSaneOptions : public QObject {
    Q_OBJECT
private slots:
    void classifiesSources_data()
    {
        // Several rows pin which word wins when a value holds more than one: duplex beats back,
        // and back beats flatbed. "Normal" counts only as the whole value, so "Normal paper" has
        // no class.
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<Source>>("expected");
        QTest::newRow("flatbed") << "Flatbed" << std::optional(Source::flatbed);
        QTest::newRow("platen") << "Platen" << std::optional(Source::flatbed);
        QTest::newRow("normal is exact") << "Normal" << std::optional(Source::flatbed);
        QTest::newRow("normal in a phrase") << "Normal paper" << std::optional<Source>();
        QTest::newRow("adf front") << "ADF Front" << std::optional(Source::front);
        QTest::newRow("adf back") << "ADF Back" << std::optional(Source::back);
        QTest::newRow("adf duplex") << "ADF Duplex" << std::optional(Source::duplex);
        QTest::newRow("duplex before back") << "Duplex back side" << std::optional(Source::duplex);
        QTest::newRow("back before flatbed") << "Flatbed back" << std::optional(Source::back);
        QTest::newRow("feeder") << "Automatic Document Feeder" << std::optional(Source::front);
        QTest::newRow("document") << "Document Table" << std::optional(Source::front);
        QTest::newRow("adf alone") << "adf" << std::optional(Source::front);
        QTest::newRow("unknown") << "Transparency Unit" << std::optional<Source>();
    }
    void classifiesSources()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<Source>, expected);
        QCOMPARE(SaneOptions::sourceClass(value), expected);
    }

    void classifiesModes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<Mode>>("expected");
        QTest::newRow("color") << "Color" << std::optional(Mode::color);
        QTest::newRow("colour") << "24bit Colour" << std::optional(Mode::color);
        QTest::newRow("gray") << "Gray" << std::optional(Mode::gray);
        QTest::newRow("grey") << "True Grey" << std::optional(Mode::gray);
        QTest::newRow("lineart") << "Lineart" << std::optional(Mode::lineart);
        QTest::newRow("binary") << "Binary" << std::optional(Mode::lineart);
        QTest::newRow("black") << "Black & White" << std::optional(Mode::lineart);
        // A value without a class gives an empty optional, so it is not forced into the nearest
        // mode.
        QTest::newRow("halftone") << "Halftone" << std::optional<Mode>();
    }
    void classifiesModes()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<Mode>, expected);
        QCOMPARE(SaneOptions::modeClass(value), expected);
    }

    void namesSourcesAsSpelled()
    {
        const auto names =
            SaneOptions::sourceNames({"Flatbed", "ADF Front", "ADF Back", "ADF Duplex"});
        // The order is fixed and does not follow the device: "Flatbed" comes first in the input
        // and last in the result.
        QCOMPARE(SaneOptions::offeredSources(names),
                 (QList<Source>{Source::duplex, Source::front, Source::back, Source::flatbed}));
        // The map keeps the device's own spelling, because a string option has to be set to one of
        // the values its list names.
        QCOMPARE(names.value(Source::front), QString("ADF Front"));
        QCOMPARE(names.value(Source::duplex), QString("ADF Duplex"));

        // The first value of a class selects it; unknown values are left out.
        const auto twoFeeders = SaneOptions::sourceNames({"Film", "ADF", "ADF Front"});
        // "Film" has no class, and "ADF" and "ADF Front" are both front, so one source remains and
        // the earlier spelling stands for it.
        QCOMPARE(SaneOptions::offeredSources(twoFeeders), QList<Source>{Source::front});
        QCOMPARE(twoFeeders.value(Source::front), QString("ADF"));

        QVERIFY(SaneOptions::offeredSources(SaneOptions::sourceNames({})).isEmpty());
    }

    void namesModesInFixedOrder()
    {
        const auto names = SaneOptions::modeNames({"Lineart", "Gray", "Halftone", "Color"});
        // Four values give three modes, since "Halftone" has no class, and "Color" moves from last
        // to first.
        QCOMPARE(SaneOptions::offeredModes(names),
                 (QList<Mode>{Mode::color, Mode::gray, Mode::lineart}));
        QCOMPARE(names.value(Mode::lineart), QString("Lineart"));
        QCOMPARE(SaneOptions::modeNames({"Colour", "Color"}).value(Mode::color), QString("Colour"));
    }

    void readsStringLists()
    {
        // SANE ends a string list with a null pointer instead of giving its length, so the reader
        // has to stop there.
        static const SANE_String_Const values[] = {"Gray", "Color", nullptr};
        SANE_Option_Descriptor d{};
        d.name = "mode";
        d.type = SANE_TYPE_STRING;
        d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
        d.constraint.string_list = values;
        QCOMPARE(SaneOptions::stringList(d), (QStringList{"Gray", "Color"}));

        // A null list counts as an empty one, even though the constraint type still promises
        // strings.
        d.constraint.string_list = nullptr;
        QVERIFY(SaneOptions::stringList(d).isEmpty());
        d.constraint_type = SANE_CONSTRAINT_NONE;
        QVERIFY(SaneOptions::stringList(d).isEmpty());
        // Word lists and string lists share one union, so the constraint type has to be looked at
        // before the pointer: read as a string list, these words would be taken for addresses.
        const Descriptor words(SANE_TYPE_INT, SANE_CONSTRAINT_WORD_LIST, {1, 2});
        QVERIFY(SaneOptions::stringList(words.d).isEmpty());
    }

    void offersResolutions_data()
    {
        // The SANE enums travel through the table as int and are cast back in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("constraint");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QList<int>>("expected");
        const int range = SANE_CONSTRAINT_RANGE, list = SANE_CONSTRAINT_WORD_LIST;
        const int integer = SANE_TYPE_INT;
        // A step counts from the minimum. From 50 in steps of 50 the device reaches 100 and 150
        // but not 75 (25 off) or 240 (190 off), so those two standard values are missing.
        QTest::newRow("range with step 50") << integer << range << QList<int>{50, 600, 50}
                                            << QList<int>{100, 150, 200, 300, 400, 600};
        // A step of 0 means no grid, so 75 and 240 are offered too.
        QTest::newRow("range without step") << integer << range << QList<int>{50, 600, 0}
                                            << QList<int>{75, 100, 150, 200, 240, 300, 400, 600};
        // Both limits belong to the range: 100 and 240 are offered themselves.
        QTest::newRow("range step 1 imposes nothing")
            << integer << range << QList<int>{100, 240, 1} << QList<int>{100, 150, 200, 240};
        QTest::newRow("range above every standard")
            << integer << range << QList<int>{1300, 2400, 0} << QList<int>{};
        QTest::newRow("word list of standard values")
            << integer << list << QList<int>{100, 200, 300, 600} << QList<int>{100, 200, 300, 600};
        // 127 is dropped because standard values are present. The order 600, 150 stays as the
        // device gave it.
        QTest::newRow("word list keeps device order, drops others")
            << integer << list << QList<int>{600, 127, 150} << QList<int>{600, 150};
        // Without any standard value the device's own numbers are offered instead, in ascending
        // order, so the user still has a choice.
        QTest::newRow("word list of no standard value, sorted")
            << integer << list << QList<int>{254, 127} << QList<int>{127, 254};
        QTest::newRow("empty word list") << integer << list << QList<int>{} << QList<int>{};
        QTest::newRow("no constraint")
            << integer << int(SANE_CONSTRAINT_NONE) << QList<int>{} << QList<int>{};
    }
    void offersResolutions()
    {
        QFETCH(int, type);
        QFETCH(int, constraint);
        QFETCH(QList<int>, numbers);
        QFETCH(QList<int>, expected);
        const Descriptor d(SANE_Value_Type(type), SANE_Constraint_Type(constraint), numbers);
        QCOMPARE(SaneOptions::resolutions(d.d), expected);
    }

    void offersFixedResolutions()
    {
        // 16.16 values count in whole dpi, the fraction dropped.
        Descriptor range(SANE_TYPE_FIXED, SANE_CONSTRAINT_RANGE, {1, 1200, 1}, true);
        QCOMPARE(SaneOptions::resolutions(range.d), SaneOptions::standardResolutions());
        // The descriptor points at this member, so assigning to it changes the constraint. Without
        // their fractions the limits are 50 and 200 and the step is 50, which gives 100, 150 and
        // 200. Counting with the fractions, the steps would fall on 101.4, 151.9 and so on and
        // meet no standard value.
        range.range = {SANE_FIX(50.9), SANE_FIX(200.7), SANE_FIX(50.5)};
        QCOMPARE(SaneOptions::resolutions(range.d), (QList<int>{100, 150, 200}));
        const Descriptor list(SANE_TYPE_FIXED, SANE_CONSTRAINT_WORD_LIST, {300, 600}, true);
        QCOMPARE(SaneOptions::resolutions(list.d), (QList<int>{300, 600}));
        // The same words read as plain integers are no standard resolutions.
        const Descriptor raw(SANE_TYPE_INT, SANE_CONSTRAINT_WORD_LIST,
                             {SANE_FIX(600), SANE_FIX(300)});
        QCOMPARE(SaneOptions::resolutions(raw.d), (QList<int>{SANE_FIX(300), SANE_FIX(600)}));
    }

    void cutsStringValues_data()
    {
        // The size includes the closing zero, so at most size - 1 bytes of UTF-8 are kept. "Gerät"
        // takes 6 bytes, two of them for the "ä": size 5 leaves room for 4, which would split that
        // character, so the cut moves back to "Ger". Size 6 leaves room for 5 and the "ä" stays
        // whole.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("fits") << "ADF Front" << 26 << QByteArray("ADF Front");
        QTest::newRow("exactly the size") << "abcd" << 4 << QByteArray("abc");
        QTest::newRow("one short of the size") << "abc" << 4 << QByteArray("abc");
        QTest::newRow("never inside a character") << "Gerät" << 5 << QByteArray("Ger");
        QTest::newRow("whole character fits") << "Gerät" << 6 << QByteArray("Ger\xc3\xa4");
        QTest::newRow("three-byte character") << "a€b" << 4 << QByteArray("a");
        QTest::newRow("size zero") << "x" << 0 << QByteArray();
    }
    void cutsStringValues()
    {
        QFETCH(QString, value);
        QFETCH(int, size);
        QFETCH(QByteArray, stored);
        const QByteArray buffer = SaneOptions::stringValue(value, size);
        // One byte more than the option's size, with a size below 1 counted as 1: size 4 gives 5
        // bytes, size 0 gives 2.
        QCOMPARE(buffer.size(), qMax(size, 1) + 1);
        // The text, then zeros only, the first of them within the option's size.
        QCOMPARE(QByteArray(buffer.constData()), stored);
        QVERIFY(stored.size() < qMax(size, 1));
        QCOMPARE(buffer.mid(stored.size()), QByteArray(buffer.size() - stored.size(), '\0'));
    }

    void makesWords_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("type");
        // An empty optional means that the value does not fit. Fixed point leaves 16 bits for the
        // signed whole part: 32767 << 16 still fits a 32-bit word, while 32768 * 65536 is 2^31,
        // one more than the largest.
        QTest::addColumn<std::optional<int>>("word");
        QTest::newRow("int") << 42 << int(SANE_TYPE_INT) << std::optional(42);
        QTest::newRow("negative int") << -5 << int(SANE_TYPE_INT) << std::optional(-5);
        QTest::newRow("bool") << 1 << int(SANE_TYPE_BOOL) << std::optional(1);
        QTest::newRow("fixed") << 300 << int(SANE_TYPE_FIXED) << std::optional(300 << 16);
        QTest::newRow("negative fixed") << -1 << int(SANE_TYPE_FIXED) << std::optional(-65536);
        QTest::newRow("largest fixed")
            << 32767 << int(SANE_TYPE_FIXED) << std::optional(32767 << 16);
        QTest::newRow("fixed too large") << 32768 << int(SANE_TYPE_FIXED) << std::optional<int>();
        QTest::newRow("fixed too small") << -32769 << int(SANE_TYPE_FIXED) << std::optional<int>();
    }
    void makesWords()
    {
        QFETCH(int, value);
        QFETCH(int, type);
        QFETCH(std::optional<int>, word);
        const auto made = SaneOptions::wordValue(value, SANE_Value_Type(type));
        // QCOMPARE leaves the function when it fails, so below this line both optionals are set or
        // both are empty, and made can be dereferenced whenever word is set.
        QCOMPARE(made.has_value(), word.has_value());
        if (word)
            QCOMPARE(*made, *word);
    }
};

QTEST_GUILESS_MAIN(TestSaneOptions)
#include "test_sane_options.moc"
