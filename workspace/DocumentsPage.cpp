/*
 * Shows the documents as a scrolling list of cards under a scan bar and an edit toolbar, with a
 * placeholder while there are none. The model holds the state: buttons, keys and card clicks call
 * it, and its signals bring the result back into the widgets. A documents change reaches the cards
 * through a timer of zero length and syncSections(), while updateActions() sets the enabled state
 * of the buttons right away. The cards share one thumbnail cache, whose ready signal is passed to
 * the card with the page. The page also offers the stack tutorial once per run.
 */
#include "workspace/DocumentsPage.h"

#include "engine/ScanModel.h"
#include "kit/Color.h"
#include "platform/SymbolIcons.h"
#include "platform/UserDefaults.h"
#include "workspace/ActivityIndicator.h"
#include "workspace/Divider.h"
#include "workspace/DocumentSection.h"
#include "workspace/ElidedLabel.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/PageHeader.h"
#include "workspace/PageThumbnail.h"
#include "workspace/ShortcutText.h"
#include "workspace/TextStyles.h"
#include "workspace/ThumbnailCache.h"
#include "workspace/ViewHelpers.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QKeySequence scanShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
const QKeySequence appendShortcut(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S);
const QKeySequence splitShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
const QKeySequence deleteShortcut(Qt::Key_Backspace);
const QKeySequence saveAsShortcut(Qt::CTRL | Qt::Key_E);
// Used for the tooltip alone; the key itself is handled in keyPressEvent().
const QKeySequence previewKey(Qt::Key_Space);

const QString tutorialHiddenKey = QStringLiteral("tutorial.stack.hidden");

// The backdrop behind the cards.
const Color underPageBackground(0xDCDCDC, 0x262626);

// Shared by all pages of the process, so a page that is built again does not offer the tutorial a
// second time.
bool s_stackTutorialOffered = false;

std::optional<QUrl> chooseWithSavePanel(QWidget *parent, const QString &proposedName)
{
    QFileDialog dialog(parent, QStringLiteral("Sichern unter…"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF-Dokument (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(proposedName);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Sichern"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Sichern unter:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Format:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    // Example: "Beleg.txt" becomes "Beleg.txt.pdf", while "Beleg.PDF" stays, since the ending is
    // compared without case. Places that are not local files are left as chosen.
    QUrl chosen = dialog.selectedUrls().constFirst();
    // Only PDF: a name with another ending still gets ".pdf".
    if (chosen.isLocalFile() &&
        QFileInfo(chosen.toLocalFile()).suffix().compare(u"pdf", Qt::CaseInsensitive) != 0)
        chosen = QUrl::fromLocalFile(chosen.toLocalFile() + QStringLiteral(".pdf"));
    return chosen;
}

} // namespace

DocumentsPage::DocumentsPage(ScanModel *model, QList<GridColumn> columns,
                             std::function<void()> openPreview, QWidget *parent)
    : QWidget(parent), m_model(model), m_columns(std::move(columns)),
      m_openPreview(std::move(openPreview)), m_saveChooser(chooseWithSavePanel)
{
    setObjectName(QStringLiteral("documentsPage"));
    // The page has to be able to hold the focus, or the space key would reach keyPressEvent() only
    // by way of a focused child.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    // Pictures as large as the widest cell can show them.
    int widest = 0;
    for (const GridColumn &column : m_columns)
        widest = std::max(widest, column.maximum);
    const qreal dpr = devicePixelRatioF();
    // The size is in device pixels: the widest column less the cell's padding on both sides, times
    // the pixel ratio. Without columns widest is 0 and the width would fall below 1, so it is held
    // there. The cache has to exist before syncSections() creates the first cards, which are given
    // its pointer.
    m_cache = new ThumbnailCache((QSizeF(std::max(1, widest - 2 * PageThumbnail::padding),
                                         PageThumbnail::maximumPictureHeight) *
                                  dpr)
                                     .toSize(),
                                 this);
    // A page is looked for card by card, and the search ends at the first that has it; a picture
    // for a page no longer shown is ignored.
    connect(m_cache, &ThumbnailCache::ready, this, [this](const QUuid &pageID) {
        for (DocumentSection *section : std::as_const(m_sections))
            if (section->pictureReady(pageID))
                return;
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(QStringLiteral("Dokumente"), buildScanBar()));

    m_toolbarArea = new QWidget;
    m_toolbarArea->setObjectName(QStringLiteral("editToolbar"));
    auto *toolbarColumn = new QVBoxLayout(m_toolbarArea);
    toolbarColumn->setContentsMargins(0, 0, 0, 0);
    toolbarColumn->setSpacing(0);
    toolbarColumn->addWidget(buildToolbar());
    toolbarColumn->addWidget(new Divider(Qt::Horizontal));
    column->addWidget(m_toolbarArea);

    column->addWidget(buildPlaceholder(), 1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("documentList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget;
    m_listContent->setAutoFillBackground(true);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(18);
    // This stretch stays last and keeps a few cards at the top; syncSections() inserts the cards
    // in front of it.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listContent);
    column->addWidget(m_scroll, 1);

    // A zero interval fires when control is back in the event loop. Several documentsChanged
    // signals from one action thus lead to one update of the cards, which comes after the click
    // handler that caused them.
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(0);
    connect(&m_syncTimer, &QTimer::timeout, this, &DocumentsPage::syncSections);
    m_tutorialTimer.setSingleShot(true);
    m_tutorialTimer.setTimerType(Qt::PreciseTimer);
    m_tutorialTimer.setInterval(tutorialDelayMs);
    connect(&m_tutorialTimer, &QTimer::timeout, this, &DocumentsPage::offerStackTutorial);

    connect(m_model, &ScanModel::documentsChanged, this, &DocumentsPage::scheduleSync);
    // The buttons do not wait for the timer: between the change and the sync a button must not
    // stay enabled for documents that are gone.
    connect(m_model, &ScanModel::documentsChanged, this, &DocumentsPage::updateActions);
    connect(m_model, &ScanModel::currentDocumentIDChanged, this, &DocumentsPage::updateCurrent);
    connect(m_model, &ScanModel::selectionChanged, this, &DocumentsPage::updateSelection);
    connect(m_model, &ScanModel::stateChanged, this, &DocumentsPage::updateState);
    connect(m_model, &ScanModel::selectedDeviceChanged, this, &DocumentsPage::updateActions);
    connect(m_model, &ScanModel::statusMessageChanged, this,
            [this] { m_status->setText(m_model->statusMessage()); });

    // The connections only report later changes, so the present state is read once. syncSections()
    // is called directly and not through the timer, so the page is complete before it can be
    // shown.
    m_status->setText(m_model->statusMessage());
    applyColours();
    syncSections();
    updateState();
}

DocumentsPage::~DocumentsPage()
{
    // A page that goes away while the tutorial waits still offers it.
    if (m_tutorialTimer.isActive()) {
        // s_stackTutorialOffered is already set at this point, so no later page in this run would
        // make up for it.
        m_tutorialTimer.stop();
        offerStackTutorial();
    }
}

void DocumentsPage::setSaveChooser(SaveChooser chooser)
{
    // An empty chooser brings back the built-in panel, so saveAs() can call m_saveChooser without
    // a check.
    m_saveChooser = chooser ? std::move(chooser) : SaveChooser(chooseWithSavePanel);
}

bool DocumentsPage::stackTutorialOffered()
{
    return s_stackTutorialOffered;
}

QWidget *DocumentsPage::buildScanBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("scanBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // The bar holds the buttons for both situations; updateState() then shows either the cancel
    // button or the other two.
    m_cancelButton = new QPushButton;
    m_cancelButton->setObjectName(QStringLiteral("cancelScanButton"));
    makeLabel(QStringLiteral("Abbrechen"), QStringLiteral("stop.circle")).applyTo(m_cancelButton);
    m_cancelButton->setToolTip(QStringLiteral("Laufenden Scan abbrechen"));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &DocumentsPage::cancelScan);
    row->addWidget(m_cancelButton);

    m_appendButton = new QPushButton;
    m_appendButton->setObjectName(QStringLiteral("appendScanButton"));
    makeLabel(QStringLiteral("Anhängen"), QStringLiteral("doc.badge.plus")).applyTo(m_appendButton);
    m_appendButton->setShortcut(appendShortcut);
    m_appendButton->setToolTip(
        withShortcut(QStringLiteral("An das aktuelle Dokument anhängen"), appendShortcut));
    m_appendButton->setAutoDefault(false);
    connect(m_appendButton, &QPushButton::clicked, this, [this] { startScan(true); });
    row->addWidget(m_appendButton);

    m_scanButton = new QPushButton;
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    scanButtonLabel().applyTo(m_scanButton);
    m_scanButton->setShortcut(scanShortcut);
    m_scanButton->setToolTip(withShortcut(QStringLiteral("Neues Dokument scannen"), scanShortcut));
    m_scanButton->setAutoDefault(false);
    connect(m_scanButton, &QPushButton::clicked, this, [this] { startScan(false); });
    row->addWidget(m_scanButton);
    return bar;
}

QWidget *DocumentsPage::buildToolbar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(6);

    m_previewButton = borderlessIconButton(
        QStringLiteral("previewButton"),
        makeLabel(QStringLiteral("Großansicht"), QStringLiteral("eye")),
        withShortcut(QStringLiteral("Großansicht der ausgewählten Seite"), previewKey));
    connect(m_previewButton, &QToolButton::clicked, this, [this] {
        if (const auto page = firstSelectedPage())
            openPreview(*page);
    });
    row->addWidget(m_previewButton);

    m_backButton =
        borderlessIconButton(QStringLiteral("moveBackButton"),
                             makeLabel(QStringLiteral("Nach vorn"), QStringLiteral("arrow.left")),
                             QStringLiteral("Ausgewählte Seite eine Position nach vorn"));
    connect(m_backButton, &QToolButton::clicked, this, [this] { moveSelectedPage(-1); });
    row->addWidget(m_backButton);

    m_forwardButton = borderlessIconButton(
        QStringLiteral("moveForwardButton"),
        makeLabel(QStringLiteral("Nach hinten"), QStringLiteral("arrow.right")),
        QStringLiteral("Ausgewählte Seite eine Position nach hinten"));
    connect(m_forwardButton, &QToolButton::clicked, this, [this] { moveSelectedPage(1); });
    row->addWidget(m_forwardButton);

    m_splitButton = borderlessIconButton(
        QStringLiteral("splitHereButton"),
        makeLabel(QStringLiteral("Hier trennen"), QStringLiteral("scissors")),
        withShortcut(QStringLiteral("Ab der ausgewählten Seite ein neues Dokument beginnen"),
                     splitShortcut));
    // A disabled button's shortcut does not fire, so updateActions() governs the key as well as
    // the click.
    m_splitButton->setShortcut(splitShortcut);
    connect(m_splitButton, &QToolButton::clicked, this, &DocumentsPage::splitAtSelection);
    row->addWidget(m_splitButton);

    const Label rotate = rotateLabel();
    m_rotateButton = borderlessIconButton(QStringLiteral("rotateButton"), rotate,
                                          QStringLiteral("Ausgewählte Seiten um 180° drehen"));
    connect(m_rotateButton, &QToolButton::clicked, this,
            [this] { applyToSelection(&ScanModel::rotatePages); });
    row->addWidget(m_rotateButton);

    const Label remove = deleteLabel();
    m_deleteButton = borderlessIconButton(
        QStringLiteral("deleteButton"), remove,
        withShortcut(QStringLiteral("Ausgewählte Seiten löschen"), deleteShortcut));
    m_deleteButton->setShortcut(deleteShortcut);
    connect(m_deleteButton, &QToolButton::clicked, this,
            [this] { applyToSelection(&ScanModel::deletePages); });
    row->addWidget(m_deleteButton);

    m_saveAsButton = borderlessIconButton(
        QStringLiteral("saveAsButton"),
        makeLabel(QStringLiteral("Sichern unter…"), QStringLiteral("square.and.arrow.down")),
        withShortcut(QStringLiteral("Aktuelles Dokument an beliebigem Ort sichern"),
                     saveAsShortcut));
    m_saveAsButton->setShortcut(saveAsShortcut);
    connect(m_saveAsButton, &QToolButton::clicked, this, &DocumentsPage::saveAs);
    row->addWidget(m_saveAsButton);

    row->addSpacing(12);
    row->addStretch(1);

    m_progress = new ActivityIndicator;
    m_progress->setObjectName(QStringLiteral("progressIndicator"));
    row->addWidget(m_progress);

    m_status = new ElidedLabel;
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setFont(calloutFont(this));
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_status, 0);

    m_deleteAllButton = borderlessIconButton(
        QStringLiteral("deleteAllButton"),
        makeLabel(QStringLiteral("Alle löschen"), QStringLiteral("trash.slash")),
        QStringLiteral("Alle Dokumente löschen"));
    connect(m_deleteAllButton, &QToolButton::clicked, this, &DocumentsPage::askDeleteAll);
    row->addWidget(m_deleteAllButton);
    return bar;
}

QWidget *DocumentsPage::buildPlaceholder()
{
    m_placeholder = new QWidget;
    m_placeholder->setObjectName(QStringLiteral("emptyPlaceholder"));
    auto *column = new QVBoxLayout(m_placeholder);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);

    m_placeholderSymbol = new QLabel;
    m_placeholderSymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_placeholderSymbol);

    auto *title = new QLabel(QCoreApplication::translate("LeafTarn", "Keine Dokumente"));
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(systemFont(this, 17, QFont::Bold));
    column->addWidget(title);

    m_placeholderText = new QLabel(
        QStringLiteral("Papier in den Einzug legen und „Scannen“ drücken (") +
        shortcutText(scanShortcut) + QStringLiteral(") oder die Taste am Gerät.\n") +
        QStringLiteral("Du kannst mehrere Belege in einem Rutsch durchscannen und sie danach "
                       "hier in der App in einzelne Dokumente trennen („Hier trennen“, ") +
        shortcutText(splitShortcut) + QStringLiteral(")."));
    m_placeholderText->setObjectName(QStringLiteral("placeholderDescription"));
    m_placeholderText->setTextFormat(Qt::PlainText);
    m_placeholderText->setAlignment(Qt::AlignCenter);
    m_placeholderText->setWordWrap(true);
    column->addWidget(m_placeholderText);
    column->addStretch(1);
    return m_placeholder;
}

void DocumentsPage::startScan(bool appending)
{
    m_model->startScan(appending);
}

void DocumentsPage::cancelScan()
{
    m_model->cancelScan();
}

// With Ctrl the page is toggled in the selection: from {A, B} a click on B gives {A}, a click on C
// gives {A, B, C}. Without Ctrl the selection becomes this page alone and the preview opens.
// Either way the page's document becomes the current one, also when the click has just deselected
// the page.
void DocumentsPage::selectPage(const QUuid &pageID, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier) {
        QSet<QUuid> selection = m_model->selection();
        if (!selection.remove(pageID))
            selection.insert(pageID);
        m_model->setSelection(selection);
    } else {
        m_model->setSelection({pageID});
        openPreview(pageID);
    }
    // locatePage() gives the document's index first and the page's index within it second; a page
    // the model does not find leaves the current document as it is.
    if (const auto found = m_model->locatePage(pageID))
        m_model->setCurrentDocumentID(m_model->documents().at(found->first).id);
}

// The preview index counts over the pages of allPages(), not within one document. It is set before
// the callback, so the preview opened there finds the right page. An id that is not in the list
// does nothing.
void DocumentsPage::openPreview(const QUuid &pageID)
{
    const QList<ScannedPage> pages = m_model->allPages();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages.at(i).id != pageID)
            continue;
        m_model->setPreviewIndex(int(i));
        if (m_openPreview)
            m_openPreview();
        return;
    }
}

// False means that nothing was selected and the key is still free for others; keyPressEvent() then
// passes it on.
bool DocumentsPage::handleSpaceKey()
{
    const auto page = firstSelectedPage();
    if (!page)
        return false;
    openPreview(*page);
    return true;
}

void DocumentsPage::moveSelectedPage(int delta)
{
    m_model->moveSelectedPage(delta);
}

void DocumentsPage::splitAtSelection()
{
    if (const auto page = firstSelectedPage())
        m_model->splitDocument(*page);
}

void DocumentsPage::applyToSelection(PagesOperation operation)
{
    (m_model->*operation)(m_model->selection());
}

void DocumentsPage::saveAs()
{
    // A copy of the document is held while the chooser is open, so the one saved is the one that
    // was current at the start, even if the model changes meanwhile.
    const std::optional<ScanDocument> document = m_model->currentDocument();
    if (!document)
        return;
    const std::optional<QUrl> url = m_saveChooser(window(), document->fileName + ".pdf");
    if (!url || url->isEmpty())
        return;
    m_model->saveDocument(*document, *url, false, noAction);
}

QString DocumentsPage::deleteAllTitle() const
{
    return QCoreApplication::translate("LeafTarn", "Alle %n Dokumente löschen?", nullptr,
                                       int(m_model->documents().size()));
}

QString DocumentsPage::deleteAllMessage()
{
    return QStringLiteral("Nicht gespeicherte Scans gehen verloren.");
}

void DocumentsPage::askDeleteAll()
{
    m_confirmDeleteAll = true;
    // One question at a time: asking again while it is open leaves the open one as it is.
    if (m_deleteAllQuestion)
        return;
    auto *question = new QMessageBox(window());
    question->setObjectName(QStringLiteral("deleteAllQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->setIcon(QMessageBox::Warning);
    question->setWindowTitle(deleteAllTitle());
    question->setText(deleteAllTitle());
    question->setInformativeText(deleteAllMessage());
    QPushButton *remove =
        question->addButton(QStringLiteral("Alle löschen"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDeleteAllButton"));
    QPushButton *cancel = question->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDeleteAllButton"));
    // Cancel is both the default and the Escape button, so Enter or Escape keeps the documents;
    // deleting them takes a deliberate choice of the other button.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    connect(remove, &QPushButton::clicked, this, &DocumentsPage::deleteAll);
    connect(cancel, &QPushButton::clicked, this, noAction);
    // Runs for either button. The pointer is emptied so that the next askDeleteAll() makes a new
    // question.
    connect(question, &QMessageBox::finished, this, [this] {
        m_confirmDeleteAll = false;
        m_deleteAllQuestion = nullptr;
    });
    // A question whose window goes away says nothing more.
    connect(question, &QObject::destroyed, this, [this] { m_confirmDeleteAll = false; });
    m_deleteAllQuestion = question;
    question->open();
}

void DocumentsPage::deleteAll()
{
    m_model->removeAllDocuments();
}

void DocumentsPage::showStackTutorialOnce()
{
    // The run-wide flag is set when the wait starts, not when the tutorial appears, so showing the
    // page again meanwhile does not restart the timer. When the stored setting hides the tutorial,
    // the flag stays unset and the setting is read again at the next showing.
    if (s_stackTutorialOffered)
        return;
    if (UserDefaults().boolValue(tutorialHiddenKey, false))
        return;
    s_stackTutorialOffered = true;
    m_tutorialTimer.start();
}

// Only raises the model's flag; ContentView answers the change by opening the sheet, or keeps it
// waiting behind another one.
void DocumentsPage::offerStackTutorial()
{
    m_model->setShowStackTutorial(true);
}

void DocumentsPage::keyPressEvent(QKeyEvent *event)
{
    // Space with a modifier, or without a selected page, goes on to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && handleSpaceKey()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DocumentsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showStackTutorialOnce();
}

void DocumentsPage::hideEvent(QHideEvent *event)
{
    // Leaving the screen ends the wait early; the tutorial comes all the same.
    if (m_tutorialTimer.isActive()) {
        m_tutorialTimer.stop();
        offerStackTutorial();
    }
    QWidget::hideEvent(event);
}

void DocumentsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void DocumentsPage::applyColours()
{
    // The cards inherit this Window colour from the list content, and
    // DocumentSection::paintEvent() mixes its fill with it. Setting the backdrop on another widget
    // would leave the cards mixed with the wrong colour.
    QPalette backdrop = m_listContent->palette();
    backdrop.setColor(QPalette::Window, underPageBackground.resolved(palette()));
    m_listContent->setPalette(backdrop);
    const QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
    m_placeholderSymbol->setPixmap(symbolIcon(QStringLiteral("doc.text.magnifyingglass"), secondary)
                                       .pixmap(QSize(44, 44), devicePixelRatioF()));
    setTextColor(m_placeholderText, secondary);
    setTextColor(m_status, secondary);
}

void DocumentsPage::scheduleSync()
{
    m_syncTimer.start();
}

QList<DocumentSection *> DocumentsPage::sections() const
{
    QList<DocumentSection *> list;
    // The list is read in layout order. The trailing stretch has no widget, so the cast gives null
    // and it is left out.
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (auto *section = qobject_cast<DocumentSection *>(m_listLayout->itemAt(i)->widget()))
            list << section;
    return list;
}

// Matches cards to documents by id, as DocumentSection::syncCells() does with pages: cards found
// again are taken out of m_sections and updated, new documents get new cards, and what is left in
// m_sections belongs to documents that are gone. Example: of documents A, B, C only A and C
// remain; both keep their cards, B's card goes, and the layout already has the right order.
void DocumentsPage::syncSections()
{
    m_syncTimer.stop();
    const QList<ScanDocument> documents = m_model->documents();
    const std::optional<ScanDocument> current = m_model->currentDocument();
    QHash<QUuid, DocumentSection *> sections;
    QList<DocumentSection *> order;
    QSet<QUuid> pages;
    for (const ScanDocument &document : documents) {
        const bool isCurrent = current && current->id == document.id;
        DocumentSection *section = m_sections.take(document.id);
        if (section) {
            section->setDocument(document);
            section->setCurrent(isCurrent);
        } else {
            section = new DocumentSection(
                m_model, m_cache, document, m_columns, isCurrent,
                [this](const QUuid &pageID, Qt::KeyboardModifiers modifiers) {
                    selectPage(pageID, modifiers);
                },
                m_listContent);
        }
        sections.insert(document.id, section);
        order << section;
        for (const ScannedPage &page : document.pages)
            pages.insert(page.id);
    }
    // Cards of documents that left; one of them may be running the click that removed it.
    for (DocumentSection *gone : std::as_const(m_sections)) {
        // Taken out of the layout at once, because sections() below reads the layout.
        m_listLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_sections = sections;
    if (this->sections() != order) {
        // Every card is taken out and put back at positions 0, 1, 2 and so on, which keeps them
        // all in front of the stretch. For a new card, not yet in the layout, the removal does
        // nothing.
        for (DocumentSection *section : std::as_const(order))
            m_listLayout->removeWidget(section);
        for (qsizetype i = 0; i < order.size(); ++i) {
            m_listLayout->insertWidget(int(i), order.at(i));
            order.at(i)->show();
        }
    }
    // The set now holds the page ids of all documents, so it can tell the cache which pictures are
    // still wanted.
    m_cache->retain(pages);

    const bool empty = documents.isEmpty();
    m_placeholder->setVisible(empty);
    m_scroll->setVisible(!empty);
    m_toolbarArea->setVisible(!empty);
    updateActions();
}

// Can run before the pending sync, when a new current document has no card yet; syncSections()
// then creates the card with the right mark.
void DocumentsPage::updateCurrent()
{
    const std::optional<ScanDocument> current = m_model->currentDocument();
    for (DocumentSection *section : std::as_const(m_sections))
        section->setCurrent(current && current->id == section->document().id);
    updateActions();
}

void DocumentsPage::updateSelection()
{
    for (DocumentSection *section : std::as_const(m_sections))
        section->updateSelection();
    updateActions();
}

void DocumentsPage::updateState()
{
    const bool scanning = m_model->state().kind == ScanModel::State::Kind::scanning;
    m_cancelButton->setVisible(scanning);
    m_appendButton->setVisible(!scanning);
    m_scanButton->setVisible(!scanning);
    // The indicator covers more than the cancel button: it shows in each state that is not idle,
    // the button only while scanning.
    m_progress->setVisible(!m_model->state().isIdle());
    updateActions();
}

std::optional<QUuid> DocumentsPage::firstSelectedPage() const
{
    // The selection is a set without order, so the result is definite only with exactly one page
    // selected; that is when updateActions() enables the preview and split buttons.
    const QSet<QUuid> selection = m_model->selection();
    if (selection.isEmpty())
        return std::nullopt;
    return *selection.constBegin();
}

// Called after a change of documents, current document, selection, state or device, since each of
// them enters the conditions here. Appending needs an idle model, a device and a current document
// to append to; a new scan needs no current document.
void DocumentsPage::updateActions()
{
    const bool idle = m_model->state().isIdle();
    const bool device = m_model->selectedDevice().has_value();
    const bool hasCurrent = m_model->currentDocument().has_value();
    m_appendButton->setEnabled(idle && device && hasCurrent);
    m_scanButton->setEnabled(idle && device);

    const QSet<QUuid> selection = m_model->selection();
    const bool one = selection.size() == 1;
    m_previewButton->setEnabled(one);
    m_backButton->setEnabled(one);
    m_forwardButton->setEnabled(one);
    bool splittable = false;
    if (one) {
        // The second value is the page's index in its document. Index 0 cannot be split off, as
        // nothing would stay before it; the third page, index 2, can.
        const auto found = m_model->locatePage(*selection.constBegin());
        splittable = found && found->second != 0;
    }
    m_splitButton->setEnabled(splittable);
    m_rotateButton->setEnabled(!selection.isEmpty());
    m_deleteButton->setEnabled(!selection.isEmpty());
    m_saveAsButton->setEnabled(idle && hasCurrent);
    m_deleteAllButton->setEnabled(!m_model->documents().isEmpty() && idle);
}
