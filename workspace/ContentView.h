#pragma once

#include "workspace/ViewEnvironment.h"
#include "workspace/ViewFactories.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class MainView;
class ScanModel;

// The root of the main window: the setup assistant while onboarding, else the main view, both
// in the accent colour. Around them the window-wide presentations that the model drives: the
// alert "Fehler" while ScanModel::errorMessage holds a text, and the scanner-request and
// stack-tutorial sheets while their flags are set, one sheet at a time. Each time the view is
// shown it starts a visible device search.
class ContentView : public QWidget {
    Q_OBJECT

public:
    ContentView(const ViewEnvironment &environment, ViewFactories factories, bool onboarding,
                QWidget *parent = nullptr);
    ~ContentView() override;

    bool onboarding() const { return m_onboarding; }
    // The close action of the onboarding assistant: shows the main view in its place.
    void finishOnboarding();

    // The setup assistant or the main view.
    QWidget *rootContent() const { return m_content; }
    MainView *mainView() const;

    // The alert's binding: true while an error is set; writing false clears the error,
    // writing true does nothing.
    bool isErrorPresented() const;
    void setErrorPresented(bool presented);
    // The alert while it is shown, else null.
    QMessageBox *errorAlert() const { return m_alert; }
    // The sheet shown, else null.
    QDialog *scannerRequestSheet() const;
    QDialog *stackTutorialSheet() const;

    // The appearance action: a visible device search, which the model starts only when idle.
    void searchScanners();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Sheet { none, scannerRequest, stackTutorial };

    void buildContent();
    void applyTint();
    void showErrorAlert();
    void presentSheet();
    void openSheet(Sheet kind);
    void closeSheetWhoseFlagFell();
    bool flag(Sheet kind) const;
    void resetFlag(Sheet kind);

    ViewEnvironment m_environment;
    ScanModel *m_model;
    ViewFactories m_factories;
    bool m_onboarding;
    QWidget *m_tinted;
    QPointer<QWidget> m_content;
    QPointer<QMessageBox> m_alert;
    QPointer<QDialog> m_sheet;
    Sheet m_sheetKind = Sheet::none;
};
