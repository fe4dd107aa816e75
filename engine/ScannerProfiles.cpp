/*
 * Picks the tuning profile for a scanner by walking one joined list and taking the first entry
 * whose conditions fit the device. As the user's entries precede the shipped ones, a user entry
 * wins whenever both fit. The list is read from the JSON files once and then shared by later
 * lookups, so edits to them need a restart.
 */
#include "engine/ScannerProfiles.h"

#include "platform/AppBundle.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace ScannerProfiles {

QStringList candidateFiles()
{
    QStringList files;
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With an empty location the path would start at the file system root.
    if (!userData.isEmpty())
        files << userData + "/LeafTarn/ScannerProfiles.json";
    files << AppBundle::resourcesDir() + "/ScannerProfiles.json";
    return files;
}

std::optional<QList<ScannerProfile>> loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue profiles = doc.object().value("profiles");
    if (!profiles.isArray())
        return std::nullopt;
    QList<ScannerProfile> list;
    for (const QJsonValue &entry : profiles.toArray()) {
        const auto p = ScannerProfile::fromJson(entry);
        if (!p)
            return std::nullopt;
        list.append(*p);
    }
    return list;
}

QList<ScannerProfile> load(const QStringList &paths)
{
    QList<ScannerProfile> all;
    for (const QString &path : paths)
        all += loadFile(path).value_or(QList<ScannerProfile>{});
    return all;
}

const QList<ScannerProfile> &all()
{
    static const QList<ScannerProfile> list = load(candidateFiles());
    return list;
}

QString backendName(const ScannerDevice &device)
{
    if (device.backend == ScannerBackendKind::imageCapture)
        return "imagecapture";
    // A name such as "abc:usb:001" gives "abc"; an empty name, or one of colons only, leaves no
    // pieces.
    const QStringList pieces = device.name.split(':', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString("imagecapture") : pieces.first();
}

std::optional<ScannerProfile> firstMatch(const QList<ScannerProfile> &profiles,
                                         const ScannerDevice &device)
{
    const QString backend = backendName(device);
    for (const ScannerProfile &p : profiles) {
        // A missing condition and an empty one both skip their test, so a profile with neither
        // fits every device and hides those after it.
        const QString wantBackend = p.match.backend.value_or(QString());
        const QString wantModel = p.match.model.value_or(QString());
        if (!wantBackend.isEmpty() && wantBackend.compare(backend, Qt::CaseInsensitive) != 0)
            continue;
        // Part of the model is enough: "scan 2" also fits "Scan 200", so narrower entries must
        // come earlier.
        if (!wantModel.isEmpty() && !device.model.contains(wantModel, Qt::CaseInsensitive))
            continue;
        return p;
    }
    return std::nullopt;
}

std::optional<ScannerProfile> profile(const ScannerDevice &device)
{
    return firstMatch(all(), device);
}

} // namespace ScannerProfiles
