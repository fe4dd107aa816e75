/*
 * Reads a scanner profile from JSON and rejects it as a whole at the first missing required key or
 * wrong type. "id" and "match" are required; the other keys may be missing or null, which leaves
 * their fields as constructed. The helpers keep these two cases apart, so that a mistyped value is
 * refused and not mistaken for an absent one.
 */
#include "engine/ScannerProfile.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

std::optional<int> integerOf(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast, since converting a double outside it is undefined. 2.0
    // passes as 2, while 2.5 is refused.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

// Reads an optional string key; false on a wrong type.
bool optionalString(const QJsonObject &o, const char *key, std::optional<QString> &out)
{
    const QJsonValue v = o.value(key);
    // An absent key counts as success and leaves out untouched.
    if (absent(v))
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

std::optional<ProfileValue> profileValue(const QJsonValue &v)
{
    if (v.isBool())
        return ProfileValue(v.toBool());
    if (const auto i = integerOf(v))
        return ProfileValue(*i);
    if (v.isString())
        return ProfileValue(v.toString());
    // Fractions, null, arrays and objects end here, and a single such option makes fromJson refuse
    // the whole profile.
    return std::nullopt;
}

} // namespace

std::optional<ScannerProfile> ScannerProfile::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    ScannerProfile p;

    if (!o.value("id").isString())
        return std::nullopt;
    p.id = o.value("id").toString();
    if (!optionalString(o, "name", p.name))
        return std::nullopt;

    const QJsonValue match = o.value("match");
    if (!match.isObject())
        return std::nullopt;
    // The object itself must be there, but both keys in it are optional.
    // ScannerHub::removeDuplicates treats a profile without a model differently from one that
    // names it.
    if (!optionalString(match.toObject(), "backend", p.match.backend)
        || !optionalString(match.toObject(), "model", p.match.model))
        return std::nullopt;

    const QJsonValue options = o.value("options");
    if (!absent(options)) {
        if (!options.isObject())
            return std::nullopt;
        QList<QPair<QString, ProfileValue>> list;
        const QJsonObject opts = options.toObject();
        for (auto it = opts.begin(); it != opts.end(); ++it) {
            const auto v = profileValue(it.value());
            if (!v)
                return std::nullopt;
            list.append({it.key(), *v});
        }
        // Fixes the order by key, ascending by character code; the order in the JSON text is not
        // kept.
        std::sort(list.begin(), list.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        p.options = list;
    }

    const QJsonValue blank = o.value("blankSkip");
    if (!absent(blank)) {
        if (!blank.isObject())
            return std::nullopt;
        const QJsonObject b = blank.toObject();
        // A missing number reads as undefined and gives nullopt, so a "blankSkip" object needs all
        // three of its keys.
        const auto on = integerOf(b.value("on"));
        const auto off = integerOf(b.value("off"));
        if (!b.value("option").isString() || !on || !off)
            return std::nullopt;
        p.blankSkip = BlankSkip{b.value("option").toString(), *on, *off};
    }

    const QJsonValue height = o.value("maxPageHeightMM");
    if (!absent(height)) {
        // A fractional height such as 355.5 refuses the profile and is not rounded.
        const auto h = integerOf(height);
        if (!h)
            return std::nullopt;
        p.maxPageHeightMM = *h;
    }

    if (!optionalString(o, "scanButton", p.scanButton)
        || !optionalString(o, "paperSensor", p.paperSensor))
        return std::nullopt;
    return p;
}
