/*
 * Styles a rounded panel and keeps its rows in a column that can be exchanged while the panel is
 * in use.
 */
#include "shell/Box.h"

#include "shell/ShellStyle.h"

#include <QVBoxLayout>

Box::Box(const QList<QWidget *> &content, QWidget *parent)
    : RoundedPanel(cornerRadius, parent), m_column(new QVBoxLayout(this))
{
    setFill([](const QPalette &p) { return p.color(QPalette::Window); });
    setOutline([](const QPalette &p) { return ShellStyle::secondary(p, outlineOpacity); }, 1);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setContent(content);
}

void Box::setContent(const QList<QWidget *> &content)
{
    // Later, since a row may be replaced from within the click of one of its buttons.
    for (QWidget *old : std::as_const(m_content)) {
        // A widget that is also in the new list survives.
        if (!content.contains(old)) {
            m_column->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    }
    m_content = content;
    // The layout takes a kept widget out of its old place before appending it, so the column
    // follows the order of content.
    for (QWidget *widget : content)
        m_column->addWidget(widget);
}
