#include "platform/UrlOpener.h"

#include "platform/ProcessEnvironment.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>

namespace UrlOpener {

bool open(const QUrl &url)
{
    // An absolute URL begins with its scheme, so it cannot pass for an option.
    if (!url.isValid() || url.isRelative())
        return false;
    const QProcessEnvironment env = ProcessEnvironment::atStart();
    const QString opener = QStandardPaths::findExecutable(
        "xdg-open", env.value("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    return !ProcessEnvironment::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace UrlOpener
