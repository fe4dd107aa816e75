#pragma once

#include <QTimer>
#include <QWidget>

// A small indeterminate progress indicator: a ring of twelve spokes turning while it is shown.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ActivityIndicator(int side = 16, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_side, m_side}; }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_step = 0;
    QTimer m_timer;
};
