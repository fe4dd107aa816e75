#pragma once

#include "workspace/Label.h"

#include <QString>

class QToolButton;

// The short version of the running application, read from its bundle once; "?" when the
// bundle does not say.
const QString &appVersion();

// The text without blanks (spaces of any width) and tabs at either end; line breaks stay.
QString trimmedOfBlanks(const QString &text);

// The action that does nothing.
void noAction();

// A label of the title (translated when the application supplies a translation) and the
// named symbol.
Label makeLabel(const QString &title, const QString &systemImage);
// "Scannen" with "scanner".
Label scanButtonLabel();
// "Erneut nach Scannern suchen" with "arrow.clockwise".
Label rescanLabel();
// "180° drehen" with "rotate.right".
Label rotateLabel();
// "Löschen" with "trash".
Label deleteLabel();

// A borderless button showing only the label's symbol, the title kept as its accessible name,
// with its help text. It takes no keyboard focus, so clicking it leaves the focus where it was.
QToolButton *borderlessIconButton(const QString &objectName, const Label &label,
                                  const QString &help);
