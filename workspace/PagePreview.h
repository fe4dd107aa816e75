#pragma once

#include "engine/ScannedPage.h"

#include <QWidget>
#include <optional>

class PreviewCanvas;
class QLabel;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QToolButton;
class ScanModel;

// The content of the preview window: one page of all documents at a time, fitted into the
// window or at a chosen zoom, with controls to step through the pages, zoom, turn the page by
// 180°, delete it and close. Which page is shown is the model's previewIndex.
class PagePreview : public QWidget {
    Q_OBJECT

public:
    // model must outlive the view.
    explicit PagePreview(ScanModel *model, QWidget *parent = nullptr);

    // The page at previewIndex when that names a page.
    std::optional<ScannedPage> currentPage() const;
    // "Dokument 2 – Seite 1 von 3", or "Großansicht" without a page.
    QString title() const;
    // 0 fits the page into the window; else points per image pixel.
    qreal zoom() const { return m_zoom; }

    // One page back (-1) or on (+1); nothing at either end or without an index.
    void step(int delta);
    void toggleZoom();
    void setZoom(qreal zoom);
    void rotateCurrentPage();
    void deleteCurrentPage();
    // Closes the window.
    void close();

    static constexpr qreal minimumZoom = 0.1;
    static constexpr qreal maximumZoom = 3.0;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    QToolButton *toolButton(const QString &objectName, const QString &symbol, const QString &help);
    QToolButton *textButton(const QString &objectName, const QString &text);
    // With no index and pages there: the first selected page, else the first page.
    void selectInitialPage();
    void pageCountChanged(int count);
    void documentsChanged();
    void showPage();
    void showZoom();
    void layoutPage();

    ScanModel *const m_model;
    qreal m_zoom = 0;
    int m_pageCount = 0;
    QToolButton *m_previous;
    QLabel *m_title;
    QToolButton *m_next;
    QSlider *m_slider;
    QToolButton *m_fit;
    QToolButton *m_actualSize;
    QToolButton *m_rotate;
    QToolButton *m_delete;
    QToolButton *m_close;
    QStackedWidget *m_area;
    QWidget *m_empty;
    QScrollArea *m_scroll;
    PreviewCanvas *m_canvas;
};
