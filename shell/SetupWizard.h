#pragma once

#include "shell/FolderStep.h"
#include "shell/SetupStep.h"
#include "workspace/ViewFactories.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class FolderBrowser;
class LinkButton;
class MainViewState;
class ProminentButton;
class QPushButton;
class QScrollArea;
class ScanModel;
class StepList;
class UserDefaults;

// The setup assistant: a welcome screen, then the steps scanner, folder, options and done in a
// two-column layout with the step list on the left and a button bar below. It fills the area
// it is given. Finishing or cancelling stores "setup.done" and the documents page, then calls
// close. When it comes on screen it starts at the step named by LEAFTARN_SETUP_STEP, else at
// the default, and searches for scanners while none are listed.
class SetupWizard : public QWidget {
    Q_OBJECT
public:
    using Close = std::function<void()>;

    // The shared objects the assistant and its steps work on; all must outlive it.
    struct Environment {
        ScanModel *model = nullptr;
        FolderBrowser *browser = nullptr;
        MainViewState *view = nullptr;
        UserDefaults *defaults = nullptr;
        // Asks for a new storage root; the standard folder dialog when empty.
        FolderStep::FolderChooser chooseFolder;
    };

    static constexpr auto doneKey = "setup.done";
    static constexpr auto stepVariable = "LEAFTARN_SETUP_STEP";

    SetupWizard(bool onboarding, Close close, Environment environment, QWidget *parent = nullptr);
    // What the root view and the main view build the assistant with.
    static ViewFactories::SetupMaker maker(Environment environment);

    bool onboarding() const { return m_onboarding; }
    SetupStep step() const { return m_step; }
    void setStep(SetupStep step);

    // Navigation.
    void cancel();
    void move(int delta);
    void advance();
    void searchIfNeeded();

    // The step named by the environment variable, else the default for onboarding.
    static SetupStep initialStep(bool onboarding);

    // What is on screen; null while not shown.
    QWidget *welcomeView() const { return m_welcome; }
    StepList *stepList() const { return m_stepList; }
    QWidget *stepView() const { return m_stepView; }
    LinkButton *cancelButton() const { return m_cancel; }
    QPushButton *backButton() const { return m_back; }
    ProminentButton *nextButton() const { return m_next; }

    static constexpr int paneMaximumWidth = 760;
    static constexpr int paneHorizontalPadding = 32;
    static constexpr int paneVerticalPadding = 28;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    QWidget *buildStepLayout();
    QWidget *makeStepView();
    void refreshFooter();
    // Stores that the setup is done, shows the documents page and closes; whether the
    // assistant is still there afterwards.
    bool finish();
    void keepFocus();

    const bool m_onboarding;
    Close m_close;
    Environment m_env;
    SetupStep m_step;
    bool m_leftScreen = false;

    QPointer<QWidget> m_welcome;
    QPointer<QWidget> m_stepLayout;
    StepList *m_stepList = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_pane = nullptr;
    QPointer<QWidget> m_stepView;
    LinkButton *m_cancel = nullptr;
    QPushButton *m_back = nullptr;
    ProminentButton *m_next = nullptr;
};
