#pragma once

#include "kit/UpdateManager.h"
#include "tests/support/UpdatePackages.h"
#include "tests/support/UpdateServer.h"
#include "tools/signing/EnvelopeSigner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

// An update manager for an installed bundle 1.4 (212) in a temporary install folder, talking
// to a loopback update service signed with the test key. Nothing is opened in a browser and
// nothing quits: the swap script waits for a stand-in process that only endProgram() ends, so a
// test sees the script waiting before the swap.
class UpdateFixture {
public:
    UpdateFixture();
    ~UpdateFixture();

    static constexpr const char *checkPath = "/api/update/LEAF";
    // Removes what earlier managers stored in the user defaults.
    static void forgetStoredKeys();

    QString installedBundle() const { return m_dir.path() + "/install/LeafTarn.app"; }
    // Where the installed or the new bundle's program writes its version when started (its
    // environment goes to UpdatePackages::environmentFile of it).
    QString marker() const { return m_dir.path() + "/marker"; }
    ServiceConfiguration configuration() const;
    // The test environment: no loop, loopback http allowed, the stand-in process.
    UpdateEnvironment environment();

    UpdateManager &manager();
    UpdateManager &makeManager(UpdateEnvironment environment);

    // A manifest for package bytes served under /packages/<fileName>.
    UpdateManifest manifestFor(const QByteArray &package, const QString &version = "1.5",
                               const QString &build = "3",
                               const QString &fileName = "LeafTarn-1.5.zip") const;
    void servePackage(const UpdateManifest &manifest, const QByteArray &bytes,
                      UpdateServer::Delivery delivery = UpdateServer::Delivery::whole);
    // The service offers this manifest, its JSON signed by signer.
    void offer(const UpdateManifest &manifest);
    void offerPayload(const QByteArray &payload, const EnvelopeSigner &signer);
    void answer(int status, const QByteArray &body);

    // A sealed bundle spec zipped as "LeafTarn.app".
    QByteArray package(const UpdatePackages::BundleSpec &spec = {});
    // Runs a user-initiated check to its end.
    bool checkNow();
    // Ends the stand-in for the running program, as quitting after terminate would.
    void endProgram();

    UpdateServer server;
    QList<QUrl> opened;
    int terminations = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_standIn;
    std::unique_ptr<UpdateManager> m_manager;
    int m_packages = 0;
};
