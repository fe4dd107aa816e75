/*
 * Builds the files an update test works on: a small bundle folder, its signed seal and a zip
 * archive of it. The order matters: writeBundle() first, then seal(), which signs a listing of
 * what is there, then zip(), which packs the seal along with the rest. File system and listing
 * errors end the test program through qFatal, while readFile() reports an unreadable file as
 * empty.
 */
#include "tests/support/UpdatePackages.h"

#include "kit/BundleSeal.h"
#include "kit/LinkContainment.h"
#include "tests/support/TestKeys.h"
#include "tools/signing/EnvelopeSigner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace UpdatePackages {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

namespace {

// Makes text one literal shell word. A quote inside closes the string, adds an escaped quote and
// reopens it: it's becomes 'it'\''s'.
QByteArray shellQuoted(const QString &text)
{
    return "'" + QFile::encodeName(text).replace("'", "'\\''") + "'";
}

} // namespace

QString environmentFile(const QString &marker)
{
    return marker + ".env";
}

void writeBundle(const QString &dir, const BundleSpec &spec, const QString &marker)
{
    QJsonObject info{{"shortVersion", spec.version}, {"localizations", QJsonArray{"de", "en"}}};
    // An unset identifier or build leaves its key out altogether, which differs from an empty
    // value.
    if (spec.identifier)
        info.insert("identifier", *spec.identifier);
    if (spec.build)
        info.insert("build", *spec.build);
    writeFile(dir + "/Info.json", QJsonDocument(info).toJson());
    const QString program = dir + "/bin/leaftarn";
    QByteArray text = "#!/bin/sh\n";
    // The environment is written before the marker, so a test that finds the version in the marker
    // can already read the environment. printf adds no newline, so the content equals the version
    // exactly.
    if (!marker.isEmpty())
        text += "env > " + shellQuoted(environmentFile(marker)) + "\nprintf '%s' " +
                shellQuoted(spec.version) + " > " + shellQuoted(marker) + "\n";
    writeFile(program, text);
    // writeFile() creates a plain file; the script needs the execute bits to be started.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ExeGroup |
                                       QFile::ExeOther);
    writeFile(dir + "/lib/libdemo.so.1", QByteArray(3000, 'L'));
    // The relative target keeps the link valid when the bundle is moved or unpacked elsewhere.
    QFile::link("libdemo.so.1", dir + "/lib/libdemo.so");
    writeFile(dir + "/resources/ScannerProfiles.json", R"({"profiles": []})");
}

EnvelopeSigner testSigner()
{
    return *EnvelopeSigner::fromPem(TestKeys::bytes("test-p256-private.pem"));
}

// Changes made to the bundle after this call are not covered by the signed listing.
void seal(const QString &bundleDir, const EnvelopeSigner &signer)
{
    const auto listing = BundleSeal::listing(bundleDir);
    if (!listing)
        qFatal("cannot list %s", qPrintable(bundleDir));
    writeFile(bundleDir + "/" + BundleSeal::fileName, signer.envelope(*listing).toLatin1());
}

namespace {

// libarchive's write callback: data is the QByteArray given to archive_write_open, and the
// returned length tells the library that the whole block was taken.
la_ssize_t append(archive *, void *data, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(data)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

void write(archive *a, const Entry &e)
{
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.path.toUtf8().constData());
    archive_entry_set_perm(entry.get(), mode_t(e.mode));
    // A fixed time keeps the archive independent of when the files were written.
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    switch (e.type) {
    case Entry::Type::file:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), e.data.size());
        break;
    case Entry::Type::dir:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
    case Entry::Type::link:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.target.toUtf8().constData());
        break;
    }
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
        qFatal("zip entry %s: %s", qPrintable(e.path), archive_error_string(a));
    // Data may follow only after the header, and only files have any; a link carries its target in
    // the header.
    if (e.type == Entry::Type::file && !e.data.isEmpty())
        archive_write_data(a, e.data.constData(), size_t(e.data.size()));
}

} // namespace

// An empty root packs the extra entries alone.
QByteArray zip(const QString &root, const QList<Entry> &extra)
{
    QByteArray bytes;
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(),
                                                              archive_write_free);
    archive_write_set_format_zip(a.get());
    archive_write_open(a.get(), &bytes, nullptr, append, nullptr);

    QList<Entry> entries;
    if (!root.isEmpty()) {
        const QDir base(root);
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            Entry e;
            e.path = base.relativeFilePath(info.filePath());
            const bool executable = info.permissions() & QFile::ExeOwner;
            // Links are tested first because isDir() follows them and would report a link to a
            // folder as a folder.
            if (info.isSymLink()) {
                e.type = Entry::Type::link;
                e.target = linkTarget(info.filePath()).value_or(QString());
            } else if (info.isDir()) {
                e.type = Entry::Type::dir;
                e.mode = 0755;
            } else {
                e.data = readFile(info.filePath());
                e.mode = executable ? 0755 : 0644;
            }
            entries << e;
        }
        // The iterator promises no order. Sorting by path fixes it and puts a folder before its
        // contents, as "lib" sorts before "lib/libdemo.so".
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &x, const Entry &y) { return x.path < y.path; });
    }
    // The extra entries come last, in the caller's order and unchecked, so they can repeat a path
    // or hold an unusual one.
    for (const Entry &e : entries + extra)
        write(a.get(), e);
    // Closing writes the zip's central directory into bytes, so it has to happen before the
    // return.
    archive_write_close(a.get());
    return bytes;
}

} // namespace UpdatePackages
