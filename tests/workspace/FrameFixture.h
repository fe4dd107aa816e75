#pragma once

#include "platform/UserDefaults.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/RecordingDesktopActions.h"
#include "workspace/DocumentsPage.h"
#include "workspace/FileBrowserPanel.h"
#include "workspace/FolderBrowser.h"
#include "workspace/HistoryPanel.h"
#include "workspace/MainViewState.h"
#include "workspace/SaveHistory.h"
#include "workspace/SettingsPage.h"
#include "workspace/ViewEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// The shared objects of a main window: the scan model over fake drivers, a folder browser
// rooted in a temporary "Ablage", desktop actions that launch nothing, the save history, and
// the page and panel read from what is stored under "ui.page" and "ui.panel" (null: nothing
// stored). No update manager: the badge stays hidden. The documents page does not offer the
// stack tutorial unless a test clears "tutorial.stack.hidden" again.
struct FrameFixture {
    QTemporaryDir base;
    ModelFixture scanner;
    std::unique_ptr<FolderBrowser> browser;
    RecordingDesktopActions desktop;
    UserDefaults defaults;
    SaveHistory history{&defaults};
    std::unique_ptr<MainViewState> state;
    // How often a view asked for the preview window.
    int previewsOpened = 0;

    explicit FrameFixture(const QString &page = {}, const QString &panel = {})
    {
        page.isNull() ? defaults.remove("ui.page") : defaults.setString("ui.page", page);
        panel.isNull() ? defaults.remove("ui.panel") : defaults.setString("ui.panel", panel);
        const QString root = base.filePath("Ablage");
        QDir().mkpath(root);
        defaults.setString("browser.root", root);
        defaults.setString("browser.current", root);
        defaults.setBool("tutorial.stack.hidden", true);
        browser = std::make_unique<FolderBrowser>();
        state = std::make_unique<MainViewState>();
    }

    ScanModel &model() { return scanner.model(); }
    ViewEnvironment environment()
    {
        return {&scanner.model(), browser.get(), state.get(), &desktop, &history, nullptr, [this] {
                    ++previewsOpened;
                }};
    }
};

// The name a test gives a shown page or panel: the ones of this subsystem by their class, the
// stand-ins for the others by their object name.
inline QString viewName(const QWidget *view)
{
    if (!view)
        return {};
    if (qobject_cast<const FileBrowserPanel *>(view))
        return QStringLiteral("storagePanel");
    if (qobject_cast<const HistoryPanel *>(view))
        return QStringLiteral("historyPanel");
    if (qobject_cast<const DocumentsPage *>(view))
        return QStringLiteral("documentsPage");
    if (qobject_cast<const SettingsPage *>(view))
        return QStringLiteral("settingsPage");
    return view->objectName();
}
