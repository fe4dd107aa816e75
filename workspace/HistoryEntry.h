#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

// One saved PDF file of the save history.
struct HistoryEntry {
    QUuid id;
    QString path; // absolute file-system path
    qint64 pages = 0;
    QDateTime savedAt;

    bool operator==(const HistoryEntry &) const = default;

    // {"id": upper-case UUID, "path", "pages", "savedAt": seconds since 1 January 2001 UTC}.
    QJsonObject toJson() const;
    // nullopt unless all four keys are there with their types; other keys are ignored.
    static std::optional<HistoryEntry> fromJson(const QJsonValue &json);
};

Q_DECLARE_METATYPE(HistoryEntry)
