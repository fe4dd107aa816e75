#pragma once

#include "platform/AppBundle.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

// What the update manager takes from the running program and the system. The defaults are the
// real ones; tests replace them.
struct UpdateEnvironment {
    UpdateEnvironment();

    std::chrono::milliseconds firstCheckDelay{8000};
    std::chrono::milliseconds checkInterval{std::chrono::hours(12)};
    // The automatic check loop runs; off when LEAFTARN_NO_UPDATE_CHECKS is set.
    bool automaticLoop;
    // The running program's bundle: its identifier and where an update goes.
    AppBundle runningBundle;
    // The running system's version ("12" on Debian 12).
    QString systemVersion;
    // The process the swap script waits for.
    qint64 processId;
    // Plain http to 127.0.0.1 and ::1 is followed too (tests only); otherwise https alone.
    bool allowLoopbackHttp = false;
    std::chrono::milliseconds quitDelay{600};
    // Opens an address in the user's browser.
    std::function<void(const QUrl &)> openUrl;
    // Asks the program to quit.
    std::function<void()> terminate;
};
