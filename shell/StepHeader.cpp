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
    m_title = new QLabel(title, this);
    m_title->setObjectName("title");
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ShellStyle::systemFont(titleSize, QFont::Bold));
    column->addWidget(m_title);
    m_text = new QLabel(text, this);
    m_text->setObjectName("text");
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(ShellStyle::body());
    m_text->setWordWrap(true);
    ShellStyle::setSecondary(m_text);
    column->addWidget(m_text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
