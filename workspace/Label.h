#pragma once

#include <QIcon>
#include <QString>

class QAbstractButton;
class QAction;

// How the surrounding view draws a label.
enum class LabelStyle { titleAndIcon, iconOnly, titleOnly };

// A title with a symbol image, put on buttons and actions. The title is what the user reads;
// the symbol is named as for symbolIcon.
struct Label {
    QString title;
    QString systemImage;
    // Stretched to the full width of its button.
    bool fillsWidth = false;

    QIcon icon() const;
    // Sets the button's text and icon as the style says; an icon-only button keeps the title
    // as its accessible name.
    void applyTo(QAbstractButton *button, LabelStyle style = LabelStyle::titleAndIcon) const;
    // Sets the action's text and icon; toolbars and menus draw it in their own style.
    void applyTo(QAction *action) const;

    bool operator==(const Label &) const = default;
};
