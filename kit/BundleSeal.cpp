/*
 * Describes a bundle folder as a JSON listing and checks it against a signed one. The listing
 * walks the tree and records a type for each entry, with a target for links and mode, size and
 * digest for files. The check first verifies the seal's signature, then builds a fresh listing of
 * the same folder and compares the two by path. Both sides must use the same entry format, so
 * changing a field here makes existing seals fail.
 */
#include "kit/BundleSeal.h"

#include "kit/LinkContainment.h"
#include "kit/Sha256.h"
#include "kit/SignedEnvelope.h"
#include "kit/UiLanguage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

namespace {

QString text(const char *german, const char *english, const QString &path)
{
    return localizedText(QString::fromUtf8(german).arg(path), QString::fromUtf8(english).arg(path));
}

// Path to entry, from the listing's JSON array.
std::map<QString, QJsonObject> byPath(const QJsonArray &entries)
{
    std::map<QString, QJsonObject> map;
    for (const QJsonValue &v : entries)
        map.emplace(v.toObject().value("path").toString(), v.toObject());
    return map;
}

} // namespace

// The first entry that cannot be described ends the walk with nullopt and a reason, if the caller
// passed a place for it; there is no partial listing.
std::optional<QByteArray> BundleSeal::listing(const QString &bundleDir, QString *reason)
{
    const auto fail = [reason](const QString &why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QDir root(bundleDir);
    // Sorted by path, so the result does not depend on the order in which the file system returns
    // entries.
    std::map<QString, QJsonObject> entries;
    // Hidden and System bring in dot files, broken links and special files, which would otherwise
    // go unnoticed. Links to folders are listed but not entered.
    QDirIterator it(bundleDir,
                    QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString path = root.relativeFilePath(info.filePath());
        // The seal cannot contain its own digest. Only the one at the top is left out; a file of
        // that name in a subfolder has a longer path and is listed.
        if (path == fileName)
            continue;
        QJsonObject entry{{"path", path}};
        // Must come before the other tests, because isDir and isFile follow a link and would
        // describe its target.
        if (info.isSymLink()) {
            if (!linkStaysInside(bundleDir, info.filePath()))
                return fail(text("Verweis zeigt aus dem Paket: %1",
                                 "Link points outside the bundle: %1", path));
            entry.insert("type", "link");
            entry.insert("target", linkTarget(info.filePath()).value_or(QString()));
        } else if (info.isDir()) {
            entry.insert("type", "dir");
        } else if (info.isFile()) {
            const auto digest = Sha256::hashFile(info.filePath());
            if (!digest)
                return fail(text("Datei nicht lesbar: %1", "File not readable: %1", path));
            entry.insert("type", "file");
            const bool executable =
                info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
            // Only two modes exist in the listing: one execute bit of the three is enough for
            // 0755, stored as decimal 493, otherwise 0644, stored as 420. Other permission
            // differences do not count.
            entry.insert("mode", executable ? 0755 : 0644);
            entry.insert("size", info.size());
            entry.insert("sha256", hexStrings(*digest).join(QString()));
        } else {
            return fail(text("Nicht unterstützte Datei: %1", "Unsupported file: %1", path));
        }
        entries.emplace(path, entry);
    }
    QJsonArray array;
    for (const auto &[path, entry] : entries)
        array.append(entry);
    return QJsonDocument(QJsonObject{{"entries", array}}).toJson(QJsonDocument::Compact);
}

// Returns nullopt when the bundle matches its seal, otherwise a message for the first difference
// found.
std::optional<QString> BundleSeal::check(const QString &bundleDir, const QString &publicKey)
{
    QFile seal(QDir(bundleDir).filePath(fileName));
    // QFile::fileName gives the full path here. A seal that is a link is treated as missing.
    const QFileInfo sealInfo(seal.fileName());
    if (!sealInfo.isFile() || sealInfo.isSymLink() || !seal.open(QIODevice::ReadOnly))
        return localizedText("Das Siegel fehlt.", "The seal is missing.");
    const auto payload = verifiedPayload(QString::fromLatin1(seal.readAll()).trimmed(), publicKey);
    const QJsonDocument sealed = QJsonDocument::fromJson(payload.value_or(QByteArray()));
    // The payload is used only if the signature was verified and the entries are an array.
    if (!payload || !sealed.object().value("entries").isArray())
        return localizedText("Das Siegel ist nicht gültig.", "The seal is not valid.");

    QString reason;
    const auto actual = listing(bundleDir, &reason);
    if (!actual)
        return reason;
    const auto want = byPath(sealed.object().value("entries").toArray());
    // The fresh listing is parsed back from its JSON, so both sides come from the same parser
    // before being compared.
    const auto have = byPath(QJsonDocument::fromJson(*actual).object().value("entries").toArray());
    for (const auto &[path, entry] : want) {
        const auto found = have.find(path);
        if (found == have.end())
            return text("Datei fehlt: %1", "Missing file: %1", path);
        // Compares whole objects, so a different type, link target, mode, size or digest is
        // enough.
        if (found->second != entry)
            return text("Datei verändert: %1", "File changed: %1", path);
    }
    // The first loop sees sealed paths only; this one finds entries added since.
    for (const auto &[path, entry] : have) {
        if (!want.count(path))
            return text("Datei nicht versiegelt: %1", "File not sealed: %1", path);
    }
    return std::nullopt;
}
