/*
 * Builds the tutorial sheet from top to bottom. Three free functions return the finished sections,
 * and the constructor stacks them in the column it gets from SheetDialog, then adds a divider and
 * a footer. The sections and the footer bring their own side margins of 32, so their edges line up
 * without a margin on the column. The checkbox is filled from the user defaults and written back
 * at each toggle, so closing the sheet has nothing left to save. Key presses pass through
 * keyPressEvent, which keeps Escape from closing the sheet and leaves Return to QDialog.
 */
#include "shell/StackTutorialView.h"

#include "platform/SymbolIcons.h"
#include "platform/UserDefaults.h"
#include "shell/PictureView.h"
#include "shell/ProminentButton.h"
#include "shell/RoundedPanel.h"
#include "shell/ShellStyle.h"
#include "shell/StepCard.h"
#include "workspace/Divider.h"
#include "workspace/ShortcutText.h"
#include "workspace/TextStyles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Puts the icon tile on the left and title and intro on the right. The margins belong to the
// returned box, so the caller adds it to its column as it is.
QWidget *header(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(32, 26, 32, 0);
    row->setSpacing(14);

    auto *tile = new RoundedPanel(10, box);
    tile->setObjectName("icon");
    tile->setFill(&accentColor);
    tile->setFixedSize(40, 40);
    auto *symbol = new QLabel(tile);
    symbol->setPixmap(symbolIcon("scanner", Qt::white).pixmap(QSize(22, 22)));
    symbol->setAlignment(Qt::AlignCenter);
    // The tile has no layout, so the label is stretched over the whole tile by hand. Centring then
    // leaves (40 - 22) / 2 = 9 pixels around the symbol; a new tile size has to be changed here
    // too.
    symbol->setGeometry(0, 0, 40, 40);
    // Without the alignment the fixed tile would be centred vertically and slide down beside the
    // intro as soon as that wraps.
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title =
        ShellStyle::plainLabel("Erst alles scannen, dann trennen", ShellStyle::title2(), box);
    title->setObjectName("title");
    texts->addWidget(title);
    auto *intro =
        ShellStyle::plainLabel("Du musst nicht jeden Beleg einzeln scannen und speichern. Scanne "
                               "den ganzen Stapel und trenne ihn danach in der App.",
                               ShellStyle::body(), box);
    intro->setObjectName("intro");
    intro->setWordWrap(true);
    ShellStyle::setSecondary(intro);
    texts->addWidget(intro);
    // The stretch gives the texts all the width the tile leaves, which is the width the intro
    // wraps in.
    row->addLayout(texts, 1);
    return box;
}

// Lays the three cards side by side. Their widths are fixed and add up exactly: 3 * 196 for the
// cards, 2 * 14 between them and 2 * 32 at the sides make 680, the value of sheetWidth. Changing
// one of these numbers means adjusting another.
QWidget *steps(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName("steps");
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(32, 22, 32, 0);
    row->setSpacing(14);
    row->addWidget(new StepCard(1, "Stapel einlegen", "Alle Belege auf einmal in den Einzug legen.",
                                PictureView::stack(), box));
    // The key combination is only written out here, nothing in this function binds it. The text
    // has to follow when the shortcut itself is changed.
    row->addWidget(new StepCard(2, "Alles scannen",
                                "„Scannen“ (" +
                                    shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)) +
                                    ") – der ganze Stapel in einem Rutsch, erst als ein Dokument.",
                                PictureView::pageGroup({{52, 70, 44, 70, 60}, 26, true}), box));
    row->addWidget(new StepCard(3, "In der App trennen",
                                "Erste Seite eines Belegs wählen, „Hier trennen“ – fertig.",
                                PictureView::split(), box));
    return box;
}

// The outer widget exists for the margins: it keeps the outlined panel away from the edge of the
// sheet, while the margins of the inner row lie within the outline.
QWidget *hints(QWidget *parent)
{
    auto *outer = new QWidget(parent);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(32, 16, 32, 0);

    auto *box = new RoundedPanel(10, outer);
    box->setObjectName("hints");
    // The panel takes a function of the palette, not a finished colour, so the shade is derived
    // from the palette it is called with.
    box->setOutline([](const QPalette &p) { return ShellStyle::secondary(p, 0.2); }, 1);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(18);

    auto *keyHint = new QHBoxLayout;
    keyHint->setSpacing(6);
    auto *cap = new RoundedPanel(5, box);
    cap->setObjectName("keyCap");
    cap->setFill(&ShellStyle::controlBackground);
    cap->setOutline([](const QPalette &p) { return ShellStyle::secondary(p, 0.4); }, 1);
    auto *capLayout = new QHBoxLayout(cap);
    capLayout->setContentsMargins(6, 2, 6, 2);
    QFont mono = ShellStyle::monospacedCaption();
    auto *capText = ShellStyle::plainLabel(
        shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)), mono, cap);
    ShellStyle::setSecondary(capText);
    capLayout->addWidget(capText);
    keyHint->addWidget(cap);
    // The longer hints wrap rather than being cut when the row runs short.
    const auto hint = [box](const QString &text, bool wrap) {
        auto *label = ShellStyle::plainLabel(text, ShellStyle::caption(), box);
        ShellStyle::setSecondary(label);
        label->setWordWrap(wrap);
        return label;
    };
    keyHint->addWidget(hint("Hier trennen", false));
    // The key cap and its words sit in a row of their own with a gap of 6, against 18 between the
    // hints, so that they read as one hint.
    row->addLayout(keyHint);
    row->addWidget(hint("Rechtsklick auf eine Seite → Hier trennen", true));
    row->addWidget(hint("Einseitige Belege: „In Einzelseiten aufteilen“", true));
    // Takes up spare width, so the hints stay together on the left instead of spreading out.
    row->addStretch(1);
    outerLayout->addWidget(box);
    return outer;
}
} // namespace

// The defaults are read here and written at each toggle, so the pointer must not be null. The
// sections appear in the order in which they are added, and all widgets have the sheet or one of
// its children as parent, which deletes them with it.
StackTutorialView::StackTutorialView(UserDefaults *defaults, QWidget *parent)
    : SheetDialog(sheetWidth, parent), m_defaults(defaults)
{
    setObjectName("stackTutorial");
    setWindowTitle("Erst alles scannen, dann trennen");

    // The local variable hides the method of the same name, hence the explicit this.
    QVBoxLayout *column = this->column();
    column->addWidget(header(this));
    column->addWidget(steps(this));
    column->addWidget(hints(this));

    column->addSpacing(20);
    column->addWidget(new Divider(Qt::Horizontal, this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(32, 14, 32, 14);
    m_hidden = new QCheckBox("Nicht mehr anzeigen", this);
    m_hidden->setObjectName("hidden");
    ShellStyle::tintCheckMark(m_hidden);
    // Set before the signal is connected: otherwise a stored true would count as a toggle and be
    // written back at each opening. With nothing stored the box starts unchecked.
    m_hidden->setChecked(m_defaults->boolValue(hiddenKey, false));
    // Stored at once rather than on closing, so the choice holds however the sheet ends.
    connect(m_hidden, &QCheckBox::toggled, this,
            [this](bool on) { m_defaults->setBool(hiddenKey, on); });
    footer->addWidget(m_hidden);
    footer->addStretch(1);
    auto *ok = new ProminentButton("Verstanden", this);
    ok->setObjectName("understood");
    ok->setMinimumWidth(110);
    // QDialog presses the default button on Return, which is how the key reaches accept.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(ok);
    column->addLayout(footer);

    // Has to come last, since the height depends on everything added above.
    fitHeight();
}

// Reads the checkbox, not the defaults. The constructor and the toggle handler keep both in step;
// a write to the key from elsewhere while the sheet is open would not show here.
bool StackTutorialView::hidden() const
{
    return m_hidden->isChecked();
}

// QDialog answers Escape with reject, which would close the sheet, so the key is marked as handled
// and never reaches the base class. Other keys must still be passed on, or Return would no longer
// press the default button.
void StackTutorialView::keyPressEvent(QKeyEvent *event)
{
    // The sheet has no cancel action.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
