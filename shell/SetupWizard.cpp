/*
 * Runs the setup assistant as one widget whose content is brought up to date whenever the step
 * changes. Moves between steps, from the buttons or the step list, end in setStep, which records
 * the step and calls build; build shows either the welcome view or the two-column layout and
 * discards the other. Leaving goes through finish, which stores the done flag, switches the page
 * and runs the close action. Show and hide events decide when the step starts afresh and when a
 * scanner search is queued.
 */
#include "shell/SetupWizard.h"

#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"
#include "shell/DoneStep.h"
#include "shell/LinkButton.h"
#include "shell/OptionsStep.h"
#include "shell/ProminentButton.h"
#include "shell/RoundedPanel.h"
#include "shell/ScannerStep.h"
#include "shell/ShellStyle.h"
#include "shell/StepList.h"
#include "shell/WelcomeView.h"
#include "workspace/Divider.h"
#include "workspace/MainViewState.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Away at once, but deleted only after the event that replaced it has been handled.
void discard(QPointer<QWidget> &widget)
{
    if (!widget)
        return;
    widget->hide();
    // Losing its parent also takes the widget out of the layout, so it doesn't share the space
    // with its replacement until it is deleted.
    widget->setParent(nullptr);
    widget->deleteLater();
    // Cleared by hand: the QPointer would turn null only at the deletion, but build and keepFocus
    // test it right away.
    widget = nullptr;
}
} // namespace

SetupWizard::SetupWizard(bool onboarding, Close close, Environment environment, QWidget *parent)
    : QWidget(parent), m_onboarding(onboarding), m_close(std::move(close)),
      m_env(std::move(environment)), m_step(initialStep(onboarding))
{
    setObjectName("setupWizard");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Needs the column layout in place and m_step set, since it reads both.
    build();
}

ViewFactories::SetupMaker SetupWizard::maker(Environment environment)
{
    // The factory keeps its own copy of the environment, that is of the pointers, not of the
    // objects behind them.
    return [environment](bool onboarding, Close close, QWidget *parent) -> QWidget * {
        return new SetupWizard(onboarding, std::move(close), environment, parent);
    };
}

SetupStep SetupWizard::initialStep(bool onboarding)
{
    std::optional<QString> variable;
    if (qEnvironmentVariableIsSet(stepVariable))
        variable = qEnvironmentVariable(stepVariable);
    return initialSetupStep(onboarding, variable);
}

void SetupWizard::setStep(SetupStep step)
{
    // Choosing the current step again keeps its view instead of replacing it.
    if (step == m_step)
        return;
    m_step = step;
    build();
}

void SetupWizard::move(int delta)
{
    // Moves past either end are ignored: back from welcome gives -1 and forward from done gives 5,
    // and neither is a step.
    if (const std::optional<SetupStep> next = setupStepFromRaw(rawValue(m_step) + delta))
        setStep(*next);
}

void SetupWizard::advance()
{
    if (m_step != SetupStep::done) {
        move(1);
        return;
    }
    // The order matters: finish may delete this assistant, so m_onboarding is read only after it
    // returned true. Outside onboarding a surviving assistant goes back to scanner; in onboarding
    // it stays on done.
    if (finish() && !m_onboarding)
        setStep(SetupStep::scanner);
}

void SetupWizard::cancel()
{
    // The result can be ignored, as no member is touched afterwards.
    finish();
}

bool SetupWizard::finish()
{
    // Showing the documents page or closing may take the assistant away at once; the close
    // action is a copy, so that it outlives the assistant while it runs.
    const QPointer<SetupWizard> self(this);
    const Close close = m_close;
    // Stored before the page changes and close runs, since both may end the assistant.
    m_env.defaults->setBool(doneKey, true);
    m_env.view->setPage(Page::documents);
    close();
    // The guard is null once the assistant has been deleted; one that is merely waiting for
    // deleteLater still counts as there.
    return !self.isNull();
}

void SetupWizard::searchIfNeeded()
{
    ScanModel *model = m_env.model;
    // With devices already listed or the model busy, coming back to the assistant starts no new
    // search.
    if (model->state().isIdle() && model->devices().isEmpty())
        model->refreshDevices(false);
}

void SetupWizard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; the current step is kept then.
    if (event->spontaneous())
        return;
    // Back on screen: the step starts afresh, as on the first showing.
    if (m_leftScreen) {
        m_leftScreen = false;
        setStep(initialStep(m_onboarding));
    }
    keepFocus();
    // Queued, so the search starts after the show event has been handled. With this as the
    // context, the call is dropped if the assistant is deleted first.
    QTimer::singleShot(0, this, &SetupWizard::searchIfNeeded);
}

void SetupWizard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only hiding by the program counts as leaving; minimising the window doesn't reset the step.
    if (!event->spontaneous())
        m_leftScreen = true;
}

// Brings the widgets in line with m_step. Going from scanner to folder keeps the step layout with
// its list and buttons and replaces just the view inside the pane; going to or from welcome swaps
// the whole content. Either way the focus is settled last, when the new content is in place.
void SetupWizard::build()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (m_step == SetupStep::welcome) {
        if (m_stepLayout) {
            discard(m_stepLayout);
            // These all live inside the step layout and are deleted with it. The raw pointers
            // would dangle afterwards, and m_stepView would stay set until then.
            m_stepList = nullptr;
            m_scroll = nullptr;
            m_pane = nullptr;
            m_stepView = nullptr;
            m_cancel = nullptr;
            m_back = nullptr;
            m_next = nullptr;
        }
        if (!m_welcome) {
            m_welcome = new WelcomeView([this] { setStep(SetupStep::scanner); },
                                        [this] { cancel(); }, this);
            column->addWidget(m_welcome);
            // A child added to a parent already on screen starts out hidden, so it is shown here,
            // before keepFocus deals with it.
            m_welcome->show();
        }
        keepFocus();
        return;
    }
    discard(m_welcome);
    if (!m_stepLayout) {
        m_stepLayout = buildStepLayout();
        column->addWidget(m_stepLayout);
        m_stepLayout->show();
    }
    // A layout that was kept still has the previous step in its list.
    m_stepList->setStep(m_step);
    discard(m_stepView);
    m_stepView = makeStepView();
    m_pane->layout()->addWidget(m_stepView);
    m_stepView->show();
    // The scroll area outlasts the step views, so the position of the last step would otherwise
    // carry over.
    m_scroll->verticalScrollBar()->setValue(0);
    refreshFooter();
    keepFocus();
}

QWidget *SetupWizard::buildStepLayout()
{
    auto *frame = new QWidget(this);
    frame->setObjectName("stepLayout");
    // A click on empty space brings the focus into the frame, where the Return shortcut works,
    // while Tab passes over the frame.
    frame->setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    m_stepList = new StepList(m_step, m_onboarding, frame);
    connect(m_stepList, &StepList::stepChosen, this, &SetupWizard::setStep);
    columns->addWidget(m_stepList);
    columns->addWidget(new Divider(Qt::Vertical, frame));

    m_scroll = new QScrollArea(frame);
    m_scroll->setObjectName("stepScroll");
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, which matters because no horizontal scroll bar
    // is shown.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The pane is at most so wide and keeps to the left edge of the scroll area.
    auto *area = new QWidget;
    area->setAutoFillBackground(false);
    auto *areaRow = new QHBoxLayout(area);
    areaRow->setContentsMargins(0, 0, 0, 0);
    areaRow->setSpacing(0);
    m_pane = new QWidget(area);
    m_pane->setObjectName("stepPane");
    m_pane->setMaximumWidth(paneMaximumWidth);
    auto *paneColumn = new QVBoxLayout(m_pane);
    paneColumn->setContentsMargins(paneHorizontalPadding, paneVerticalPadding,
                                   paneHorizontalPadding, paneVerticalPadding);
    paneColumn->setSpacing(0);
    // The pane takes all the width up to its maximum of 760, and the stretch item gets what is
    // left. With 900 available, 140 stay empty on the right.
    areaRow->addWidget(m_pane, 1);
    areaRow->addStretch(0);
    // The scroll area takes ownership of area, which was made without a parent.
    m_scroll->setWidget(area);
    columns->addWidget(m_scroll, 1);
    column->addLayout(columns, 1);

    column->addWidget(new Divider(Qt::Horizontal, frame));

    auto *bar = new RoundedPanel(0, frame);
    bar->setObjectName("footer");
    bar->setFill([](const QPalette &p) { return ShellStyle::quaternary(p, 0.45); });
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(20, 12, 20, 12);
    buttons->setSpacing(10);
    m_cancel = new LinkButton(QStringLiteral("Abbrechen – selbst einrichten"), bar);
    m_cancel->setObjectName("cancel");
    connect(m_cancel, &QPushButton::clicked, this, &SetupWizard::cancel);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_back = new QPushButton(QStringLiteral("Zurück"), bar);
    m_back->setObjectName("back");
    m_back->setFont(ShellStyle::body());
    m_back->setMinimumHeight(ProminentButton::height);
    // Without this the button could become the default button of a surrounding dialog; here Return
    // belongs to m_next.
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, [this] { move(-1); });
    buttons->addWidget(m_back);
    m_next = new ProminentButton(QStringLiteral("Weiter"), bar);
    m_next->setObjectName("next");
    m_next->setAutoDefault(false);
    connect(m_next, &QPushButton::clicked, this, &SetupWizard::advance);
    buttons->addWidget(m_next);
    column->addWidget(bar);

    // Bound to the frame, so the keys advance only while the focus is within the step layout,
    // which keepFocus sees to.
    ShellStyle::makeDefaultAction(m_next, frame);
    return frame;
}

QWidget *SetupWizard::makeStepView()
{
    // The views are made without a parent; build gives them one by adding them to the pane's
    // layout.
    switch (m_step) {
    case SetupStep::scanner:
        return new ScannerStep(m_env.model);
    case SetupStep::folder:
        return new FolderStep(m_env.browser, m_env.chooseFolder);
    case SetupStep::options:
        return new OptionsStep(m_env.model);
    case SetupStep::done:
        return new DoneStep(m_env.model, m_env.browser);
    // Build returns early for welcome, so the empty widget below merely guarantees that there is
    // something to add.
    case SetupStep::welcome:
        break;
    }
    return new QWidget;
}

void SetupWizard::refreshFooter()
{
    m_cancel->setVisible(m_onboarding && m_step != SetupStep::done);
    // Hidden on scanner, so the buttons don't lead back to welcome; from folder, raw value 2, it
    // leads to scanner.
    m_back->setVisible(rawValue(m_step) >= rawValue(SetupStep::folder));
    m_next->setText(m_step == SetupStep::done ? QStringLiteral("Fertig")
                                              : QStringLiteral("Weiter"));
    m_next->updateGeometry();
}

void SetupWizard::keepFocus()
{
    // The shown content holds the focus when nothing inside it does, so that Return reaches
    // its default button.
    QWidget *content = m_welcome ? m_welcome.data() : m_stepLayout.data();
    if (!content || !isVisible())
        return;
    // Asks the window rather than the application, so the answer also holds while the window is
    // inactive.
    QWidget *focus = window()->focusWidget();
    // A widget isn't its own ancestor, so when content has the focus already it is just set once
    // more, without effect.
    if (!focus || !content->isAncestorOf(focus) || !focus->isVisible())
        content->setFocus(Qt::OtherFocusReason);
}
