/*
 * Lays out one button per item and turns a click into a call of the select callback with that
 * item. A click moves no highlight: that changes only when the owner calls setSelection, so the
 * owner must answer the callback if the choice is to show. m_items and m_segments are filled once
 * in the constructor and stay parallel.
 */
#include "workspace/SegmentBar.h"

#include "workspace/SegmentButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

SegmentBar::SegmentBar(QList<QVariant> items, const LabelFor &label, Select select, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_select(std::move(select))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(spacing);
    // Ties the bar to its layout's size hint, so it resizes when a segment's semibold text changes
    // width.
    row->setSizeConstraint(QLayout::SetFixedSize);
    for (const QVariant &item : m_items) {
        const Segment segment = label(item);
        auto *button = new SegmentButton(segment.label, this);
        button->setObjectName(segment.objectName);
        button->setToolTip(segment.help);
        connect(button, &QAbstractButton::clicked, this, [this, item] {
            if (m_select)
                m_select(item);
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_segments.append(button);
    }
}

void SegmentBar::setSelection(const std::optional<QVariant> &selection)
{
    m_selection = selection;
    // An empty selection, or one equal to no item, deselects every segment.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_segments[i]->setSelected(selection && *selection == m_items[i]);
}

void SegmentBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor plate = palette().color(QPalette::WindowText);
    plate.setAlphaF(0.07f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    painter.fillPath(path, plate);
}
