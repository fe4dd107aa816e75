/*
 * Builds the tray panel as one column of sections and keeps it in step with the shared models. The
 * constructor makes the widgets first, then connects the model signals, then colours and fills
 * everything once; the refresh methods use the widgets without null checks, so they must not run
 * earlier. Data flows from the models through the refresh methods into labels, visibility and
 * enabled states. Clicks go the other way, into the model, the history or the start-up settings,
 * or out to the application through the Actions callbacks.
 */
#include "shell/MenuBarContent.h"

#include "engine/ScanModel.h"
#include "kit/TarnApp.h"
#include "kit/UpdateManager.h"
#include "kit/views/StyledTextView.h"
#include "kit/views/TarnSlogan.h"
#include "kit/views/TarnWordmark.h"
#include "kit/views/VersionTag.h"
#include "platform/SymbolIcons.h"
#include "shell/ShellStyle.h"
#include "shell/StartupSettings.h"
#include "workspace/Divider.h"
#include "workspace/ElidedLabel.h"
#include "workspace/PlainButton.h"
#include "workspace/SaveHistory.h"
#include "workspace/SaveHistoryList.h"
#include "workspace/ShortcutText.h"
#include "workspace/TextStyles.h"
#include "workspace/ViewHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using Dot = MenuBarStatus::Dot;

namespace {

// The left and right margin of the sections made with inseted, so that their contents line up.
constexpr int inset = 14;

// Wraps a layout that has no parent yet. The box takes over the layout and its widgets, and is
// itself owned only once the caller adds it to a layout.
QWidget *inseted(QLayout *layout, int vertical)
{
    auto *box = new QWidget;
    layout->setContentsMargins(inset, vertical, inset, vertical);
    box->setLayout(layout);
    return box;
}

// The size is in logical pixels: 11 at a device pixel ratio of 2 asks for a 22-pixel image. The
// tint is fixed in the pixmap, so a new colour needs another call.
void showSymbol(QLabel *label, const QString &name, const QColor &tint, int size)
{
    label->setFixedSize(size, size);
    label->setPixmap(symbolIcon(name, tint).pixmap(QSize(size, size), label->devicePixelRatioF()));
}

// The label starts without a picture; applyColours or refreshStatus supplies it, since both depend
// on the palette.
QLabel *symbolLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    return label;
}

// Sets both text roles, so the same helper works for labels, which use WindowText, and for tool
// buttons, which use ButtonText. Starting from the widget's own palette keeps its other colours.
void setColour(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    widget->setPalette(p);
}

// A caption line: a symbol, then its text.
QWidget *captionLine(const QString &objectName, QLabel *symbol, QLabel *text)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    text->setFont(ShellStyle::caption());
    // Plain text keeps Qt from reading markup into the string.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(symbol);
    layout->addWidget(text);
    // The stretch takes the spare width, so symbol and text stay together at the left.
    layout->addStretch(1);
    return row;
}

QColor dotColour(Dot dot, const QPalette &palette)
{
    // There is no default case, so a compiler can warn when a new Dot value is not handled. Orange
    // leaves the switch and gets the return below it.
    switch (dot) {
    case Dot::red:
        return ShellStyle::red(palette);
    case Dot::green:
        return ShellStyle::green(palette);
    case Dot::orange:
        break;
    }
    return ShellStyle::orange(palette);
}

QPixmap dotPixmap(const QColor &colour, qreal ratio)
{
    constexpr int side = 9;
    // The pixmap is allocated in device pixels, 18 by 18 at a ratio of 2. Setting the ratio before
    // painting lets the ellipse be drawn in logical units from 0 to 9.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so the corners around the dot must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return pixmap;
}

// The caller connects the button. Whatever icon the label brings, applyColours later sets one in
// the accent colour.
QToolButton *actionButton(const QString &objectName, const Label &label, const QString &help)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFont(ShellStyle::callout());
    button->setIconSize(QSize(14, 14));
    label.applyTo(button);
    button->setToolTip(help);
    return button;
}

QCheckBox *settingsBox(const QString &objectName, const QString &title)
{
    auto *box = new QCheckBox(title);
    box->setObjectName(objectName);
    box->setFont(ShellStyle::caption());
    ShellStyle::tintCheckMark(box);
    return box;
}

} // namespace

// The environment is copied and the actions are moved in. The startup pointer is already read
// while the settings section is built, so it must be valid here and not only later.
MenuBarContent::MenuBarContent(const ViewEnvironment &environment, StartupSettings *startup,
                               Actions actions, bool startAtLogin, QWidget *parent)
    : QWidget(parent), m_env(environment), m_startup(startup), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("menuBarContent"));
    // A fixed width; the height follows the content, also when rows come and go.
    auto *body = new QWidget;
    body->setFixedWidth(panelWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(body);

    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Divider);
    column->addWidget(makeUpdateRow());
    // Kept as a member because it has to vanish together with the update row; otherwise two
    // dividers would meet when there is no update.
    m_updateDivider = new Divider;
    m_updateDivider->setObjectName(QStringLiteral("updateDivider"));
    column->addWidget(m_updateDivider);
    column->addWidget(makeStatusSection());
    column->addWidget(new Divider);
    column->addWidget(makeHistorySection());
    column->addWidget(new Divider);
    column->addWidget(makeControls(startAtLogin));

    ScanModel *model = m_env.model;
    connect(model, &ScanModel::stateChanged, this, &MenuBarContent::refreshStatus);
    connect(model, &ScanModel::selectedDeviceChanged, this, &MenuBarContent::refreshStatus);
    connect(model, &ScanModel::pageLoadedChanged, this, &MenuBarContent::refreshStatus);
    connect(model, &ScanModel::documentsChanged, this, &MenuBarContent::refreshStatus);
    // A change of the documents needs both refreshes: the status section shows the unsaved ones,
    // and the quit item's text depends on their number.
    connect(model, &ScanModel::documentsChanged, this, &MenuBarContent::refreshQuit);
    connect(m_env.history, &SaveHistory::entriesChanged, this, &MenuBarContent::refreshHistory);
    // Without an update manager nothing is connected, and refreshUpdate keeps the row hidden.
    if (m_env.updates)
        connect(m_env.updates, &UpdateManager::availableChanged, this,
                &MenuBarContent::refreshUpdate);

    // The signals only tell of later changes, so the first state has to be fetched here.
    applyColours();
    refreshUpdate();
    refreshStatus();
    refreshHistory();
    refreshQuit();
}

QWidget *MenuBarContent::makeHeader()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_headerSymbol = symbolLabel(QStringLiteral("headerSymbol"));
    row->addWidget(m_headerSymbol, 0, Qt::AlignVCenter);
    row->addWidget(new TarnWordmark(TarnApp::leaf, 15), 0, Qt::AlignVCenter);
    auto *slogan = new StyledTextView(tarnSlogan());
    slogan->setObjectName(QStringLiteral("slogan"));
    slogan->setFont(ShellStyle::systemFont(11));
    slogan->setSecondary(true);
    slogan->setToolTip(QStringLiteral("TARN – Tidy and ready now"));
    // The slogan and the maker keep their natural width, which leaves the spare room to the
    // expanding spacer that pushes the version and the maker to the right.
    slogan->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(slogan, 0, Qt::AlignVCenter);
    row->addItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(versionTag(appVersion()), 0, Qt::AlignVCenter);
    auto *maker =
        ShellStyle::plainLabel(QStringLiteral("by Velmorant GmbH"), ShellStyle::caption());
    maker->setObjectName(QStringLiteral("maker"));
    maker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ShellStyle::setSecondary(maker);
    row->addWidget(maker, 0, Qt::AlignVCenter);
    auto *header = inseted(row, 10);
    header->setObjectName(QStringLiteral("header"));
    return header;
}

// The button has no title of its own. Its layout holds the symbol and the text as separate labels,
// so applyColours can tint them and refreshUpdate can change the text alone.
QWidget *MenuBarContent::makeUpdateRow()
{
    auto *button = new PlainButton;
    button->setObjectName(QStringLiteral("updateButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *content = new QHBoxLayout(button);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(6);
    m_updateSymbol = symbolLabel(QStringLiteral("updateSymbol"));
    m_updateText = new QLabel;
    m_updateText->setObjectName(QStringLiteral("updateText"));
    m_updateText->setTextFormat(Qt::PlainText);
    m_updateText->setFont(ShellStyle::systemFont(12, QFont::DemiBold));
    content->addWidget(m_updateSymbol);
    content->addWidget(m_updateText);
    content->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, &MenuBarContent::installUpdate);

    auto *row = new QHBoxLayout;
    row->addWidget(button);
    // The member is the outer box, so hiding it removes the margins along with the button.
    m_updateRow = inseted(row, 8);
    m_updateRow->setObjectName(QStringLiteral("updateRow"));
    return m_updateRow;
}

QWidget *MenuBarContent::makeStatusSection()
{
    auto *stack = new QVBoxLayout;
    stack->setSpacing(6);

    auto *scannerLine = new QHBoxLayout;
    scannerLine->setSpacing(8);
    m_dotView = symbolLabel(QStringLiteral("statusDot"));
    // Must match the side of the picture made by dotPixmap.
    m_dotView->setFixedSize(9, 9);
    m_scannerTitle = new ElidedLabel;
    m_scannerTitle->setObjectName(QStringLiteral("scannerTitle"));
    m_scannerTitle->setElideMode(Qt::ElideRight);
    m_scannerTitle->setFont(ShellStyle::callout());
    // The title takes the rest of the line, and a name too long for it is cut off at the right
    // with an ellipsis.
    m_scannerTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    scannerLine->addWidget(m_dotView, 0, Qt::AlignVCenter);
    scannerLine->addWidget(m_scannerTitle, 1);
    stack->addLayout(scannerLine);

    m_paperSymbol = symbolLabel(QStringLiteral("paperSymbol"));
    m_paperText = new QLabel;
    m_paperText->setObjectName(QStringLiteral("paperText"));
    // Symbol and text share one widget, so refreshStatus can show or hide the line with a single
    // call.
    m_paperLine = captionLine(QStringLiteral("paperLine"), m_paperSymbol, m_paperText);
    stack->addWidget(m_paperLine);

    m_documentsSymbol = symbolLabel(QStringLiteral("documentsSymbol"));
    m_documentsText = new QLabel;
    m_documentsText->setObjectName(QStringLiteral("documentsText"));
    m_documentsLine =
        captionLine(QStringLiteral("documentsLine"), m_documentsSymbol, m_documentsText);
    stack->addWidget(m_documentsLine);

    auto *section = inseted(stack, 10);
    section->setObjectName(QStringLiteral("statusSection"));
    return section;
}

QWidget *MenuBarContent::makeHistorySection()
{
    auto *stack = new QVBoxLayout;
    stack->setSpacing(4);

    auto *header = new QHBoxLayout;
    auto *title =
        ShellStyle::plainLabel(QStringLiteral("Zuletzt gespeichert"), ShellStyle::caption());
    title->setObjectName(QStringLiteral("historyTitle"));
    ShellStyle::setSecondary(title);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("clearHistoryButton"));
    m_clear->setText(QStringLiteral("Leeren"));
    m_clear->setAutoRaise(true);
    m_clear->setFont(ShellStyle::caption());
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setToolTip(QStringLiteral("Historie leeren – die Dateien bleiben erhalten"));
    connect(m_clear, &QToolButton::clicked, this, &MenuBarContent::clearHistory);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_clear);
    stack->addLayout(header);

    m_historyList = new SaveHistoryList(m_env.history, m_env.desktop);
    m_historyList->setSpacing(4);
    stack->addWidget(m_historyList);

    auto *section = inseted(stack, 8);
    section->setObjectName(QStringLiteral("historySection"));
    return section;
}

QWidget *MenuBarContent::makeControls(bool startAtLogin)
{
    auto *actions = new QHBoxLayout;
    // One key sequence serves both the tooltip and the shortcut, so the two cannot drift apart.
    const QKeySequence openKey(QStringLiteral("Ctrl+O"));
    m_open = actionButton(QStringLiteral("openButton"),
                          makeLabel(QStringLiteral("Öffnen"), QStringLiteral("macwindow")),
                          withShortcut(QStringLiteral("Hauptfenster öffnen"), openKey));
    m_open->setShortcut(openKey);
    connect(m_open, &QToolButton::clicked, this, &MenuBarContent::openMain);
    const QKeySequence scanKey(QStringLiteral("Ctrl+Shift+S"));
    m_scan = actionButton(QStringLiteral("scanButton"), scanButtonLabel(),
                          withShortcut(QStringLiteral("Neues Dokument scannen"), scanKey));
    m_scan->setShortcut(scanKey);
    connect(m_scan, &QToolButton::clicked, this, &MenuBarContent::scanNewDocument);
    m_rescan =
        actionButton(QStringLiteral("rescanButton"),
                     makeLabel(QStringLiteral("Neu suchen"), QStringLiteral("arrow.clockwise")),
                     QStringLiteral("Erneut nach Scannern suchen"));
    // The lambda drops the checked flag that clicked carries; refreshDevices gets a fixed false
    // instead.
    connect(m_rescan, &QToolButton::clicked, this, [this] { m_env.model->refreshDevices(false); });
    actions->addWidget(m_open);
    actions->addWidget(m_scan);
    actions->addStretch(1);
    actions->addWidget(m_rescan);

    auto *stack = new QVBoxLayout;
    stack->setSpacing(6);
    stack->addLayout(actions);
    stack->addWidget(new Divider);
    stack->addWidget(makeSettingsSection(startAtLogin));
    auto *controls = inseted(stack, 8);
    controls->setObjectName(QStringLiteral("controls"));
    return controls;
}

QWidget *MenuBarContent::makeSettingsSection(bool startAtLogin)
{
    m_startAtLogin =
        settingsBox(QStringLiteral("startAtLogin"), QStringLiteral("Beim Login starten"));
    // Set before the connection is made. The other way round, a first value of true would emit
    // toggled and run setStartAtLogin while the panel is still being built.
    m_startAtLogin->setChecked(startAtLogin);
    connect(m_startAtLogin, &QCheckBox::toggled, this, &MenuBarContent::setStartAtLogin);

    m_openWindowAtLaunch =
        settingsBox(QStringLiteral("openWindowAtLaunch"), QStringLiteral("Fenster beim Start"));
    m_openWindowAtLaunch->setToolTip(QStringLiteral("Hauptfenster beim Programmstart öffnen"));
    // Also set before connecting, so that showing the stored value does not write it back.
    m_openWindowAtLaunch->setChecked(m_startup->openWindowAtLaunch());
    connect(m_openWindowAtLaunch, &QCheckBox::toggled, this,
            [this](bool on) { m_startup->setOpenWindowAtLaunch(on); });

    m_quitMenu = new QToolButton;
    m_quitMenu->setObjectName(QStringLiteral("quitMenu"));
    m_quitMenu->setText(QStringLiteral("Beenden"));
    m_quitMenu->setAutoRaise(true);
    m_quitMenu->setFont(ShellStyle::caption());
    // A press only opens the menu; the program ends when the item inside is chosen. refreshQuit
    // gives that item its text.
    m_quitMenu->setPopupMode(QToolButton::InstantPopup);
    m_quitMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *menu = new QMenu(m_quitMenu);
    menu->setObjectName(QStringLiteral("quitItems"));
    m_quitItem = menu->addAction(QString());
    m_quitItem->setObjectName(QStringLiteral("quitItem"));
    connect(m_quitItem, &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    // setMenu does not take ownership; the menu is freed with the button because the button is its
    // parent.
    m_quitMenu->setMenu(menu);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_startAtLogin);
    row->addWidget(m_openWindowAtLaunch);
    row->addStretch(1);
    row->addWidget(m_quitMenu);
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("settingsSection"));
    section->setLayout(row);
    return section;
}

void MenuBarContent::installUpdate()
{
    // The manager is copied to a local before the panel is dismissed, so the lines after it use no
    // member. As a QPointer the copy turns null if the manager is destroyed in between.
    QPointer<UpdateManager> updater = m_env.updates;
    m_actions.dismiss();
    if (updater)
        updater->showWindow();
}

// The entries are emptied before persist, as the other order would persist the old list. The
// button itself is hidden by refreshHistory once the history reports the change.
void MenuBarContent::clearHistory()
{
    m_env.history->setEntries({});
    m_env.history->persist();
}

// The callback is copied first, so opening the window does not depend on the panel still existing
// after dismiss. openMainWindow may be empty, but dismiss is called untested and must be set.
void MenuBarContent::openMain()
{
    const auto open = m_actions.openMainWindow;
    m_actions.dismiss();
    if (open)
        open();
}

// Works like openMain and also copies the model pointer. The window is asked for before the scan
// starts; without an openMainWindow callback the scan starts all the same.
void MenuBarContent::scanNewDocument()
{
    const auto open = m_actions.openMainWindow;
    ScanModel *model = m_env.model;
    m_actions.dismiss();
    if (open)
        open();
    model->startScan(false);
}

// Example: ticking the box calls this with true. If the answer is false, setChecked unticks the
// box and toggled calls this again with false. When that answer is false too, the box does not
// change, no signal follows and the chain ends.
void MenuBarContent::setStartAtLogin(bool on)
{
    // After a failure the box follows the item; that change comes back here and stops.
    m_startAtLogin->setChecked(m_startup->setStartAtLogin(on));
}

void MenuBarContent::refreshUpdate()
{
    // Both a missing manager and a missing update hide the row. The text is set only when an
    // update exists, because its label is read from that value.
    const bool shown = m_env.updates && m_env.updates->available();
    if (shown)
        m_updateText->setText(QStringLiteral("LeafTarn ") + m_env.updates->available()->label() +
                              QStringLiteral(" ist da – aktualisieren …"));
    m_updateRow->setVisible(shown);
    m_updateDivider->setVisible(shown);
}

// Reads the whole state afresh whichever signal called it, so repeated calls do no harm and the
// order of the signals does not matter.
void MenuBarContent::refreshStatus()
{
    const ScanModel *model = m_env.model;
    const auto device = model->selectedDevice();
    const auto state = model->state();
    m_dot = MenuBarStatus::dot(device.has_value(), state);
    m_dotView->setPixmap(dotPixmap(dotColour(m_dot, palette()), devicePixelRatioF()));
    m_scannerTitle->setText(MenuBarStatus::scannerTitle(device, state));

    const bool loaded = model->pageLoaded();
    // This colour depends on the paper sensor as well as the palette, which is why it is set here
    // and not in applyColours.
    const QColor paperColour = loaded ? accentColor(palette()) : ShellStyle::secondary(palette());
    m_paperText->setText(MenuBarStatus::paperText(loaded));
    setColour(m_paperText, paperColour);
    showSymbol(m_paperSymbol, MenuBarStatus::paperSymbol(loaded), paperColour, 11);
    // The paper line is shown only while a scanner is selected, though its text is filled in
    // either way.
    m_paperLine->setVisible(device.has_value());

    const QString documents = MenuBarStatus::unsavedDocumentsText(model->documents().size());
    m_documentsText->setText(documents);
    // An empty text stands for nothing to report and takes the whole line away.
    m_documentsLine->setVisible(!documents.isEmpty());

    // Disabling the button also switches off its shortcut, so Ctrl+Shift+S cannot start a scan
    // from here either.
    m_scan->setEnabled(MenuBarStatus::scanEnabled(device.has_value(), state));
    m_rescan->setEnabled(MenuBarStatus::rescanEnabled(state));
}

void MenuBarContent::refreshHistory()
{
    m_clear->setVisible(!m_env.history->entries().isEmpty());
}

void MenuBarContent::refreshQuit()
{
    m_quitItem->setText(MenuBarStatus::quitText(m_env.model->documents().size()));
}

// Covers the colours that depend on the palette alone. Icons and symbol pixmaps carry their tint
// in the image and are made again; text colours go through the widgets' palettes.
void MenuBarContent::applyColours()
{
    const QPalette p = palette();
    const QColor accent = accentColor(p);
    showSymbol(m_headerSymbol, QStringLiteral("scanner.fill"), accent, 16);
    showSymbol(m_updateSymbol, QStringLiteral("arrow.down.circle.fill"), accent, 14);
    setColour(m_updateText, accent);
    const QColor orange = ShellStyle::orange(p);
    showSymbol(m_documentsSymbol, QStringLiteral("exclamationmark.triangle"), orange, 11);
    setColour(m_documentsText, orange);
    // Based on the panel's current palette, so the buttons pick up its other colours as well, and
    // only the text roles turn to the accent.
    QPalette tinted = p;
    tinted.setColor(QPalette::ButtonText, accent);
    tinted.setColor(QPalette::WindowText, accent);
    for (QToolButton *button : {m_open, m_scan, m_rescan, m_quitMenu})
        button->setPalette(tinted);
    m_open->setIcon(symbolIcon(QStringLiteral("macwindow"), accent));
    m_scan->setIcon(symbolIcon(scanButtonLabel().systemImage, accent));
    m_rescan->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), accent));
    setColour(m_clear, ShellStyle::secondary(p));
}

void MenuBarContent::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The pointer is null until makeHeader has run, and before that there is nothing to colour.
    // applyColours sets palettes on child widgets only, so it does not bring this event back to
    // the panel.
    if (event->type() == QEvent::PaletteChange && m_headerSymbol) {
        applyColours();
        // The dot and the paper line mix palette and model state, so they need their own redraw.
        refreshStatus();
    }
}

void MenuBarContent::paintEvent(QPaintEvent *)
{
    // Inside another widget the panel paints no background or outline of its own.
    if (!isWindow())
        return;
    // A panel of its own: the window colour inside a faint outline.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.2f);
    painter.setPen(line);
    // The half-pixel inset keeps the one-pixel line within the panel: at a width of 400 it runs
    // from 0.5 to 399.5.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
