/*
 * Runs update checks over HTTP and keeps their outcome as state that signals announce. A timer or
 * a caller leads into startCheck(), which sets the state to checking and sends one request. When
 * the reply finishes, fetchResult() turns it into a manifest, an error or neither, and
 * finishCheck() derives the next state from that. m_state also keeps checks and installations
 * apart: no check starts while one of them runs, and a check's result is dropped once an
 * installation has taken over the state. An accepted newer release waits in m_available for
 * install().
 */
#include "kit/UpdateManager.h"

#include "kit/NetworkErrorText.h"
#include "kit/SignedEnvelope.h"
#include "kit/UpdateError.h"
#include "kit/UpdateText.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <limits>

namespace {

// Qt restarts this timeout whenever bytes move, so it limits silence on the line, not the length
// of the whole check.
constexpr int checkTimeoutMs = 20000;

// One plain file name: no folder, no "." or "..", no control characters.
bool isPlainFileName(const QString &name)
{
    // The name is later appended to the work folder's path, where a slash or ".." could lead
    // outside it: "../x" is refused, "App-1.4.tar.gz" passes.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

UpdateManager::UpdateManager(const ServiceConfiguration &configuration, const AppBundle &bundle,
                             UpdateEnvironment environment, QObject *parent)
    : QObject(parent), m_configuration(configuration), m_environment(std::move(environment)),
      m_network(new QNetworkAccessManager(this)),
      m_currentVersion(bundle.shortVersion().value_or("0")),
      m_currentBuild(bundle.build().value_or(QString()))
{
    // Loaded straight into the member; setAutomaticChecks() would emit a signal and write the
    // value back.
    m_automaticChecks = m_defaults.boolValue(automaticKey, true);
    if (m_environment.automaticLoop)
        scheduleAutomaticCheck(m_environment.firstCheckDelay);
}

UpdateManager::~UpdateManager() = default;

// Emits even when the state is the same as before. The member is set first, so directly connected
// slots, which run inside this call, read the new state.
void UpdateManager::setState(const State &state)
{
    m_state = state;
    emit stateChanged();
}

void UpdateManager::setAvailable(const std::optional<UpdateManifest> &manifest)
{
    m_available = manifest;
    emit availableChanged();
}

void UpdateManager::setLastCheck(const std::optional<QDateTime> &time)
{
    m_lastCheck = time;
    emit lastCheckChanged();
}

void UpdateManager::setAutomaticChecks(bool on)
{
    m_automaticChecks = on;
    emit automaticChecksChanged();
    m_defaults.setBool(automaticKey, m_automaticChecks);
}

QString UpdateManager::currentLabel() const
{
    return UpdateManifest::label(m_currentVersion, m_currentBuild);
}

bool UpdateManager::isBusy() const
{
    return m_state.kind == State::Kind::checking || m_state.kind == State::Kind::downloading ||
           m_state.kind == State::Kind::installing;
}

void UpdateManager::openUpdateWindow(UpdateManager *manager)
{
    emit manager->windowRequested();
}

void UpdateManager::showWindow()
{
    openUpdateWindow(this);
    if (m_state.kind == State::Kind::installing || m_state.kind == State::Kind::downloading)
        return;
    // Runs from the event loop, after the slots directly connected to windowRequested().
    // startCheck() tests isBusy() again at that time.
    QTimer::singleShot(0, this, [this] { check(true); });
}

void UpdateManager::scheduleAutomaticCheck(std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, this, &UpdateManager::runAutomaticCheck);
}

// Keeps the loop alive with one pending timer: when a check starts, next runs from its finished
// handler, otherwise at once. With automatic checks switched off the timer goes on ticking, so
// switching them on takes effect at the next tick.
void UpdateManager::runAutomaticCheck()
{
    const auto next = [this] { scheduleAutomaticCheck(m_environment.checkInterval); };
    if (!m_automaticChecks || !startCheck(false, next))
        next();
}

void UpdateManager::check(bool userInitiated)
{
    startCheck(userInitiated, {});
}

QUrl UpdateManager::checkUrl() const
{
    QUrl url = m_configuration.serviceUrl("api/update/" + m_configuration.productCode);
    QUrlQuery query;
    query.addQueryItem("platform", UpdateManifest::platformName);
    query.addQueryItem("version", m_currentVersion);
    query.addQueryItem("build", m_currentBuild);
    url.setQuery(query);
    return url;
}

// Returns false, without ever calling done, while a check, download or installation runs. After
// true, done is called from the finished handler whatever the result, which the automatic loop
// relies on.
bool UpdateManager::startCheck(bool userInitiated, std::function<void()> done)
{
    if (isBusy())
        return false;
    setState(State::checking());
    QNetworkRequest request(checkUrl());
    request.setTransferTimeout(checkTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated, done] {
        reply->deleteLater();
        // The result is applied before checkFinished() goes out, so its listeners find the final
        // state.
        finishCheck(userInitiated, fetchResult(*reply));
        if (done)
            done();
        emit checkFinished();
    });
    return true;
}

// Sorts a finished reply into a manifest, an error text, or neither; finishCheck() treats neither
// as up to date.
UpdateManager::FetchResult UpdateManager::fetchResult(QNetworkReply &reply) const
{
    const auto failure = [](const QString &text) { return FetchResult{std::nullopt, text}; };
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, for example after a failed name lookup.
    if (!status.isValid()) {
        if (reply.error() != QNetworkReply::NoError)
            return failure(networkErrorText(reply, false));
        return failure(UpdateError::server("?").description());
    }
    // Tested before reply.error(), because Qt reports a 404 as an error too. Here it means that no
    // release is on offer.
    if (status.toInt() == 404)
        return {};
    if (status.toInt() != 200)
        return failure(
            UpdateError::server("HTTP " + QString::number(status.toInt())).description());
    if (reply.error() != QNetworkReply::NoError)
        return failure(networkErrorText(reply, false));

    QString decodingError;
    const auto answer = Answer::decode(reply.readAll(), &decodingError);
    if (!answer)
        return failure(decodingError);
    if (!answer->available || !answer->manifest)
        return {};

    const QString invalid = UpdateError::invalidSignature().description();
    // The signature comes first: decode() gets the verified payload, so no field of the manifest
    // is read before the check against publicKey.
    const auto payload = verifiedPayload(*answer->manifest, m_configuration.publicKey);
    if (!payload)
        return failure(invalid);
    // A valid signature does not say which program a release is for, so product and platform are
    // compared too. Only the manifest's product is put into upper case; productCode must already
    // be so.
    const auto m = UpdateManifest::decode(*payload);
    if (!m || m->product.toUpper() != m_configuration.productCode ||
        m->platform != UpdateManifest::platformName)
        return failure(invalid);
    // What reaches a path or the browser: one plain file name, an address we may follow.
    if (!isPlainFileName(m->fileName) || !isFollowable(m->url))
        return failure(invalid);
    const auto runningId = m_environment.runningBundle.identifier();
    // Compared only when both sides have an identifier; if either lacks one, the release passes.
    if (m->bundleId && runningId && *m->bundleId != *runningId)
        return failure(UpdateError::wrongApp().description());
    // A release that needs a newer system is no error; the check ends as up to date.
    if (m->minimumSystem && !systemSatisfies(*m->minimumSystem))
        return {};
    return {m, std::nullopt};
}

void UpdateManager::finishCheck(bool userInitiated, const FetchResult &result)
{
    // An installation started meanwhile owns the state and the held release.
    if (m_state.kind != State::Kind::checking)
        return;
    // An error leaves m_available and m_lastCheck as they were. It is shown after a user's check,
    // while an automatic one falls back to idle without a message.
    if (result.error) {
        setState(userInitiated ? State::failed(UpdateText::checkFailed(*result.error))
                               : State::idle());
        return;
    }
    setLastCheck(QDateTime::currentDateTime());
    const auto &m = result.manifest;
    int c = m ? compareVersions(m->version, m_currentVersion) : 0;
    // The build decides only between equal versions: 1.4 (213) is newer than 1.4 (212), but 1.3
    // (900) is not.
    if (m && c == 0)
        c = compareVersions(m->build, m_currentBuild);
    if (!m || c != 1) {
        setAvailable(std::nullopt);
        setState(State::upToDate());
        return;
    }
    setAvailable(m);
    setState(State::available());
    if (userInitiated)
        return;
    // Automatic checks open the window once per label: with "1.4 (212)" stored, finding it again
    // stays quiet until another label turns up. A user's check has returned above and stores
    // nothing.
    const auto notified = m_defaults.optionalString(notifiedKey);
    if (!notified || *notified != m->label()) {
        m_defaults.setString(notifiedKey, m->label());
        openUpdateWindow(this);
    }
}

QList<qint64> UpdateManager::versionComponents(const QString &text)
{
    QList<qint64> components;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text[i].isNumber()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        bool plain = true;
        while (end < text.size() && text[end].isNumber()) {
            // isNumber() also accepts characters such as "½". Such a run is still consumed and
            // counts 0, so later numbers keep their places: "1.½.3" gives 1, 0, 3.
            plain = plain && text[end] >= '0' && text[end] <= '9';
            ++end;
        }
        bool fits = false;
        const qint64 value = plain ? text.mid(i, end - i).toLongLong(&fits) : 0;
        components << (fits ? value : 0);
        i = end;
    }
    return components;
}

// Compares numbers, not text: 1.10 against 1.9 gives 1, because 10 is more than 9. 1.4 against
// 1.4.0 gives 0, because value(i, 0) fills up the shorter list.
int UpdateManager::compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> ca = versionComponents(a);
    const QList<qint64> cb = versionComponents(b);
    for (qsizetype i = 0; i < std::max(ca.size(), cb.size()); ++i) {
        const qint64 x = ca.value(i, 0);
        const qint64 y = cb.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Brings the running version to three numbers: "12" becomes "12.0.0", which satisfies a minimum of
// 12 but not one of 12.4.
bool UpdateManager::systemSatisfies(const QString &minimumSystem) const
{
    const QList<qint64> parts = versionComponents(m_environment.systemVersion);
    const QString running =
        QString("%1.%2.%3").arg(parts.value(0, 0)).arg(parts.value(1, 0)).arg(parts.value(2, 0));
    return compareVersions(running, minimumSystem) >= 0;
}

bool UpdateManager::isFollowable(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == "https")
        return true;
    if (!m_environment.allowLoopbackHttp || url.scheme() != "http")
        return false;
    // QHostAddress parses addresses and looks up no names, so "localhost" needs its own
    // comparison.
    return url.host() == "localhost" || QHostAddress(url.host()).isLoopback();
}
