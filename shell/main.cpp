/*
 * Starts the program unless a running instance takes over: the instance check comes before the
 * application object is built, so a second start ends early with 0.
 */
#include "shell/LeafTarnApp.h"
#include "shell/QtTranslation.h"
#include "shell/QuitOnSignal.h"
#include "shell/SingleInstance.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("LeafTarn");
    QApplication::setApplicationName("LeafTarn");
    QApplication::setApplicationDisplayName("LeafTarn");
    QtTranslation::install();

    SingleInstance instance;
    if (instance.handOverToRunning())
        return 0;
    // A refused listen means another LeafTarn started just now; without any socket, run alone.
    if (!instance.listen() && instance.handOverToRunning())
        return 0;

    QuitOnSignal quitOnSignal;
    LeafTarnApp leafTarn;
    // Connected before launch and the event loop, so a request from a later start finds its
    // receiver.
    QObject::connect(&instance, &SingleInstance::reopenRequested, &leafTarn, &LeafTarnApp::reopen);
    leafTarn.launch();
    return app.exec();
}
