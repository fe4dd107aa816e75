/*
 * Small helpers shared by the views: the version text, trimming, and labels and buttons built in
 * one way. The fixed labels all go through makeLabel(), so each of them is translated alike.
 */
#include "workspace/ViewHelpers.h"

#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QToolButton>

const QString &appVersion()
{
    static const QString version = AppBundle::main().shortVersion().value_or(QStringLiteral("?"));
    return version;
}

QString trimmedOfBlanks(const QString &text)
{
    // A tab is a control character, not a space separator, so it is named separately.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    // In a text of blanks only, begin reaches end here, the second loop does not run, and the
    // result is empty.
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void noAction() {}

Label makeLabel(const QString &title, const QString &systemImage)
{
    const QByteArray key = title.toUtf8();
    return {QCoreApplication::translate("LeafTarn", key.constData()), systemImage};
}

Label scanButtonLabel()
{
    return makeLabel(QStringLiteral("Scannen"), QStringLiteral("scanner"));
}

Label rescanLabel()
{
    return makeLabel(QStringLiteral("Erneut nach Scannern suchen"),
                     QStringLiteral("arrow.clockwise"));
}

Label rotateLabel()
{
    return makeLabel(QStringLiteral("180° drehen"), QStringLiteral("rotate.right"));
}

Label deleteLabel()
{
    return makeLabel(QStringLiteral("Löschen"), QStringLiteral("trash"));
}

// The button is created without a parent, so the caller must place it in a widget or layout, or
// delete it.
QToolButton *borderlessIconButton(const QString &objectName, const Label &label,
                                  const QString &help)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    label.applyTo(button, LabelStyle::iconOnly);
    button->setToolTip(help);
    return button;
}
