/*
 * Fills the settings for updating from the live process: environment, bundle, system version,
 * process id, browser and quit call.
 */
#include "kit/UpdateEnvironment.h"

#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QSysInfo>

// Setting the variable turns the loop off even when its value is empty.
UpdateEnvironment::UpdateEnvironment()
    : automaticLoop(!qEnvironmentVariableIsSet("LEAFTARN_NO_UPDATE_CHECKS")),
      runningBundle(AppBundle::main()), systemVersion(QSysInfo::productVersion()),
      processId(QCoreApplication::applicationPid()), openUrl(UrlOpener::open),
      terminate([] { QCoreApplication::quit(); })
{
}
