/*
 * Shows one scanned page at a time and lets the user step, zoom, turn, delete and close. The model
 * holds the page index; the view holds only the zoom and the last known page count. Buttons and
 * keys change the model, whose signals lead back to showPage, while zoom changes go through
 * setZoom to showZoom. Both paths end in layoutPage, which works out the scale. Each opening that
 * the program itself causes resets the zoom and picks a page if the model has none.
 */
#include "workspace/PagePreview.h"

#include "engine/ScanModel.h"
#include "kit/Color.h"
#include "platform/SymbolIcons.h"
#include "workspace/Divider.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/PreviewCanvas.h"
#include "workspace/TextStyles.h"
#include "workspace/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The slider works in hundredths of a point per pixel.
constexpr int sliderSteps = 100;
// Stands in for the title whenever no page can be located, and names the window until showPage
// first runs.
const QString fallbackTitle = QStringLiteral("Großansicht");

// The colour behind the page, resolved against the palette.
QColor underPageColour(const QPalette &palette)
{
    return Color(0xD4D4D4, 0x1E1E1E).resolved(palette);
}

QLabel *secondarySymbol(const QString &symbol, const QPalette &palette)
{
    auto *label = new QLabel;
    label->setPixmap(
        symbolIcon(symbol, foregroundColor(palette, ForegroundStyle::secondary)).pixmap(16, 16));
    return label;
}

} // namespace

// The child widgets start without a parent; the layouts, the stack and the scroll area adopt them.
// buildToolbar has to run before showPage and showZoom, which use the label, slider and buttons it
// creates.
PagePreview::PagePreview(ScanModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_area(new QStackedWidget), m_empty(new QWidget),
      m_scroll(new QScrollArea), m_canvas(new PreviewCanvas)
{
    setObjectName(QStringLiteral("pagePreview"));
    // Holds the focus, so the keys below reach it whatever was clicked.
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(fallbackTitle);

    // The content-unavailable view: the symbol over the title, centred.
    auto *emptyColumn = new QVBoxLayout(m_empty);
    // Equal stretches above and below keep the symbol and title in the middle at any height.
    emptyColumn->addStretch(1);
    auto *emptySymbol = new QLabel;
    emptySymbol->setPixmap(
        symbolIcon(QStringLiteral("doc"), foregroundColor(palette(), ForegroundStyle::secondary))
            .pixmap(44, 44));
    emptySymbol->setAlignment(Qt::AlignCenter);
    auto *emptyTitle = new QLabel(QStringLiteral("Keine Seite"));
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setFont(systemFont(this, 22, QFont::Bold));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptySymbol);
    emptyColumn->addWidget(emptyTitle);
    emptyColumn->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("previewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area must not stretch the canvas to the viewport, or a page zoomed beyond it
    // could not be scrolled.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_canvas);
    QPalette under = m_scroll->palette();
    under.setColor(QPalette::Window, underPageColour(under));
    m_scroll->setPalette(under);
    m_scroll->viewport()->setPalette(under);
    m_scroll->viewport()->setAutoFillBackground(true);
    // The viewport can change size while this view does not, so resizeEvent alone would miss it.
    m_scroll->viewport()->installEventFilter(this);
    connect(m_canvas, &PreviewCanvas::doubleClicked, this, &PagePreview::toggleZoom);

    m_area->addWidget(m_empty);
    m_area->addWidget(m_scroll);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *toolbar = buildToolbar();
    column->addWidget(toolbar);
    column->addWidget(new Divider(Qt::Horizontal));
    column->addWidget(m_area, 1);
    // At least 500 × 500, and never narrower than the control row.
    column->addStrut(500);
    // The area gets what the toolbar and one point of divider leave of 500: with a toolbar 44
    // high, 500 - 44 - 1 = 455.
    m_area->setMinimumHeight(500 - toolbar->sizeHint().height() - 1);

    // The keys step and close whatever has the focus, and count as handled at either end.
    auto addKey = [this](QKeySequence key, auto action) {
        // Shortcuts are tried before the key press reaches the focused widget, so the scroll area
        // does not scroll on the arrows. The context limits them to focus in this view or its
        // children. Qt sends activatedAmbiguously instead of activated when several shortcuts
        // match the key, hence both connections.
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
        connect(shortcut, &QShortcut::activatedAmbiguously, this, action);
    };
    addKey(QKeySequence(Qt::Key_Left), [this] { step(-1); });
    addKey(QKeySequence(Qt::Key_Up), [this] { step(-1); });
    addKey(QKeySequence(Qt::Key_Right), [this] { step(+1); });
    addKey(QKeySequence(Qt::Key_Down), [this] { step(+1); });
    addKey(QKeySequence(Qt::Key_Space), [this] { close(); });

    connect(m_model, &ScanModel::documentsChanged, this, &PagePreview::documentsChanged);
    connect(m_model, &ScanModel::previewIndexChanged, this, &PagePreview::showPage);
    // Gives documentsChanged a true count to compare with, so its first call does not take the
    // existing pages for a change.
    m_pageCount = int(m_model->allPages().size());
    showPage();
    showZoom();
}

// The button shows only an icon, so the help text also serves as its name for screen readers.
QToolButton *PagePreview::toolButton(const QString &objectName, const QString &symbol,
                                     const QString &help)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

QToolButton *PagePreview::textButton(const QString &objectName, const QString &text)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(text);
    return button;
}

QWidget *PagePreview::buildToolbar()
{
    m_previous = toolButton(QStringLiteral("previousButton"), QStringLiteral("chevron.left"),
                            QStringLiteral("Vorherige Seite (←)"));
    m_next = toolButton(QStringLiteral("nextButton"), QStringLiteral("chevron.right"),
                        QStringLiteral("Nächste Seite (→)"));
    connect(m_previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(+1); });

    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_title->setTextFormat(Qt::PlainText);
    // The body font's digits are of equal width already.
    m_title->setFont(headlineFont(this));

    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("zoomSlider"));
    // The range is 10 to 300. Rounding matters because a product such as 0.1 * 100 need not be
    // exact in floating point, and a plain cast would cut it down.
    m_slider->setRange(int(std::lround(minimumZoom * sliderSteps)),
                       int(std::lround(maximumZoom * sliderSteps)));
    m_slider->setFixedWidth(140);
    m_slider->setFocusPolicy(Qt::NoFocus);
    // Reached when the user moves the slider: 125 becomes a zoom of 1.25. showZoom blocks this
    // signal when it sets the slider itself.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { setZoom(qreal(value) / sliderSteps); });

    m_fit = textButton(QStringLiteral("fitButton"), QStringLiteral("Anpassen"));
    // Zero is the marker for fitting, not a scale; layoutPage replaces it with the computed fit.
    connect(m_fit, &QToolButton::clicked, this, [this] { setZoom(0); });
    m_actualSize = textButton(QStringLiteral("actualSizeButton"), QStringLiteral("100 %"));
    connect(m_actualSize, &QToolButton::clicked, this, [this] { setZoom(1.0); });

    const Label rotate = rotateLabel();
    m_rotate = toolButton(QStringLiteral("rotateButton"), rotate.systemImage, rotate.title);
    rotate.applyTo(m_rotate, LabelStyle::iconOnly);
    connect(m_rotate, &QToolButton::clicked, this, &PagePreview::rotateCurrentPage);
    const Label remove = deleteLabel();
    m_delete = toolButton(QStringLiteral("deleteButton"), remove.systemImage,
                          QStringLiteral("Seite löschen"));
    remove.applyTo(m_delete, LabelStyle::iconOnly);
    connect(m_delete, &QToolButton::clicked, this, &PagePreview::deleteCurrentPage);

    m_close = textButton(QStringLiteral("closeButton"), QStringLiteral("Schließen"));
    // A button's shortcut applies to the whole window, unlike the keys set up in the constructor,
    // which need the focus inside this view.
    m_close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_close, &QToolButton::clicked, this, &PagePreview::close);

    // A button holding the focus would also lose it to another widget as soon as showPage or
    // showZoom disables it.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
             m_previous, m_next, m_fit, m_actualSize, m_rotate, m_delete, m_close})
        button->setFocusPolicy(Qt::NoFocus);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("previewToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(m_previous);
    row->addWidget(m_title);
    row->addWidget(m_next);
    row->addStretch(1);
    row->addWidget(secondarySymbol(QStringLiteral("minus.magnifyingglass"), palette()));
    row->addWidget(m_slider);
    row->addWidget(secondarySymbol(QStringLiteral("plus.magnifyingglass"), palette()));
    row->addWidget(m_fit);
    row->addWidget(m_actualSize);
    row->addWidget(m_rotate);
    row->addWidget(m_delete);
    row->addWidget(m_close);
    return bar;
}

std::optional<ScannedPage> PagePreview::currentPage() const
{
    // The index can be absent or lie past the end after pages were removed, so it is checked
    // against the same copy of the list that is then read.
    const std::optional<int> index = m_model->previewIndex();
    const QList<ScannedPage> pages = m_model->allPages();
    if (!index || *index < 0 || *index >= pages.size())
        return std::nullopt;
    return pages.at(*index);
}

QString PagePreview::title() const
{
    const std::optional<ScannedPage> page = currentPage();
    if (!page)
        return fallbackTitle;
    // locatePage gives the document's position and the page's position within it, both counted
    // from 0. A result of (1, 0), where that document has number 2 and three pages, reads
    // "Dokument 2 – Seite 1 von 3". The number comes from the document itself, not from its
    // position.
    const auto located = m_model->locatePage(page->id);
    if (!located)
        return fallbackTitle;
    const ScanDocument document = m_model->documents().at(located->first);
    return QStringLiteral("Dokument %1 – Seite %2 von %3")
        .arg(document.number)
        .arg(located->second + 1)
        .arg(document.pages.size());
}

void PagePreview::step(int delta)
{
    const std::optional<int> index = m_model->previewIndex();
    if (!index)
        return;
    // With three pages, +1 at index 2 gives 3 and -1 at index 0 gives -1; both are dropped, so
    // there is no wrapping round. The view is not redrawn here but on previewIndexChanged.
    const int next = *index + delta;
    if (next >= 0 && next < m_model->allPages().size())
        m_model->setPreviewIndex(next);
}

void PagePreview::toggleZoom()
{
    // Any chosen zoom goes back to fitting, so 1.25 becomes 0; only from fitting does it go to
    // 1.0.
    setZoom(m_zoom == 0 ? 1.0 : 0);
}

void PagePreview::setZoom(qreal zoom)
{
    // The value is taken as given; minimumZoom and maximumZoom bound the slider, not this method.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    showZoom();
}

void PagePreview::rotateCurrentPage()
{
    if (const std::optional<ScannedPage> page = currentPage())
        m_model->rotatePages({page->id});
}

void PagePreview::deleteCurrentPage()
{
    // The index is read before the deletion, since the model's own may move with it. Afterwards
    // the same index names the page that followed, so the view moves on by itself.
    const std::optional<int> index = m_model->previewIndex();
    const std::optional<ScannedPage> page = currentPage();
    if (!index || !page)
        return;
    m_model->deletePages({page->id});
    const int count = int(m_model->allPages().size());
    if (count == 0) {
        close();
        return;
    }
    // Needed only when the last page went: deleting index 4 of five leaves four, and 4 <= 4
    // selects index 3. pageCountChanged applies the same rule, so both arrive at the same page.
    if (count <= *index)
        m_model->setPreviewIndex(count - 1);
}

void PagePreview::close()
{
    // Closes the window around this view, where QWidget::close on the view would merely hide it
    // inside. If the view is itself the window, the call still goes to QWidget::close and does not
    // recurse, as that method is not virtual.
    window()->close();
}

void PagePreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; zoom and page then stay as they were.
    if (event->spontaneous())
        return;
    // Each opening starts fitted.
    m_zoom = 0;
    showZoom();
    m_pageCount = int(m_model->allPages().size());
    // Comes before showPage, which would otherwise show the empty view first. showPage is still
    // called explicitly because an index that was already set causes no signal.
    selectInitialPage();
    showPage();
    setFocus();
}

void PagePreview::resizeEvent(QResizeEvent *event)
{
    // A fitted page gets a new scale from the new size; a chosen zoom keeps its scale and only the
    // room around it changes.
    QWidget::resizeEvent(event);
    layoutPage();
}

bool PagePreview::eventFilter(QObject *watched, QEvent *event)
{
    // Scroll bars coming or going change the room the page is centred in.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutPage();
    // The event is only observed and goes on to the viewport.
    return QWidget::eventFilter(watched, event);
}

void PagePreview::selectInitialPage()
{
    // An index already in the model wins over the selection, so whoever opens the window can name
    // the page beforehand.
    if (m_model->previewIndex())
        return;
    const QList<ScannedPage> pages = m_model->allPages();
    if (pages.isEmpty())
        return;
    int index = 0;
    const QSet<QUuid> selection = m_model->selection();
    if (!selection.isEmpty()) {
        // The first element in the set's own order, which is not the page order. If its id matches
        // no page, index stays 0.
        const QUuid first = *selection.cbegin();
        for (int i = 0; i < pages.size(); ++i) {
            if (pages.at(i).id == first) {
                index = i;
                break;
            }
        }
    }
    m_model->setPreviewIndex(index);
}

void PagePreview::documentsChanged()
{
    const int count = int(m_model->allPages().size());
    // Turning a page, for instance, leaves the count alone but still needs the showPage below for
    // the new image. The count is recorded even while the window is hidden.
    if (count != m_pageCount) {
        m_pageCount = count;
        // A closed window does not follow the pages; it looks again when shown.
        if (isVisible())
            pageCountChanged(count);
    }
    showPage();
}

void PagePreview::pageCountChanged(int count)
{
    if (count == 0) {
        close();
        return;
    }
    // Moves the index only if it fell off the end: with index 4 and three pages left it becomes 2.
    // Added pages leave it as it is.
    const std::optional<int> index = m_model->previewIndex();
    if (index && count <= *index)
        m_model->setPreviewIndex(count - 1);
}

void PagePreview::showPage()
{
    const std::optional<int> index = m_model->previewIndex();
    const int count = int(m_model->allPages().size());
    const std::optional<ScannedPage> page = currentPage();
    const QString text = title();
    m_title->setText(text);
    setWindowTitle(text);
    // Embedded in another window, the view's own title is not displayed, so the outer window gets
    // it too.
    if (window() != this)
        window()->setWindowTitle(text);
    // Of three pages, index 0 allows only the next button, index 1 both and index 2 only the
    // previous one.
    m_previous->setEnabled(index && *index >= 1);
    // Without an index there is nothing to step from.
    m_next->setEnabled(index && *index < count - 1);
    if (page) {
        m_canvas->setImage(page->image);
        m_area->setCurrentWidget(m_scroll);
    } else {
        // Drops the last page's image; layoutPage then returns early on the null image.
        m_canvas->setImage({});
        m_area->setCurrentWidget(m_empty);
    }
    // The new image can have another size, which gives another fit even though the window is
    // unchanged.
    layoutPage();
}

void PagePreview::showZoom()
{
    // Without the blocker a programmatic change would come back through valueChanged. While
    // fitting, the slider rests at 10, and that echo would turn the zoom from 0 into 0.1.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(int(std::lround(
        std::clamp(m_zoom == 0 ? minimumZoom : m_zoom, minimumZoom, maximumZoom) * sliderSteps)));
    m_fit->setEnabled(m_zoom != 0);
    m_actualSize->setEnabled(m_zoom != 1.0);
    layoutPage();
}

void PagePreview::layoutPage()
{
    const QImage &image = m_canvas->image();
    // Also keeps the divisions below from dividing by zero.
    if (image.isNull())
        return;
    // Measured on the whole page area, so scroll bars that come and go do not change the fit.
    const QSize area = m_area->size();
    // The smaller ratio lets the whole page fit: an area of 600 × 500 and an image of 1200 × 2000
    // give min(0.5, 0.25) = 0.25. Small images are enlarged, as nothing caps the ratio at 1.
    const qreal fit =
        std::min(qreal(area.width()) / image.width(), qreal(area.height()) / image.height());
    m_canvas->setScale(m_zoom != 0 ? m_zoom : fit, m_scroll->viewport()->size());
}
