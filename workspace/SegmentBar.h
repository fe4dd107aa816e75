#pragma once

#include "workspace/Label.h"

#include <QList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class SegmentButton;

// A segmented control of our own drawing: one segment per item, in order, on a faint rounded
// plate. It keeps no choice of its own: the selected segment is whatever selection says, and a
// click only reports its item.
class SegmentBar : public QWidget {
    Q_OBJECT

public:
    // What one segment shows: its label, its help text and its object name.
    struct Segment {
        Label label;
        QString help;
        QString objectName;
    };
    using LabelFor = std::function<Segment(const QVariant &item)>;
    using Select = std::function<void(const QVariant &item)>;

    SegmentBar(QList<QVariant> items, const LabelFor &label, Select select,
               QWidget *parent = nullptr);

    const QList<QVariant> &items() const { return m_items; }
    // None: no segment is drawn selected.
    void setSelection(const std::optional<QVariant> &selection);
    std::optional<QVariant> selection() const { return m_selection; }
    // The segments, in the order of the items.
    const QList<SegmentButton *> &segments() const { return m_segments; }

    static constexpr int inset = 3;
    static constexpr int spacing = 2;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QVariant> m_items;
    Select m_select;
    std::optional<QVariant> m_selection;
    QList<SegmentButton *> m_segments;
};
