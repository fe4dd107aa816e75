#pragma once

class DesktopActions;
class FolderBrowser;
class MainViewState;
class ScanModel;

// The shared objects that every view of the main window works on, owned by the application
// and outliving every view.
struct ViewEnvironment {
    ScanModel *model = nullptr;
    FolderBrowser *browser = nullptr;
    // The page and side panel shown, also switched by the menu commands.
    MainViewState *state = nullptr;
    DesktopActions *desktop = nullptr;
};
