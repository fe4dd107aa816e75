/*
 * Streams a zip archive entry by entry from a libarchive reader to a libarchive disk writer,
 * checking and rewriting each entry's path and mode in between. Once everything is written, a
 * second walk over the folder examines the links, since where a link leads can depend on entries
 * that come later. A refusal is thrown as an UpdateError, and what was unpacked until then stays
 * in the folder.
 */
#include "kit/PackageUnpacker.h"

#include "kit/LinkContainment.h"
#include "kit/UpdateError.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

using ReadHandle = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteHandle = std::unique_ptr<archive, decltype(&archive_write_free)>;

[[noreturn]] void failWith(archive *a)
{
    const char *message = archive_error_string(a);
    throw UpdateError::tool("libarchive", QString::fromUtf8(message ? message : "?"));
}

// The entry's path as plain components; empty for the archive's own root, nullopt when unsafe.
std::optional<QStringList> safeComponents(archive_entry *entry)
{
    const char *raw = archive_entry_pathname_utf8(entry);
    if (!raw)
        raw = archive_entry_pathname(entry);
    if (!raw)
        return std::nullopt;
    const QString path = QString::fromUtf8(raw);
    if (path.startsWith('/'))
        return std::nullopt;
    QStringList parts;
    for (const QString &part : path.split('/', Qt::SkipEmptyParts)) {
        // "a/./b" becomes [a, b], while "a/../b" is refused outright and not resolved.
        if (part == "..")
            return std::nullopt;
        if (part != ".")
            parts << part;
    }
    return parts;
}

} // namespace

void PackageUnpacker::unpack(const QString &zipPath, const QString &folder)
{
    // The writer refuses to pass through links in a path, so root has to be free of them itself;
    // an empty result means the folder does not exist.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        throw UpdateError::tool("libarchive", folder);

    ReadHandle in(archive_read_new(), archive_read_free);
    WriteHandle out(archive_write_disk_new(), archive_write_free);
    archive_read_support_format_zip(in.get());
    // No option against absolute paths is set, because each entry's path is made absolute below
    // root.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(in.get(), QFile::encodeName(zipPath).constData(), 1 << 16) !=
        ARCHIVE_OK)
        failWith(in.get());

    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(in.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Codes below ARCHIVE_WARN are failures; a mere warning lets the entry through.
        if (status < ARCHIVE_WARN)
            failWith(in.get());

        const auto parts = safeComponents(entry);
        // A hard link names a second path, which safeComponents does not look at.
        if (!parts || archive_entry_hardlink(entry))
            throw UpdateError::damaged();
        if (parts->isEmpty())
            continue;
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            archive_entry_set_perm(entry, 0755);
        } else if (type == AE_IFREG) {
            // 0700 becomes 0755 and 0640 becomes 0644; a set-user-ID bit is dropped as well.
            archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0111) ? 0755 : 0644);
        } else if (type != AE_IFLNK) {
            throw UpdateError::damaged();
        }
        archive_entry_copy_pathname(entry,
                                    QFile::encodeName(root + '/' + parts->join('/')).constData());

        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN)
            failWith(out.get());
        if (type == AE_IFREG) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int read;
            while ((read = archive_read_data_block(in.get(), &block, &size, &offset)) ==
                   ARCHIVE_OK) {
                if (archive_write_data_block(out.get(), block, size, offset) < ARCHIVE_WARN)
                    failWith(out.get());
            }
            // The loop ends on any code but ARCHIVE_OK; only ARCHIVE_EOF means the file's data is
            // complete.
            if (read != ARCHIVE_EOF)
                failWith(in.get());
        }
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN)
            failWith(out.get());
    }
    // Closing applies the folder times and modes put off until now, so it comes before the walk;
    // here even a warning counts as a failure.
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        failWith(out.get());

    // libarchive still makes links that point out of the folder: refuse them here.
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // QDir::System makes the walk list dangling links too, and without FollowSymlinks it does not
    // descend into linked folders.
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() && !linkStaysInside(root, info.filePath()))
            throw UpdateError::damaged();
    }
}
