#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

// One entry of a folder listing; identified by its url.
struct FileEntry {
    QUrl url;
    // The last path component, extension included.
    QString name;
    // False when the file system does not say.
    bool isDirectory = false;
    // Bytes; 0 when the file system gives none (and for folders).
    qint64 size = 0;
    // The content modification date.
    std::optional<QDateTime> modified;

    bool operator==(const FileEntry &) const = default;
};

size_t qHash(const FileEntry &entry, size_t seed = 0);
