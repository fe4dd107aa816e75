/*
 * Keeps a dialog at a fixed width and takes its height from its layout. The height is set just
 * before the dialog is shown and again after each layout request, so the sheet grows and shrinks
 * with its content.
 */
#include "shell/SheetDialog.h"

#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"

#include <QEvent>
#include <QVBoxLayout>

SheetDialog::SheetDialog(int width, QWidget *parent)
    : QDialog(parent), m_width(width), m_column(new QVBoxLayout(this))
{
    setWindowModality(Qt::WindowModal);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, accentColor(tinted));
    setPalette(tinted);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setFixedWidth(width);
}

void SheetDialog::fitHeight()
{
    m_column->invalidate();
    m_column->activate();
    const int height = m_column->totalHeightForWidth(m_width);
    // The height for a width is -1 when no item's height depends on its width; the plain size hint
    // serves then.
    const int wanted = height >= 0 ? height : m_column->totalSizeHint().height();
    // An unchanged height is left alone, so a layout request that alters nothing ends here.
    if (minimumHeight() != wanted || maximumHeight() != wanted)
        setFixedHeight(wanted);
}

bool SheetDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // Inner layouts report new sizes through layout requests; the sheet follows them.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void SheetDialog::showEvent(QShowEvent *event)
{
    fitHeight();
    QDialog::showEvent(event);
}
