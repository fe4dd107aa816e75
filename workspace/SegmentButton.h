#pragma once

#include "workspace/Label.h"

#include <QAbstractButton>

// One segment of a SegmentBar: its label's icon and title in the 13-point system font,
// semibold in the primary colour when selected (then on a raised plate), regular in the
// secondary colour otherwise. The whole padded frame takes clicks.
class SegmentButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SegmentButton(Label label, QWidget *parent = nullptr);

    const Label &label() const { return m_label; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    static constexpr int segmentHeight = 26;
    static constexpr int horizontalInset = 12;
    static constexpr int iconSpacing = 5;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    int iconSide() const;

    Label m_label;
    bool m_selected = false;
};
