#pragma once

#include <QColor>
#include <QPointF>
#include <QTimer>
#include <QWidget>

class QPainter;

// A small indeterminate progress indicator: twelve spokes, the brightest one moving round
// while the widget is visible.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    static constexpr int side = 16;
    // One twelfth of a turn per tick.
    static constexpr int tickMs = 80;

    QSize sizeHint() const override { return {side, side}; }
    bool isSpinning() const { return m_spin.isActive(); }

    // Draws the spokes round centre, out to radius, with the brightest at phase (0 to 11).
    static void paintSpokes(QPainter &painter, QPointF centre, qreal radius, int phase,
                            const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_phase = 0;
    QTimer m_spin;
};
