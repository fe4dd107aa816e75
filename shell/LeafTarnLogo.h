#pragma once

#include <QWidget>

// The square logo tile of the welcome screen: the scanner symbol in the accent colour on a
// faint accent-coloured rounded square.
class LeafTarnLogo : public QWidget {
    Q_OBJECT
public:
    explicit LeafTarnLogo(qreal size, QWidget *parent = nullptr);

    qreal tileSize() const { return m_size; }
    qreal symbolSize() const { return 0.42 * m_size; }
    qreal cornerRadius() const { return 0.25 * m_size; }
    static constexpr qreal backgroundOpacity = 0.09;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};
