#pragma once

#include <QString>
#include <optional>

// The target a symbolic link holds, as written; nullopt when path is no link.
std::optional<QString> linkTarget(const QString &linkPath);

// Whether the symbolic link at linkPath, inside the folder root, points into root: its target
// is relative, does not climb above root, and, when it resolves, resolves inside root.
bool linkStaysInside(const QString &root, const QString &linkPath);
