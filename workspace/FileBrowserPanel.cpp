/*
 * Shows a storage folder with its path and entries, and names and saves the current scan into it.
 * Folder, selection and file name live in FolderBrowser, the scans in ScanModel; the widgets are
 * redrawn from both when their signals arrive, and user actions go back to them as calls. A save
 * passes from save(), if need be through askReplace() and replaceAnswered(), to startSave(), whose
 * callback relists the folder and selects the written file. Two flags break feedback loops:
 * m_syncingList while code changes the list's selection, m_holdNameWriteBack while a finished save
 * must not rename the next scan.
 */
#include "workspace/FileBrowserPanel.h"

#include "engine/ScanModel.h"
#include "kit/TarnApp.h"
#include "platform/DesktopActions.h"
#include "platform/SymbolIcons.h"
#include "workspace/Divider.h"
#include "workspace/ElidedLabel.h"
#include "workspace/EntryRow.h"
#include "workspace/FolderBrowser.h"
#include "workspace/FolderNameDialog.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/ShortcutText.h"
#include "workspace/TextStyles.h"
#include "workspace/ViewHelpers.h"
#include "workspace/WorkspaceError.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

// The kind of row is kept beside the entry's url, which sits under Qt::UserRole itself. Handlers
// check the kind first, because the parent row and the empty row carry no url.
constexpr int rowKindRole = Qt::UserRole + 1;
// The side of the file icons in EntryRow, so that the symbol of a plain row takes up the same
// space.
constexpr int rowIconSide = 18;

const QKeySequence saveShortcut(Qt::CTRL | Qt::Key_S);
// Used both to bind the key and to word the tool tip, so the two cannot drift apart.
const QKeySequence keepShortcut(Qt::CTRL | Qt::ALT | Qt::Key_S);

QFont caption2Font(const QWidget *widget)
{
    return scaledFont(widget, 11);
}

// The result belongs to the palette passed in, so it has to be fetched again after a palette
// change, as refreshSaveArea() does on each run.
QColor orangeColor(const QPalette &palette)
{
    return Color(0xFF9500, 0xFF9F0A).resolved(palette);
}

// The tint is drawn into the pixmap and does not follow later palette changes; whoever sets a
// symbol must set it again then.
void setSymbol(QLabel *label, const QString &name, const QColor &tint, int side)
{
    label->setPixmap(symbolIcon(name, tint).pixmap(side, side));
}

// The help text doubles as the label's title, which iconOnly keeps out of sight. The button has no
// parent until it is put into a layout that belongs to a widget.
QToolButton *iconButton(const QString &symbol, const QString &help)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    makeLabel(help, symbol).applyTo(button, LabelStyle::iconOnly);
    button->setToolTip(help);
    return button;
}

// Something, file or folder, exists at the url's path (a dangling link counts).
bool itemExists(const QUrl &url)
{
    // exists() follows links and is false for one whose target is gone, so isSymLink() is needed
    // to notice that the name is taken all the same.
    const QFileInfo info(url.toLocalFile());
    return info.exists() || info.isSymLink();
}

// Completes one German sentence: the start names the folder, and the errno value picks the reason.
// The parent's name appears just in those reasons that concern the parent folder.
QString mkdirFailure(int error, const QString &name, const QString &parentName)
{
    const QString start =
        QStringLiteral("Der Ordner „") + name + QStringLiteral("“ konnte nicht angelegt werden");
    switch (error) {
    case EEXIST:
        return start + QStringLiteral(", weil es in „") + parentName +
               QStringLiteral("“ bereits ein Objekt mit diesem Namen gibt.");
    case EACCES:
    case EPERM:
        return start + QStringLiteral(", weil du keine Schreibrechte für „") + parentName +
               QStringLiteral("“ hast.");
    case EROFS:
        return start + QStringLiteral(", weil „") + parentName +
               QStringLiteral("“ nur gelesen werden kann.");
    // The name dialog can stay open for a while, so the parent may have been deleted, or replaced
    // by a file, before mkdir() runs.
    case ENOENT:
    case ENOTDIR:
        return start + QStringLiteral(", weil der Ordner „") + parentName +
               QStringLiteral("“ nicht mehr existiert.");
    case ENOSPC:
    case EDQUOT:
        return start + QStringLiteral(", weil kein Speicherplatz mehr frei ist.");
    case ENAMETOOLONG:
        return start + QStringLiteral(", weil der Name zu lang ist.");
    default:
        // strerror() answers in the encoding of the C locale, hence fromLocal8Bit() and not
        // fromUtf8().
        return start + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    }
}

// The default for m_rootChooser. It blocks in exec() until the user is done and returns nullopt
// when the dialog is cancelled or yields no folder, which chooseRoot() takes as "leave the root
// alone".
std::optional<QUrl> chooseFolderWithDialog(QWidget *parent, const QUrl &start)
{
    QFileDialog dialog(parent, QStringLiteral("Wurzelordner"), start.toLocalFile());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Als Wurzel verwenden"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Ordner:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(dialog.selectedFiles().constFirst());
}

// A list row that is no entry: a symbol (optional) and a text in the given style.
QWidget *plainRow(const QString &symbol, const QString &text, ForegroundStyle style,
                  const QPalette &palette)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    const QColor color = foregroundColor(palette, style);
    // Without a symbol no space is held free for one, so the text begins at the left margin.
    if (!symbol.isEmpty()) {
        auto *icon = new QLabel;
        // The symbol is 16 pixels wide and sits centred in the 18 pixel box, one pixel clear on
        // each side.
        icon->setFixedSize(rowIconSide, rowIconSide);
        icon->setAlignment(Qt::AlignCenter);
        setSymbol(icon, symbol, color, 16);
        layout->addWidget(icon);
    }
    auto *label = new QLabel(text);
    setTextColor(label, color);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// The order matters here: makeHeader() and makeSaveArea() create the buttons and labels that the
// connections below refer to, and the connections must stand before the first state is drawn.
// Model and browser must not be null, since both are read during construction.
FileBrowserPanel::FileBrowserPanel(ScanModel *model, FolderBrowser *browser,
                                   DesktopActions *desktop, QWidget *parent)
    : QWidget(parent), m_model(model), m_browser(browser), m_desktop(desktop),
      m_rootChooser(chooseFolderWithDialog)
{
    setObjectName(QStringLiteral("fileBrowserPanel"));
    setMinimumWidth(260);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("entryList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Two filters for two kinds of event: mouse events in the listing go to the viewport, while
    // the list's own resize decides where the overlay sits.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);

    // A direct child of the list and in none of its layouts, so that it floats above the rows;
    // placeNewFolderButton() has to position it by hand.
    m_newFolderOverlay = new QWidget(m_list);
    auto *overlayLayout = new QHBoxLayout(m_newFolderOverlay);
    overlayLayout->setContentsMargins(8, 8, 8, 8);
    m_newFolderButton = new QToolButton;
    m_newFolderButton->setObjectName(QStringLiteral("newFolderButton"));
    m_newFolderButton->setAutoRaise(true);
    makeLabel(QStringLiteral("Neuer Ordner"), QStringLiteral("folder.badge.plus"))
        .applyTo(m_newFolderButton);
    m_newFolderButton->setToolTip(QStringLiteral("Neuen Unterordner anlegen"));
    overlayLayout->addWidget(m_newFolderButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(new Divider);
    layout->addWidget(m_list, 1);
    layout->addWidget(new Divider);
    layout->addWidget(makeSaveArea());

    // Browsing.
    connect(m_reloadButton, &QToolButton::clicked, m_browser, &FolderBrowser::reload);
    connect(m_showCurrentButton, &QToolButton::clicked, this,
            &FileBrowserPanel::showCurrentInFinder);
    connect(m_rootButton, &QPushButton::clicked, this, &FileBrowserPanel::chooseRoot);
    connect(m_newFolderButton, &QToolButton::clicked, this, &FileBrowserPanel::createSubfolder);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            &FileBrowserPanel::listSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (RowKind(item->data(rowKindRole).toInt()) != RowKind::entry)
            return;
        const QUrl url = item->data(Qt::UserRole).toUrl();
        // Entering a folder rebuilds the list: leave the list's own handler first.
        QMetaObject::invokeMethod(
            this,
            [this, url] {
                // The entry is looked up again by its url because the listing may have changed
                // before the queued call runs. If it is gone by then, nothing is opened.
                for (const FileEntry &entry : m_browser->entries()) {
                    if (entry.url == url) {
                        openEntry(entry);
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QListWidgetItem *item = m_list->itemAt(pos);
        if (!item || RowKind(item->data(rowKindRole).toInt()) != RowKind::entry)
            return;
        const QUrl url = item->data(Qt::UserRole).toUrl();
        for (const FileEntry &entry : m_browser->entries()) {
            if (entry.url == url) {
                // entryMenu() makes the panel the parent, which would keep each menu until the
                // panel goes. The unique_ptr deletes it as soon as exec() returns.
                std::unique_ptr<QMenu> menu(entryMenu(entry, this));
                menu->exec(m_list->viewport()->mapToGlobal(pos));
                return;
            }
        }
    });

    connect(m_browser, &FolderBrowser::rootURLChanged, this, [this] {
        refreshHeader();
        rebuildBreadcrumb();
    });
    connect(m_browser, &FolderBrowser::currentURLChanged, this,
            &FileBrowserPanel::rebuildBreadcrumb);
    connect(m_browser, &FolderBrowser::entriesChanged, this, &FileBrowserPanel::rebuildList);

    // The reactions: the selection's before the document's.
    connect(m_browser, &FolderBrowser::selectionUpdated, this, [this] {
        showBrowserSelection(true);
        onSelectionChange();
    });
    connect(m_model, &ScanModel::currentDocumentIDChanged, this,
            &FileBrowserPanel::documentChanged);
    connect(m_browser, &FolderBrowser::fileNameChanged, this,
            [this] { fileNameChanged(m_browser->fileName()); });

    // Naming and saving.
    connect(m_fileNameField, &QLineEdit::textEdited, m_browser, &FolderBrowser::setFileName);
    // The field stays usable while the save button is disabled, so the Return key needs its own
    // check for readiness.
    connect(m_fileNameField, &QLineEdit::returnPressed, this, [this] {
        if (isReadyToSave())
            save(false, false);
    });
    connect(m_timestampButton, &QToolButton::clicked, this, &FileBrowserPanel::useTimestampName);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(false, false); });
    connect(m_keepButton, &QPushButton::clicked, this, [this] { save(false, true); });

    // Everything the save area shows.
    for (auto signal : {&FolderBrowser::rootURLChanged, &FolderBrowser::currentURLChanged,
                        &FolderBrowser::entriesChanged, &FolderBrowser::selectionUpdated,
                        &FolderBrowser::fileNameChanged})
        connect(m_browser, signal, this, &FileBrowserPanel::refreshSaveArea);
    // Connected after the reactions above. Qt calls slots in the order of their connection, so
    // after a change of document documentChanged() has already passed on the new name when the
    // save area is drawn.
    for (auto signal : {&ScanModel::documentsChanged, &ScanModel::currentDocumentIDChanged,
                        &ScanModel::stateChanged, &ScanModel::removeAfterSaveChanged})
        connect(m_model, signal, this, &FileBrowserPanel::refreshSaveArea);

    // No signal has reached the panel yet, so the first state is drawn by direct calls.
    refreshHeader();
    rebuildBreadcrumb();
    rebuildList();
    documentChanged();
    refreshSaveArea();
}

FileBrowserPanel::~FileBrowserPanel() = default;

// An empty function brings the standard dialog back. m_rootChooser is therefore callable at all
// times, and chooseRoot() calls it without a check.
void FileBrowserPanel::setRootChooser(FolderChooser chooser)
{
    m_rootChooser = chooser ? std::move(chooser) : FolderChooser(chooseFolderWithDialog);
}

// Creates the header's widgets and fills the member pointers; the root's name, the symbol and the
// colours follow in refreshHeader(), the path in rebuildBreadcrumb().
QWidget *FileBrowserPanel::makeHeader()
{
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(QStringLiteral("Ablage"));
    m_title->setFont(headlineFont(this));
    m_reloadButton = iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Neu laden"));
    m_reloadButton->setObjectName(QStringLiteral("reloadButton"));
    m_showCurrentButton = iconButton(QStringLiteral("arrow.up.forward.app"),
                                     QStringLiteral("Im Dateimanager zeigen"));
    m_showCurrentButton->setObjectName(QStringLiteral("showCurrentButton"));
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_reloadButton);
    titleRow->addWidget(m_showCurrentButton);
    layout->addLayout(titleRow);

    m_rootButton = new QPushButton;
    m_rootButton->setObjectName(QStringLiteral("rootButton"));
    m_rootButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's own text stays empty. A push button has one font and one colour for its text,
    // while this line needs several, so labels laid out inside the button carry it.
    auto *rootLine = new QHBoxLayout(m_rootButton);
    rootLine->setContentsMargins(8, 4, 8, 4);
    rootLine->setSpacing(6);
    m_rootIcon = new QLabel;
    m_rootCaption = new QLabel(QStringLiteral("Wurzelordner:"));
    m_rootName = new QLabel;
    m_rootName->setObjectName(QStringLiteral("rootName"));
    m_rootChange = new QLabel(QStringLiteral("Ändern…"));
    QFont medium = calloutFont(this);
    medium.setWeight(QFont::Medium);
    for (QLabel *label : {m_rootIcon, m_rootCaption, m_rootName, m_rootChange}) {
        // Mouse events pass through the labels to the button beneath, so a click on the text
        // counts as a click on the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setFont(calloutFont(this));
    }
    // Must follow the loop, which has just given this label the normal weight like the others.
    m_rootName->setFont(medium);
    rootLine->addWidget(m_rootIcon);
    rootLine->addWidget(m_rootCaption);
    rootLine->addWidget(m_rootName);
    rootLine->addStretch(1);
    rootLine->addWidget(m_rootChange);
    layout->addWidget(m_rootButton);

    m_breadcrumbArea = new QScrollArea;
    m_breadcrumbArea->setObjectName(QStringLiteral("breadcrumb"));
    m_breadcrumbArea->setFrameShape(QFrame::NoFrame);
    m_breadcrumbArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_breadcrumbArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row of crumbs keeps its natural width, so a deep path runs past the edge and is not
    // squeezed. In return, rebuildBreadcrumb() has to size the row itself.
    m_breadcrumbArea->setWidgetResizable(false);
    m_breadcrumbArea->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_breadcrumbArea);
    return header;
}

// Builds the widgets and their layout. What depends on the document or the target is left to
// refreshSaveArea(), which also sets the save button's text, colour and shortcut.
QWidget *FileBrowserPanel::makeSaveArea()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("saveArea"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto *documentLine = new QHBoxLayout;
    documentLine->setSpacing(6);
    m_documentIcon = new QLabel;
    m_documentText = new QLabel;
    m_documentText->setObjectName(QStringLiteral("documentLine"));
    m_documentText->setFont(calloutFont(this));
    documentLine->addWidget(m_documentIcon);
    documentLine->addWidget(m_documentText, 1);
    layout->addLayout(documentLine);

    auto *targetLine = new QHBoxLayout;
    targetLine->setSpacing(4);
    m_targetIcon = new QLabel;
    m_targetIcon->setObjectName(QStringLiteral("targetSymbol"));
    m_targetCaption = new QLabel;
    m_targetCaption->setObjectName(QStringLiteral("targetCaption"));
    m_targetPath = new ElidedLabel;
    m_targetPath->setObjectName(QStringLiteral("targetPath"));
    m_targetCaption->setFont(calloutFont(this));
    m_targetPath->setFont(calloutFont(this));
    targetLine->addWidget(m_targetIcon);
    targetLine->addWidget(m_targetCaption);
    targetLine->addWidget(m_targetPath, 1);
    layout->addLayout(targetLine);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_fileNameField = new QLineEdit;
    m_fileNameField->setObjectName(QStringLiteral("fileNameField"));
    m_fileNameField->setPlaceholderText(QStringLiteral("Dateiname"));
    m_fileNameField->setClearButtonEnabled(false);
    m_extension = new QLabel(QStringLiteral(".pdf"));
    m_timestampButton = iconButton(QStringLiteral("clock.arrow.circlepath"),
                                   QStringLiteral("Zeitstempel des Scans als Namen"));
    m_timestampButton->setObjectName(QStringLiteral("timestampButton"));
    nameRow->addWidget(m_fileNameField, 1);
    nameRow->addWidget(m_extension);
    nameRow->addWidget(m_timestampButton);
    layout->addLayout(nameRow);

    // At least 30 pixels, more with a large font: a line height of 14 gives 28 and so 30, a line
    // height of 20 gives 34.
    const int large = std::max(30, fontMetrics().height() + 14);
    m_saveButton = new QPushButton;
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(large);
    // Inside a dialog an auto-default button may be pressed by the Return key, which here belongs
    // to the name field.
    m_saveButton->setAutoDefault(false);
    m_keepButton = new QPushButton;
    m_keepButton->setObjectName(QStringLiteral("keepButton"));
    m_keepButton->setMinimumHeight(large);
    m_keepButton->setAutoDefault(false);
    // Set once, as this label does not depend on the target. The shortcut has to come after the
    // text, for the same reason as with the save button.
    keepButtonLabel().applyTo(m_keepButton);
    m_keepButton->setShortcut(keepShortcut);
    m_keepButton->setToolTip(
        withShortcut(QStringLiteral("PDF speichern, Dokument aber behalten"), keepShortcut) +
        QStringLiteral(" – z. B. für einen zweiten Ort"));
    layout->addWidget(m_saveButton);
    layout->addWidget(m_keepButton);
    return area;
}

void FileBrowserPanel::refreshHeader()
{
    const QPalette &p = palette();
    const QColor secondary = foregroundColor(p, ForegroundStyle::secondary);
    // Two pixels more than the font's size, so 13 pixel text gets a 15 pixel symbol.
    const int side = QFontInfo(calloutFont(this)).pixelSize() + 2;
    setSymbol(m_rootIcon, QStringLiteral("folder"), foregroundColor(p, ForegroundStyle::primary),
              side);
    setTextColor(m_rootCaption, secondary);
    setTextColor(m_rootChange, secondary);
    const QString root = m_browser->rootURL().toLocalFile();
    const QString name = QFileInfo(root).fileName();
    // fileName() is empty for "/" and for a path ending in a slash; the whole path is shown then,
    // so the button is not left without a name.
    m_rootName->setText(name.isEmpty() ? root : name);
    m_rootButton->setToolTip(root);
}

void FileBrowserPanel::rebuildBreadcrumb()
{
    auto *crumbs = new QWidget;
    crumbs->setObjectName(QStringLiteral("breadcrumbItems"));
    auto *layout = new QHBoxLayout(crumbs);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QList<FolderBrowser::Crumb> items = m_browser->breadcrumb();
    const QColor tertiary = foregroundColor(palette(), ForegroundStyle::tertiary);
    const int chevron = QFontInfo(caption2Font(this)).pixelSize();
    // Chevrons stand between crumbs and not before the first, so three folders give two of them.
    // The last crumb is set in a heavier weight.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i >= 1) {
            auto *separator = new QLabel;
            setSymbol(separator, QStringLiteral("chevron.right"), tertiary, chevron);
            layout->addWidget(separator);
        }
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("crumb"));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setText(items.at(i).name);
        QFont font = calloutFont(this);
        font.setWeight(i == items.size() - 1 ? QFont::DemiBold : QFont::Normal);
        button->setFont(font);
        // Copied for the lambda, since the list of crumbs ends with this method while the button
        // lives on.
        const QUrl url = items.at(i).url;
        connect(button, &QToolButton::clicked, this, [this, url] { m_browser->navigate(url); });
        layout->addWidget(button);
    }
    // The scroll area does not resize its widget, so the row must take its full size before it is
    // put in place.
    crumbs->adjustSize();
    // The old row goes with the new one in place.
    delete m_breadcrumbArea->takeWidget();
    m_breadcrumbArea->setWidget(crumbs);
    // Ties the area to the height of the row, so that it takes no spare height from the panel's
    // layout and follows the font.
    m_breadcrumbArea->setFixedHeight(crumbs->sizeHint().height());
    m_breadcrumb = crumbs;
}

void FileBrowserPanel::rebuildList()
{
    // Clearing and refilling the list changes its selection. With the flag set,
    // listSelectionChanged() ignores that; otherwise a relisting would wipe the browser's
    // selection. The guard restores the earlier value, so the nested one in showBrowserSelection()
    // does not lift this one too soon.
    QScopedValueRollback guard(m_syncingList, true);
    // A relisting (say, by the folder watch) keeps the place the user scrolled to.
    const bool sameFolder = m_listedFolder == m_browser->currentURL();
    // Has to be read before clear(), which empties the list and with it the scroll range.
    const int scrolled = m_list->verticalScrollBar()->value();
    m_list->clear();
    const QPalette &p = palette();

    // Adds one row: the item carries flags and kind, the widget does the drawing. The list takes
    // over both, so clear() removes them together.
    auto addRow = [this](QWidget *widget, RowKind kind, Qt::ItemFlags flags) {
        auto *item = new QListWidgetItem(m_list);
        item->setFlags(flags);
        item->setData(rowKindRole, int(kind));
        // Asks for the minimum width and not the preferred one, so that a long name does not make
        // the content wider than the view; the height is the preferred one.
        item->setSizeHint(QSize(widget->minimumSizeHint().width(), widget->sizeHint().height()));
        m_list->setItemWidget(item, widget);
        return item;
    };

    // The way up ends at the root, so the root's own listing has no parent row.
    if (m_browser->currentURL().toLocalFile() != m_browser->rootURL().toLocalFile()) {
        QWidget *row =
            plainRow(QStringLiteral("arrow.turn.left.up"), QStringLiteral("Übergeordneter Ordner"),
                     ForegroundStyle::secondary, p);
        row->setObjectName(QStringLiteral("parentRow"));
        addRow(row, RowKind::parent, Qt::NoItemFlags);
    }
    for (const FileEntry &entry : m_browser->entries()) {
        auto *row = new EntryRow(entry);
        QListWidgetItem *item =
            addRow(row, RowKind::entry, Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Double click, context menu and selection identify an entry by this url and not by its
        // row number, which may shift with a relisting.
        item->setData(Qt::UserRole, entry.url);
    }
    // In an empty subfolder this row stands below the parent row; in an empty root it is the sole
    // row.
    if (m_browser->entries().isEmpty()) {
        QWidget *row = plainRow({}, QStringLiteral("Leerer Ordner"), ForegroundStyle::tertiary, p);
        row->setObjectName(QStringLiteral("emptyRow"));
        addRow(row, RowKind::empty, Qt::NoItemFlags);
    }
    // Noted after the comparison above, so that the next run can tell a relisting from a change of
    // folder.
    m_listedFolder = m_browser->currentURL();
    if (sameFolder) {
        // Forces the layout now. The list would otherwise put it off, and setValue() would be cut
        // to a scroll range that does not yet count the new rows.
        m_list->doItemsLayout();
        m_list->verticalScrollBar()->setValue(scrolled);
    }
    // In a new folder the selected entry is scrolled into view; after a relisting that would undo
    // the position just restored.
    showBrowserSelection(!sameFolder);
    placeNewFolderButton();
}

// Carries the browser's selection into the list, the opposite way to listSelectionChanged(). With
// scroll false the view stays where it is.
void FileBrowserPanel::showBrowserSelection(bool scroll)
{
    QScopedValueRollback guard(m_syncingList, true);
    const auto selection = m_browser->selection();
    QListWidgetItem *selected = nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const bool match = selection &&
                           RowKind(item->data(rowKindRole).toInt()) == RowKind::entry &&
                           item->data(Qt::UserRole).toUrl() == *selection;
        // The first match wins, so one row at most is marked even if a url were listed twice.
        if (match && !selected)
            selected = item;
        // An entry row draws its own text and must be told of its selection. The cast gives null
        // for the parent and empty rows, which are skipped.
        if (auto *row = qobject_cast<EntryRow *>(m_list->itemWidget(item)))
            row->setSelected(match && item == selected);
    }
    if (selected) {
        // The list scrolls to a new current row unless told not to.
        const bool autoScroll = m_list->hasAutoScroll();
        m_list->setAutoScroll(scroll);
        m_list->setCurrentItem(selected, QItemSelectionModel::ClearAndSelect);
        m_list->setAutoScroll(autoScroll);
        if (scroll)
            m_list->scrollToItem(selected);
    } else {
        // Also reached when the selected url is not among the rows. Just the list's marking goes;
        // the browser's selection stays untouched.
        m_list->clearSelection();
    }
}

// Takes a selection made in the list to the browser. Changes made by rebuildList() or
// showBrowserSelection() come through the same signal and are stopped by the flag.
void FileBrowserPanel::listSelectionChanged()
{
    if (m_syncingList)
        return;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    std::optional<QUrl> selection;
    // Entry rows are the only ones with the selectable flag, so a selected item has a url. With
    // nothing selected, the browser is given nullopt.
    if (!selected.isEmpty())
        selection = selected.constFirst()->data(Qt::UserRole).toUrl();
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<EntryRow *>(m_list->itemWidget(m_list->item(i))))
            row->setSelected(m_list->item(i)->isSelected());
    }
    m_browser->setSelection(selection);
}

// Puts the overlay in the lower right corner of the list. In a list of 300 × 400 an overlay of 120
// × 40 lands at 180, 360. It has to run again after each resize.
void FileBrowserPanel::placeNewFolderButton()
{
    m_newFolderOverlay->adjustSize();
    const QSize size = m_newFolderOverlay->sizeHint();
    m_newFolderOverlay->setGeometry(m_list->width() - size.width(),
                                    m_list->height() - size.height(), size.width(), size.height());
    m_newFolderOverlay->raise();
}

// Handles two things the list's signals do not cover: keeping the overlay in its corner, and
// clicks on rows that are no entries.
bool FileBrowserPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Resize) {
        placeNewFolderButton();
    } else if (watched == m_list->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            QListWidgetItem *item = m_list->itemAt(mouse->position().toPoint());
            // Empty space below the rows has no item and is treated like an entry, so the list
            // handles the click as usual.
            const RowKind kind = item ? RowKind(item->data(rowKindRole).toInt()) : RowKind::entry;
            if (item && kind != RowKind::entry) {
                // These rows cannot be selected; the parent row goes up on a double click.
                if (kind == RowKind::parent && type == QEvent::MouseButtonDblClick &&
                    mouse->button() == Qt::LeftButton)
                    QMetaObject::invokeMethod(m_browser, &FolderBrowser::goUp,
                                              Qt::QueuedConnection);
                // Ends the event here, so the list does not see clicks on these rows and its
                // selection stays as it is.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FileBrowserPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Symbols and text colours were worked out from the old palette and do not adapt, so each part
    // is drawn anew. The folder has not changed, so rebuildList() keeps the scroll position.
    if (event->type() == QEvent::PaletteChange) {
        refreshHeader();
        rebuildBreadcrumb();
        rebuildList();
        refreshSaveArea();
    }
}

// Reads everything afresh from model and browser and relies on no earlier run, so any of the
// connected signals may trigger it, in any order.
void FileBrowserPanel::refreshSaveArea()
{
    const QPalette &p = palette();
    const QColor accent = accentColor(p);
    const QColor orange = orangeColor(p);
    const QColor secondary = foregroundColor(p, ForegroundStyle::secondary);
    const int side = QFontInfo(calloutFont(this)).pixelSize() + 2;
    // Decides four things together: the target's symbol, its caption, the tint and the save
    // button's text.
    const bool replace = willReplace();

    if (const auto document = m_model->currentDocument()) {
        setSymbol(m_documentIcon, QStringLiteral("doc.text.fill"), accent, side);
        m_documentText->setText(QStringLiteral("Dokument ") + QString::number(document->number) +
                                QStringLiteral(" · ") + document->subtitle());
        setTextColor(m_documentText, accent);
    } else {
        setSymbol(m_documentIcon, QStringLiteral("doc.text"), secondary, side);
        m_documentText->setText(QStringLiteral("Kein Dokument gescannt"));
        setTextColor(m_documentText, secondary);
    }

    const QUrl target = m_browser->targetURL();
    setSymbol(m_targetIcon,
              replace ? QStringLiteral("doc.badge.arrow.up") : QStringLiteral("folder"),
              replace ? orange : accent, side);
    m_targetCaption->setText(replace ? QStringLiteral("Ersetzt:") : QStringLiteral("Ziel:"));
    setTextColor(m_targetCaption, secondary);
    m_targetPath->setText(targetPathText(target, m_browser->rootURL()));
    m_targetPath->setToolTip(target.toLocalFile());

    // setText() moves the cursor to the end. Without this comparison, typing in the middle of a
    // name would throw the cursor back after each letter, because each edit leads here through
    // fileNameChanged.
    if (m_fileNameField->text() != m_browser->fileName())
        m_fileNameField->setText(m_browser->fileName());
    setTextColor(m_extension, secondary);

    const Label label = saveButtonLabel(replace);
    label.applyTo(m_saveButton);
    // A new text drops the shortcut for its mnemonic.
    m_saveButton->setShortcut(saveShortcut);
    const QColor tint = replace ? orange : accent;
    QPalette prominent = m_saveButton->palette();
    prominent.setColor(QPalette::Button, tint);
    prominent.setColor(QPalette::ButtonText, Qt::white);
    m_saveButton->setPalette(prominent);
    // White like the button's text, because both stand on the tinted background.
    m_saveButton->setIcon(symbolIcon(label.systemImage, Qt::white));
    m_saveButton->setProperty("tint", tint);

    // Offered only while the model removes a document after saving; otherwise there is nothing to
    // hold back. A hidden button does not answer its shortcut either.
    m_keepButton->setVisible(m_model->removeAfterSave());
    const bool ready = isReadyToSave();
    // Disabling a button turns off its shortcut too, so Ctrl+S does nothing while a scan runs or
    // no document exists.
    m_saveButton->setEnabled(ready);
    m_keepButton->setEnabled(ready);
}

// Answers for the display: a selected file counts at once, otherwise the disk is asked whether the
// target's path is taken, for instance by a typed name that already exists. save() makes its own
// check before it writes.
bool FileBrowserPanel::willReplace() const
{
    const auto entry = m_browser->selectedEntry();
    if (entry && !entry->isDirectory)
        return true;
    return itemExists(m_browser->targetURL());
}

// Needs both an idle model and a current document. The buttons and the Return key in the name
// field share this test.
bool FileBrowserPanel::isReadyToSave() const
{
    return m_model->state().isIdle() && m_model->currentDocument().has_value();
}

// Gives the browser its own selection back as a separate step, so that it reacts after the list
// has been marked.
void FileBrowserPanel::onSelectionChange()
{
    m_browser->selectionChanged(m_browser->selection());
}

// Loads the name of the new current document into the browser, or a timestamp name when there is
// none. If this raises fileNameChanged, the same name goes back to that same document.
void FileBrowserPanel::documentChanged()
{
    const auto document = m_model->currentDocument();
    m_browser->setFileName(document ? document->fileName : timestampName());
}

// Writes a changed name to the current document, so that it is still there when the user returns
// to that document. Without a document the name stays in the browser alone.
void FileBrowserPanel::fileNameChanged(const QString &name)
{
    if (m_holdNameWriteBack)
        return;
    const auto id = m_model->currentDocumentID();
    if (!id)
        return;
    m_model->setFileName(name, *id);
}

void FileBrowserPanel::useTimestampName()
{
    // With a document the name comes from the time of the scan and not of the click. toLocalTime()
    // matters for times kept in UTC: 10:00 UTC becomes 12:00 in a zone two hours ahead.
    const auto document = m_model->currentDocument();
    m_browser->setFileName(document ? timestampName(document->createdAt.toLocalTime())
                                    : timestampName());
}

// Runs once or twice per save. The first call has confirmed false and either starts the save or,
// if the target exists, asks and returns. A yes comes back as a second call with confirmed true,
// which uses the stored target and document and not the present ones.
void FileBrowserPanel::save(bool confirmed, bool keep)
{
    if (confirmed && !m_pendingTarget.isEmpty()) {
        // Exactly what the question named.
        const QUrl target = std::exchange(m_pendingTarget, QUrl());
        // exchange() also empties the field, so an answer is used up by one save and cannot serve
        // a later one.
        const QUuid document = std::exchange(m_pendingDocument, QUuid());
        startSave(document, target, keep);
        return;
    }
    const auto document = m_model->currentDocument();
    if (!document)
        return;
    const QUrl target = m_browser->targetURL();
    // Asks the disk and not the listing, so a file that appeared since the last relisting is
    // noticed as well.
    if (!confirmed && itemExists(target)) {
        askReplace(document->id, target, keep);
        return;
    }
    startSave(document->id, target, keep);
}

void FileBrowserPanel::startSave(const QUuid &documentID, const QUrl &target, bool keep)
{
    // The local list keeps the iterator below valid until saveDocument() has been called.
    const QList<ScanDocument> documents = m_model->documents();
    const auto it = std::find_if(documents.cbegin(), documents.cend(),
                                 [&](const ScanDocument &d) { return d.id == documentID; });
    // The document may have been removed while the question was open; nothing is saved then.
    if (it == documents.cend())
        return;
    // The callback may run after the panel has closed. It therefore holds QPointers, which turn
    // null when their object is deleted, and copies of the target and the id.
    m_model->saveDocument(*it, target, keep,
                          [panel = QPointer(this), browser = QPointer(m_browser),
                           model = QPointer(m_model), target, documentID] {
                              if (!browser)
                                  return;
                              // The file has been written even if the panel is gone, so a browser
                              // that still exists is brought up to date.
                              if (!panel || !model) {
                                  saveFinished(*browser, target);
                                  return;
                              }
                              // Asks the model again, because saving may have removed the
                              // document. That, and not the keep argument, decides what follows.
                              const QList<ScanDocument> now = model->documents();
                              const bool gone = std::none_of(
                                  now.cbegin(), now.cend(),
                                  [&](const ScanDocument &d) { return d.id == documentID; });
                              // The saved document left: the next one keeps its own name, not the
                              // saved file's.
                              {
                                  // saveFinished() selects the written file, which may change the
                                  // browser's file name. If the document is gone, another may
                                  // already be current and would receive that name. If it stayed,
                                  // the flag is false and the name is written back as usual.
                                  QScopedValueRollback hold(panel->m_holdNameWriteBack, gone);
                                  saveFinished(*browser, target);
                              }
                              // Runs after the hold has ended and replaces the saved file's name
                              // in the browser with that of the next document, or with a
                              // timestamp.
                              if (gone)
                                  panel->documentChanged();
                          });
}

// Stores what the question is about before showing it, since the answer arrives later through
// replaceAnswered().
void FileBrowserPanel::askReplace(const QUuid &documentID, const QUrl &target, bool keep)
{
    m_keepAfterConfirm = keep;
    m_pendingTarget = target;
    m_pendingDocument = documentID;
    m_confirmReplace = true;
    // While a question is open, a further call reuses its box and just renames it; the stored
    // target, document and keep choice are then those of the latest call.
    if (!m_replaceQuestion) {
        auto *box = new QMessageBox(this);
        box->setObjectName(QStringLiteral("replaceQuestion"));
        box->setIcon(QMessageBox::Warning);
        box->setWindowModality(Qt::WindowModal);
        box->setInformativeText(replaceMessage());
        QPushButton *replace =
            box->addButton(QStringLiteral("Ersetzen"), QMessageBox::DestructiveRole);
        replace->setObjectName(QStringLiteral("replaceButton"));
        QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        // Return and Escape both lead to cancelling, so overwriting a file takes a deliberate
        // choice of the other button.
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        // The buttons are custom ones, so the clicked button is compared and not the result code.
        // Closing the box counts as a no.
        connect(box, &QMessageBox::finished, this,
                [this, box, replace] { replaceAnswered(box->clickedButton() == replace); });
        m_replaceQuestion = box;
    }
    m_replaceQuestion->setWindowTitle(replaceTitle(target));
    m_replaceQuestion->setText(replaceTitle(target));
    // open() returns at once and does not wait for the answer, so nothing that depends on it may
    // follow here.
    m_replaceQuestion->open();
}

void FileBrowserPanel::replaceAnswered(bool replace)
{
    m_confirmReplace = false;
    if (m_replaceQuestion) {
        // The box is still sending its finished signal at this point, so it must not be deleted
        // directly.
        m_replaceQuestion->deleteLater();
        m_replaceQuestion = nullptr;
    }
    if (replace) {
        save(true, m_keepAfterConfirm);
    } else {
        // A refused question leaves nothing behind that a later confirmed save could pick up.
        m_pendingTarget = QUrl();
        m_pendingDocument = QUuid();
    }
}

QString FileBrowserPanel::replaceTitle(const QUrl &target)
{
    return QStringLiteral("„") + target.fileName() + QStringLiteral("“ ersetzen?");
}

QString FileBrowserPanel::replaceMessage()
{
    return QStringLiteral("Die vorhandene Datei wird durch den aktuellen Scan überschrieben.");
}

// A cancelled choice or an unusable url leaves the root as it is.
void FileBrowserPanel::chooseRoot()
{
    const auto chosen = m_rootChooser(this, m_browser->rootURL());
    if (chosen && chosen->isValid() && !chosen->isEmpty())
        m_browser->setRoot(*chosen);
}

void FileBrowserPanel::createSubfolder()
{
    // The folder the question names is the one the new folder goes into.
    const QUrl folder = m_browser->currentURL();
    auto *dialog = new FolderNameDialog(QFileInfo(folder.toLocalFile()).fileName(), this);
    // The dialog deletes itself after closing. That deletion is deferred, so the accepted handler
    // can still read the typed name.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [this, dialog, folder] {
        const QString typed = dialog->name();
        const QString name = trimmedOfBlanks(typed);
        // A name made of blanks alone is dropped without a message, and no folder is created.
        if (name.isEmpty())
            return;
        try {
            const QUrl made = makeSubfolder(folder, name);
            // The relisting comes first, so that the new folder has its row when it is selected.
            m_browser->reload();
            m_browser->setSelection(made);
        } catch (const WorkspaceError &error) {
            // The exception has to end here, as Qt does not support exceptions leaving a slot. The
            // user sees its text as the model's error message.
            m_model->setErrorMessage(error.description());
        }
    });
    dialog->open();
    dialog->nameField()->setFocus();
}

// Creates one folder directly inside the given one and returns its url. Each failure, a bad name
// as well as a refusal by the system, leaves as a WorkspaceError with a German text for the user.
QUrl FileBrowserPanel::makeSubfolder(const QUrl &folder, const QString &name)
{
    const QString parent = folder.toLocalFile();
    const QString parentName =
        QFileInfo(parent).fileName().isEmpty() ? parent : QFileInfo(parent).fileName();
    // These names must be stopped before mkdir(): a slash would point into another folder, a null
    // character would cut the path short, and "." and ".." stand for folders that exist already.
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(0)) ||
        name == QStringLiteral(".") || name == QStringLiteral(".."))
        throw WorkspaceError(QStringLiteral("„") + name +
                             QStringLiteral("“ ist kein gültiger Ordnername: Der Name darf "
                                            "keinen „/“ enthalten und nicht „.“ oder „..“ "
                                            "lauten."));
    // Avoids a double slash: "/" and "Neu" give "/Neu", while "/home/a" and "Neu" give
    // "/home/a/Neu".
    const QString path = parent + (parent.endsWith(u'/') ? "" : "/") + name;
    // mkdir() checks and creates in one step, so an existing object gives EEXIST and is left
    // alone. The mode 0777 is narrowed by the process's umask.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        throw WorkspaceError(mkdirFailure(errno, name, parentName));
    return QUrl::fromLocalFile(path);
}

void FileBrowserPanel::openEntry(const FileEntry &entry)
{
    if (entry.isDirectory)
        m_browser->navigate(entry.url);
    else
        m_desktop->open(entry.url);
}

void FileBrowserPanel::openFolder(const QUrl &url)
{
    m_browser->navigate(url);
}

void FileBrowserPanel::openFile(const QUrl &url)
{
    m_desktop->open(url);
}

void FileBrowserPanel::revealInFinder(const QUrl &url)
{
    m_desktop->reveal(url);
}

void FileBrowserPanel::showCurrentInFinder()
{
    m_desktop->open(m_browser->currentURL());
}

QMenu *FileBrowserPanel::entryMenu(const FileEntry &entry, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("entryMenu"));
    // The actions keep a copy of the url, because the entry is just a reference and may be gone
    // when one is triggered.
    const QUrl url = entry.url;
    if (entry.isDirectory)
        menu->addAction(QStringLiteral("Öffnen"), this, [this, url] { openFolder(url); });
    else
        menu->addAction(QStringLiteral("Mit Standard-App öffnen"), this,
                        [this, url] { openFile(url); });
    menu->addAction(QStringLiteral("Im Dateimanager zeigen"), this,
                    [this, url] { revealInFinder(url); });
    return menu;
}

// Shortens the target to its part below the root: with root "/home/a/Ablage", the target
// "/home/a/Ablage/2024/x.pdf" is shown as "2024/x.pdf".
QString FileBrowserPanel::targetPathText(const QUrl &target, const QUrl &root)
{
    const QString path = target.toLocalFile();
    const QString rootPath = root.toLocalFile();
    QString shown = path;
    if (path == rootPath)
        shown.clear();
    else if (FolderBrowser::isInside(path, rootPath))
        shown = path.mid(rootPath.size());
    if (shown.startsWith(u'/'))
        shown.remove(0, 1);
    // Nothing is left when the target is the root itself; its own name is shown then, so the line
    // is not blank.
    return shown.isEmpty() ? target.fileName() : shown;
}

Label FileBrowserPanel::saveButtonLabel(bool willReplace)
{
    Label label = makeLabel(willReplace ? QStringLiteral("Ersetzen und speichern")
                                        : QStringLiteral("PDF hier speichern"),
                            QStringLiteral("square.and.arrow.down.fill"));
    label.fillsWidth = true;
    return label;
}

Label FileBrowserPanel::keepButtonLabel()
{
    Label label = makeLabel(QStringLiteral("Speichern und behalten"),
                            QStringLiteral("square.and.arrow.down.on.square"));
    label.fillsWidth = true;
    return label;
}

// Works on the browser passed in and uses nothing of the panel, so the save callback can call it
// after the panel is gone. The reload has to come first, as a file just written may not be listed
// yet.
void FileBrowserPanel::saveFinished(FolderBrowser &browser, const QUrl &file)
{
    browser.reload();
    browser.setSelection(file);
}
