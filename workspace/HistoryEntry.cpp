/*
 * Converts a history entry to JSON and back, refusing input that does not match exactly. Reading
 * checks each value's type before building the entry, so the caller gets a whole entry or nothing.
 */
#include "workspace/HistoryEntry.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// 1 January 2001, 00:00:00 UTC in seconds since the Unix epoch.
constexpr double referenceDate = 978307200.0;

std::optional<QUuid> uuid(const QJsonValue &value)
{
    static const QRegularExpression canonical(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$");
    // The pattern comes first because QUuid::fromString answers bad text with a null id, not an
    // error.
    if (!value.isString() || !canonical.match(value.toString()).hasMatch())
        return std::nullopt;
    return QUuid::fromString(value.toString());
}

std::optional<qint64> integer(double d)
{
    // Integral and inside the signed 64-bit range (2^63 itself is outside).
    if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QJsonObject HistoryEntry::toJson() const
{
    return {{"id", id.toString(QUuid::WithoutBraces).toUpper()},
            {"path", path},
            {"pages", pages},
            {"savedAt", double(savedAt.toMSecsSinceEpoch()) / 1000.0 - referenceDate}};
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto id = uuid(o.value("id"));
    const QJsonValue pagesValue = o.value("pages");
    const auto pages = pagesValue.isDouble() ? integer(pagesValue.toDouble()) : std::nullopt;
    const QJsonValue path = o.value("path"), savedAt = o.value("savedAt");
    if (!id || !pages || !path.isString() || !savedAt.isDouble())
        return std::nullopt;
    // Adding the offset back can leave a tiny fraction of a millisecond; without rounding, integer
    // would then refuse a valid time.
    const auto ms = integer(std::round((savedAt.toDouble() + referenceDate) * 1000.0));
    if (!ms)
        return std::nullopt;
    return HistoryEntry{*id, path.toString(), *pages, QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC)};
}
