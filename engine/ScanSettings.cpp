/*
 * Translates sources and modes to and from their stored strings, reads and writes the settings as
 * JSON and fits them to a device. The reverse lookups walk the same lists and strings as the
 * forward ones, so a new enum value must join both its list and its switch or it cannot be read
 * back. fromJson knows nothing of devices; fitting its result to one takes a separate call of
 * clamped.
 */
#include "engine/ScanSettings.h"

#include "engine/ScannerCapabilities.h"

#include <QJsonValue>
#include <cmath>
#include <cstdlib>

QList<ScanSettings::Source> ScanSettings::allSources()
{
    return {Source::duplex, Source::front, Source::back, Source::flatbed};
}

QList<ScanSettings::Mode> ScanSettings::allModes()
{
    return {Mode::color, Mode::gray, Mode::lineart};
}

QString ScanSettings::rawValue(Source source)
{
    switch (source) {
    case Source::duplex:
        return "duplex";
    case Source::front:
        return "front";
    case Source::back:
        return "back";
    case Source::flatbed:
        return "flatbed";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "duplex";
}

QString ScanSettings::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::color:
        return "Color";
    case Mode::gray:
        return "Gray";
    case Mode::lineart:
        return "Lineart";
    }
    return "Color";
}

std::optional<ScanSettings::Source> ScanSettings::sourceFromRaw(const QString &raw)
{
    for (Source s : allSources())
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}

std::optional<ScanSettings::Mode> ScanSettings::modeFromRaw(const QString &raw)
{
    // The comparison is case-sensitive: "Gray" is found, "gray" is not.
    for (Mode m : allModes())
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

QJsonObject ScanSettings::toJson() const
{
    return QJsonObject{{"source", rawValue(source)},     {"mode", rawValue(mode)},
                       {"resolution", resolution},       {"autoCrop", autoCrop},
                       {"skipBlank", skipBlank},         {"blankSeparates", blankSeparates}};
}

namespace {

bool absent(const QJsonValue &v)
{
    // A missing key reads as undefined. An explicit null is treated the same way, and both leave
    // the default in force.
    return v.isUndefined() || v.isNull();
}

// Reads a Bool key; false when the value has the wrong type.
bool readBool(const QJsonObject &o, const char *key, bool fallback, bool &out)
{
    const QJsonValue v = o.value(key);
    if (absent(v)) {
        out = fallback;
        return true;
    }
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

} // namespace

std::optional<ScanSettings> ScanSettings::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // Starts from the defaults, so an object with nothing but "resolution": 200 gives a colour
    // duplex scan at 200 with autoCrop and skipBlank on.
    ScanSettings s;

    const QJsonValue source = o.value("source");
    if (source.isString()) {
        const QString text = source.toString();
        // These three spellings are accepted besides the raw values. toJson writes raw values
        // only, so "ADF Front" becomes "front" at the next save. Unknown text falls back to
        // duplex, and a value that is no string leaves the default.
        if (text == "ADF Duplex")
            s.source = Source::duplex;
        else if (text == "ADF Front")
            s.source = Source::front;
        else if (text == "ADF Back")
            s.source = Source::back;
        else
            s.source = sourceFromRaw(text).value_or(Source::duplex);
    }

    const QJsonValue mode = o.value("mode");
    if (!absent(mode)) {
        if (!mode.isString())
            return std::nullopt;
        const auto m = modeFromRaw(mode.toString());
        if (!m)
            return std::nullopt;
        s.mode = *m;
    }

    const QJsonValue resolution = o.value("resolution");
    if (!absent(resolution)) {
        if (!resolution.isDouble())
            return std::nullopt;
        const double d = resolution.toDouble();
        // Integral and at least 1: a page size divides by it.
        if (d != std::floor(d) || d < 1 || d > 1000000)
            return std::nullopt;
        // The cast comes after the range check, because converting a double that does not fit into
        // an int is undefined.
        s.resolution = int(d);
    }

    if (!readBool(o, "autoCrop", true, s.autoCrop) || !readBool(o, "skipBlank", true, s.skipBlank)
        || !readBool(o, "blankSeparates", false, s.blankSeparates))
        return std::nullopt;
    return s;
}

ScanSettings ScanSettings::clamped(const ScannerCapabilities &caps) const
{
    ScanSettings out = *this;
    // An empty list in the capabilities sets no limit, here and in the two checks below, and the
    // setting stays as it is.
    if (!caps.sources.isEmpty() && !caps.sources.contains(source))
        out.source = caps.sources.first();
    if (!caps.modes.isEmpty() && !caps.modes.contains(mode))
        out.mode = caps.modes.contains(Mode::color) ? Mode::color : caps.modes.first();
    if (!caps.resolutions.isEmpty() && !caps.resolutions.contains(resolution)) {
        // Picks the nearest offered resolution. The strict comparison lets the earlier entry win a
        // tie: with 150, 200, 300, 400 and 600 on offer, 250 becomes 200, since 300 is just as far
        // away but not nearer.
        int best = caps.resolutions.first();
        for (int r : caps.resolutions)
            if (std::abs(r - resolution) < std::abs(best - resolution))
                best = r;
        out.resolution = best;
    }
    return out;
}
