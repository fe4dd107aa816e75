#pragma once

#include "kit/Color.h"

#include <QPainterPath>
#include <QWidget>
#include <optional>

// The brand crown, whole or in parts, filled in one colour.
class TarnCrown : public QWidget {
    Q_OBJECT
public:
    enum class Part { all, body, jewels };

    // Width divided by height; the drawing grid is 24 by 20 units.
    static constexpr qreal aspect = 1.2;

    explicit TarnCrown(Part part = Part::all, QWidget *parent = nullptr);

    // The crown's path in rect: for all, outline, band and the three jewels as five subpaths.
    static QPainterPath path(const QRectF &rect, Part part = Part::all);

    Part part() const { return m_part; }
    // Without a fill the crown takes the palette's text colour.
    void setFill(const Color &fill);
    // The crown is drawn at this size, centred; without one it fills the widget.
    void setFrameSize(const QSizeF &size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Part m_part;
    std::optional<Color> m_fill;
    std::optional<QSizeF> m_frame;
};
