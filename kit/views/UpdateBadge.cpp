/*
 * Shows a button while the manager holds a release. The constructor and availableChanged lead to
 * refresh(), which sets visibility and texts; the constructor and palette changes lead to
 * applyColours(). The manager is held in a QPointer, so it may be null from the start or become so
 * later, and each use tests it first.
 */
#include "kit/views/UpdateBadge.h"

#include "kit/UiLanguage.h"
#include "kit/UpdateManager.h"
#include "kit/UpdateText.h"
#include "kit/views/KitText.h"
#include "kit/views/UpdateView.h"
#include "platform/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

UpdateBadge::UpdateBadge(UpdateManager *manager, QWidget *parent)
    : QWidget(parent), m_manager(manager), m_button(new QToolButton)
{
    m_button->setObjectName("updateBadge");
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setFont(kitFont(KitTextStyle::caption, QFont::DemiBold));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_manager)
            m_manager->showWindow();
    });
    if (m_manager)
        connect(m_manager, &UpdateManager::availableChanged, this, &UpdateBadge::refresh);
    applyColours();
    refresh();
}

void UpdateBadge::changeEvent(QEvent *event)
{
    // The colours are fixed into the button's palette and icon, so they have to be resolved again.
    // applyColours() changes the button's palette, not this widget's, and so does not lead back
    // here.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void UpdateBadge::applyColours()
{
    if (!m_manager)
        return;
    const QColor accent = m_manager->configuration().app.color().resolved(palette());
    QPalette p = m_button->palette();
    p.setColor(QPalette::ButtonText, accent);
    p.setColor(QPalette::WindowText, accent);
    m_button->setPalette(p);
    m_button->setIcon(symbolIcon("arrow.down.circle.fill", accent));
}

void UpdateBadge::refresh()
{
    const bool shown = m_manager && m_manager->available();
    m_button->setVisible(shown);
    // Hidden, it leaves no gap in a layout either; without a parent it must not become a window.
    if (!shown)
        hide();
    else if (parentWidget())
        show();
    if (!shown)
        return;
    m_button->setText(localizedText("Update verfügbar", "Update available"));
    m_button->setToolTip(UpdateText::isAvailable(
        UpdateView::appName(m_manager->configuration().app), m_manager->available()->label()));
    // A new text can change the button's width.
    updateGeometry();
}
