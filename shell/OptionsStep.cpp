/*
 * Builds the setup step's page of scan defaults and keeps its controls in step with the model. A
 * user's choice goes from the control into the model; the model's change signals lead back to the
 * two refresh methods, which fill the controls again. The model therefore holds the only lasting
 * copy of the values, and the widgets merely show it. The refresh methods must not cause writes,
 * or the two directions would feed each other.
 */
#include "shell/OptionsStep.h"

#include "engine/ScanModel.h"
#include "shell/Box.h"
#include "shell/Row.h"
#include "shell/ShellStyle.h"
#include "shell/StepHeader.h"
#include "workspace/ScanOptionItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

namespace {

QComboBox *picker(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QCheckBox *toggle(const QString &name)
{
    auto *box = new QCheckBox;
    box->setObjectName(name);
    ShellStyle::tintCheckMark(box);
    return box;
}

// Writes one field of the model's settings.
template <typename F> void editSettings(ScanModel *model, F &&edit)
{
    // Works on a copy of all settings and writes it back whole, so the fields that edit leaves
    // alone keep the model's current values.
    ScanSettings settings = model->settings();
    edit(settings);
    model->setSettings(settings);
}

} // namespace

OptionsStep::OptionsStep(ScanModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_source(picker("source")), m_mode(picker("mode")),
      m_resolution(picker("resolution")), m_autoCrop(toggle("autoCrop")),
      m_skipBlank(toggle("skipBlank")), m_blankSeparates(toggle("blankSeparates")),
      m_ocr(toggle("ocr"))
{
    setObjectName("optionsStep");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(new StepHeader(
        QStringLiteral("Wie gescannt wird"),
        QStringLiteral("Diese Vorgaben gelten für jeden Scan und lassen sich später auf der Seite "
                       "„Einstellungen“ ändern."),
        this));

    const auto row = [](const char *symbol, const char *title, const char *subtitle,
                        QWidget *control, bool last = false) {
        // The texts arrive as plain char literals with umlauts and dashes, hence the explicit
        // decoding from UTF-8.
        return new Row(QString::fromUtf8(symbol), QString::fromUtf8(title),
                       QString::fromUtf8(subtitle), last, control);
    };
    column->addWidget(new Box(
        {row("doc.on.doc", "Seiten", "Vorder- und Rückseite oder nur eine Seite", m_source),
         row("circle.lefthalf.filled", "Modus",
             "Schwarz/Weiß ist klein und schnell, Farbe braucht mehr Platz", m_mode),
         row("square.grid.3x3", "Auflösung", "300 dpi genügen für Text und Texterkennung",
             m_resolution),
         row("crop", "Dokument freistellen", "Schräglage und Ränder werden entfernt", m_autoCrop),
         row("doc.badge.ellipsis", "Leere Seiten überspringen",
             "Unbedruckte Rückseiten landen nicht im PDF", m_skipBlank),
         row("scissors", "Leeres Blatt trennt Dokumente",
             "Ein leeres Blatt zwischen den Belegen – ein Stapel wird zu mehreren PDFs",
             m_blankSeparates),
         row("text.viewfinder", "Texterkennung (OCR)",
             "Legt erkannten Text unsichtbar ins PDF – das PDF wird durchsuchbar", m_ocr, true)},
        this));
    // Takes up the spare height, so that header and box stay together at the top.
    column->addStretch(1);

    // Only the user's own choices write: clicked comes from the user alone.
    bindScanPickers(m_source, m_mode, m_resolution, m_model);
    connect(m_autoCrop, &QCheckBox::clicked, this,
            [this](bool on) { editSettings(m_model, [&](ScanSettings &s) { s.autoCrop = on; }); });
    connect(m_skipBlank, &QCheckBox::clicked, this,
            [this](bool on) { editSettings(m_model, [&](ScanSettings &s) { s.skipBlank = on; }); });
    connect(m_blankSeparates, &QCheckBox::clicked, this, [this](bool on) {
        // Capturing on by reference is sound because editSettings() runs the edit before it
        // returns; a deferred edit would need a copy.
        editSettings(m_model, [&](ScanSettings &s) { s.blankSeparates = on; });
    });
    // Text recognition is not a field of ScanSettings: it has its own setter and its own change
    // signal, connected below.
    connect(m_ocr, &QCheckBox::clicked, this, [this](bool on) { m_model->setOcrEnabled(on); });

    // New capabilities concern only the pickers; the check boxes read nothing but the settings and
    // the OCR flag.
    connect(m_model, &ScanModel::capabilitiesChanged, this, &OptionsStep::refreshPickers);
    // A settings change does not say which field changed, so pickers and check boxes are both
    // filled again.
    connect(m_model, &ScanModel::settingsChanged, this, [this] {
        refreshPickers();
        refreshToggles();
    });
    connect(m_model, &ScanModel::ocrEnabledChanged, this, &OptionsStep::refreshToggles);
    // The signals report later changes only, so the first fill is done by hand.
    refreshPickers();
    refreshToggles();
}

void OptionsStep::refreshPickers()
{
    fillScanPickers(m_source, m_mode, m_resolution, *m_model);
}

void OptionsStep::refreshToggles()
{
    const ScanSettings settings = m_model->settings();
    // setChecked() can emit toggled but not clicked, the signal the constructor connects to, so
    // filling the boxes writes nothing back. Connecting to toggled instead would turn each refresh
    // into a write.
    m_autoCrop->setChecked(settings.autoCrop);
    m_skipBlank->setChecked(settings.skipBlank);
    m_blankSeparates->setChecked(settings.blankSeparates);
    m_ocr->setChecked(m_model->ocrEnabled());
}
