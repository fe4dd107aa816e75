/*
 * Builds the closing summary of the setup: a header, three rows in a box and a hint. The
 * constructor creates the widgets with empty subtitles, and refresh fills them from the model and
 * the browser. Three change signals lead to that same refresh, which reads everything anew, so it
 * does not matter which of them fired.
 */
#include "shell/DoneStep.h"

#include "engine/ScanModel.h"
#include "platform/SymbolIcons.h"
#include "shell/Box.h"
#include "shell/Row.h"
#include "shell/ShellStyle.h"
#include "shell/StepHeader.h"
#include "workspace/FolderBrowser.h"
#include "workspace/ShortcutText.h"
#include "workspace/TextStyles.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These names select the image, become the mark label's object name and are what deviceMark
// answers.
const QString checkmark = QStringLiteral("checkmark.circle.fill");
const QString warning = QStringLiteral("exclamationmark.circle.fill");

// A symbol image in a colour, at the row's text size.
QLabel *mark(const QString &symbol, const QColor &color)
{
    auto *label = new QLabel;
    label->setObjectName(symbol);
    // The side is the line height of the body font, so the mark grows with the text.
    const int side = QFontMetrics(ShellStyle::body()).height();
    label->setPixmap(symbolIcon(symbol, color).pixmap(QSize(side, side)));
    return label;
}

} // namespace

DoneStep::DoneStep(ScanModel *model, FolderBrowser *browser, QWidget *parent)
    : QWidget(parent), m_model(model), m_browser(browser)
{
    setObjectName("doneStep");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // The key sequence is only turned into text for the header; no shortcut is registered here.
    column->addWidget(new StepHeader(
        QStringLiteral("Fertig"),
        QStringLiteral("Papier in den Einzug legen und „Scannen“ drücken (") +
            shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)) +
            QStringLiteral(") – oder die Taste am Gerät. Jeder Scanvorgang wird ein eigenes "
                           "Dokument."),
        this));

    const QColor accent = accentColor(palette());
    // Starts without a mark. The first refresh sets it, because m_deviceMark is still empty and
    // differs from both symbols.
    m_device = new Row(QStringLiteral("scanner"), QStringLiteral("Scanner"), {}, false, nullptr);
    m_device->setObjectName("device");
    // This row and the next keep the check mark given here; refresh changes only their subtitles.
    m_folder = new Row(QStringLiteral("folder"), QStringLiteral("Ablage"), {}, false,
                       mark(checkmark, accent));
    m_folder->setObjectName("folder");
    m_ocr = new Row(QStringLiteral("text.viewfinder"), QStringLiteral("Texterkennung"), {}, true,
                    mark(checkmark, accent));
    m_ocr->setObjectName("ocr");
    // The rows are created without a parent; the box's layout adopts them.
    column->addWidget(new Box({m_device, m_folder, m_ocr}, this));

    QLabel *hint = ShellStyle::plainLabel(
        QStringLiteral(
            "Den Assistenten findest du jederzeit im Menü „Scanner“ in der Titelleiste."),
        ShellStyle::callout(), this);
    hint->setObjectName("hint");
    hint->setWordWrap(true);
    ShellStyle::setSecondary(hint);
    column->addWidget(hint);
    column->addStretch(1);

    connect(m_model, &ScanModel::selectedDeviceChanged, this, &DoneStep::refresh);
    connect(m_model, &ScanModel::ocrEnabledChanged, this, &DoneStep::refresh);
    connect(m_browser, &FolderBrowser::rootURLChanged, this, &DoneStep::refresh);
    // The signals report later changes only, so the present state is read once here.
    refresh();
}

void DoneStep::refresh()
{
    const std::optional<ScannerDevice> device = m_model->selectedDevice();
    m_device->setSubtitle(device ? device->displayName() : QStringLiteral("Kein Gerät ausgewählt"));
    const QString wanted = device ? checkmark : warning;
    // The label is rebuilt only when the symbol changes. Going from no device to one swaps the
    // warning for the check mark; going from one device to another changes just the subtitle.
    if (wanted != m_deviceMark) {
        m_deviceMark = wanted;
        m_device->setTrailing(
            mark(wanted, device ? accentColor(palette()) : ShellStyle::orange(palette())));
    }
    m_folder->setSubtitle(QDir::toNativeSeparators(m_browser->rootURL().toLocalFile()));
    m_ocr->setSubtitle(m_model->ocrEnabled() ? QStringLiteral("eingeschaltet")
                                             : QStringLiteral("ausgeschaltet"));
}
