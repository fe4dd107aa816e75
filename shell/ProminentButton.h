#pragma once

#include <QPushButton>
#include <QTimer>

// A push button filled with the accent colour, white title (after its icon, when it has one,
// which should be drawn in white); while busy it shows a small spinning progress indicator in
// place of its title.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int height = 28;
    static constexpr int indicatorSide = 14;
    static constexpr int iconSide = 14;
    static constexpr int iconSpacing = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
    int m_phase = 0;
    QTimer m_spin;
};
