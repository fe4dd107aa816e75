/*
 * Draws one document as a card and keeps it in step with the model without rebuilding it. The
 * constructor builds the header and an empty grid; after that setDocument(), setCurrent() and
 * updateSelection() bring in changes, and syncCells() matches the page cells to the document by
 * page id. User actions do not alter the card itself: they call the model or the page callback,
 * and the change comes back through those setters. The fill is mixed from the palette's Base and
 * Window colours, so the card relies on its inherited Window colour being the backdrop it lies on.
 */
#include "workspace/DocumentSection.h"

#include "engine/ScanModel.h"
#include "kit/Color.h"
#include "platform/SymbolIcons.h"
#include "workspace/AdaptiveGridLayout.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/PageThumbnail.h"
#include "workspace/TextStyles.h"
#include "workspace/ViewHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int rowSpacing = 14;
constexpr int symbolSide = 16;

QColor accent(const QPalette &palette, qreal opacity = 1)
{
    QColor color = accentColor(palette);
    color.setAlphaF(float(opacity));
    return color;
}

void setTextColour(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

DocumentSection::DocumentSection(ScanModel *model, ThumbnailCache *cache,
                                 const ScanDocument &document, const QList<GridColumn> &columns,
                                 bool isCurrent, PageClick onSelectPage, QWidget *parent)
    : QWidget(parent), m_model(model), m_cache(cache), m_document(document), m_isCurrent(isCurrent),
      m_onSelectPage(std::move(onSelectPage))
{
    setObjectName(QStringLiteral("documentSection"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The grid wraps its cells by width, so the card's height depends on the width it gets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(10);
    layout->addWidget(buildHeader());
    m_grid = new AdaptiveGridLayout(columns, rowSpacing);
    layout->addLayout(m_grid);

    const QList<ScanDocument> documents = m_model->documents();
    m_isFirst = !documents.isEmpty() && documents.first().id == m_document.id;
    syncCells();
    updateHeader();
    updateColours();
}

QWidget *DocumentSection::buildHeader()
{
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    // The header is a plain widget, so its clicks are taken by eventFilter(). Clicks on the labels
    // reach it as well, because a label with plain text passes them on to its parent.
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_icon = new QLabel;
    m_icon->setFixedSize(symbolSide, symbolSide);
    row->addWidget(m_icon);

    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(headlineFont(this));
    row->addWidget(m_title);

    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(calloutFont(this));
    row->addWidget(m_subtitle);

    m_marker = new QLabel(QCoreApplication::translate("LeafTarn", "wird gespeichert"));
    m_marker->setObjectName(QStringLiteral("currentMarker"));
    m_marker->setFont(captionFont(this));
    row->addWidget(m_marker);

    row->addStretch(1);

    m_split =
        borderlessIconButton(QStringLiteral("splitIntoPagesButton"),
                             makeLabel(QStringLiteral("In Einzelseiten aufteilen"),
                                       QStringLiteral("rectangle.split.3x1")),
                             QStringLiteral("Jede Seite wird ein eigenes Dokument – für einen "
                                            "Stapel einseitiger Belege"));
    // The id is read at the click, so it follows a later setDocument().
    connect(m_split, &QToolButton::clicked, this,
            [this] { m_model->splitIntoSinglePages(m_document.id); });
    row->addWidget(m_split);

    m_merge = borderlessIconButton(
        QStringLiteral("mergeButton"),
        makeLabel(QStringLiteral("Mit vorherigem zusammenführen"), QStringLiteral("arrow.up.doc")),
        QStringLiteral("Seiten an das vorherige Dokument anhängen"));
    connect(m_merge, &QToolButton::clicked, this,
            [this] { m_model->mergeWithPrevious(m_document.id); });
    row->addWidget(m_merge);

    m_delete =
        borderlessIconButton(QStringLiteral("deleteDocumentButton"),
                             makeLabel(QStringLiteral("Dokument löschen"), QStringLiteral("trash")),
                             QStringLiteral("Dieses Dokument löschen"));
    connect(m_delete, &QToolButton::clicked, this,
            [this] { m_model->removeDocument(m_document.id); });
    row->addWidget(m_delete);
    return m_header;
}

QString DocumentSection::title() const
{
    return QStringLiteral("Dokument ") + QString::number(m_document.number);
}

void DocumentSection::setDocument(const ScanDocument &document)
{
    const QList<ScanDocument> documents = m_model->documents();
    const bool first = !documents.isEmpty() && documents.first().id == document.id;
    // Compared with the old m_document, so this comes before it is replaced. Example: a document
    // whose number goes from 2 to 1 gets its header updated; one with the same number, subtitle
    // and first place keeps it.
    const bool header = document.number != m_document.number ||
                        document.subtitle() != m_document.subtitle() || first != m_isFirst;
    m_document = document;
    m_isFirst = first;
    syncCells();
    if (header)
        updateHeader();
}

void DocumentSection::setCurrent(bool current)
{
    if (m_isCurrent == current)
        return;
    m_isCurrent = current;
    updateHeader();
    updateColours();
    update();
}

void DocumentSection::updateSelection()
{
    const QSet<QUuid> selection = m_model->selection();
    for (PageThumbnail *cell : std::as_const(m_cells))
        cell->setSelected(selection.contains(cell->page().id));
}

bool DocumentSection::pictureReady(const QUuid &pageID)
{
    PageThumbnail *cell = m_cells.value(pageID);
    if (!cell)
        return false;
    cell->pictureReady();
    return true;
}

// Read from the layout and not from m_cells, because the hash has no order; syncCells() compares
// this list with the wanted one.
QList<PageThumbnail *> DocumentSection::thumbnails() const
{
    QList<PageThumbnail *> cells;
    for (int i = 0; i < m_grid->count(); ++i)
        cells << qobject_cast<PageThumbnail *>(m_grid->itemAt(i)->widget());
    return cells;
}

PageThumbnail *DocumentSection::makeCell(const ScannedPage &page, int number)
{
    auto *cell = new PageThumbnail(m_cache, page, number, false, this);
    cell->setToolTip(QStringLiteral(
        "Klick: Großansicht · Strg-Klick: Mehrfachauswahl · Rechtsklick: Hier trennen"));
    connect(cell, &PageThumbnail::clicked, this, [this, cell](Qt::KeyboardModifiers modifiers) {
        if (m_onSelectPage)
            m_onSelectPage(cell->page().id, modifiers);
    });
    connect(cell, &PageThumbnail::menuRequested, this, [this, cell](const QPoint &at) {
        QMenu *menu = pageMenu(cell->page().id, this);
        if (!menu)
            return;
        // The menu belongs to the caller, here this handler. popup() returns at once, so the menu
        // has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    return cell;
}

// Cells are matched by page id, so a page keeps its widget when it moves or its neighbours change.
// Example: pages A, B, C become A, C, D. A and C are taken out of m_cells, C gets the number 2, D
// gets a new cell with number 3, and B is left over in m_cells and goes.
void DocumentSection::syncCells()
{
    const QSet<QUuid> selection = m_model->selection();
    QList<PageThumbnail *> order;
    QHash<QUuid, PageThumbnail *> cells;
    for (qsizetype i = 0; i < m_document.pages.size(); ++i) {
        const ScannedPage &page = m_document.pages.at(i);
        PageThumbnail *cell = m_cells.take(page.id);
        if (cell) {
            cell->setPage(page);
            cell->setNumber(int(i) + 1);
        } else {
            cell = makeCell(page, int(i) + 1);
        }
        cell->setSelected(selection.contains(page.id));
        cells.insert(page.id, cell);
        order << cell;
    }
    // Cells of pages that left the document.
    for (PageThumbnail *gone : std::as_const(m_cells)) {
        // Taken out of the grid at once, since the order check below reads the grid.
        m_grid->removeWidget(gone);
        gone->hide();
        // Deferred, so a cell with a handler still running is not deleted under it.
        gone->deleteLater();
    }
    m_cells = cells;
    // When pages only left, removing their cells already gave the right order and the grid stays
    // as it is.
    if (thumbnails() == order)
        return;
    // Deletes just the layout items; the cells themselves live on and are put back below in the
    // new order.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    for (qsizetype i = 0; i < order.size(); ++i) {
        m_grid->insertWidget(int(i), order.at(i));
        order.at(i)->show();
    }
}

void DocumentSection::updateHeader()
{
    m_title->setText(title());
    m_subtitle->setText(m_document.subtitle());
    m_marker->setVisible(m_isCurrent);
    // A single page cannot be split any further, and the first document has none before it to
    // merge with.
    m_split->setVisible(m_document.pages.size() >= 2);
    m_merge->setVisible(!m_isFirst);
}

void DocumentSection::updateColours()
{
    const QPalette &p = palette();
    const QColor secondary = foregroundColor(p, ForegroundStyle::secondary);
    const qreal dpr = devicePixelRatioF();
    QPixmap symbol =
        symbolIcon(m_isCurrent ? QStringLiteral("doc.text.fill") : QStringLiteral("doc.text"),
                   m_isCurrent ? accent(p) : secondary)
            .pixmap(QSize(symbolSide, symbolSide), dpr);
    m_icon->setPixmap(symbol);
    setTextColour(m_subtitle, secondary);
    const QColor tint = accent(p);
    const QColor fill = accent(p, 0.15);
    // Half the height of the marker, so its ends are round. The 4 is the padding of 2px above and
    // below: a font height of 16 gives (16 + 4) / 2 = 10.
    const int radius = (QFontMetrics(m_marker->font()).height() + 4) / 2;
    // The colours go into the style sheet as fixed numbers, so a palette change needs this built
    // anew. alpha() runs from 0 to 255; the fill's 0.15 becomes 38.
    m_marker->setStyleSheet(
        QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); background: rgba(%5, %6, %7, %8);"
                       " border-radius: %9px; padding: 2px 6px; }")
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue())
            .arg(tint.alpha())
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alpha())
            .arg(radius));
}

QMenu *DocumentSection::pageMenu(const QUuid &pageID, QWidget *parent)
{
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_document.pages.size(); ++i)
        if (m_document.pages.at(i).id == pageID)
            position = i;
    if (position < 0)
        return nullptr;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("pageMenu"));
    QAction *split =
        menu->addAction(symbolIcon(QStringLiteral("scissors")),
                        QStringLiteral("Hier trennen – neues Dokument ab dieser Seite"));
    split->setObjectName(QStringLiteral("splitHereAction"));
    // Splitting at the first page would leave no pages for the document before it.
    split->setEnabled(position != 0);
    // Captures copies of the model pointer and the page id, so the action keeps its target even if
    // the card's document changes while the menu is open.
    connect(split, &QAction::triggered, this,
            [model = m_model, pageID] { model->splitDocument(pageID); });
    if (m_document.pages.size() >= 2) {
        QAction *single = menu->addAction(symbolIcon(QStringLiteral("rectangle.split.3x1")),
                                          QStringLiteral("Dokument in Einzelseiten aufteilen"));
        single->setObjectName(QStringLiteral("splitIntoPagesAction"));
        connect(single, &QAction::triggered, this,
                [model = m_model, id = m_document.id] { model->splitIntoSinglePages(id); });
    }
    return menu;
}

void DocumentSection::makeCurrent()
{
    m_model->setCurrentDocumentID(m_document.id);
}

void DocumentSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = this->palette();
    const qreal line = m_isCurrent ? 2 : 1;
    // A pen is centred on its path, so the path is set in by half the line width: 1 pixel for the
    // current card's line of 2, half a pixel for the others. The border then stays inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    // Half the control background over the backdrop the card lies on, mixed here so that the
    // fill is opaque.
    const QColor base = palette.color(QPalette::Base);
    const QColor backdrop = palette.color(QPalette::Window);
    // Example for one channel: base 255 over a backdrop of 240 gives 255 * 0.5 + 240 * 0.5 =
    // 247.5, rounded to 248. At opacity 1 the result is the base colour itself.
    const qreal opacity = m_isCurrent ? 1.0 : 0.5;
    const auto mix = [&](int a, int b) {
        return int(std::lround(a * opacity + b * (1 - opacity)));
    };
    p.fillPath(shape, QColor(mix(base.red(), backdrop.red()), mix(base.green(), backdrop.green()),
                             mix(base.blue(), backdrop.blue())));
    const QColor border =
        m_isCurrent ? accent(palette, 0.6)
                    : Color::withOpacity(foregroundColor(palette, ForegroundStyle::secondary), 0.2);
    p.setPen(QPen(border, line));
    p.drawPath(shape);
}

bool DocumentSection::eventFilter(QObject *watched, QEvent *event)
{
    // The click counts on release inside the header, so a press dragged out of it before letting
    // go does nothing. The position is in the header's own coordinates.
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_header->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        makeCurrent();
        return true;
    }
    if (watched == m_header && event->type() == QEvent::MouseButtonPress) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        updateColours();
    QWidget::changeEvent(event);
}
