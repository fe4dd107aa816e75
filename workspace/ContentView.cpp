/*
 * Shows either the setup assistant or the main view and lets the model's state drive the dialogs
 * over it. buildContent() chooses the content from m_onboarding and puts it into the tinted inner
 * widget. The model's change signals lead to showErrorAlert() and presentSheet(), which open
 * window-modal dialogs without blocking; when such a dialog ends, its handlers write the cleared
 * state back to the model. That write can signal this view again, so the handlers empty their own
 * pointers before they touch the model.
 */
#include "workspace/ContentView.h"

#include "engine/ScanModel.h"
#include "kit/TarnApp.h"
#include "workspace/MainView.h"

#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

ContentView::ContentView(const ViewEnvironment &environment, ViewFactories factories,
                         bool onboarding, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_model(environment.model),
      m_factories(std::move(factories)), m_onboarding(onboarding), m_tinted(new QWidget(this))
{
    setObjectName(QStringLiteral("contentView"));
    m_tinted->setObjectName(QStringLiteral("tintedContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tinted);
    auto *inner = new QVBoxLayout(m_tinted);
    inner->setContentsMargins(0, 0, 0, 0);
    // The tint is set before the content is built, so the new children inherit it from the start.
    applyTint();
    buildContent();

    connect(m_model, &ScanModel::errorMessageChanged, this, &ContentView::showErrorAlert);
    connect(m_model, &ScanModel::showScannerRequestChanged, this, [this] {
        closeSheetWhoseFlagFell();
        presentSheet();
    });
    connect(m_model, &ScanModel::showStackTutorialChanged, this, [this] {
        closeSheetWhoseFlagFell();
        presentSheet();
    });
    // State set before the connections were made sends no signal, so it is picked up here once.
    showErrorAlert();
    presentSheet();
}

ContentView::~ContentView()
{
    // The presentations go first, while this view can still take their signals.
    disconnect(m_model, nullptr, this, nullptr);
    // Deleting a dialog emits destroyed(), and the handlers bound to the model still clear the
    // error and the sheet's flag. With the signals cut above, these writes no longer lead back
    // into this view.
    delete m_alert;
    delete m_sheet;
}

void ContentView::buildContent()
{
    if (m_content) {
        // The assistant may be the caller of finishOnboarding.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    if (m_onboarding) {
        m_content = m_factories.setupAssistant ? m_factories.setupAssistant(
                                                     true, [this] { finishOnboarding(); }, m_tinted)
                                               : nullptr;
    } else {
        m_content = new MainView(m_environment, m_factories, m_tinted);
    }
    // An assistant factory that is missing or returns null leaves the area empty.
    if (m_content) {
        m_tinted->layout()->addWidget(m_content);
        m_content->show();
    }
}

void ContentView::finishOnboarding()
{
    if (!m_onboarding)
        return;
    m_onboarding = false;
    buildContent();
}

MainView *ContentView::mainView() const
{
    return qobject_cast<MainView *>(m_content.data());
}

void ContentView::applyTint()
{
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, TarnApp(TarnApp::leaf).color().resolved(tinted));
    // The palette goes to the inner widget, not to this one: setting it here would raise
    // PaletteChange on this view and call applyTint() again.
    m_tinted->setPalette(tinted);
}

void ContentView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTint();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Coming back from the minimised window is not a new showing.
    if (!event->spontaneous())
        searchScanners();
}

void ContentView::searchScanners()
{
    m_model->refreshDevices(false);
}

bool ContentView::isErrorPresented() const
{
    return m_model->errorMessage().has_value();
}

void ContentView::setErrorPresented(bool presented)
{
    if (!presented)
        m_model->setErrorMessage(std::nullopt);
}

void ContentView::showErrorAlert()
{
    const auto message = m_model->errorMessage();
    // The error was cleared elsewhere. done() runs the finished handler below, which empties
    // m_alert and schedules the deletion.
    if (!message) {
        if (m_alert)
            m_alert->done(QMessageBox::Ok);
        return;
    }
    if (m_alert) {
        // A new error replaces the text of the one shown.
        m_alert->setText(*message);
        return;
    }
    auto *alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("errorAlert"));
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(QStringLiteral("Fehler"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(*message);
    QPushButton *ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    m_alert = alert;
    // However the alert goes (its button, Escape, its window closing), the error is cleared.
    const auto clear = [model = m_model] { model->setErrorMessage(std::nullopt); };
    connect(alert, &QDialog::finished, this, [this, alert, clear] {
        if (m_alert == alert)
            m_alert = nullptr;
        // Cuts the destroyed() connection made below; otherwise the deferred deletion would clear
        // an error that was set in the meantime.
        alert->disconnect(m_model);
        alert->deleteLater();
        clear();
    });
    // Covers an alert deleted without finished(). The handler holds the model and not this view,
    // so it also works while the view is being destroyed.
    connect(alert, &QObject::destroyed, m_model, clear);
    alert->open();
}

bool ContentView::flag(Sheet kind) const
{
    switch (kind) {
    case Sheet::scannerRequest:
        return m_model->showScannerRequest();
    case Sheet::stackTutorial:
        return m_model->showStackTutorial();
    case Sheet::none:
        break;
    }
    return false;
}

void ContentView::resetFlag(Sheet kind)
{
    if (kind == Sheet::scannerRequest)
        m_model->setShowScannerRequest(false);
    else if (kind == Sheet::stackTutorial)
        m_model->setShowStackTutorial(false);
}

QDialog *ContentView::scannerRequestSheet() const
{
    return m_sheetKind == Sheet::scannerRequest ? m_sheet.data() : nullptr;
}

QDialog *ContentView::stackTutorialSheet() const
{
    return m_sheetKind == Sheet::stackTutorial ? m_sheet.data() : nullptr;
}

// Has to run before presentSheet(), which returns early while a sheet is shown. done() runs the
// finished handler, and that may already open the other sheet.
void ContentView::closeSheetWhoseFlagFell()
{
    if (m_sheet && !flag(m_sheetKind))
        m_sheet->done(QDialog::Rejected);
}

void ContentView::presentSheet()
{
    // One sheet at a time: a flag raised meanwhile waits for the shown sheet to close.
    if (m_sheet)
        return;
    // With both flags set the scanner request comes first and the tutorial follows when it closes.
    // A flag without a factory is passed over and stays set.
    if (flag(Sheet::scannerRequest) && m_factories.scannerRequest)
        openSheet(Sheet::scannerRequest);
    else if (flag(Sheet::stackTutorial) && m_factories.stackTutorial)
        openSheet(Sheet::stackTutorial);
}

void ContentView::openSheet(Sheet kind)
{
    // The kind must not be none, and its factory must be set; presentSheet() checks both.
    QDialog *sheet = kind == Sheet::scannerRequest ? m_factories.scannerRequest(this)
                                                   : m_factories.stackTutorial(this);
    if (!sheet)
        return;
    m_sheet = sheet;
    m_sheetKind = kind;
    sheet->setWindowModality(Qt::WindowModal);
    // The flag falls however the sheet closes; also when it goes with its parent, which
    // emits no finished().
    connect(sheet, &QObject::destroyed, m_model, [model = m_model, kind] {
        if (kind == Sheet::scannerRequest)
            model->setShowScannerRequest(false);
        else
            model->setShowStackTutorial(false);
    });
    connect(sheet, &QDialog::finished, this, [this, sheet, kind] {
        // Emptied before resetFlag(), whose signal can come straight back here: with the old sheet
        // still held, closeSheetWhoseFlagFell() would call done() on it a second time.
        if (m_sheet == sheet) {
            m_sheet = nullptr;
            m_sheetKind = Sheet::none;
        }
        // Its flag may be raised again before it is deleted; that is a new showing.
        sheet->disconnect(m_model);
        sheet->deleteLater();
        resetFlag(kind);
        presentSheet();
    });
    sheet->open();
}
