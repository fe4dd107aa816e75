#pragma once

#include "shell/PageGroup.h"

#include <QSizeF>
#include <QWidget>
#include <functional>

class QPainter;
class QPalette;

// Shows one drawing, centred in the widget.
class PictureView : public QWidget {
    Q_OBJECT
public:
    using Draw = std::function<void(QPainter &, const QPalette &)>;

    PictureView(QSizeF contentSize, Draw draw, QWidget *parent = nullptr);

    static PictureView *stack(QWidget *parent = nullptr);
    static PictureView *pageGroup(const PageGroup &group, QWidget *parent = nullptr);
    static PictureView *split(QWidget *parent = nullptr);

    QSizeF contentSize() const { return m_contentSize; }
    // Where the drawing's top-left corner lies in the widget.
    QPointF contentOrigin() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF m_contentSize;
    Draw m_draw;
};
