/*
 * Turns a downloaded package into a verified bundle folder, or throws. unpackAndVerify first holds
 * the zip itself against the manifest (presence, size, SHA-256, suffix), then unpacks it and
 * examines the one bundle that comes out: layout, identifier, version, build, seal. The order
 * matters: nothing is unpacked until the digest matches, and the path is returned after the last
 * check has passed. No state is kept between calls.
 */
#include "kit/UpdateVerifier.h"

#include "kit/BundleSeal.h"
#include "kit/PackageUnpacker.h"
#include "kit/Sha256.h"
#include "kit/UiLanguage.h"
#include "kit/UpdateError.h"
#include "platform/AppBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

[[noreturn]] void fileFailure(const char *german, const char *english, const QString &path)
{
    throw std::runtime_error(
        localizedText(QString::fromUtf8(german).arg(path), QString::fromUtf8(english).arg(path))
            .toStdString());
}

// A real folder (no link) holding Info.json and an executable bin/leaftarn.
bool isBundleFolder(const QString &path)
{
    // QFileInfo follows links, so isFile() and isDir() are also true for a link to a file or
    // folder; the separate isSymLink() tests turn those away.
    const QFileInfo folder(path);
    const QFileInfo info(path + "/Info.json");
    const QFileInfo program(path + "/bin/leaftarn");
    return folder.isDir() && !folder.isSymLink() && info.isFile() && !info.isSymLink() &&
           program.isFile() && !program.isSymLink() &&
           (program.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
}

} // namespace

QString UpdateVerifier::prepareUpdate(const Input &input)
{
    return unpackAndVerify(input, QDir(input.workFolder).filePath("neu"));
}

QString UpdateVerifier::unpackAndVerify(const Input &input, const QString &unpackFolder)
{
    const UpdateManifest &m = input.manifest;
    const QFileInfo package(input.package);
    if (!package.isFile())
        fileFailure("Die Datei „%1“ fehlt.", "The file “%1” is missing.", input.package);
    // Comparing the size needs no reading, so a truncated download fails before the whole file is
    // hashed.
    if (package.size() != m.size)
        throw UpdateError::damaged();
    // sha256() answers lower-case digits, so the manifest's are lowered to match.
    if (sha256(input.package) != m.sha256.toLower())
        throw UpdateError::damaged();
    if (package.suffix().toLower() != "zip")
        throw UpdateError::notAnApp();
    if (!QDir().mkpath(unpackFolder))
        fileFailure("Der Ordner „%1“ kann nicht angelegt werden.",
                    "The folder “%1” cannot be created.", unpackFolder);

    PackageUnpacker::unpack(input.package, unpackFolder);

    // Exactly one bundle: with two, which one the listing gives first is chance.
    const QFileInfoList entries =
        QDir(unpackFolder)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList bundles;
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() == "app")
            bundles << entry.filePath();
    }
    // The count is tested first, so first() is not reached on an empty list.
    if (bundles.size() != 1 || !isBundleFolder(bundles.first()))
        throw UpdateError::notAnApp();
    const QString app = bundles.first();
    const AppBundle bundle(app);
    if (bundle.infoDictionary().isEmpty())
        throw UpdateError::notAnApp();

    if (bundle.identifier() != input.runningIdentifier)
        throw UpdateError::wrongApp();
    if (bundle.shortVersion() != m.version)
        throw UpdateError::damaged();
    // A manifest without a build skips this check; with one, a bundle that has no build compares
    // as an empty string and fails.
    if (!m.build.isEmpty() && bundle.build().value_or(QString()) != m.build)
        throw UpdateError::damaged();
    // A value from check() is the reason for refusal and goes into the error.
    if (const auto reason = BundleSeal::check(app, input.publicKey))
        throw UpdateError::tool(BundleSeal::fileName, *reason);
    return app;
}

QString UpdateVerifier::sha256(const QString &path)
{
    const auto digest = Sha256::hashFile(path);
    if (!digest)
        fileFailure("Die Datei „%1“ kann nicht gelesen werden.", "The file “%1” cannot be read.",
                    path);
    return hexStrings(*digest).join(QString());
}
