#pragma once

#include <QAbstractButton>

// A button without a bezel: its child widgets are its look, and its whole area takes clicks.
// Only keyboard focus is drawn, as a thin ring.
class PlainButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
