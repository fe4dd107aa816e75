#include "workspace/PageHeader.h"

#include "workspace/Divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, QWidget *actions, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title)), m_actions(actions)
{
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(26);
    font.setBold(true);
    m_title->setFont(font);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->setContentsMargins(24, 20, 24, 14);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // The flexible space: never less than 12 points, and the title gives way before it does.
    row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    if (m_actions)
        row->addWidget(m_actions, 0, Qt::AlignVCenter);
    // A long title is cut short rather than pushing the actions out.
    m_title->setMinimumWidth(1);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(new Divider(Qt::Horizontal, this));
}

QString PageHeader::title() const
{
    return m_title->text();
}
