/*
 * Stacks a title above a box of rows and paints the box itself, behind its child widgets. Both
 * addRow forms wrap their content in a row widget and pass it to appendRow, which records it;
 * paintEvent takes the frame from the geometry of m_box and the separators from the recorded rows.
 */
#include "workspace/FormSection.h"

#include "workspace/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int rowInset = 10;
constexpr qreal cornerRadius = 6;
} // namespace

FormSection::FormSection(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title)), m_box(new QWidget), m_rows(new QVBoxLayout)
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(headlineFont(this));
    m_title->setContentsMargins(rowInset, 0, rowInset, 0);

    m_rows->setSpacing(0);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_box->setLayout(m_rows);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_box);
}

QString FormSection::title() const
{
    return m_title->text();
}

QWidget *FormSection::addRow(const QString &label, QWidget *control)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    auto *text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    layout->addStretch(1);
    layout->addWidget(control);
    // With a buddy set, an "&" in the label marks a shortcut key that moves the focus to the
    // control.
    text->setBuddy(control);
    return appendRow(row);
}

QWidget *FormSection::addRow(QWidget *content)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->addWidget(content, 1);
    return appendRow(row);
}

QWidget *FormSection::appendRow(QWidget *row)
{
    // The row must already have its layout here, since the margins are set through it.
    row->layout()->setContentsMargins(rowInset, 7, rowInset, 7);
    m_rows->addWidget(row);
    m_rowWidgets << row;
    return row;
}

void FormSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the edges in by half a pixel puts the one-pixel border on pixel centres, which keeps
    // it sharp under antialiasing.
    const QRectF box = QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.1f);
    painter.setPen(border);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    bool first = true;
    for (QWidget *row : std::as_const(m_rowWidgets)) {
        // Hidden rows leave first untouched, so the topmost visible row gets no line above it even
        // when rows before it are hidden.
        if (row->isHidden())
            continue;
        if (!first) {
            const int y = m_box->y() + row->y();
            painter.drawLine(QPointF(box.left() + rowInset, y + 0.5),
                             QPointF(box.right() - rowInset, y + 0.5));
        }
        first = false;
    }
}
