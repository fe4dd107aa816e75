/*
 * Checks the updater from a found release to the replaced and restarted app. The fixture serves a
 * package and offers its manifest, a check makes it available, and install() then downloads into a
 * new work folder, examines the package and hands over to a script that swaps the bundles once the
 * program has ended. The tests watch the manager's state, the fixture's count of requested
 * terminations, the server's request counts and the files on disk. Failures and cancelling must
 * leave the installed bundle as it was and the release still on offer.
 */
#include "kit/BundleSeal.h"
#include "kit/SwapScript.h"
#include "kit/UpdateManager.h"
#include "platform/ProcessEnvironment.h"
#include "tests/support/TestKeys.h"
#include "tests/support/UpdateFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace UpdatePackages;
using State = UpdateManager::State;

namespace {

// The tests recognise a new work folder by comparing this set before and after install(), since
// folders from failed or cancelled attempts stay behind.
QSet<QString> workFolders()
{
    const QStringList names =
        QDir(QDir::tempPath()).entryList({"TarnKit-Update-*"}, QDir::Dirs | QDir::Hidden);
    QSet<QString> paths;
    for (const QString &name : names)
        paths << QDir::tempPath() + "/" + name;
    return paths;
}

// The one work folder that is new since before.
QString newWorkFolder(const QSet<QString> &before)
{
    const QSet<QString> added = workFolders() - before;
    // Empty both when nothing was added and when several were, so callers have to check the result
    // before building paths from it.
    return added.size() == 1 ? *added.begin() : QString();
}

// Has to stand before the two texts below: constants in one file are initialised from top to
// bottom, and both are built from this one.
const QString failed = "Update fehlgeschlagen: ";
const QString damagedText =
    failed + "Das Paket ist beschädigt. Bitte später noch einmal versuchen.";
const QString notAnAppText = failed + "Das Paket enthält keine App.";

} // namespace

class TestUpdateInstall : public QObject {
    Q_OBJECT

    // Offers manifest m for bytes and runs the check that finds it.
    static bool offerAndCheck(UpdateFixture &f, const UpdateManifest &m, const QByteArray &bytes,
                              UpdateServer::Delivery delivery = UpdateServer::Delivery::whole)
    {
        // The manifest and the bytes are passed separately so that they can disagree; the check
        // does not notice, as it never loads the package.
        f.servePackage(m, bytes, delivery);
        f.offer(m);
        return f.checkNow() && f.manager().state() == State::available();
    }

private slots:
    void init() { UpdateFixture::forgetStoredKeys(); }

    // Each row names a fault that faultyPackagesFail() builds in, and the message it must end
    // with. A text ending in a colon and a space is only the beginning of the message.
    void faultyPackagesFail_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("one byte more") << "size+1" << damagedText;
        QTest::newRow("one byte less") << "size-1" << damagedText;
        QTest::newRow("a changed byte") << "changed byte" << damagedText;
        QTest::newRow("two bundles") << "two bundles" << notAnAppText;
        QTest::newRow("wrong identifier")
            << "wrong identifier" << failed + "Das Paket gehört zu einer anderen App.";
        // The manifest promises 1.5 (3). A correctly sealed bundle with another version or build
        // inside is still refused.
        QTest::newRow("older version inside") << "older version" << damagedText;
        QTest::newRow("other build inside") << "other build" << damagedText;
        QTest::newRow("broken seal")
            << "broken seal"
            << failed + "CodeSignature: Datei verändert: resources/ScannerProfiles.json";
        QTest::newRow("file added after sealing")
            << "extra file" << failed + "CodeSignature: Datei nicht versiegelt: bin/extra";
        QTest::newRow("sealed by another key")
            << "other key" << failed + "CodeSignature: Das Siegel ist nicht gültig.";
        QTest::newRow("no seal") << "no seal" << failed + "CodeSignature: Das Siegel fehlt.";
        QTest::newRow("../ entry") << "dot-dot entry" << damagedText;
        QTest::newRow("escaping link") << "escaping link" << damagedText;
        QTest::newRow("link escaping through a link") << "link through link" << damagedText;
        QTest::newRow("no bundle") << "no bundle" << notAnAppText;
        QTest::newRow("bundle one folder down") << "nested bundle" << notAnAppText;
        QTest::newRow("bundle without program") << "no program" << notAnAppText;
        QTest::newRow("not a zip name") << "tar name" << notAnAppText;
        // The rest of the message comes from the library and is left open.
        QTest::newRow("not a zip archive") << "corrupt" << failed + "libarchive: ";
        QTest::newRow("package server 404")
            << "404" << failed + "LeafTarn Update antwortet nicht wie erwartet (HTTP 404).";
    }

    // Builds a package with exactly one fault, offers it and expects the installation to stop
    // before anything is swapped. The order of the steps decides which examination meets the
    // fault: changes before sealing are covered by a valid seal, changes after it break the seal.
    void faultyPackagesFail()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        UpdateFixture f;
        QTemporaryDir dir;
        const QString app = dir.path() + "/LeafTarn.app";
        BundleSpec spec;
        if (fault == "wrong identifier")
            spec.identifier = "de.example.Other";
        if (fault == "older version")
            spec.version = "1.3";
        if (fault == "other build")
            spec.build = "2";
        writeBundle(app, spec);
        // Removed before sealing, so the seal is valid and only the missing program is wrong.
        if (fault == "no program")
            QFile::remove(app + "/bin/leaftarn");
        // “no seal” passes both branches and leaves the bundle unsealed.
        if (fault == "other key")
            seal(app, *EnvelopeSigner::fromPem(TestKeys::bytes("test-p256-other-private.pem")));
        else if (fault != "no seal")
            seal(app, testSigner());
        // Written after sealing: the file is known to the seal, but its content no longer matches.
        // The extra file below is one the seal does not know at all.
        if (fault == "broken seal")
            writeFile(app + "/resources/ScannerProfiles.json", R"({"profiles": [1]})");
        if (fault == "extra file")
            writeFile(app + "/bin/extra", "x");
        // The second bundle is sealed as well, so that their number is the only fault.
        if (fault == "two bundles") {
            writeBundle(dir.path() + "/Zweite.app", spec);
            seal(dir.path() + "/Zweite.app", testSigner());
        }
        if (fault == "no bundle")
            QDir(dir.path()).rename("LeafTarn.app", "LeafTarn");
        if (fault == "nested bundle") {
            QDir(dir.path()).mkdir("sub");
            QDir(dir.path()).rename("LeafTarn.app", "sub/LeafTarn.app");
        }

        // These entries go straight into the archive, because a folder on disk cannot hold a name
        // with “..” in it.
        QList<Entry> extra;
        // The first “..” leaves LeafTarn.app and the second the folder being unpacked into, so the
        // file would land one level above it.
        if (fault == "dot-dot entry")
            extra << Entry{"LeafTarn.app/../../boese.txt", Entry::Type::file, "x", {}, 0644};
        // Seen from LeafTarn.app/lib, two steps up reach the unpacking folder and the other three
        // go beyond it.
        if (fault == "escaping link")
            extra << Entry{
                "LeafTarn.app/lib/aussen", Entry::Type::link, {}, "../../../../..", 0777};
        if (fault == "link through link") {
            // The first link is harmless alone: from LeafTarn.app/lib, “../..” is the unpacking
            // folder itself. The second reads like LeafTarn.app/lib, but followed through the
            // first link it ends one level above that folder. Comparing path texts alone would
            // miss this.
            extra << Entry{"LeafTarn.app/lib/hier", Entry::Type::link, {}, "../..", 0777};
            extra << Entry{"LeafTarn.app/ueber", Entry::Type::link, {}, "lib/hier/..", 0777};
        }

        // The manifest is made from these same bytes, so size and content match it and the fault
        // is met only when the archive is opened.
        QByteArray bytes = fault == "corrupt" ? QByteArray(4000, 'z') : zip(dir.path(), extra);
        UpdateManifest m = f.manifestFor(
            bytes, "1.5", "3", fault == "tar name" ? "LeafTarn-1.5.tar" : "LeafTarn-1.5.zip");
        if (fault == "size+1")
            ++m.size;
        if (fault == "size-1")
            --m.size;
        // Comes after the manifest was made. Flipping one bit always changes the byte but keeps
        // the length, so the size cannot give it away.
        if (fault == "changed byte")
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
        // The check succeeds with each fault; they come to light only during the installation.
        QVERIFY(offerAndCheck(f, m, bytes));
        // Replaces the package after the check, so the release is on offer but its download fails.
        if (fault == "404")
            f.server.serve(m.url.path(), {404, "weg", UpdateServer::Delivery::whole, {}});

        const QByteArray installedInfo = readFile(f.installedBundle() + "/Info.json");
        const QSet<QString> before = workFolders();
        f.manager().install();
        QTRY_COMPARE_WITH_TIMEOUT(f.manager().state().kind, State::Kind::failed, 20000);
        QVERIFY2(f.manager().state().message.startsWith(text),
                 qPrintable(f.manager().state().message));
        // Where the full text is known, nothing may follow it.
        if (!text.endsWith(": "))
            QCOMPARE(f.manager().state().message, text);
        // The release stays on offer, so the user can try again.
        QVERIFY(f.manager().available());
        QCOMPARE(f.terminations, 0);
        QCOMPARE(readFile(f.installedBundle() + "/Info.json"), installedInfo);
        // No backup means that the swap never began.
        QVERIFY(!QFileInfo::exists(SwapScript::backupPath(f.installedBundle())));
        const QString work = newWorkFolder(before);
        QVERIFY(!work.isEmpty());
        // A failed attempt keeps its work folder with the downloaded package; with 404 there was
        // nothing to keep.
        QVERIFY(QFileInfo::exists(work + "/" + m.fileName) || fault == "404");
        QVERIFY(!QFileInfo::exists(work + "/tauschen.sh"));
        // The test's folder and the work folders both stand in the temporary folder, so this looks
        // for an escaped file beside them.
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).absoluteFilePath("../boese.txt")));
    }

    // Follows a sound package all the way: download, swap script, end of the program, swap,
    // restart and clearing up. It also checks that the restarted program gets the environment this
    // process was started with, not the one it has by then.
    void goodPackageReplacesTheBundle()
    {
        UpdateFixture f;
        const QByteArray bytes = f.package();
        const UpdateManifest m = f.manifestFor(bytes);
        QVERIFY(offerAndCheck(f, m, bytes));

        // Variables changed after the start, as the SANE set-up does, stay this process's own.
        const QProcessEnvironment start = ProcessEnvironment::atStart();
        const QStringList changed{"LD_LIBRARY_PATH", "LEAFTARN_NO_UPDATE_CHECKS",
                                  "LEAFTARN_NACH_DEM_START"};
        // The test needs one variable that existed at the start and one that did not, to cover
        // both a changed and an added one.
        QVERIFY(start.contains("LEAFTARN_NO_UPDATE_CHECKS"));
        QVERIFY(!start.contains("LEAFTARN_NACH_DEM_START"));
        // A failing QCOMPARE returns from the function early; the guard restores the variables
        // even then, so later tests are not affected.
        const auto restore = qScopeGuard([&] {
            for (const QString &name : changed) {
                if (start.contains(name))
                    qputenv(name.toLatin1().constData(), start.value(name).toLocal8Bit());
                else
                    qunsetenv(name.toLatin1().constData());
            }
        });
        ProcessEnvironment::set("LD_LIBRARY_PATH", f.installedBundle() + "/lib/leaftarn/sane");
        qputenv("LEAFTARN_NO_UPDATE_CHECKS", "nach dem Start");
        qputenv("LEAFTARN_NACH_DEM_START", "1");

        const QSet<QString> before = workFolders();
        QSignalSpy states(&f.manager(), &UpdateManager::stateChanged);
        f.manager().install();
        QTRY_COMPARE_WITH_TIMEOUT(f.terminations, 1, 20000);
        QCOMPARE(f.manager().state(), State::installing());
        const QString work = newWorkFolder(before);
        QVERIFY(!work.isEmpty());
        // In Qt's permission flags these bits stand for group and others, so only the owner may
        // enter the folder.
        QCOMPARE(QFileInfo(work).permissions() & 0x0077, 0);
        QVERIFY(readFile(work + "/tauschen.sh")
                    .startsWith("#!/bin/sh\n# TarnKit: LEAF-Update auf 1.5 (3)\n"));
        // The script waits for the program to end.
        QCOMPARE(AppBundle(f.installedBundle()).shortVersion(), std::optional<QString>("1.4"));
        QVERIFY(!QFileInfo::exists(f.marker()));

        // Up to here the script has only waited; this lets it go on with the swap.
        f.endProgram();
        // The marker is written by the restarted program, so its content shows that the new
        // version really ran.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(f.marker()), QByteArray("1.5"), 20000);
        const QStringList relaunched =
            QString::fromLocal8Bit(readFile(environmentFile(f.marker()))).split('\n');
        for (const QString &name : changed) {
            // The anchor and the equals sign keep out variables whose names merely contain this
            // one.
            const QStringList lines = relaunched.filter(QRegularExpression("^" + name + "="));
            // A variable known at the start must appear once with its old value, an added one not
            // at all.
            QCOMPARE(lines, start.contains(name) ? QStringList{name + "=" + start.value(name)}
                                                 : QStringList());
        }
        const AppBundle installed(f.installedBundle());
        QCOMPARE(installed.shortVersion(), std::optional<QString>("1.5"));
        QCOMPARE(installed.build(), std::optional<QString>("3"));
        // The result holds an error if there is one, so an empty one means that the seal is valid.
        QVERIFY(!BundleSeal::check(f.installedBundle(), f.configuration().publicKey));
        QVERIFY(!QFileInfo::exists(SwapScript::backupPath(f.installedBundle())));
        // Clearing up may end after the restarted program has written its marker, hence the
        // waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(work), 20000);
        QCOMPARE(states.count() >= 2, true);
    }

    void progressRisesAndCancelKeepsTheRelease()
    {
        UpdateFixture f;
        const QByteArray bytes = f.package() + QByteArray();
        QByteArray big = bytes;
        const UpdateManifest m = f.manifestFor(big);
        QVERIFY(offerAndCheck(f, m, big, UpdateServer::Delivery::throttled));

        QList<double> fractions;
        // Collects each reported fraction, to show afterwards that progress never went back.
        connect(&f.manager(), &UpdateManager::stateChanged, this, [&] {
            if (f.manager().state().kind == State::Kind::downloading)
                fractions << f.manager().state().fraction;
        });
        const QSet<QString> before = workFolders();
        f.manager().install();
        QCOMPARE(f.manager().state(), State::downloading(0));
        // Waiting for more than a fifth makes sure that the cancelling hits a running download;
        // throttled delivery leaves the time for it.
        QTRY_VERIFY_WITH_TIMEOUT(!fractions.isEmpty() && fractions.last() > 0.2, 20000);
        f.manager().cancelDownload();
        QTRY_COMPARE_WITH_TIMEOUT(f.manager().state(), State::failed(failed + "Abgebrochen."),
                                  20000);
        QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
        QVERIFY(fractions.last() < 1);
        QVERIFY(f.manager().available());
        const QString cancelled = newWorkFolder(before);
        QVERIFY(QFileInfo::exists(cancelled));

        // Another attempt starts over in a new work folder.
        f.servePackage(m, big);
        // Works from the failed state, because the release found earlier is still held and no new
        // check is needed.
        f.manager().install();
        QCOMPARE(f.manager().state(), State::downloading(0));
        // The cancelled attempt's folder is still there beside the new one, so newWorkFolder()
        // would return an empty path here.
        QCOMPARE((workFolders() - before).size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(f.terminations, 1, 20000);
        f.endProgram();
        QTRY_COMPARE_WITH_TIMEOUT(readFile(f.marker()), QByteArray("1.5"), 20000);
    }

    void stalledDownloadCanBeCancelled()
    {
        UpdateFixture f;
        const QByteArray bytes = f.package();
        const UpdateManifest m = f.manifestFor(bytes);
        QVERIFY(offerAndCheck(f, m, bytes, UpdateServer::Delivery::stalled));
        f.manager().install();
        // Some of the package has arrived and no more follows, so cancelling cannot rely on
        // further data coming in.
        QTRY_VERIFY_WITH_TIMEOUT(f.manager().state().fraction > 0.3, 20000);
        // Neither a check nor a second install() may disturb a running download; the single
        // package request at the end confirms it.
        f.manager().check(true);
        QCOMPARE(f.manager().state().kind, State::Kind::downloading);
        f.manager().install();
        f.manager().cancelDownload();
        QTRY_COMPARE_WITH_TIMEOUT(f.manager().state(), State::failed(failed + "Abgebrochen."),
                                  20000);
        QCOMPARE(f.server.requestCount(m.url.path()), 1);
    }

    void checkEndingDuringTheDownloadChangesNothing()
    {
        UpdateFixture f;
        const QByteArray bytes = f.package();
        const UpdateManifest m = f.manifestFor(bytes);
        QVERIFY(offerAndCheck(f, m, bytes, UpdateServer::Delivery::stalled));
        f.manager().check(true);
        QCOMPARE(f.manager().state(), State::checking());
        // Set before the event loop runs again. In an ordinary check, 404 gives “up to date” with
        // nothing available; ending during a download, it must change neither the state nor the
        // offer.
        f.answer(404, {});
        f.manager().install();
        QCOMPARE(f.manager().state(), State::downloading(0));
        QSignalSpy finished(&f.manager(), &UpdateManager::checkFinished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(f.manager().state().kind, State::Kind::downloading);
        QCOMPARE(f.manager().available(), std::optional<UpdateManifest>(m));
        f.manager().cancelDownload();
        QTRY_COMPARE_WITH_TIMEOUT(f.manager().state().kind, State::Kind::failed, 20000);
    }

    void hookCanStopTheInstallation()
    {
        UpdateFixture f;
        const QByteArray bytes = f.package();
        const UpdateManifest m = f.manifestFor(bytes);
        QVERIFY(offerAndCheck(f, m, bytes));
        int asked = 0;
        f.manager().setShouldInstall([&asked] {
            ++asked;
            return false;
        });
        const QSet<QString> before = workFolders();
        f.manager().install();
        // The hook is asked within install() itself, before a work folder or a request exists. A
        // refusal is no failure, so the release stays available.
        QCOMPARE(asked, 1);
        QCOMPARE(f.manager().state(), State::available());
        QVERIFY((workFolders() - before).isEmpty());
        // Gives a request sent in spite of the refusal time to reach the server.
        QTest::qWait(50);
        QCOMPARE(f.server.requestCount(m.url.path()), 0);
    }

    void unusableLocationOpensTheBrowser()
    {
        UpdateFixture f;
        UpdateEnvironment env = f.environment();
        // Without a running bundle there is nothing to replace, so the manager hands the package's
        // address to the browser.
        env.runningBundle = AppBundle();
        f.makeManager(env);
        const QByteArray bytes = f.package();
        const UpdateManifest m = f.manifestFor(bytes);
        QVERIFY(offerAndCheck(f, m, bytes));
        f.manager().install();
        QCOMPARE(f.manager().state(),
                 State::failed("Die App darf sich an ihrem Ort nicht selbst ersetzen. Das Paket "
                               "wird im Browser geladen – bitte von Hand installieren."));
        QCOMPARE(f.opened, QList<QUrl>{m.url});
        // The download is left to the browser; the manager requests nothing itself.
        QCOMPARE(f.server.requestCount(m.url.path()), 0);
    }

    void nothingToInstallDoesNothing()
    {
        UpdateFixture f;
        QSignalSpy states(&f.manager(), &UpdateManager::stateChanged);
        // No check has run, so no release is held. Cancelling without a download is ignored in the
        // same way, and neither call sends a signal.
        f.manager().install();
        QCOMPARE(states.count(), 0);
        f.manager().cancelDownload();
        QCOMPARE(states.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "test_update_install.moc"
