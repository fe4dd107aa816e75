#pragma once

#include <functional>

class QDialog;
class QWidget;

// The views of the application shell that the main window shows: the application hands one
// maker for each to the root view, which hands them on to the main view. Each maker builds a
// new view as a child of parent. A maker that is not set leaves its place empty.
struct ViewFactories {
    using Close = std::function<void()>;
    // The setup assistant: onboarding on the first start, else a page of the main view; close
    // runs when it is finished or cancelled. It shows the documents page on closing through
    // the shared MainViewState, which the main view follows, not by writing "ui.page" itself.
    using SetupMaker = std::function<QWidget *(bool onboarding, Close close, QWidget *parent)>;
    // A sheet; the root view opens it window-modal and deletes it when it has closed.
    using SheetMaker = std::function<QDialog *(QWidget *parent)>;

    SetupMaker setupAssistant;
    SheetMaker scannerRequest;
    SheetMaker stackTutorial;
};
