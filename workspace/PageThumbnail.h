#pragma once

#include "engine/ScannedPage.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class ThumbnailCache;

// One page in a document's grid: the page's picture on white with rounded corners and a soft
// shadow, ringed in the accent colour while selected, and the caption "Seite N" below. The
// whole padded cell takes clicks. The picture comes from the cache; until it is ready a plain
// white sheet of the page's shape stands in.
class PageThumbnail : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 6;
    static constexpr int spacing = 6;
    static constexpr int maximumPictureHeight = 260;
    static constexpr int cornerRadius = 4;
    static constexpr int ringWidth = 3;

    PageThumbnail(ThumbnailCache *cache, const ScannedPage &page, int number, bool selected,
                  QWidget *parent = nullptr);

    const ScannedPage &page() const { return m_page; }
    int number() const { return m_number; }
    bool isSelected() const { return m_selected; }
    // "Seite N".
    QString caption() const;

    // Each redraws only when its value changed.
    void setPage(const ScannedPage &page);
    void setNumber(int number);
    void setSelected(bool selected);
    // The cache has the picture of this page now.
    void pictureReady();

    // Where the picture is drawn inside the cell at its present size.
    QRect pictureRect() const;
    // Whether the picture is drawn from the cache (false while the stand-in shows).
    bool showsPicture() const { return m_drawnKey != 0; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A single click anywhere in the cell, with the modifier keys held.
    void clicked(Qt::KeyboardModifiers modifiers);
    void menuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect pictureRect(int width) const;
    // The white sheet with rounded corners and its shadow at the drawn size.
    void renderSheet(const QRect &rect, qreal dpr);
    // The picture on the sheet, or the bare sheet while the cache has none; asks the cache for
    // the picture.
    void renderPicture(const QRect &rect);

    ThumbnailCache *m_cache;
    ScannedPage m_page;
    int m_number;
    bool m_selected;
    bool m_pressed = false;
    QImage m_sheet;
    QPixmap m_drawn;
    qint64 m_drawnKey = 0;
    QSize m_drawnSize;
};
