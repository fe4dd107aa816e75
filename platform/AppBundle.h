#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The install folder LeafTarn.app/ (bin/, lib/, resources/, Info.json) the program runs from.
namespace AppBundle {

// The bundle folder: the folder above the executable's folder when it holds Info.json.
std::optional<QString> bundleDir();
// The bundle's resources/, or the source tree's resources/ when not run from a bundle.
QString resourcesDir();
// The bundle's Info.json; empty when there is none or it does not parse.
QJsonObject info();

} // namespace AppBundle
