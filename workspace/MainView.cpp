/*
 * Lays out the main window's content: a toolbar above a page area and a side panel of fixed width.
 * The shared state object says which page and panel are wanted, and its signals drive showPage,
 * showPanel and applyTitle. Each area holds at most one view, built on demand and retired when
 * another takes its place, so views keep nothing across a page switch. The toolbar controls
 * receive the same state object, which links them to this view without direct calls.
 */
#include "workspace/MainView.h"

#include "kit/views/UpdateBadge.h"
#include "workspace/Divider.h"
#include "workspace/DocumentsPage.h"
#include "workspace/FileBrowserPanel.h"
#include "workspace/FlexibleToolbarSpace.h"
#include "workspace/HistoryPanel.h"
#include "workspace/MainViewState.h"
#include "workspace/PanelSwitch.h"
#include "workspace/ScannerMenu.h"
#include "workspace/SettingsPage.h"
#include "workspace/TitleBarBrand.h"
#include "workspace/ViewHelpers.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Takes a shown view out of its area; deleted later, since it may be the one whose action
// asked for the switch.
void retire(QPointer<QWidget> &view)
{
    if (!view)
        return;
    view->hide();
    // Leaving the parent also takes the view out of the area's layout at once, so the old and new
    // views never share the space while deletion is pending.
    view->setParent(nullptr);
    view->deleteLater();
    // The pointer would clear itself only on the actual deletion, and until then it would still
    // name the retired view.
    view = nullptr;
}

// Puts a new view into an area that holds at most one.
void place(QWidget *area, QPointer<QWidget> &slot, QWidget *view)
{
    // Stored even when null, so an area without a view has an empty slot.
    slot = view;
    if (!view)
        return;
    area->layout()->addWidget(view);
    view->show();
}

QWidget *area(QWidget *parent)
{
    auto *area = new QWidget(parent);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return area;
}

} // namespace

MainView::MainView(const ViewEnvironment &environment, ViewFactories factories, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_state(environment.state),
      m_factories(std::move(factories))
{
    setObjectName(QStringLiteral("mainView"));
    // Comes first because showPage, called at the end of the constructor, uses the panel switch
    // that buildToolBar creates.
    m_toolBar = buildToolBar();

    m_pageArea = area(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    m_pageArea->setMinimumWidth(minimumPageWidth);
    m_pageArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_panelDivider = new Divider(Qt::Vertical, this);
    m_panelArea = area(this);
    m_panelArea->setObjectName(QStringLiteral("panelArea"));
    m_panelArea->setFixedWidth(sidePanelWidth);
    m_panelArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *split = new QHBoxLayout;
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    // Only the page area stretches; the panel has a fixed width, so resizing the window changes
    // the page alone.
    split->addWidget(m_pageArea, 1);
    split->addWidget(m_panelDivider);
    split->addWidget(m_panelArea);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolBar);
    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addLayout(split, 1);

    // A page change also runs showPanel, since entering or leaving the setup page changes which
    // panel is visible although the chosen panel stays the same.
    connect(m_state, &MainViewState::pageChanged, this, [this] {
        showPage();
        showPanel();
        applyTitle();
    });
    connect(m_state, &MainViewState::panelChanged, this, &MainView::showPanel);
    // The signals report only changes, so the starting state is shown by hand.
    showPage();
    showPanel();
    applyTitle();
}

QToolBar *MainView::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);

    // Leading edge: the brand.
    auto *leading = new QWidget(bar);
    auto *brandRow = new QHBoxLayout(leading);
    brandRow->setContentsMargins(10, 0, 0, 0);
    brandRow->addWidget(new TitleBarBrand(leading));
    bar->addWidget(leading);
    // Takes the free width between the two groups and so pushes the actions to the trailing edge.
    bar->addWidget(new FlexibleToolbarSpace(bar));

    // Trailing edge: the update badge, the scanner menu and the panel switch.
    auto *group = new QWidget(bar);
    group->setObjectName(QStringLiteral("primaryActions"));
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 4, 10, 4);
    row->setSpacing(10);
    // Shown only while a newer release is known; hidden it takes no room.
    row->addWidget(new UpdateBadge(m_environment.updates, group), 0, Qt::AlignVCenter);
    m_scannerMenu = new ScannerMenu(m_environment.model, m_state, group);
    row->addWidget(m_scannerMenu, 0, Qt::AlignVCenter);
    m_panelSwitch = new PanelSwitch(m_state, group);
    row->addWidget(m_panelSwitch, 0, Qt::AlignVCenter);
    bar->addWidget(group);
    return bar;
}

SidePanel MainView::shownPanel() const
{
    // The setup page merely hides the panel. The choice stays in the state: with storage chosen,
    // going from documents to setup gives none, and going back gives storage again.
    return m_state->page() == Page::setup ? SidePanel::none : m_state->panel();
}

QString MainView::title() const
{
    return navigationTitle(m_state->page());
}

void MainView::showPage()
{
    // Unlike showPanel, this builds the page anew on every call, even if the page is the same as
    // before.
    retire(m_page);
    QWidget *view = nullptr;
    switch (m_state->page()) {
    case Page::documents:
        view = new DocumentsPage(m_environment.model, {GridColumn::adaptive(160, 240, 14)},
                                 m_environment.openPreview, m_pageArea);
        break;
    case Page::settings:
        view = new SettingsPage(m_environment.model, m_pageArea);
        break;
    case Page::setup:
        // A page among others: closing it only switches the page, which it does itself.
        if (m_factories.setupAssistant)
            view = m_factories.setupAssistant(false, noAction, m_pageArea);
        break;
    }
    place(m_pageArea, m_page, view);
    // The switch would have no visible effect on the setup page, as shownPanel answers none there
    // whatever is chosen.
    m_panelSwitch->setVisible(m_state->page() != Page::setup);
}

void MainView::showPanel()
{
    const SidePanel panel = shownPanel();
    // Keeps the existing panel, with its scroll position, when a page change leaves the panel the
    // same, as from documents to settings.
    if (m_builtPanel == panel)
        return;
    m_builtPanel = panel;
    retire(m_sidePanel);
    QWidget *view = nullptr;
    if (panel == SidePanel::storage)
        view = new FileBrowserPanel(m_environment.model, m_environment.browser,
                                    m_environment.desktop, m_panelArea);
    else if (panel == SidePanel::history)
        view = new HistoryPanel(m_environment.history, m_environment.desktop, m_panelArea);
    // For none the view is null, which leaves the slot empty. Divider and area are then hidden,
    // and the page gets their width.
    place(m_panelArea, m_sidePanel, view);
    m_panelDivider->setVisible(panel != SidePanel::none);
    m_panelArea->setVisible(panel != SidePanel::none);
}

void MainView::applyTitle()
{
    setWindowTitle(title());
    // When the view is embedded, the title the user sees belongs to the enclosing window, so it is
    // set there too.
    if (window() != this)
        window()->setWindowTitle(title());
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // During construction the view may not yet be inside its final window; by the time it is
    // shown, window() finds the right one.
    applyTitle();
}
