#pragma once

#include <QDateTime>
#include <QString>

// The texts of the update road, German or English by the kit's language.
namespace UpdateText {

// The update service's name in messages, the same in both languages.
inline constexpr const char *serviceName = "LeafTarn Update";

QString checkFailed(const QString &message);
QString unexpectedAnswer(const QString &answer);
QString updateFailed(const QString &message);
QString isAvailable(const QString &name, const QString &version);
QString isUpToDate(const QString &name);
QString installed(const QString &version);
// The time in the user's locale: abbreviated date, short time.
QString lastChecked(const QDateTime &time);

} // namespace UpdateText
