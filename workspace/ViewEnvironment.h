#pragma once

#include <functional>

class DesktopActions;
class FolderBrowser;
class MainViewState;
class SaveHistory;
class ScanModel;
class UpdateManager;

// The shared objects that every view of the main window works on, owned by the application
// and outliving every view.
struct ViewEnvironment {
    ScanModel *model = nullptr;
    FolderBrowser *browser = nullptr;
    // The page and side panel shown, also switched by the menu commands.
    MainViewState *state = nullptr;
    DesktopActions *desktop = nullptr;
    SaveHistory *history = nullptr;
    // The toolbar's badge follows it; without one there is no badge.
    UpdateManager *updates = nullptr;
    // Opens the page-preview window, or brings it to the front.
    std::function<void()> openPreview;
};
