/*
 * Puts a wrapping label into a scroll area whose height follows the text up to a limit. setNotes()
 * measures the text at the box's inner width and fixes the height; paintEvent() draws the tint
 * behind it.
 */
#include "kit/views/UpdateNotesBox.h"

#include "kit/views/KitText.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

UpdateNotesBox::UpdateNotesBox(int contentWidth, QWidget *parent)
    : QWidget(parent), m_contentWidth(contentWidth), m_scroll(new QScrollArea(this)),
      m_text(new QLabel)
{
    m_text->setObjectName("notes");
    // Markup in the notes is shown as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the label take the viewport's width, at which it wraps.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(m_text);
    // The box's tint shows through; setWidget turns the text's own background on.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_scroll);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void UpdateNotesBox::setNotes(const QString &notes)
{
    // The text must be set before it is measured. One that needs 90 pixels gets a scroll area of
    // 90; one that needs 300 gets 140 and scrolls, and with the padding the box is then 160 high.
    m_text->setText(notes);
    const int width = m_contentWidth - 2 * padding;
    const int needed = m_text->heightForWidth(width);
    // Beyond the limit the text scrolls, beside the scroll bar.
    m_scroll->setFixedHeight(qMin(needed, maximumTextHeight));
}

QString UpdateNotesBox::notes() const
{
    return m_text->text();
}

void UpdateNotesBox::paintEvent(QPaintEvent *)
{
    QColor tint = secondaryForeground(palette());
    // 0.55 × 0.08 leaves an opacity of about 0.044.
    tint.setAlphaF(tint.alphaF() * 0.08f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
