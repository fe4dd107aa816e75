// UpdateManager: download, verification and the bundle swap.

#include "kit/NetworkErrorText.h"
#include "kit/SwapScript.h"
#include "kit/UiLanguage.h"
#include "kit/UpdateError.h"
#include "kit/UpdateManager.h"
#include "kit/UpdateText.h"
#include "kit/UpdateVerifier.h"
#include "platform/ProcessEnvironment.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Like the platform's loaders: a download that receives nothing for a minute fails.
constexpr int downloadIdleTimeoutMs = 60000;

// A new folder for this user alone; nullopt and the reason when it cannot be made or exists.
std::optional<QString> makeWorkFolder(QString *reason)
{
    const QString parent = QDir::tempPath();
    const QString path =
        parent + "/TarnKit-Update-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // mkdir() sets the mode at creation and fails when the path exists, so the folder is at no
    // time open to other users and an existing one is not taken over.
    if (QDir().mkpath(parent) && ::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return path;
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    *reason =
        localizedText(QString("Der Ordner „%1“ kann nicht angelegt werden (%2).").arg(path, why),
                      QString("The folder “%1” cannot be created (%2).").arg(path, why));
    return std::nullopt;
}

} // namespace

// Starts a chain in which each step begins when the one before has ended: download() into a
// private folder, verify() on a worker thread, launchSwapScript(), then quitting. A failure in
// these steps goes through failInstall(), which leaves m_available alone, so install() can be
// called again.
void UpdateManager::install()
{
    if (!m_available || m_state.kind == State::Kind::installing ||
        m_state.kind == State::Kind::downloading)
        return;
    if (m_shouldInstall && !m_shouldInstall())
        return;
    // A copy, because the later steps run after this call has returned; download and verification
    // then refer to the same release whatever happens to m_available.
    const UpdateManifest m = *m_available;

    const QString app = m_environment.runningBundle.path();
    const QFileInfo bundle(app);
    // Replacing the bundle takes write access to it and to the folder that holds it. An app in a
    // folder owned by root, started by an ordinary user, goes the manual way.
    if (app.isEmpty() || !QFileInfo(bundle.absolutePath()).isWritable() || !bundle.isWritable()) {
        locationNotUsable(m);
        return;
    }

    // Set before the work begins: from here a second install() returns early, new checks are
    // refused, and a check still under way drops its result.
    setState(State::downloading(0));
    QString reason;
    const auto work = makeWorkFolder(&reason);
    if (!work) {
        failInstall(reason);
        return;
    }
    const QString target = *work + '/' + m.fileName;
    download(m.url, target, [this, m, target, work = *work](std::optional<QString> error) {
        if (error) {
            failInstall(*error);
            return;
        }
        setState(State::installing());
        verify(m, target, work);
    });
}

// Hands the package to the browser instead. The state still becomes failed, since nothing has been
// installed and the text must tell the user what to do.
void UpdateManager::locationNotUsable(const UpdateManifest &manifest)
{
    if (isFollowable(manifest.url))
        m_environment.openUrl(manifest.url);
    setState(State::failed(localizedText(
        "Die App darf sich an ihrem Ort nicht selbst ersetzen. Das Paket wird im Browser geladen "
        "– bitte von Hand installieren.",
        "The app is not allowed to replace itself where it is. The package opens in your "
        "browser – please install it by hand.")));
}

void UpdateManager::failInstall(const QString &text)
{
    setState(State::failed(UpdateText::updateFailed(text)));
}

void UpdateManager::cancelDownload()
{
    if (!m_downloadReply)
        return;
    // Set before abort(), which can emit finished() before it returns. The finished handler passes
    // the flag to networkErrorText(), which can then tell a cancelled download from a broken
    // connection.
    m_downloadCancelled = true;
    m_downloadReply->abort();
}

// Fetches url into target and reports through done: nullopt on success, otherwise the text to
// show. When target cannot be opened, done runs before this call returns; otherwise it runs from
// the finished handler.
void UpdateManager::download(const QUrl &url, const QString &target,
                             std::function<void(std::optional<QString>)> done)
{
    // QSaveFile puts the file at target on commit(), so an interrupted download leaves no partial
    // package there. It is shared because the handlers below outlive this call.
    auto file = std::make_shared<QSaveFile>(target);
    if (!SaveFile::openForWriting(*file)) {
        done(file->errorString());
        return;
    }
    QNetworkRequest request(url);
    // Qt holds each redirect until redirectAllowed() is emitted, so every hop has to pass
    // isFollowable(), not just the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(downloadIdleTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_downloadReply = reply;
    m_downloadCancelled = false;
    auto writeFailed = std::make_shared<bool>(false);
    auto refusedRedirect = std::make_shared<std::optional<int>>();

    const auto status = [reply] {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    };
    connect(reply, &QNetworkReply::redirected, this,
            [this, reply, status, refusedRedirect](const QUrl &to) {
                if (isFollowable(to)) {
                    emit reply->redirectAllowed();
                } else {
                    *refusedRedirect = status().toInt();
                    // The status is stored before the abort because the finished handler reports
                    // it: a 302 to an address that is not followable ends as "HTTP 302".
                    reply->abort();
                }
            });
    // Progress from the bytes as they arrive: Qt's own progress signal holds back early reports.
    auto received = std::make_shared<qint64>(0);
    connect(
        reply, &QNetworkReply::readyRead, this, [this, reply, status, file, writeFailed, received] {
            const QByteArray bytes = reply->readAll();
            // The body of an error page is read but not written, which keeps it out of the package
            // and out of the progress.
            if (status().toInt() != 200)
                return;
            if (!*writeFailed && file->write(bytes) != bytes.size())
                *writeFailed = true;
            *received += bytes.size();
            // Without a Content-Length the total is 0 and no progress is reported. With 5,000,000
            // of 20,000,000 bytes received the fraction is 0.25; min() caps it at 1 should more
            // arrive than announced.
            const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // A report after the download has moved on is dropped.
            if (total > 0 && m_state.kind == State::Kind::downloading)
                setState(State::downloading(std::min(1.0, double(*received) / double(total))));
        });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, status, file, writeFailed, refusedRedirect, done] {
                reply->deleteLater();
                m_downloadReply = nullptr;
                const QVariant code = status();
                // The order picks the most telling cause. Aborting a refused redirect also sets a
                // network error, and so does a status such as 404, so both are handled before
                // reply->error().
                if (*refusedRedirect) {
                    done(UpdateError::server("HTTP " + QString::number(**refusedRedirect))
                             .description());
                } else if (code.isValid() && code.toInt() != 200) {
                    done(
                        UpdateError::server("HTTP " + QString::number(code.toInt())).description());
                } else if (reply->error() != QNetworkReply::NoError) {
                    done(networkErrorText(*reply, m_downloadCancelled));
                } else if (!code.isValid()) {
                    done(UpdateError::server("HTTP 0").description());
                } else if (*writeFailed || !file->commit()) {
                    // Reached after a failed write, where commit() is skipped, or when commit()
                    // itself fails.
                    done(file->errorString());
                } else {
                    done(std::nullopt);
                }
            });
}

// Verifies on a pool thread, so the GUI stays responsive, and returns the outcome as a queued
// call, because state changes and launchSwapScript() belong on the GUI thread. An empty failure
// text stands for success.
void UpdateManager::verify(const UpdateManifest &manifest, const QString &package,
                           const QString &work)
{
    const UpdateVerifier::Input input{package, manifest, work, m_configuration.publicKey,
                                      m_environment.runningBundle.identifier()};
    // Guarded, because the manager can be destroyed while the worker is busy; the pointer then
    // turns null.
    QPointer<UpdateManager> self(this);
    QThreadPool::globalInstance()->start([self, input] {
        QString bundle;
        QString failure;
        // Exceptions become text here, since they must not leave the pool task. UpdateError
        // derives from std::exception and so has to be caught first.
        try {
            bundle = UpdateVerifier::prepareUpdate(input);
        } catch (const UpdateError &e) {
            failure = e.description();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, bundle, failure, work = input.workFolder] {
                if (!self)
                    return;
                if (!failure.isEmpty()) {
                    self->failInstall(failure);
                    return;
                }
                self->launchSwapScript(self->m_environment.runningBundle.path(), bundle, work);
            },
            Qt::QueuedConnection);
    });
}

// Writes the script, starts it detached and then quits. The script waits for this process to end,
// so it has to be started first. It receives, in this order, the process id as $1, the old bundle,
// the new bundle, the backup path and the work folder; the script's text must agree with that.
void UpdateManager::launchSwapScript(const QString &oldBundle, const QString &newBundle,
                                     const QString &work)
{
    const QString label = m_available ? m_available->label() : QStringLiteral("?");
    QSaveFile script(work + '/' + SwapScript::fileName);
    // commit() has to come before the start, because the script is not at its final path until
    // then. The chain stops at the first step that fails, and errorString() gives its reason.
    if (!SaveFile::openForWriting(script) ||
        script.write(SwapScript::text(m_configuration.productCode, label).toUtf8()) < 0 ||
        !script.commit()) {
        failInstall(script.errorString());
        return;
    }
    // The script and the program it starts again get the environment this one was started with.
    if (const auto error = ProcessEnvironment::startDetached(
            "/bin/sh", {script.fileName(), QString::number(m_environment.processId), oldBundle,
                        newBundle, SwapScript::backupPath(oldBundle), work})) {
        failInstall(*error);
        return;
    }
    // The event loop runs on during the delay with the state still installing, so neither a check
    // nor a second installation can start.
    QTimer::singleShot(m_environment.quitDelay, this, [this] { m_environment.terminate(); });
}
