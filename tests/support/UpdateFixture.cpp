/*
 * Sets up an installed bundle, a local update server and a sleeping process that plays the running
 * program, and builds the update manager on top of them. A test usually makes a package, describes
 * it with manifestFor(), serves its bytes, offers the signed manifest and then calls checkNow().
 * The hooks in environment() record opened addresses and terminations in the fixture, so the
 * fixture must outlive its manager.
 */
#include "tests/support/UpdateFixture.h"

#include "kit/Sha256.h"
#include "tests/support/TestKeys.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace UpdatePackages;

UpdateFixture::UpdateFixture()
{
    writeBundle(installedBundle(), BundleSpec{.version = "1.4", .build = "212"}, marker());
    m_standIn.start("/bin/sleep", {"600"});
    // environment() reads the process id, which is valid only once the process has started.
    m_standIn.waitForStarted();
}

UpdateFixture::~UpdateFixture()
{
    // The manager goes first, while the process and the members its hooks write to still exist.
    m_manager.reset();
    m_standIn.kill();
    m_standIn.waitForFinished();
}

void UpdateFixture::forgetStoredKeys()
{
    UserDefaults defaults;
    defaults.remove(UpdateManager::automaticKey);
    defaults.remove(UpdateManager::notifiedKey);
}

ServiceConfiguration UpdateFixture::configuration() const
{
    return ServiceConfiguration(TarnApp::leaf, "LEAF", server.baseUrl(),
                                TestKeys::publicKey("test-p256-public.b64"));
}

UpdateEnvironment UpdateFixture::environment()
{
    UpdateEnvironment env;
    env.automaticLoop = false;
    env.runningBundle = AppBundle(installedBundle());
    env.systemVersion = "12";
    env.processId = m_standIn.processId();
    env.allowLoopbackHttp = true;
    env.quitDelay = std::chrono::milliseconds(0);
    env.openUrl = [this](const QUrl &url) { opened << url; };
    env.terminate = [this] { ++terminations; };
    return env;
}

UpdateManager &UpdateFixture::manager()
{
    return m_manager ? *m_manager : makeManager(environment());
}

UpdateManager &UpdateFixture::makeManager(UpdateEnvironment env)
{
    // Destroys the old manager before the new one is built, so two never coexist; references to
    // the old one become invalid.
    m_manager.reset();
    m_manager = std::make_unique<UpdateManager>(configuration(), env.runningBundle, env);
    return *m_manager;
}

UpdateManifest UpdateFixture::manifestFor(const QByteArray &package, const QString &version,
                                          const QString &build, const QString &fileName) const
{
    UpdateManifest m;
    m.v = 1;
    m.product = "LEAF";
    m.platform = UpdateManifest::platformName;
    m.version = version;
    m.build = build;
    m.bundleId = "de.leaftarn.LeafTarn";
    m.url = server.url("/packages/" + fileName);
    m.fileName = fileName;
    m.size = package.size();
    m.sha256 = hexStrings(Sha256::hash(package)).join(QString());
    m.notes = "Schneller scannen.";
    m.published = 1700000000;
    return m;
}

void UpdateFixture::servePackage(const UpdateManifest &manifest, const QByteArray &bytes,
                                 UpdateServer::Delivery delivery)
{
    server.serve(manifest.url.path(), {200, bytes, delivery, {}});
}

void UpdateFixture::offer(const UpdateManifest &manifest)
{
    offerPayload(QJsonDocument(manifest.toJson()).toJson(QJsonDocument::Compact), testSigner());
}

// Signs the payload bytes as given, so a test can also offer content that is no valid manifest.
void UpdateFixture::offerPayload(const QByteArray &payload, const EnvelopeSigner &signer)
{
    const QJsonObject body{{"available", true}, {"manifest", signer.envelope(payload)}};
    answer(200, QJsonDocument(body).toJson());
}

void UpdateFixture::answer(int status, const QByteArray &body)
{
    server.serve(checkPath, {status, body, UpdateServer::Delivery::whole, {}});
}

QByteArray UpdateFixture::package(const BundleSpec &spec)
{
    // The counter gives each package a folder of its own, so zip() picks up nothing from an
    // earlier one.
    const QString root = m_dir.path() + "/package-" + QString::number(++m_packages);
    writeBundle(root + "/LeafTarn.app", spec, marker());
    seal(root + "/LeafTarn.app", testSigner());
    return zip(root);
}

// True means that the check ended within 20 seconds, not that it succeeded. The wait runs the
// event loop, which the server needs to answer.
bool UpdateFixture::checkNow()
{
    QSignalSpy finished(&manager(), &UpdateManager::checkFinished);
    manager().check(true);
    return finished.wait(20000);
}

void UpdateFixture::endProgram()
{
    m_standIn.kill();
    m_standIn.waitForFinished();
}
