/*
 * Stacks a bold title above a wrapped secondary text, without margins of its own, so the
 * surrounding layout decides the distance to the edges.
 */
#include "shell/StepHeader.h"

#include "shell/ShellStyle.h"

#include <QLabel>
#include <QVBoxLayout>

StepHeader::StepHeader(const QString &title, const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName("stepHeader");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    m_title = ShellStyle::plainLabel(title, ShellStyle::systemFont(titleSize, QFont::Bold), this);
    m_title->setObjectName("title");
    column->addWidget(m_title);
    m_text = ShellStyle::plainLabel(text, ShellStyle::body(), this);
    m_text->setObjectName("text");
    m_text->setWordWrap(true);
    ShellStyle::setSecondary(m_text);
    column->addWidget(m_text);
    // Takes the width on offer but no spare height, which leaves extra room to the content below.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
