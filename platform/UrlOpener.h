#pragma once

#include <QUrl>

// Opens a file, folder or web address with the desktop's default application. The opener
// (xdg-open) runs with the environment the program was started with, so the variables the
// program sets for itself (the private SANE library paths) never reach other applications.
namespace UrlOpener {

// Without xdg-open the address goes to QDesktopServices. False when the address is not
// absolute or nothing could be started.
bool open(const QUrl &url);

} // namespace UrlOpener
