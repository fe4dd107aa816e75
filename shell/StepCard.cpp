/*
 * Assembles a card of fixed width in its constructor: the picture on top, below it the badge
 * beside the title, then the wrapped text. The card keeps just the number and the picture for its
 * getters; the labels are reached through their object names or left to Qt's ownership.
 */
#include "shell/StepCard.h"

#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StepCard::StepCard(int number, const QString &title, const QString &text, QWidget *picture,
                   QWidget *parent)
    : RoundedPanel(12, parent), m_number(number), m_picture(picture)
{
    setFill([](const QPalette &p) { return ShellStyle::primary(p, 0.05); });
    setFixedWidth(cardWidth);
    // Lets a card with little text grow in height, so that cards in one row can end up equally
    // tall.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);

    // Used straight away, so it must not be null. Its size is forced to the width between the
    // paddings, 196 - 2 * 14 = 168, by 120.
    picture->setParent(this);
    picture->setObjectName("picture");
    picture->setFixedSize(cardWidth - 2 * padding, pictureHeight);
    column->addWidget(picture);

    // A radius of half the side turns the square into a circle: 11 for a side of 22.
    auto *badge = new RoundedPanel(badgeSide / 2.0, this);
    badge->setObjectName("badge");
    badge->setFill(&accentColor);
    badge->setFixedSize(badgeSide, badgeSide);
    auto *badgeText = new QLabel(QString::number(number), badge);
    badgeText->setObjectName("badgeText");
    badgeText->setFont(ShellStyle::caption(QFont::Bold));
    badgeText->setAlignment(Qt::AlignCenter);
    badgeText->setGeometry(0, 0, badgeSide, badgeSide);
    QPalette white = badgeText->palette();
    // A QLabel draws its text in the WindowText role, so changing that one colour is enough.
    white.setColor(QPalette::WindowText, Qt::white);
    badgeText->setPalette(white);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName("title");
    titleLabel->setFont(ShellStyle::headline());
    titleLabel->setTextFormat(Qt::PlainText);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addWidget(titleLabel, 1, Qt::AlignVCenter);
    column->addLayout(row);

    auto *textLabel = new QLabel(text, this);
    textLabel->setObjectName("text");
    textLabel->setFont(ShellStyle::callout());
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    ShellStyle::setSecondary(textLabel);
    column->addWidget(textLabel);
    // Gathers spare height at the bottom, so pictures and titles stay level across cards whose
    // texts differ in length.
    column->addStretch(1);
}
