/*
 * Puts a title and a symbol on buttons and actions according to a style.
 */
#include "workspace/Label.h"

#include "platform/SymbolIcons.h"

#include <QAbstractButton>
#include <QAction>
#include <QSizePolicy>
#include <QToolButton>

QIcon Label::icon() const
{
    return symbolIcon(systemImage);
}

void Label::applyTo(QAbstractButton *button, LabelStyle style) const
{
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        // A tool button holds both text and icon and picks by its style; other buttons have no
        // such setting, so the unwanted part is left empty below.
        tool->setToolButtonStyle(style == LabelStyle::iconOnly    ? Qt::ToolButtonIconOnly
                                 : style == LabelStyle::titleOnly ? Qt::ToolButtonTextOnly
                                                                  : Qt::ToolButtonTextBesideIcon);
        tool->setText(title);
        tool->setIcon(icon());
    } else {
        button->setText(style == LabelStyle::iconOnly ? QString() : title);
        button->setIcon(style == LabelStyle::titleOnly ? QIcon() : icon());
    }
    // The other styles clear a name set by an earlier icon-only call; Qt then falls back to the
    // button's text.
    button->setAccessibleName(style == LabelStyle::iconOnly ? title : QString());
    if (fillsWidth) {
        // The vertical policy is kept, and any earlier maximum width is lifted so the button can
        // really stretch.
        button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
        button->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void Label::applyTo(QAction *action) const
{
    action->setText(title);
    action->setIconText(title);
    action->setIcon(icon());
}
