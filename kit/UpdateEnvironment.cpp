#include "kit/UpdateEnvironment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSysInfo>

UpdateEnvironment::UpdateEnvironment()
    : automaticLoop(!qEnvironmentVariableIsSet("LEAFTARN_NO_UPDATE_CHECKS")),
      runningBundle(AppBundle::main()), systemVersion(QSysInfo::productVersion()),
      processId(QCoreApplication::applicationPid()),
      openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); }),
      terminate([] { QCoreApplication::quit(); })
{
}
