#include "workspace/FileBrowserPanel.h"

#include "workspace/FolderBrowser.h"
#include "workspace/ViewHelpers.h"

Label FileBrowserPanel::saveButtonLabel(bool willReplace)
{
    Label label = makeLabel(willReplace ? QStringLiteral("Ersetzen und speichern")
                                        : QStringLiteral("PDF hier speichern"),
                            QStringLiteral("square.and.arrow.down.fill"));
    label.fillsWidth = true;
    return label;
}

Label FileBrowserPanel::keepButtonLabel()
{
    Label label = makeLabel(QStringLiteral("Speichern und behalten"),
                            QStringLiteral("square.and.arrow.down.on.square"));
    label.fillsWidth = true;
    return label;
}

void FileBrowserPanel::saveFinished(FolderBrowser &browser, const QUrl &file)
{
    browser.reload();
    browser.setSelection(file);
}
