#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QPalette;

// A widget drawn on a rounded rectangle: an optional fill and an optional outline, both
// picked from the palette each time it paints.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<QColor(const QPalette &)>;

    explicit RoundedPanel(qreal radius, QWidget *parent = nullptr);

    void setFill(Paint fill);
    void setOutline(Paint color, qreal width);
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    Paint m_fill;
    Paint m_outline;
    qreal m_outlineWidth = 0;
};
