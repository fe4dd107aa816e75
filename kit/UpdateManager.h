#pragma once

#include "kit/ServiceConfiguration.h"
#include "kit/UpdateAnswer.h"
#include "kit/UpdateEnvironment.h"
#include "kit/UpdateManifest.h"
#include "platform/AppBundle.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The kit's update object: checks the maker's update service for a newer release, by itself
// and when asked, and installs it. Lives on the GUI thread, where every property changes.
class UpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(UpdateManager::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<UpdateManifest> available READ available NOTIFY availableChanged)
    Q_PROPERTY(std::optional<QDateTime> lastCheck READ lastCheck NOTIFY lastCheckChanged)
    Q_PROPERTY(bool automaticChecks READ automaticChecks WRITE setAutomaticChecks NOTIFY
                   automaticChecksChanged)

public:
    // Where the update road stands.
    struct State {
        enum class Kind { downloading, failed, idle, checking, upToDate, available, installing };
        Kind kind = Kind::idle;
        double fraction = 0; // downloading: the part done, 0 to 1
        QString message;     // failed: the complete text to show

        static State idle() { return {}; }
        static State checking() { return {Kind::checking, 0, {}}; }
        static State upToDate() { return {Kind::upToDate, 0, {}}; }
        static State available() { return {Kind::available, 0, {}}; }
        static State installing() { return {Kind::installing, 0, {}}; }
        static State downloading(double fraction) { return {Kind::downloading, fraction, {}}; }
        static State failed(const QString &message) { return {Kind::failed, 0, message}; }
        bool operator==(const State &) const = default;
    };
    using Answer = UpdateAnswer;

    static constexpr const char *automaticKey = "TarnKit.updates.automatic";
    static constexpr const char *notifiedKey = "TarnKit.updates.notified";

    // Reads the running version and build from bundle and starts the automatic check loop.
    UpdateManager(const ServiceConfiguration &configuration, const AppBundle &bundle,
                  UpdateEnvironment environment = {}, QObject *parent = nullptr);
    ~UpdateManager() override;

    const ServiceConfiguration &configuration() const { return m_configuration; }
    State state() const { return m_state; }
    const std::optional<UpdateManifest> &available() const { return m_available; }
    std::optional<QDateTime> lastCheck() const { return m_lastCheck; }
    bool automaticChecks() const { return m_automaticChecks; }
    // Stores the value under automaticKey, also an unchanged one.
    void setAutomaticChecks(bool on);

    // Asked before an installation starts; false stops it.
    const std::function<bool()> &shouldInstall() const { return m_shouldInstall; }
    void setShouldInstall(std::function<bool()> hook) { m_shouldInstall = std::move(hook); }

    const QString &currentVersion() const { return m_currentVersion; }
    const QString &currentBuild() const { return m_currentBuild; }
    QString currentLabel() const;

    // One check of the update service. Returns at once; checkFinished() follows unless a
    // check, download or installation is running, which makes it do nothing.
    void check(bool userInitiated);
    // Opens the update window and, unless a download or installation runs, starts a check.
    void showWindow();
    // Downloads, verifies and swaps in the available release, then quits the program.
    void install();
    // Cancels the running package download, if any.
    void cancelDownload();
    // Asks the kit's update window to show itself for manager.
    static void openUpdateWindow(UpdateManager *manager);

    // The numbers in a version text: runs of numeric characters; a run that is no plain
    // decimal number, or does not fit, counts 0.
    static QList<qint64> versionComponents(const QString &text);
    // -1, 0 or 1; missing components count 0.
    static int compareVersions(const QString &a, const QString &b);
    bool systemSatisfies(const QString &minimumSystem) const;
    // https, or plain http to loopback when the environment allows it.
    bool isFollowable(const QUrl &url) const;

signals:
    void stateChanged();
    void availableChanged();
    void lastCheckChanged();
    void automaticChecksChanged();
    void checkFinished();
    // The update window is to be opened or brought to the front.
    void windowRequested();

private:
    struct FetchResult {
        std::optional<UpdateManifest> manifest;
        std::optional<QString> error;
    };

    void setState(const State &state);
    void setAvailable(const std::optional<UpdateManifest> &manifest);
    void setLastCheck(const std::optional<QDateTime> &time);
    bool isBusy() const;

    void scheduleAutomaticCheck(std::chrono::milliseconds delay);
    void runAutomaticCheck();
    bool startCheck(bool userInitiated, std::function<void()> done);
    QUrl checkUrl() const;
    FetchResult fetchResult(QNetworkReply &reply) const;
    void finishCheck(bool userInitiated, const FetchResult &result);

    void locationNotUsable(const UpdateManifest &manifest);
    void failInstall(const QString &text);
    void download(const QUrl &url, const QString &target,
                  std::function<void(std::optional<QString> error)> done);
    void verify(const UpdateManifest &manifest, const QString &package, const QString &work);
    void launchSwapScript(const QString &oldBundle, const QString &newBundle, const QString &work);

    ServiceConfiguration m_configuration;
    UpdateEnvironment m_environment;
    UserDefaults m_defaults;
    QNetworkAccessManager *m_network;

    State m_state;
    std::optional<UpdateManifest> m_available;
    std::optional<QDateTime> m_lastCheck;
    bool m_automaticChecks = true;
    std::function<bool()> m_shouldInstall;
    QString m_currentVersion;
    QString m_currentBuild;

    QPointer<QNetworkReply> m_downloadReply;
    bool m_downloadCancelled = false;
};
