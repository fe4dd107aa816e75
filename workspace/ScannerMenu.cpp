/*
 * Draws a toolbar button with a status dot, a text and a chevron, and runs the menu behind it.
 * Entries only call the model or the view state; their signals come back to refresh, which sets
 * texts, visibility and enabling from the current values. The device rows are kept apart: they are
 * rebuilt when the device list changes and only re-marked when the selection does. Label, dot
 * colour and status text are worked out on demand, so the button holds no copy of the state that
 * could go stale.
 */
#include "workspace/ScannerMenu.h"

#include "engine/ScanModel.h"
#include "kit/Color.h"
#include "platform/SymbolIcons.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/MainViewState.h"
#include "workspace/ScanOptionItems.h"
#include "workspace/ViewHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>

namespace {

// The platform's signal colours, light and dark.
constexpr Color systemRed(0xFF3B30, 0xFF453A);
constexpr Color systemGreen(0x34C759, 0x30D158);
constexpr Color systemOrange(0xFF9500, 0xFF9F0A);

} // namespace

ScannerMenu::ScannerMenu(ScanModel *model, MainViewState *state, QWidget *parent)
    : QToolButton(parent), m_model(model), m_state(state), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("scannerMenu"));
    setToolTip(QStringLiteral("Scanner: Gerät, Scannen, Einstellungen, Einrichtung"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(m_menu);

    // Left empty here; refresh at the end of the constructor fills it in.
    m_status = m_menu->addSection(QString());
    m_status->setObjectName(QStringLiteral("statusSection"));
    m_cancel = addEntry(QStringLiteral("cancelScan"),
                        makeLabel(QStringLiteral("Scan abbrechen"), QStringLiteral("stop.circle")));
    connect(m_cancel, &QAction::triggered, this, &ScannerMenu::cancelScan);
    m_scan = addEntry(QStringLiteral("scan"), scanButtonLabel());
    connect(m_scan, &QAction::triggered, this, [this] { startScan(false); });
    m_append = addEntry(QStringLiteral("append"),
                        makeLabel(QStringLiteral("An das aktuelle Dokument anhängen"),
                                  QStringLiteral("doc.badge.plus")));
    connect(m_append, &QAction::triggered, this, [this] { startScan(true); });
    m_menu->addSeparator();

    // The device picker: its title, then one checkable row per choice.
    m_deviceTitle = m_menu->addSection(QStringLiteral("Gerät"));
    m_deviceTitle->setObjectName(QStringLiteral("deviceTitle"));
    m_deviceGroup = new QActionGroup(this);
    m_deviceGroup->setExclusive(true);
    // Must exist before rebuildDeviceRows runs, which inserts the device rows in front of this
    // entry and so keeps them under the title.
    m_rescan = addEntry(QStringLiteral("rescan"), rescanLabel());
    connect(m_rescan, &QAction::triggered, this, &ScannerMenu::searchScanners);
    m_request =
        addEntry(QStringLiteral("requestScanner"),
                 makeLabel(QStringLiteral("Scanner wünschen …"), QStringLiteral("envelope")));
    connect(m_request, &QAction::triggered, this, &ScannerMenu::requestScanner);
    m_menu->addSeparator();

    m_pageEntries.append(pageButton(Page::documents));
    for (Page page : {Page::settings, Page::setup})
        m_pageEntries.append(pageButton(page));

    // A braced list has one element type, so only signals of the same signature can join it.
    for (auto signal : {&ScanModel::stateChanged, &ScanModel::statusMessageChanged,
                        &ScanModel::selectedDeviceChanged, &ScanModel::pageLoadedChanged,
                        &ScanModel::documentsChanged, &ScanModel::currentDocumentIDChanged})
        connect(m_model, signal, this, &ScannerMenu::refresh);
    connect(m_model, &ScanModel::devicesChanged, this, &ScannerMenu::rebuildDeviceRows);
    connect(m_model, &ScanModel::selectedDeviceChanged, this, &ScannerMenu::markSelectedDevice);
    connect(m_state, &MainViewState::pageChanged, this, &ScannerMenu::refresh);
    // Nothing has been signalled yet, so both passes run once by hand to show the state the model
    // already has.
    rebuildDeviceRows();
    refresh();
}

QAction *ScannerMenu::addEntry(const QString &objectName, const Label &label)
{
    auto *entry = new QAction(this);
    entry->setObjectName(objectName);
    label.applyTo(entry);
    m_menu->addAction(entry);
    return entry;
}

QAction *ScannerMenu::pageButton(Page page)
{
    auto *entry = addEntry(rawValue(page) + QStringLiteral("Page"), menuLabel(page));
    // refresh reads the page back from here to disable the entry of the page being shown.
    entry->setData(QVariant::fromValue(page));
    connect(entry, &QAction::triggered, this, [this, page] { m_state->setPage(page); });
    return entry;
}

// The first case that holds wins: a running scan, an export, a page other than documents, the
// selected device, no device. A scan at 3 pages reads "Scanne… 3" even while the settings page is
// open.
QString ScannerMenu::labelText() const
{
    const ScanModel::State state = m_model->state();
    if (state.kind == ScanModel::State::Kind::scanning)
        return QStringLiteral("Scanne… ") + QString::number(state.pages);
    if (state.kind == ScanModel::State::Kind::exporting)
        return QStringLiteral("Schreibe PDF…");
    if (m_state->page() != Page::documents)
        return navigationTitle(m_state->page());
    if (const auto device = m_model->selectedDevice())
        return device->displayName();
    return QStringLiteral("Kein Scanner");
}

// A missing device outranks everything, then any work in progress. Green therefore means a device
// that is idle and has a page loaded; idle without a page gives secondary.
ScannerMenu::StatusColor ScannerMenu::statusColor() const
{
    if (!m_model->selectedDevice())
        return StatusColor::red;
    if (!m_model->state().isIdle())
        return StatusColor::orange;
    return m_model->pageLoaded() ? StatusColor::green : StatusColor::secondary;
}

QColor ScannerMenu::color(StatusColor status, const QPalette &palette)
{
    switch (status) {
    case StatusColor::red:
        return systemRed.resolved(palette);
    case StatusColor::green:
        return systemGreen.resolved(palette);
    case StatusColor::orange:
        return systemOrange.resolved(palette);
    case StatusColor::secondary:
        // Leaves the switch for the shared return below, which takes its colour from the palette
        // rather than from a fixed pair.
        break;
    }
    return foregroundColor(palette, ForegroundStyle::secondary);
}

QString ScannerMenu::statusText() const
{
    return m_model->selectedDevice() ? m_model->statusMessage()
                                     : QStringLiteral("Kein Scanner gefunden");
}

QList<QAction *> ScannerMenu::deviceEntries() const
{
    return m_deviceGroup->actions();
}

void ScannerMenu::startScan(bool appending)
{
    // Set before the scan is asked for, so the documents page is already current when the model
    // reports the scan.
    m_state->setPage(Page::documents);
    m_model->startScan(appending);
}

void ScannerMenu::cancelScan()
{
    m_model->cancelScan();
}

void ScannerMenu::searchScanners()
{
    m_model->refreshDevices(false);
}

void ScannerMenu::requestScanner()
{
    m_model->setShowScannerRequest(true);
}

// Reads everything afresh and depends on no earlier call, so any of the connected signals may
// trigger it, in any order and more than once.
void ScannerMenu::refresh()
{
    const ScanModel::State state = m_model->state();
    const bool scanning = state.kind == ScanModel::State::Kind::scanning;
    const bool idle = state.isIdle();
    const bool device = m_model->selectedDevice().has_value();

    m_status->setText(statusText());
    // Cancel takes the place of the two scan entries during a scan. During an export the scan
    // entries stay visible but are disabled, because the model is not idle.
    m_cancel->setVisible(scanning);
    m_scan->setVisible(!scanning);
    m_append->setVisible(!scanning);
    m_scan->setEnabled(idle && device);
    // Appending also needs a current document, which a plain scan does not.
    m_append->setEnabled(idle && device && m_model->currentDocument().has_value());
    m_rescan->setEnabled(idle);
    for (QAction *entry : std::as_const(m_pageEntries))
        entry->setEnabled(entry->data().value<Page>() != m_state->page());

    // The label may have grown or shrunk, and with a fixed size policy the layout gives the new
    // width only after asking sizeHint again.
    updateGeometry();
    update();
}

void ScannerMenu::rebuildDeviceRows()
{
    // actions() returns its own list, so taking rows out of the group does not disturb the loop.
    for (QAction *row : m_deviceGroup->actions()) {
        m_deviceGroup->removeAction(row);
        m_menu->removeAction(row);
        // Deferred, so a row stays valid should its own triggered signal be what led here.
        row->deleteLater();
    }
    m_deviceItems = deviceRows(m_model->devices());
    for (const auto &item : std::as_const(m_deviceItems)) {
        auto *row = new QAction(item.text, this);
        row->setCheckable(true);
        // Each row keeps its own copy of the tag, independent of m_deviceItems being replaced. The
        // "Kein Scanner" row passes an empty device.
        connect(row, &QAction::triggered, this,
                [this, device = item.tag] { m_model->setSelectedDevice(device); });
        // Rows join the group in the order of m_deviceItems; markSelectedDevice pairs the two by
        // index and relies on that.
        m_deviceGroup->addAction(row);
        m_menu->insertAction(m_rescan, row);
    }
    markSelectedDevice();
}

void ScannerMenu::markSelectedDevice()
{
    const auto selected = m_model->selectedDevice();
    const QList<QAction *> rows = m_deviceGroup->actions();
    // setChecked does not send triggered, so marking a row never writes the device back to the
    // model.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i]->setChecked(m_deviceItems[i].matches(selected));
}

QSize ScannerMenu::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The same parts that paintEvent lays out from left to right. At this width exactly the
    // label's own width remains between dot and chevron, so a part added there must be added here
    // too.
    const int width = padding + dotSide + spacing + metrics.horizontalAdvance(labelText()) +
                      spacing + chevronSide + padding;
    return {width, controlHeight};
}

// The base class is not called, so the style draws no frame, text or menu arrow; hover, dot, label
// and chevron all come from here.
void ScannerMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        QColor hover = palette().color(QPalette::WindowText);
        // Pressed is twice as strong as hovered, and both derive from the text colour, so the tint
        // follows light and dark palettes.
        hover.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

    const int middle = height() / 2;
    int x = padding;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(statusColor(), palette()));
    painter.drawEllipse(QRectF(x, middle - dotSide / 2.0, dotSide, dotSide));
    x += dotSide + spacing;

    // The chevron is placed from the right edge, so a squeezed button takes the room from the text
    // alone.
    const int textRight = width() - padding - chevronSide - spacing;
    painter.setPen(foregroundColor(palette(), ForegroundStyle::primary));
    painter.setFont(font());
    // Cut short only when squeezed below its own width.
    const QFontMetrics metrics(font());
    QString text = labelText();
    if (metrics.horizontalAdvance(text) > textRight - x)
        text = metrics.elidedText(text, Qt::ElideRight, textRight - x);
    painter.drawText(QRect(x, 0, textRight - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text);

    const QRect chevronRect(width() - padding - chevronSide, middle - chevronSide / 2, chevronSide,
                            chevronSide);
    symbolIcon(QStringLiteral("chevron.down"),
               foregroundColor(palette(), ForegroundStyle::secondary))
        .paint(&painter, chevronRect);
}
