/*
 * Judges whether a symbolic link keeps to a folder, in two passes: first by walking the target's
 * text from the link's own folder, then by letting the file system resolve it. The first pass also
 * covers targets that do not exist, the second catches a way out through another link.
 */
#include "kit/LinkContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <climits>
#include <unistd.h>

namespace {

bool inside(const QString &root, const QString &path)
{
    // The added slash keeps /a/bc from counting as inside /a/b.
    return path == root || path.startsWith(root + '/');
}

} // namespace

std::optional<QString> linkTarget(const QString &linkPath)
{
    char buffer[PATH_MAX];
    const ssize_t length =
        ::readlink(QFile::encodeName(linkPath).constData(), buffer, sizeof buffer);
    if (length < 0)
        return std::nullopt;
    return QFile::decodeName(QByteArray(buffer, length));
}

bool linkStaysInside(const QString &root, const QString &linkPath)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const auto held = linkTarget(linkPath);
    if (canonicalRoot.isEmpty() || !held)
        return false;
    const QString target = *held;
    if (target.isEmpty() || target.startsWith('/'))
        return false;

    // Lexically, from the link's folder.
    const QString parent = QFileInfo(linkPath).absolutePath();
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    if (!inside(canonicalRoot, canonicalParent))
        return false;
    QStringList parts =
        QDir(canonicalRoot).relativeFilePath(canonicalParent).split('/', Qt::SkipEmptyParts);
    // A link directly in root has no level to climb; a leftover "." would let one ".." pass.
    if (parts == QStringList{"."})
        parts.clear();
    for (const QString &part : target.split('/', Qt::SkipEmptyParts)) {
        if (part == ".")
            continue;
        if (part == "..") {
            // From root/lib, "../bin/x" goes through [], [bin], [bin, x] and passes; "../../x"
            // finds the list empty and is refused.
            if (parts.isEmpty())
                return false;
            parts.removeLast();
        } else {
            parts << part;
        }
    }

    // Physically, through every further link.
    const QString resolved = QFileInfo(linkPath).canonicalFilePath();
    // An empty path means the target does not resolve, for instance because it is missing; the
    // lexical pass then decides alone.
    return resolved.isEmpty() || inside(canonicalRoot, resolved);
}
