#pragma once

#include "workspace/Label.h"

#include <QUrl>

class FolderBrowser;

// The storage side panel: the labels of its two save buttons and the completion of its save.
class FileBrowserPanel {
public:
    // "Ersetzen und speichern" while the save would replace a file, else "PDF hier speichern";
    // with "square.and.arrow.down.fill", stretched to the full width.
    static Label saveButtonLabel(bool willReplace);
    // "Speichern und behalten" with "square.and.arrow.down.on.square", full width.
    static Label keepButtonLabel();
    // After a successful save: lists the folder again and selects the written file.
    static void saveFinished(FolderBrowser &browser, const QUrl &file);
};
