/*
 * Translates between a device's option descriptors and the application's scan settings, without
 * touching a device. Reading goes from a descriptor's constraint to strings or dpi numbers, then
 * through the classifiers to the sources and modes on offer. Writing goes the other way, turning
 * text or an integer into the bytes or word an option takes.
 */
#include "engine/sane/SaneOptions.h"

#include <algorithm>
#include <limits>

namespace SaneOptions {

const QList<int> &standardResolutions()
{
    static const QList<int> list{75, 100, 150, 200, 240, 300, 400, 600, 1200};
    return list;
}

// The order of the tests decides, because names overlap: "ADF Duplex" also contains "adf" and "ADF
// Back" does too, so duplex and back must be tested before front. "normal" counts only as the
// whole value.
std::optional<ScanSettings::Source> sourceClass(const QString &value)
{
    using Source = ScanSettings::Source;
    const QString l = value.toLower();
    if (l.contains("duplex"))
        return Source::duplex;
    if (l.contains("back"))
        return Source::back;
    if (l.contains("flatbed") || l.contains("platen") || l == "normal")
        return Source::flatbed;
    if (l.contains("adf") || l.contains("feeder") || l.contains("front") || l.contains("document"))
        return Source::front;
    return std::nullopt;
}

std::optional<ScanSettings::Mode> modeClass(const QString &value)
{
    using Mode = ScanSettings::Mode;
    const QString l = value.toLower();
    if (l.contains("color") || l.contains("colour"))
        return Mode::color;
    if (l.contains("gray") || l.contains("grey"))
        return Mode::gray;
    if (l.contains("lineart") || l.contains("binary") || l.contains("black"))
        return Mode::lineart;
    return std::nullopt;
}

namespace {

// Later values of a class already found are dropped: of "ADF" and "Document Feeder", both front,
// the map keeps "ADF". Values without a class are skipped.
template <typename Key, typename Classify>
QMap<Key, QString> firstPerClass(const QStringList &values, Classify classify)
{
    QMap<Key, QString> names;
    for (const QString &value : values) {
        const auto key = classify(value);
        if (key && !names.contains(*key))
            names.insert(*key, value);
    }
    return names;
}

// Walks the given order instead of the map, whose own order is that of its keys.
template <typename Key>
QList<Key> presentInOrder(const QList<Key> &order, const QMap<Key, QString> &names)
{
    QList<Key> present;
    for (Key key : order) {
        if (names.contains(key))
            present.append(key);
    }
    return present;
}

} // namespace

QMap<ScanSettings::Source, QString> sourceNames(const QStringList &values)
{
    return firstPerClass<ScanSettings::Source>(values, sourceClass);
}

QMap<ScanSettings::Mode, QString> modeNames(const QStringList &values)
{
    return firstPerClass<ScanSettings::Mode>(values, modeClass);
}

QList<ScanSettings::Source> offeredSources(const QMap<ScanSettings::Source, QString> &names)
{
    return presentInOrder(ScanSettings::allSources(), names);
}

QList<ScanSettings::Mode> offeredModes(const QMap<ScanSettings::Mode, QString> &names)
{
    return presentInOrder(ScanSettings::allModes(), names);
}

QStringList stringList(const SANE_Option_Descriptor &descriptor)
{
    QStringList values;
    if (descriptor.constraint_type != SANE_CONSTRAINT_STRING_LIST ||
        !descriptor.constraint.string_list)
        return values;
    // The array ends with a null pointer, not with a count.
    for (const SANE_String_Const *p = descriptor.constraint.string_list; *p; ++p)
        values.append(QString::fromUtf8(*p));
    return values;
}

QList<int> resolutions(const SANE_Option_Descriptor &descriptor)
{
    // Fixed values are 16.16, so the shift drops the fraction: 19660800 >> 16 is 300, and half a
    // dpi becomes 0.
    const auto dpi = [&](SANE_Word w) {
        return descriptor.type == SANE_TYPE_FIXED ? int(w >> SANE_FIXED_SCALE_SHIFT) : int(w);
    };
    QList<int> offered;
    if (descriptor.constraint_type == SANE_CONSTRAINT_RANGE && descriptor.constraint.range) {
        const int min = dpi(descriptor.constraint.range->min);
        const int max = dpi(descriptor.constraint.range->max);
        const int step = dpi(descriptor.constraint.range->quant);
        for (int r : standardResolutions()) {
            // A quantisation below 2 whole dpi rules nothing out and also keeps a zero step away
            // from the modulo. With min 100, max 600 and step 100, 150 fails since 50 % 100 is not
            // 0, while 200, 300, 400 and 600 pass.
            if (r >= min && r <= max && (step < 2 || (r - min) % step == 0))
                offered.append(r);
        }
    } else if (descriptor.constraint_type == SANE_CONSTRAINT_WORD_LIST &&
               descriptor.constraint.word_list) {
        const SANE_Word *words = descriptor.constraint.word_list;
        QList<int> listed;
        // Word 0 holds the number of values that follow, so the values start at index 1.
        for (SANE_Word i = 1; i <= words[0]; ++i)
            listed.append(dpi(words[i]));
        for (int r : listed) {
            if (standardResolutions().contains(r))
                offered.append(r);
        }
        if (offered.isEmpty()) {
            // A resolution below 1 dpi could not size a page.
            for (int r : listed) {
                if (r >= 1)
                    offered.append(r);
            }
            std::sort(offered.begin(), offered.end());
        }
    }
    return offered;
}

QByteArray stringValue(const QString &value, int optionSize)
{
    const int size = std::max(optionSize, 1);
    const QByteArray utf8 = value.toUtf8();
    // One byte of the option's size is kept for the terminating zero. With size 4, "Grö" (4 bytes)
    // is first cut to 3, which would split the "ö"; the loop steps back to 2 and leaves "Gr".
    qsizetype n = std::min<qsizetype>(utf8.size(), size - 1);
    // Never cut inside a multi-byte character.
    while (n > 0 && n < utf8.size() && (uchar(utf8[n]) & 0xC0) == 0x80)
        --n;
    QByteArray buffer(size + 1, '\0');
    std::copy(utf8.constBegin(), utf8.constBegin() + n, buffer.begin());
    return buffer;
}

std::optional<SANE_Word> wordValue(int value, SANE_Value_Type type)
{
    // Computed in 64 bits so that the range test sees the true product: 300 becomes 19660800,
    // whereas 32768 becomes 2147483648 for a fixed option, one too many for the word.
    long long word = value;
    if (type == SANE_TYPE_FIXED)
        word *= 1 << SANE_FIXED_SCALE_SHIFT;
    if (word < std::numeric_limits<SANE_Word>::min() ||
        word > std::numeric_limits<SANE_Word>::max())
        return std::nullopt;
    return SANE_Word(word);
}

} // namespace SaneOptions
