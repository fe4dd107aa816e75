#pragma once

#include <QUrl>

// What the desktop does for the program: open a file with its default application, a folder in
// the file manager, a web address in the browser, and show an item selected in the file
// manager. The answers are not reported; a file without an application simply does not open.
class DesktopActions {
public:
    virtual ~DesktopActions();

    // A file with its default application, a folder in the file manager, a URL in the browser.
    virtual void open(const QUrl &url) = 0;
    // The file manager with the item (file or folder) selected.
    virtual void reveal(const QUrl &item) = 0;
};
