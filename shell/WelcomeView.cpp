/*
 * Lays out the welcome page as one centred column: logo, title block, description, feature labels,
 * buttons and footer. Two helpers build the title block and the feature labels; the constructor
 * does the rest and hands the two ways on to the callbacks it was given. The page keeps no state
 * of its own and leaves it to the callbacks to move on.
 */
#include "shell/WelcomeView.h"

#include "kit/TarnApp.h"
#include "kit/views/TarnFooter.h"
#include "kit/views/TarnWordmark.h"
#include "platform/SymbolIcons.h"
#include "shell/LeafTarnLogo.h"
#include "shell/ProminentButton.h"
#include "shell/RoundedPanel.h"
#include "shell/ShellStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills the full width it is given and centres its content itself, by stretches for the first line
// and by alignment for the tagline.
QWidget *titleBlock(QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // The greeting and the wordmark share one text line: both sit on the bottom of the row,
    // each as tall as one line of its font, so their baselines meet.
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    const QFont greetingFont = ShellStyle::systemFont(34, QFont::ExtraBold);
    // The trailing blank is the gap before the wordmark, since the line has no spacing.
    auto *greeting = ShellStyle::plainLabel(QStringLiteral("Willkommen bei "), greetingFont, block);
    greeting->setObjectName("greeting");
    greeting->setFixedHeight(QFontMetrics(greetingFont).height());
    line->addStretch(1);
    line->addWidget(greeting, 0, Qt::AlignBottom);
    line->addWidget(new TarnWordmark(TarnApp::leaf, 34, block), 0, Qt::AlignBottom);
    line->addStretch(1);
    column->addLayout(line);

    auto *tagline = ShellStyle::plainLabel(QStringLiteral("Papier rein. PDF fertig."),
                                           ShellStyle::systemFont(17, QFont::Medium), block);
    tagline->setObjectName("tagline");
    ShellStyle::setSecondary(tagline);
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    return block;
}

QWidget *featureLabel(const QString &title, const QString &symbol, QWidget *parent)
{
    const QFont font = ShellStyle::systemFont(12, QFont::Medium);
    const int side = QFontMetrics(font).height();
    // A capsule: the ends are half circles.
    const int height = side + 2 * 6;
    auto *capsule = new RoundedPanel(height / 2.0, parent);
    capsule->setObjectName("feature");
    capsule->setFixedHeight(height);
    capsule->setFill([](const QPalette &p) { return ShellStyle::quaternary(p, 0.6); });
    auto *row = new QHBoxLayout(capsule);
    // The margins of 6 above and below are the same ones counted in the height. If they differ,
    // icon and text no longer fit the capsule.
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(5);
    auto *icon = new QLabel(capsule);
    // As tall as the text line, so the icon never makes the row higher than the computed height.
    icon->setPixmap(symbolIcon(symbol).pixmap(QSize(side, side)));
    row->addWidget(icon);
    row->addWidget(ShellStyle::plainLabel(title, font, capsule));
    return capsule;
}

} // namespace

// Both actions are called without a check on a click, and an empty std::function throws when
// called, so each must hold a target.
WelcomeView::WelcomeView(Action start, Action skip, QWidget *parent)
    : QWidget(parent), m_start(std::move(start)), m_skip(std::move(skip))
{
    setObjectName("welcome");
    // A click on the bare background moves the keyboard focus to the page itself.
    setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    // Spacers take no layout spacing of their own; the gaps beside them are added by hand.
    column->addStretch(1);
    column->addSpacing(spacing);
    column->addWidget(new LeafTarnLogo(logoSize, this), 0, Qt::AlignHCenter);
    // Added without alignment, unlike the logo, because the block needs the whole width for its
    // own stretches.
    column->addWidget(titleBlock(this));

    m_description = ShellStyle::plainLabel(
        QStringLiteral("Scanne Papier über den Einzug deines Scanners und lege "
                       "es als PDF ab – jeder Scanvorgang wird ein eigenes "
                       "Dokument. LeafTarn stellt die Seiten gerade, überspringt "
                       "leere Rückseiten und legt auf Wunsch erkannten Text ins "
                       "PDF. Alles läuft auf diesem Computer; deine Dokumente "
                       "bleiben bei dir."),
        ShellStyle::body(), this);
    m_description->setObjectName("description");
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setMaximumWidth(descriptionWidth);
    // Never cut: as tall as its wrapped lines need.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A wrapped label needs more height the narrower it gets. The flag makes the layout ask for
    // the height that belongs to the actual width.
    policy.setHeightForWidth(true);
    m_description->setSizePolicy(policy);
    ShellStyle::setSecondary(m_description);
    // Centred by equal room on both sides, which only takes what the label leaves, so that the
    // lines wrap within the label's own width.
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    // The large factor gives the label nearly all the width until it reaches its maximum of 560.
    // In a row 900 wide the remaining 340 are then split into 170 on either side.
    descriptionRow->addWidget(m_description, 1000);
    descriptionRow->addStretch(1);
    column->addLayout(descriptionRow);

    auto *features = new QHBoxLayout;
    features->setSpacing(10);
    features->addStretch(1);
    features->addWidget(featureLabel(QStringLiteral("Scannen"), QStringLiteral("scanner"), this));
    features->addWidget(featureLabel(QStringLiteral("Freistellen"), QStringLiteral("crop"), this));
    features->addWidget(
        featureLabel(QStringLiteral("Texterkennung"), QStringLiteral("text.viewfinder"), this));
    features->addWidget(featureLabel(QStringLiteral("Ablegen"), QStringLiteral("folder"), this));
    features->addStretch(1);
    column->addLayout(features);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_skipButton = new QPushButton(QStringLiteral("Selbst einrichten"), this);
    m_skipButton->setObjectName("skip");
    m_skipButton->setFont(ShellStyle::body());
    m_skipButton->setMinimumHeight(ProminentButton::height);
    // In a dialog push buttons are auto-default, and one with the focus would take Return for
    // itself. Both buttons give this up, since Return is tied to the start button below.
    m_skipButton->setAutoDefault(false);
    // Goes through the member at the time of the click, as the constructor's parameter has been
    // moved from and is gone by then.
    connect(m_skipButton, &QPushButton::clicked, this, [this] { m_skip(); });
    buttons->addWidget(m_skipButton);
    m_startButton = new ProminentButton(QStringLiteral("Einrichtung starten"), this);
    m_startButton->setObjectName("start");
    m_startButton->setAutoDefault(false);
    connect(m_startButton, &QPushButton::clicked, this, [this] { m_start(); });
    buttons->addWidget(m_startButton);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Needs the finished start button, so it cannot move above the lines that create it.
    ShellStyle::makeDefaultAction(m_startButton, this);

    column->addSpacing(spacing);
    column->addStretch(1);
    // A fixed gap of 22 + 14 + 22 = 58 below the lower stretch. The two stretches share the height
    // above it equally, so the content is centred in the room above the footer, not in the whole
    // page.
    column->addSpacing(spacing + footerGap + spacing);
    column->addWidget(new TarnFooter(this));
}
