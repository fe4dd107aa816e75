/*
 * Turns key sequences into German text in three steps: shortcutText splits a sequence into chords,
 * chordText lists a chord's modifiers, and keyName names its key. The functions keep no state, and
 * withShortcut appends the result to a help text in brackets.
 */
#include "workspace/ShortcutText.h"

#include <QStringList>

namespace {

QString keyName(int key)
{
    switch (key) {
    case Qt::Key_Space:
        return QStringLiteral("Leertaste");
    case Qt::Key_Escape:
        return QStringLiteral("Esc");
    case Qt::Key_Return:
        // Return is the main key and Enter the one on the keypad; Qt tells them apart, so they get
        // different names.
        return QStringLiteral("Eingabe");
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Backspace:
        return QStringLiteral("Rücktaste");
    case Qt::Key_Delete:
        return QStringLiteral("Entf");
    case Qt::Key_Insert:
        return QStringLiteral("Einfg");
    case Qt::Key_Home:
        return QStringLiteral("Pos1");
    case Qt::Key_End:
        return QStringLiteral("Ende");
    case Qt::Key_PageUp:
        return QStringLiteral("Bild auf");
    case Qt::Key_PageDown:
        return QStringLiteral("Bild ab");
    case Qt::Key_Left:
        return QStringLiteral("Links");
    case Qt::Key_Right:
        return QStringLiteral("Rechts");
    case Qt::Key_Up:
        return QStringLiteral("Hoch");
    case Qt::Key_Down:
        return QStringLiteral("Runter");
    default:
        // Letters, digits, punctuation and function keys read the same in German.
        return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

// The modifiers come in a fixed order, with the key last: Ctrl+Alt+PageUp gives "Strg+Alt+Bild
// auf". Other modifiers, such as the keypad flag, are left out.
QString chordText(QKeyCombination chord)
{
    QStringList parts;
    const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
    if (mods & Qt::ControlModifier)
        parts << QStringLiteral("Strg");
    if (mods & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (mods & Qt::ShiftModifier)
        parts << QStringLiteral("Umschalt");
    if (mods & Qt::MetaModifier)
        parts << QStringLiteral("Meta");
    parts << keyName(chord.key());
    return parts.join(u'+');
}

} // namespace

// Ctrl+K followed by Ctrl+C gives "Strg+K, Strg+C"; an empty sequence gives an empty text.
QString shortcutText(const QKeySequence &shortcut)
{
    QStringList chords;
    for (int i = 0; i < shortcut.count(); ++i)
        chords << chordText(shortcut[i]);
    return chords.join(QStringLiteral(", "));
}

QString withShortcut(const QString &help, const QKeySequence &shortcut)
{
    return help + QStringLiteral(" (") + shortcutText(shortcut) + u')';
}
