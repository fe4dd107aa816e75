#pragma once

#include "engine/ScanDocument.h"
#include "workspace/GridColumn.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>

class AdaptiveGridLayout;
class PageThumbnail;
class QLabel;
class QMenu;
class QToolButton;
class ScanModel;
class ThumbnailCache;

// One document of the workspace as a card: a header row with its symbol, title, subtitle, the
// marker of the current document and the buttons to split it into single pages, merge it with
// the previous one and delete it; below, a grid of its pages. A click on the header makes the
// document current; a click on a page goes to onSelectPage. The card is brought up to date in
// place: pages keep their cells across changes.
class DocumentSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 10;
    static constexpr int padding = 12;

    // A click on a page, with the modifier keys held.
    using PageClick = std::function<void(const QUuid &pageID, Qt::KeyboardModifiers modifiers)>;

    DocumentSection(ScanModel *model, ThumbnailCache *cache, const ScanDocument &document,
                    const QList<GridColumn> &columns, bool isCurrent, PageClick onSelectPage,
                    QWidget *parent = nullptr);

    const ScanDocument &document() const { return m_document; }
    bool isCurrent() const { return m_isCurrent; }
    // Whether the document leads the model's list (then it has no merge button).
    bool isFirst() const { return m_isFirst; }

    // Takes the new value of the document and the model's list; only what changed is redrawn.
    void setDocument(const ScanDocument &document);
    void setCurrent(bool current);
    // Follows ScanModel.selection.
    void updateSelection();
    // The cache has the picture of this page; false when the page is not in this card.
    bool pictureReady(const QUuid &pageID);

    // "Dokument N".
    QString title() const;
    QList<PageThumbnail *> thumbnails() const;
    PageThumbnail *thumbnail(const QUuid &pageID) const { return m_cells.value(pageID); }
    QWidget *header() const { return m_header; }
    QLabel *marker() const { return m_marker; }
    QToolButton *splitButton() const { return m_split; }
    QToolButton *mergeButton() const { return m_merge; }
    QToolButton *deleteButton() const { return m_delete; }

    // The page's context menu, owned by the caller; null for a page not in this card.
    QMenu *pageMenu(const QUuid &pageID, QWidget *parent = nullptr);
    // DocumentSection.makeCurrent: the document becomes the model's current document.
    void makeCurrent();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    PageThumbnail *makeCell(const ScannedPage &page, int number);
    void updateHeader();
    void updateColours();
    void syncCells();

    ScanModel *m_model;
    ThumbnailCache *m_cache;
    ScanDocument m_document;
    bool m_isCurrent;
    bool m_isFirst = false;
    PageClick m_onSelectPage;

    QWidget *m_header = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_marker = nullptr;
    QToolButton *m_split = nullptr;
    QToolButton *m_merge = nullptr;
    QToolButton *m_delete = nullptr;
    AdaptiveGridLayout *m_grid = nullptr;
    QHash<QUuid, PageThumbnail *> m_cells;
};
