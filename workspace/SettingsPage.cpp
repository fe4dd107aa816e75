/*
 * Builds the settings form once and then keeps it in step with the ScanModel. User actions go from
 * a control to a model setter; the model's change signals lead back to the show methods, which
 * reread the model and refill the controls. The show methods use the widgets without null checks,
 * so all build methods must have run before the first of them is called. The page holds widget
 * pointers but no copy of a setting.
 */
#include "workspace/SettingsPage.h"

#include "engine/ScanModel.h"
#include "platform/SymbolIcons.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/FormSection.h"
#include "workspace/FormToggle.h"
#include "workspace/PageHeader.h"
#include "workspace/ScanOptionItems.h"
#include "workspace/TextStyles.h"
#include "workspace/ViewHelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int formMaxWidth = 820;

QComboBox *makePicker(const QString &objectName)
{
    auto *picker = new QComboBox;
    picker->setObjectName(objectName);
    // The box grows with its longest entry, since the entries are filled in later and change with
    // the model; the minimum width keeps a short or empty list from shrinking it.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setMinimumWidth(160);
    return picker;
}

} // namespace

SettingsPage::SettingsPage(ScanModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_rescan = new QPushButton;
    m_rescan->setObjectName(QStringLiteral("rescanButton"));
    rescanLabel().applyTo(m_rescan);
    connect(m_rescan, &QPushButton::clicked, this, [this] { m_model->refreshDevices(false); });

    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("settingsForm"));
    m_form->setMaximumWidth(formMaxWidth);
    auto *sections = new QVBoxLayout(m_form);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(22);
    // Sections appear in the order of these calls, and the final stretch takes up spare height
    // below them.
    auto addSection = [&](const QString &title) {
        auto *section = new FormSection(title);
        sections->addWidget(section);
        return section;
    };
    buildScanSection(addSection(QStringLiteral("Scan")));
    buildPostProcessingSection(addSection(QStringLiteral("Nachbearbeitung")));
    buildWorkflowSection(addSection(QStringLiteral("Ablauf")));
    buildDeviceSection(addSection(QStringLiteral("Gerät")));
    sections->addStretch(1);

    // The form at most 820 wide, centred in the page's full width.
    auto *centre = new QWidget;
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    // Only the form has a stretch factor, so it takes the full width up to its maximum; what is
    // left goes to the two side stretches. A page 1000 wide leaves 180, that is 90 on each side.
    row->addWidget(m_form, 1);
    row->addStretch(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width. Without it the content would keep its own
    // size, and the form could neither widen nor stay centred.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(centre);
    // Must come after setWidget, which switches the widget's background filling on. With both
    // fills off, the page's own background shows through.
    centre->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(QStringLiteral("Einstellungen"), m_rescan));
    column->addWidget(scroll, 1);

    // Several signals share a handler because each handler rereads all it shows; a new model
    // property needs a connection here as well as a line in its show method.
    connect(m_model, &ScanModel::settingsChanged, this, &SettingsPage::showSettings);
    connect(m_model, &ScanModel::capabilitiesChanged, this, &SettingsPage::showCapabilities);
    connect(m_model, &ScanModel::devicesChanged, this, &SettingsPage::showDevices);
    connect(m_model, &ScanModel::selectedDeviceChanged, this, &SettingsPage::showDevices);
    connect(m_model, &ScanModel::stateChanged, this, &SettingsPage::showState);
    connect(m_model, &ScanModel::ocrEnabledChanged, this, &SettingsPage::showWorkflow);
    connect(m_model, &ScanModel::removeAfterSaveChanged, this, &SettingsPage::showWorkflow);
    connect(m_model, &ScanModel::hardwareButtonEnabledChanged, this, &SettingsPage::showWorkflow);
    connect(m_model, &ScanModel::pageLoadedChanged, this, &SettingsPage::showWorkflow);

    // The signals report later changes only, so the controls are filled once by hand.
    // showCapabilities covers showSettings and showWorkflow, so these three calls reach every show
    // method.
    showCapabilities();
    showDevices();
    showState();
}

// The pickers are created empty here; showSettings fills them. bindScanPickers needs all three to
// exist already.
void SettingsPage::buildScanSection(FormSection *section)
{
    m_source = makePicker(QStringLiteral("sourcePicker"));
    m_mode = makePicker(QStringLiteral("modePicker"));
    m_resolution = makePicker(QStringLiteral("resolutionPicker"));
    section->addRow(QStringLiteral("Seiten"), m_source);
    section->addRow(QStringLiteral("Modus"), m_mode);
    section->addRow(QStringLiteral("Auflösung"), m_resolution);

    bindScanPickers(m_source, m_mode, m_resolution, m_model);
}

FormToggle *SettingsPage::addToggle(FormSection *section, const QString &objectName,
                                    const QString &title, const QString &subtitle)
{
    auto *toggle = new FormToggle(title, subtitle);
    toggle->setObjectName(objectName);
    section->addRow(toggle);
    return toggle;
}

void SettingsPage::buildPostProcessingSection(FormSection *section)
{
    m_autoCrop = addToggle(section, QStringLiteral("autoCropToggle"),
                           QStringLiteral("Dokument freistellen (Schräglage + Ränder)"));
    m_skipBlank = addToggle(section, QStringLiteral("skipBlankToggle"),
                            QStringLiteral("Leere Seiten überspringen"));
    m_blankSeparates = addToggle(
        section, QStringLiteral("blankSeparatesToggle"),
        QStringLiteral("Leeres Blatt trennt Dokumente"),
        QStringLiteral("Ein leeres Blatt zwischen den Belegen beginnt ein neues Dokument – so "
                       "wird aus einem Stapel gleich mehrere PDFs. Bei Duplex muss das Blatt auf "
                       "beiden Seiten leer sein."));
    m_ocr = addToggle(section, QStringLiteral("ocrToggle"),
                      QStringLiteral("Texterkennung (OCR) im PDF"));

    // clicked comes from the user only; each one stores the setting at once.
    auto bindSetting = [this](FormToggle *toggle, bool ScanSettings::*field) {
        connect(toggle, &FormToggle::clicked, this, [this, field](bool on) {
            // The settings are read afresh at each click, one field is replaced and the whole set
            // is handed back. A copy taken when binding would undo changes made since then through
            // other controls.
            ScanSettings settings = m_model->settings();
            settings.*field = on;
            m_model->setSettings(settings);
        });
    };
    bindSetting(m_autoCrop, &ScanSettings::autoCrop);
    bindSetting(m_skipBlank, &ScanSettings::skipBlank);
    bindSetting(m_blankSeparates, &ScanSettings::blankSeparates);
    // Text recognition is not a field of ScanSettings here but has its own setter and signal, so
    // showWorkflow refreshes it rather than showSettings.
    connect(m_ocr, &FormToggle::clicked, m_model, &ScanModel::setOcrEnabled);
}

void SettingsPage::buildWorkflowSection(FormSection *section)
{
    m_removeAfterSave = addToggle(section, QStringLiteral("removeAfterSaveToggle"),
                                  QStringLiteral("Dokument nach dem Speichern entfernen"));
    m_hardwareButton = addToggle(section, QStringLiteral("hardwareButtonToggle"),
                                 QStringLiteral("Scan-Taste am Scanner auslösen lassen"));
    // Read only after addToggle has put the toggle into the section, as its parent is the widget
    // to hide. Hiding the toggle alone could leave an empty row behind.
    m_hardwareButtonRow = m_hardwareButton->parentWidget();
    connect(m_removeAfterSave, &FormToggle::clicked, m_model, &ScanModel::setRemoveAfterSave);
    connect(m_hardwareButton, &FormToggle::clicked, m_model, &ScanModel::setHardwareButtonEnabled);

    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("paperStatus"));
    auto *layout = new QHBoxLayout(status);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_paperIcon = new QLabel;
    m_paperText = new QLabel;
    m_paperText->setObjectName(QStringLiteral("paperStatusText"));
    m_paperText->setFont(calloutFont(this));
    layout->addWidget(m_paperIcon);
    layout->addWidget(m_paperText);
    layout->addStretch(1);
    // Keeps the row that addRow returns, so that showWorkflow can show or hide it as a whole.
    m_paperRow = section->addRow(status);
}

void SettingsPage::buildDeviceSection(FormSection *section)
{
    m_device = makePicker(QStringLiteral("devicePicker"));
    m_device->setMinimumWidth(220);
    section->addRow(QStringLiteral("Scanner"), m_device);
    // activated is emitted for a choice by the user, not for a change made by code, so refilling
    // the list in showDevices does not select a device in the model.
    connect(m_device, &QComboBox::activated, this, [this](int index) {
        // A row for which pickerTag yields nothing leaves the model's selection alone.
        if (const auto device = pickerTag<std::optional<ScannerDevice>>(m_device, index))
            m_model->setSelectedDevice(*device);
    });

    auto *request = new QPushButton(QStringLiteral("Scanner wünschen …"));
    request->setObjectName(QStringLiteral("requestScannerButton"));
    connect(request, &QPushButton::clicked, this, &SettingsPage::requestScanner);
    section->addRow(QStringLiteral("Dein Scanner fehlt?"), request);
}

// Only raises a flag in the model; the form itself is not opened here.
void SettingsPage::requestScanner()
{
    m_model->setShowScannerRequest(true);
}

// Also runs after the page's own changes, when the model signals them. This ends there, because
// setChecked does not emit clicked.
void SettingsPage::showSettings()
{
    fillScanPickers(m_source, m_mode, m_resolution, *m_model);
    const ScanSettings settings = m_model->settings();
    m_autoCrop->setChecked(settings.autoCrop);
    m_skipBlank->setChecked(settings.skipBlank);
    m_blankSeparates->setChecked(settings.blankSeparates);
}

// Capabilities affect both the choices in the scan pickers and the visibility of the workflow
// rows, so both parts are refreshed.
void SettingsPage::showCapabilities()
{
    showSettings();
    showWorkflow();
}

// Serves a changed device list and a changed selection alike, refilling the rows and the current
// choice together so that they cannot drift apart.
void SettingsPage::showDevices()
{
    fillPicker(m_device, deviceRows(m_model->devices()), m_model->selectedDevice());
}

void SettingsPage::showState()
{
    const ScanModel::State state = m_model->state();
    // The two conditions differ: a new search needs an idle model, while the form is locked only
    // during a scan. In a state that is neither, the settings stay editable but the search button
    // is disabled. That button sits in the page header, outside the form, so it needs its own
    // line.
    m_rescan->setEnabled(state.isIdle());
    m_form->setEnabled(state.kind != ScanModel::State::Kind::scanning);
}

void SettingsPage::showWorkflow()
{
    const ScannerCapabilities caps = m_model->capabilities();
    m_ocr->setChecked(m_model->ocrEnabled());
    m_removeAfterSave->setChecked(m_model->removeAfterSave());
    m_hardwareButton->setChecked(m_model->hardwareButtonEnabled());
    // Hides the row only; the stored setting is not changed when a scanner has no scan button.
    m_hardwareButtonRow->setVisible(caps.hasScanButton);

    // The paper status needs both the sensor and the enabled scan button setting: with a sensor
    // but the setting off, the row stays hidden. Its icon and text are updated even then, so they
    // are current when it appears.
    m_paperRow->setVisible(caps.hasPaperSensor && m_model->hardwareButtonEnabled());
    const bool loaded = m_model->pageLoaded();
    const QColor colour =
        loaded ? accentColor(palette()) : foregroundColor(palette(), ForegroundStyle::secondary);
    // The icon is sized from the font actually in use, two pixels larger than the text: 12-pixel
    // text gets a 14-pixel icon.
    const int side = QFontInfo(m_paperText->font()).pixelSize() + 2;
    m_paperIcon->setPixmap(
        symbolIcon(loaded ? QStringLiteral("doc.fill") : QStringLiteral("doc"), colour)
            .pixmap(side, side));
    m_paperText->setText(loaded ? QStringLiteral("Papier eingelegt")
                                : QStringLiteral("Kein Papier im Einzug"));
    setTextColor(m_paperText, colour);
    update();
}
