#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class EnvelopeSigner;

// Bundles, seals and zip packages for the update tests.
namespace UpdatePackages {

struct BundleSpec {
    std::optional<QString> identifier = QStringLiteral("de.leaftarn.LeafTarn");
    QString version = QStringLiteral("1.5");
    std::optional<QString> build = QStringLiteral("3");
};

// Writes a bundle folder: Info.json, bin/leaftarn, lib/ with a library and a link to it,
// resources/. Given a marker path, bin/leaftarn writes its environment (`env`) to
// environmentFile(marker) and then its version to marker; without one it does nothing.
void writeBundle(const QString &dir, const BundleSpec &spec, const QString &marker = {});
QString environmentFile(const QString &marker);
// Writes dir/CodeSignature signed by signer.
void seal(const QString &bundleDir, const EnvelopeSigner &signer);
// The test key pair's signer.
EnvelopeSigner testSigner();

// A raw zip entry beside those taken from a folder.
struct Entry {
    enum class Type { file, dir, link };
    QString path;
    Type type = Type::file;
    QByteArray data;
    QString target;
    int mode = 0644;
};
// A zip archive of everything below root (names relative to root), then the extra entries.
QByteArray zip(const QString &root, const QList<Entry> &extra = {});

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace UpdatePackages
