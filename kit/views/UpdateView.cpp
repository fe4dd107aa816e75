/*
 * Shows the update manager's state and passes the user's choices back to it. The constructor
 * builds the rows and buttons once; after that, refresh() reads the manager afresh on each of the
 * four connected signals and decides what is visible. title() and buttons() derive their answers
 * from their arguments, without touching widgets. Installing and checking go through runAction(),
 * which defers them to the event loop. The manager may be null; refresh() then leaves the widgets
 * as built.
 */
#include "kit/views/UpdateView.h"

#include "kit/UiLanguage.h"
#include "kit/UpdateText.h"
#include "kit/views/KitText.h"
#include "kit/views/TarnAppIcon.h"
#include "kit/views/UpdateNotesBox.h"
#include "kit/views/UpdateWindow.h"
#include "platform/SymbolIcons.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Kind = UpdateManager::State::Kind;

// The system's orange, for warnings.
constexpr Color warningOrange(0xFF9500, 0xFF9F0A);
// The bar counts in whole numbers, so a fraction is spread over 1000 steps: 0.375 becomes 375.
constexpr int progressSteps = 1000;

// Plain text, so that markup in a version or a failure message is shown as it stands. The label
// has no parent until it is added to a layout.
QLabel *plainLabel(const QString &objectName, const QFont &font)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// Works on a copy of the widget's palette, so the other colour roles keep their values.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    widget->setPalette(p);
}

} // namespace

UpdateView::UpdateView(UpdateManager *manager, QWidget *parent)
    : QWidget(parent), m_manager(manager),
      m_title(plainLabel("title", kitFont(KitTextStyle::title3, QFont::DemiBold))),
      m_installed(plainLabel("installed", kitFont(KitTextStyle::callout))),
      m_notes(new UpdateNotesBox(width - 2 * padding)), m_progressRow(new QWidget),
      m_progressLabel(plainLabel("progressLabel", kitFont(KitTextStyle::body))),
      m_progress(new QProgressBar), m_failureRow(new QWidget), m_failureIcon(new QLabel),
      m_failureText(plainLabel("failure", kitFont(KitTextStyle::callout))),
      m_automatic(new QCheckBox),
      m_lastChecked(plainLabel("lastChecked", kitFont(KitTextStyle::caption)))
{
    setFixedWidth(width);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new TarnAppIcon(44), 0, Qt::AlignVCenter);
    auto *headings = new QVBoxLayout;
    headings->setSpacing(2);
    headings->addWidget(m_title);
    headings->addWidget(m_installed);
    header->addLayout(headings, 1);
    column->addLayout(header);

    column->addWidget(m_notes);

    m_progress->setObjectName("progress");
    m_progress->setTextVisible(false);
    auto *progressLayout = new QVBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(4);
    progressLayout->addWidget(m_progressLabel);
    progressLayout->addWidget(m_progress);
    column->addWidget(m_progressRow);

    m_failureText->setWordWrap(true);
    m_failureText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // One text line's height, so that the icon, aligned to the top, stands beside the first line
    // of a wrapped message.
    const int iconSide = QFontMetrics(m_failureText->font()).height();
    m_failureIcon->setFixedSize(iconSide, iconSide);
    auto *failureLayout = new QHBoxLayout(m_failureRow);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLayout->setSpacing(6);
    failureLayout->addWidget(m_failureIcon, 0, Qt::AlignTop);
    failureLayout->addWidget(m_failureText, 1);
    column->addWidget(m_failureRow);

    m_automatic->setObjectName("automaticChecks");
    m_automatic->setFont(kitFont(KitTextStyle::callout));
    column->addWidget(m_automatic);

    // Where the buttons leave too little room, the time wraps rather than being cut.
    m_lastChecked->setWordWrap(true);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_lastChecked);
    buttonRow->addStretch(1);
    // Makes one button per enumerator in order, as button() uses the enum value as an index into
    // m_buttons. Button::close must stay the last enumerator, and the values must run from 0
    // without gaps.
    for (int i = 0; i <= int(Button::close); ++i) {
        auto *push = new QPushButton;
        // In a dialog, an auto-default button takes over the Return key when it gets the focus.
        push->setAutoDefault(false);
        buttonRow->addWidget(push);
        m_buttons.append(push);
    }
    column->addLayout(buttonRow);

    button(Button::cancel)->setObjectName("cancel");
    button(Button::later)->setObjectName("later");
    button(Button::updateNow)->setObjectName("updateNow");
    button(Button::checkAgain)->setObjectName("checkAgain");
    button(Button::close)->setObjectName("close");
    // The Return key's buttons; QShortcut below makes the key work outside a dialog.
    button(Button::updateNow)->setDefault(true);
    button(Button::close)->setDefault(true);

    connect(button(Button::cancel), &QPushButton::clicked, this, [this] {
        if (m_manager)
            m_manager->cancelDownload();
    });
    connect(button(Button::later), &QPushButton::clicked, this, &UpdateWindow::closeShared);
    connect(button(Button::close), &QPushButton::clicked, this, &UpdateWindow::closeShared);
    connect(button(Button::updateNow), &QPushButton::clicked, this,
            [this] { runAction([](UpdateManager &m) { m.install(); }); });
    connect(button(Button::checkAgain), &QPushButton::clicked, this,
            [this] { runAction([](UpdateManager &m) { m.check(true); }); });
    // clicked, not toggled: refresh() calls setChecked(), which can emit toggled and would then
    // write the setting back to the manager.
    connect(m_automatic, &QCheckBox::clicked, this, [this](bool on) {
        if (m_manager)
            m_manager->setAutomaticChecks(on);
    });
    // Return and the keypad's Enter are separate keys in Qt. The context limits both to the times
    // when the focus is in this view or one of its children.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &UpdateView::pressDefaultButton);
    }

    if (m_manager) {
        for (auto signal :
             {&UpdateManager::stateChanged, &UpdateManager::availableChanged,
              &UpdateManager::lastCheckChanged, &UpdateManager::automaticChecksChanged})
            connect(m_manager, signal, this, &UpdateView::refresh);
    }
    applyColours();
    refresh();
}

QString UpdateView::appName(TarnApp app)
{
    return app.prefix() + QStringLiteral("Tarn");
}

// A held release comes before the state, so the title goes on naming it while it is downloaded or
// after a failure. Without one, a state that has no text of its own falls back to the bare name.
QString UpdateView::title(const UpdateManager::State &state,
                          const std::optional<UpdateManifest> &available, TarnApp app)
{
    const QString name = appName(app);
    if (available)
        return UpdateText::isAvailable(name, available->label());
    if (state.kind == Kind::upToDate)
        return UpdateText::isUpToDate(name);
    if (state.kind == Kind::checking)
        return localizedText("Suche nach Updates …", "Checking for updates …");
    return name;
}

// The order of the tests decides: a download offers cancel even though a release is held, and an
// installation offers nothing. After a failure with the release still held, later and updateNow
// come back, so the user can try again.
QList<UpdateView::Button> UpdateView::buttons(const UpdateManager::State &state, bool holdsRelease)
{
    if (state.kind == Kind::downloading)
        return {Button::cancel};
    if (holdsRelease && state.kind != Kind::installing)
        return {Button::later, Button::updateNow};
    if (state.kind == Kind::installing)
        return {};
    return {Button::checkAgain, Button::close};
}

QString UpdateView::buttonText(Button b)
{
    switch (b) {
    case Button::cancel:
        return localizedText("Abbrechen", "Cancel");
    case Button::later:
        return localizedText("Später", "Later");
    case Button::updateNow:
        return localizedText("Jetzt aktualisieren", "Update now");
    case Button::checkAgain:
        return localizedText("Erneut prüfen", "Check again");
    case Button::close:
        return localizedText("Schließen", "Close");
    }
    return {};
}

QPushButton *UpdateView::button(Button b) const
{
    return m_buttons.at(int(b));
}

QSize UpdateView::sizeHint() const
{
    // Wrapped texts ask for their height at the fixed width.
    const QLayout *l = layout();
    return QSize(width, l->hasHeightForWidth() ? l->totalHeightForWidth(width)
                                               : l->totalSizeHint().height());
}

void UpdateView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

// Resolved colours and the icon's pixmap do not follow the palette by themselves, so this runs at
// construction and again on a palette change. It sets the children's palettes, not the view's own,
// and so does not trigger itself through changeEvent().
void UpdateView::applyColours()
{
    const QPalette p = palette();
    setTextColour(m_installed, secondaryForeground(p));
    setTextColour(m_lastChecked, secondaryForeground(p));
    const QColor orange = warningOrange.resolved(p);
    setTextColour(m_failureText, orange);
    const int side = m_failureIcon->width();
    m_failureIcon->setPixmap(
        symbolIcon("exclamationmark.triangle", orange).pixmap(QSize(side, side)));

    QPushButton *updateNow = button(Button::updateNow);
    QPalette prominent = updateNow->palette();
    // Without a manager there is no configuration to ask, and the leaf colour is used instead.
    const QColor accent = m_manager ? m_manager->configuration().app.color().resolved(p)
                                    : TarnApp(TarnApp::leaf).color().resolved(p);
    prominent.setColor(QPalette::Button, accent);
    prominent.setColor(QPalette::ButtonText, Qt::white);
    updateNow->setPalette(prominent);
}

void UpdateView::refresh()
{
    if (!m_manager)
        return;
    const UpdateManager::State state = m_manager->state();
    const std::optional<UpdateManifest> &available = m_manager->available();
    const TarnApp app = m_manager->configuration().app;

    m_title->setText(title(state, available, app));
    m_installed->setText(UpdateText::installed(m_manager->currentLabel()));

    const bool hasNotes = available && !available->notes.isEmpty();
    // refresh() runs on signals that have nothing to do with the notes; comparing first saves
    // measuring an unchanged text again.
    if (hasNotes && m_notes->notes() != available->notes)
        m_notes->setNotes(available->notes);
    m_notes->setVisible(hasNotes);

    m_progressRow->setVisible(state.kind == Kind::downloading || state.kind == Kind::installing);
    if (state.kind == Kind::downloading) {
        m_progressLabel->setText(localizedText("Wird geladen …", "Downloading …"));
        m_progress->setRange(0, progressSteps);
        // A fraction outside 0 to 1 is clamped: 1.2 gives 1000.
        m_progress->setValue(qRound(qBound(0.0, state.fraction, 1.0) * progressSteps));
    } else if (state.kind == Kind::installing) {
        m_progressLabel->setText(localizedText("Wird installiert – die App startet gleich neu.",
                                               "Installing – the app will restart shortly."));
        // A range from 0 to 0 makes Qt show a busy bar, as no fraction is read while installing.
        // The downloading branch sets the real range again.
        m_progress->setRange(0, 0);
    }
    m_failureRow->setVisible(state.kind == Kind::failed);
    if (state.kind == Kind::failed)
        m_failureText->setText(state.message);

    m_automatic->setText(
        localizedText("Automatisch nach Updates suchen", "Check for updates automatically"));
    m_automatic->setChecked(m_manager->automaticChecks());

    const std::optional<QDateTime> lastCheck = m_manager->lastCheck();
    m_lastChecked->setVisible(lastCheck.has_value());
    if (lastCheck)
        m_lastChecked->setText(UpdateText::lastChecked(*lastCheck));

    const QList<Button> shown = buttons(state, available.has_value());
    // Buttons are hidden rather than removed, so the enum values stay valid as indexes.
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const Button b = Button(i);
        m_buttons[i]->setText(buttonText(b));
        m_buttons[i]->setVisible(shown.contains(b));
    }
    // During a check without a held release the button stays visible, but it cannot start a second
    // check.
    button(Button::checkAgain)->setEnabled(state.kind != Kind::checking);
    // Rows that appear or vanish change the height sizeHint() answers.
    updateGeometry();
}

// buttons() does not put updateNow and close in the same list, so at most one of them is found.
// While downloading or installing neither is, and the key does nothing. isVisibleTo(this) asks
// about the button within the view, whether or not the window itself is on screen.
void UpdateView::pressDefaultButton()
{
    for (Button b : {Button::updateNow, Button::close}) {
        QPushButton *push = button(b);
        if (push->isVisibleTo(this) && push->isEnabled()) {
            push->click();
            return;
        }
    }
}

// The zero timer lets the click's handler finish before the operation runs. The manager is the
// timer's context: if it is destroyed first, Qt drops the call, so the dereference is not reached.
// The lambda does not use the view, which may be gone by then, and it holds a copy of operation
// because the reference need not outlive this call.
void UpdateView::runAction(const std::function<void(UpdateManager &)> &operation)
{
    if (m_manager)
        QTimer::singleShot(0, m_manager, [m = m_manager, operation] { operation(*m); });
}
