#pragma once

#include "platform/UserDefaults.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/RecordingDesktopActions.h"
#include "workspace/FileBrowserPanel.h"
#include "workspace/FolderBrowser.h"
#include "workspace/MainViewState.h"
#include "workspace/ViewEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// The shared objects of a main window: the scan model over fake drivers, a folder browser
// rooted in a temporary "Ablage", desktop actions that launch nothing, and the page and panel
// read from what is stored under "ui.page" and "ui.panel" (null: nothing stored).
struct FrameFixture {
    QTemporaryDir base;
    ModelFixture scanner;
    std::unique_ptr<FolderBrowser> browser;
    RecordingDesktopActions desktop;
    std::unique_ptr<MainViewState> state;

    explicit FrameFixture(const QString &page = {}, const QString &panel = {})
    {
        UserDefaults defaults;
        page.isNull() ? defaults.remove("ui.page") : defaults.setString("ui.page", page);
        panel.isNull() ? defaults.remove("ui.panel") : defaults.setString("ui.panel", panel);
        const QString root = base.filePath("Ablage");
        QDir().mkpath(root);
        defaults.setString("browser.root", root);
        defaults.setString("browser.current", root);
        browser = std::make_unique<FolderBrowser>();
        state = std::make_unique<MainViewState>();
    }

    ScanModel &model() { return scanner.model(); }
    ViewEnvironment environment()
    {
        return {&scanner.model(), browser.get(), state.get(), &desktop};
    }
};

// The name a test gives a shown page or panel: the storage panel by its class, every other by
// its object name.
inline QString viewName(const QWidget *view)
{
    if (!view)
        return {};
    if (qobject_cast<const FileBrowserPanel *>(view))
        return QStringLiteral("storagePanel");
    return view->objectName();
}
