#pragma once

#include <QWidget>

class TarnWordmark;

// The brand at the leading edge of the title bar: the scanner symbol in the accent colour and
// the wordmark at 16 points, lifted by 2 points. It keeps its size; its tool tip names the
// version and the maker.
class TitleBarBrand : public QWidget {
    Q_OBJECT

public:
    explicit TitleBarBrand(QWidget *parent = nullptr);

    // "LeafTarn v", the version, " by Velmorant GmbH – TARN: Tidy and ready now".
    static QString helpText();

    static constexpr int symbolSide = 18;
    static constexpr int spacing = 6;
    static constexpr int wordmarkLift = 2;

    QRect symbolRect() const;
    TarnWordmark *wordmark() const { return m_wordmark; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TarnWordmark *m_wordmark;
};
