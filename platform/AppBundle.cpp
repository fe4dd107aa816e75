#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace AppBundle {

std::optional<QString> bundleDir()
{
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QDir exeDir(QCoreApplication::applicationDirPath());
    const QString candidate = QFileInfo(exeDir.absoluteFilePath("..")).canonicalFilePath();
    if (!candidate.isEmpty() && QFileInfo(candidate + "/Info.json").isFile())
        return candidate;
    return std::nullopt;
}

QString resourcesDir()
{
    if (const auto dir = bundleDir())
        return *dir + "/resources";
    return QStringLiteral(LEAFTARN_RESOURCES_DIR);
}

QJsonObject info()
{
    const auto dir = bundleDir();
    if (!dir)
        return {};
    QFile file(*dir + "/Info.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace AppBundle
