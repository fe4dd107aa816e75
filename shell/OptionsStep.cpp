#include "shell/OptionsStep.h"

#include "engine/ScanModel.h"
#include "shell/Box.h"
#include "shell/Row.h"
#include "shell/ShellStyle.h"
#include "shell/StepHeader.h"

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

QString sourceText(ScanSettings::Source source)
{
    switch (source) {
    case ScanSettings::Source::duplex:
        return QStringLiteral("Beidseitig");
    case ScanSettings::Source::front:
        return QStringLiteral("Vorderseite");
    case ScanSettings::Source::back:
        return QStringLiteral("Rückseite");
    case ScanSettings::Source::flatbed:
        return QStringLiteral("Flachbett");
    }
    return {};
}

QString modeText(ScanSettings::Mode mode)
{
    switch (mode) {
    case ScanSettings::Mode::color:
        return QStringLiteral("Farbe");
    case ScanSettings::Mode::gray:
        return QStringLiteral("Graustufen");
    case ScanSettings::Mode::lineart:
        return QStringLiteral("Schwarz/Weiß");
    }
    return {};
}

// Refills a picker and selects the entry of the selection (none when none matches), without
// a signal.
void fill(QComboBox *picker, const QList<std::pair<QString, int>> &items, int selection)
{
    const QSignalBlocker blocker(picker);
    picker->clear();
    for (const auto &[text, tag] : items)
        picker->addItem(text, tag);
    picker->setCurrentIndex(picker->findData(selection));
}

// Writes one field of the model's settings.
template <typename F> void editSettings(ScanModel *model, F &&edit)
{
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
    column->addStretch(1);

    // Only the user's own choices write: activated and clicked come from the user alone.
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        const auto source = ScanSettings::Source(m_source->itemData(index).toInt());
        editSettings(m_model, [&](ScanSettings &s) { s.source = source; });
    });
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        const auto mode = ScanSettings::Mode(m_mode->itemData(index).toInt());
        editSettings(m_model, [&](ScanSettings &s) { s.mode = mode; });
    });
    connect(m_resolution, &QComboBox::activated, this, [this](int index) {
        const int dpi = m_resolution->itemData(index).toInt();
        editSettings(m_model, [&](ScanSettings &s) { s.resolution = dpi; });
    });
    connect(m_autoCrop, &QCheckBox::clicked, this,
            [this](bool on) { editSettings(m_model, [&](ScanSettings &s) { s.autoCrop = on; }); });
    connect(m_skipBlank, &QCheckBox::clicked, this,
            [this](bool on) { editSettings(m_model, [&](ScanSettings &s) { s.skipBlank = on; }); });
    connect(m_blankSeparates, &QCheckBox::clicked, this, [this](bool on) {
        editSettings(m_model, [&](ScanSettings &s) { s.blankSeparates = on; });
    });
    connect(m_ocr, &QCheckBox::clicked, this, [this](bool on) { m_model->setOcrEnabled(on); });

    connect(m_model, &ScanModel::capabilitiesChanged, this, &OptionsStep::refreshPickers);
    connect(m_model, &ScanModel::settingsChanged, this, [this] {
        refreshPickers();
        refreshToggles();
    });
    connect(m_model, &ScanModel::ocrEnabledChanged, this, &OptionsStep::refreshToggles);
    refreshPickers();
    refreshToggles();
}

void OptionsStep::refreshPickers()
{
    const ScanSettings settings = m_model->settings();
    const ScannerCapabilities caps = m_model->capabilities();
    QList<std::pair<QString, int>> sources, modes, resolutions;
    for (ScanSettings::Source source : caps.sources)
        sources.append({sourceText(source), int(source)});
    for (ScanSettings::Mode mode : caps.modes)
        modes.append({modeText(mode), int(mode)});
    for (int dpi : caps.resolutions)
        resolutions.append({QString::number(dpi) + " dpi", dpi});
    fill(m_source, sources, int(settings.source));
    fill(m_mode, modes, int(settings.mode));
    fill(m_resolution, resolutions, settings.resolution);
}

void OptionsStep::refreshToggles()
{
    const ScanSettings settings = m_model->settings();
    m_autoCrop->setChecked(settings.autoCrop);
    m_skipBlank->setChecked(settings.skipBlank);
    m_blankSeparates->setChecked(settings.blankSeparates);
    m_ocr->setChecked(m_model->ocrEnabled());
}
