#pragma once

#include "tests/support/UpdateFixture.h"

#include <QList>
#include <QString>
#include <functional>

// Brings an update fixture's manager into each state the update window shows.
namespace UpdateScenes {

enum class Scene {
    idle,
    checking,
    upToDate,
    available,
    availableWithoutNotes,
    failed,
    failedWithRelease,
    downloading,
    installing,
};

QList<Scene> all();
QString name(Scene scene);

// Notes of the releases offered; long enough to scroll in the update window.
QString longNotes();

// Brings f's manager to scene and calls reached at that moment (the manager may move on
// afterwards: a check ends, an installation fails its verification, a download is cancelled).
// False when the scene was not reached.
bool bring(UpdateFixture &f, Scene scene, const std::function<void()> &reached);

} // namespace UpdateScenes
