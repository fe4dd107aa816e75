/*
 * Lays out crown and tagline in a row under a one-pixel rule that paintEvent() draws itself. The
 * constructor and paintEvent() share ruleHeight: the spacing reserved at the top must match the
 * painted height, or the rule would run into the row's margin.
 */
#include "kit/views/TarnFooter.h"

#include "kit/views/KitText.h"
#include "kit/views/StyledTextView.h"
#include "kit/views/TarnCrown.h"
#include "kit/views/TarnSlogan.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int ruleHeight = 1;

} // namespace

TarnFooter::TarnFooter(QWidget *parent)
    : QWidget(parent), m_crown(new TarnCrown(TarnCrown::Part::all, this)),
      m_slogan(new StyledTextView(tarnSlogan(), this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_crown->setFill(Color::tarnGold());
    // 14 / 1.2 gives a height of about 11.67, which the crown's size hint rounds up to 12.
    m_crown->setFrameSize(QSizeF(crownWidth, crownWidth / TarnCrown::aspect));
    m_crown->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slogan->setFont(kitFont(11));
    m_slogan->setSecondary(true);

    auto *column = new QVBoxLayout(this);
    // Without margins the rule's room starts at the top edge, where paintEvent() draws.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The gold rule is painted into this room.
    column->addSpacing(ruleHeight);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 9, 16, 9);
    row->setSpacing(8);
    row->addWidget(m_crown, 0, Qt::AlignVCenter);
    row->addWidget(m_slogan, 0, Qt::AlignVCenter);
    // Keeps crown and tagline at the leading edge.
    row->addItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row);
}

void TarnFooter::paintEvent(QPaintEvent *)
{
    QColor gold = Color::tarnGold().resolved(palette());
    gold.setAlphaF(0.6f);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), ruleHeight), gold);
}
