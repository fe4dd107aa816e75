#pragma once

#include <QImage>
#include <QWidget>

// The page of the preview, drawn at a given scale with a soft shadow and 20 points of room on
// every side, centred in at least the area given. Enlarged, the page's own bitmap is drawn;
// reduced, one copy at the drawn size is kept, so that fine print stays legible.
class PreviewCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 20;
    static constexpr int shadowRadius = 6;

    explicit PreviewCanvas(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // Points per image pixel, and the least size the canvas fills.
    void setScale(qreal scale, const QSize &area);
    qreal scale() const { return m_scale; }
    // Where the page itself is drawn.
    QRect pageRect() const;

    QSize sizeHint() const override;

signals:
    // A double click on the page itself.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QSize pageSize() const;

    QImage m_image;
    // The image reduced to the drawn size, and what it was made from.
    QImage m_reduced;
    qint64 m_reducedFrom = 0;
    qreal m_scale = 1;
    QSize m_area;
};
