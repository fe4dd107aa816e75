/*
 * Drives a real update manager into a chosen state by choosing what the fixture's server answers.
 * bring() prepares the answer, starts a check or an installation, confirms the state and calls
 * reached while it holds. Lasting states simply stay; checking, downloading and installing are
 * passing ones, so bring() calls reached in the middle and then waits for the operation to end.
 */
#include "tests/support/UpdateScenes.h"

#include <QSignalSpy>

namespace UpdateScenes {

namespace {

using Kind = UpdateManager::State::Kind;

constexpr int waitMs = 20000;

// Waits until the manager's state satisfies done.
bool waitFor(UpdateManager &manager, const std::function<bool(const UpdateManager::State &)> &done)
{
    QSignalSpy changed(&manager, &UpdateManager::stateChanged);
    // The current state is tested before any waiting. The time limit starts anew with each change,
    // so the whole wait can exceed waitMs.
    while (!done(manager.state())) {
        if (!changed.wait(waitMs))
            return false;
    }
    return true;
}

UpdateManifest offerRelease(UpdateFixture &f, const QString &notes,
                            UpdateServer::Delivery delivery = UpdateServer::Delivery::whole,
                            bool damaged = false)
{
    const QByteArray bytes = f.package();
    UpdateManifest m = f.manifestFor(bytes);
    m.notes = notes;
    // Only the manifest's digest is spoilt; the served bytes stay intact, so the download itself
    // completes.
    if (damaged)
        m.sha256 = QString(64, '0');
    f.servePackage(m, bytes, delivery);
    f.offer(m);
    return m;
}

} // namespace

// Kept by hand: a new Scene has to be added here as well as in name() and bring().
QList<Scene> all()
{
    return {Scene::idle,
            Scene::checking,
            Scene::upToDate,
            Scene::available,
            Scene::availableWithoutNotes,
            Scene::failed,
            Scene::failedWithRelease,
            Scene::downloading,
            Scene::installing};
}

QString name(Scene scene)
{
    switch (scene) {
    case Scene::idle:
        return "idle";
    case Scene::checking:
        return "checking";
    case Scene::upToDate:
        return "up-to-date";
    case Scene::available:
        return "available";
    case Scene::availableWithoutNotes:
        return "available-without-notes";
    case Scene::failed:
        return "failed";
    case Scene::failedWithRelease:
        return "failed-with-release";
    case Scene::downloading:
        return "downloading";
    case Scene::installing:
        return "installing";
    }
    return {};
}

// A heading and twelve bullets, 13 lines without a final newline.
QString longNotes()
{
    QStringList lines = {"Neu in dieser Version:"};
    for (int i = 1; i <= 12; ++i)
        lines << QString("• Verbesserung %1: Stapel werden schneller eingelesen und "
                         "zuverlässiger in Dokumente getrennt.")
                     .arg(i);
    return lines.join('\n');
}

bool bring(UpdateFixture &f, Scene scene, const std::function<void()> &reached)
{
    UpdateManager &manager = f.manager();
    switch (scene) {
    case Scene::idle:
        reached();
        return true;
    case Scene::checking: {
        f.answer(404, {});
        QSignalSpy finished(&manager, &UpdateManager::checkFinished);
        manager.check(true);
        // check() has to enter the state before it returns. The reply cannot be handled until the
        // event loop runs, so reached still sees the check under way.
        if (manager.state().kind != Kind::checking)
            return false;
        reached();
        return finished.wait(waitMs);
    }
    case Scene::upToDate:
        // The manager takes a 404 from the check address as having no newer release.
        f.answer(404, {});
        if (!f.checkNow() || manager.state().kind != Kind::upToDate)
            return false;
        reached();
        return true;
    case Scene::available:
    case Scene::availableWithoutNotes:
        offerRelease(f, scene == Scene::available ? longNotes() : QString());
        if (!f.checkNow() || manager.state().kind != Kind::available)
            return false;
        reached();
        return true;
    case Scene::failed:
    case Scene::failedWithRelease:
        // A first successful check leaves a release available; the 503 then replaces the offer at
        // the same address and makes the second check fail.
        if (scene == Scene::failedWithRelease) {
            offerRelease(f, "Schneller scannen.");
            if (!f.checkNow() || !manager.available())
                return false;
        }
        f.answer(503, {});
        if (!f.checkNow() || manager.state().kind != Kind::failed)
            return false;
        reached();
        return true;
    case Scene::downloading: {
        // The server sends half the package and keeps the connection open, so the download shows
        // progress but cannot finish.
        offerRelease(f, "Schneller scannen.", UpdateServer::Delivery::stalled);
        if (!f.checkNow())
            return false;
        manager.install();
        // Stops at the first progress or on leaving the download; the state test after it tells
        // the two apart.
        if (!waitFor(manager,
                     [](const UpdateManager::State &s) {
                         return s.kind != Kind::downloading || s.fraction > 0;
                     }) ||
            manager.state().kind != Kind::downloading)
            return false;
        reached();
        // Cancelling ends in the failed state, and waiting for it leaves no download running for
        // the next scene.
        manager.cancelDownload();
        return waitFor(manager,
                       [](const UpdateManager::State &s) { return s.kind == Kind::failed; });
    }
    case Scene::installing: {
        // The package fails its digest after the download, so nothing is swapped.
        offerRelease(f, "Schneller scannen.", UpdateServer::Delivery::whole, true);
        if (!f.checkNow())
            return false;
        bool seen = false;
        // reached is called from inside the signal, since the state may be gone by the time a
        // waiting loop looks. seen limits it to one call.
        const QMetaObject::Connection c =
            QObject::connect(&manager, &UpdateManager::stateChanged, [&] {
                if (!seen && manager.state().kind == Kind::installing) {
                    seen = true;
                    reached();
                }
            });
        manager.install();
        const bool ended =
            waitFor(manager, [](const UpdateManager::State &s) { return s.kind == Kind::failed; });
        // The lambda refers to locals of this call, while the manager lives on and may emit again.
        QObject::disconnect(c);
        return seen && ended;
    }
    }
    return false;
}

} // namespace UpdateScenes
