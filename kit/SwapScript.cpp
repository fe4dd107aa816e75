/*
 * Builds the text of a shell script and a backup path for it. The script waits for the old process
 * for up to 3000 × 0.2 s = 10 minutes, moves the old bundle aside, copies the new one in, moves
 * the old one back if the copy fails, and then starts the program.
 */
#include "kit/SwapScript.h"

#include <QFileInfo>

namespace {

QString blanked(QString text)
{
    for (QChar &c : text) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = ' ';
    }
    return text;
}

} // namespace

QString SwapScript::text(const QString &productCode, const QString &label)
{
    // Both values land in a shell comment; a line break left in would turn the rest into a
    // command.
    return "#!/bin/sh\n# TarnKit: " + blanked(productCode) + "-Update auf " + blanked(label) +
           QStringLiteral(R"(
PID="$1"; OLD="$2"; NEW="$3"; BACKUP="$4"; WORK="$5"
i=0
while kill -0 "$PID" 2>/dev/null; do
  sleep 0.2; i=$((i+1))
  [ $i -gt 3000 ] && exit 1      # nach 10 Minuten aufgeben, die alte Version bleibt
done
rm -rf "$BACKUP"
if mv "$OLD" "$BACKUP"; then
  if cp -a "$NEW" "$OLD"; then
    rm -rf "$BACKUP"
  else
    rm -rf "$OLD"; mv "$BACKUP" "$OLD"
  fi
fi
setsid "$OLD/bin/leaftarn" </dev/null >/dev/null 2>&1 &
rm -rf "$WORK")");
}

QString SwapScript::backupPath(const QString &bundle)
{
    const QFileInfo info(bundle);
    // In the bundle's own folder, the backup can be made by a plain rename.
    return info.absolutePath() + "/." + info.fileName() + ".vor-update";
}
