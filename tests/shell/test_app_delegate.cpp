/*
 * Checks how AppDelegate switches between the regular and accessory policies as top-level windows
 * are shown, activated and closed. The tests build plain widgets whose object names alone tell the
 * delegate which window is the main one, a preview or something else. The policy settles in the
 * event loop, so the tests wait after launching and after window changes before they compare it.
 */
#include "shell/AppDelegate.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using Policy = AppDelegate::ActivationPolicy;

namespace {
// The window is returned hidden and without a parent, so the caller owns it and decides when it
// appears.
std::unique_ptr<QWidget> window(const QString &name)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    w->resize(200, 100);
    return w;
}
} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
private slots:
    void initialPolicy_data()
    {
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<Policy>("expected");
        QTest::addColumn<bool>("activated");
        QTest::newRow("main window shown") << QStringList{"main"} << Policy::regular << true;
        // A name such as "main-1" counts as the main window too.
        QTest::newRow("main with suffix") << QStringList{"main-1"} << Policy::regular << true;
        QTest::newRow("nothing shown") << QStringList{} << Policy::accessory << false;
        QTest::newRow("only the preview") << QStringList{"preview"} << Policy::accessory << false;
        QTest::newRow("update window") << QStringList{"update"} << Policy::accessory << false;
    }
    void initialPolicy()
    {
        QFETCH(QStringList, visible);
        QFETCH(Policy, expected);
        QFETCH(bool, activated);
        std::vector<std::unique_ptr<QWidget>> windows;
        for (const QString &name : visible) {
            windows.push_back(window(name));
            windows.back()->show();
        }
        AppDelegate delegate;
        // The spy is connected before launching, so that a request sent during the launch would be
        // counted as well.
        QSignalSpy activations(&delegate, &AppDelegate::activateRequested);
        bool updateManagerStarted = false;
        delegate.applicationDidFinishLaunching([&] { updateManagerStarted = true; });
        QVERIFY(updateManagerStarted);
        // Settled on the next turn, not during launching.
        QCOMPARE(activations.size(), 0);
        QTest::qWait(20);
        QCOMPARE(delegate.activationPolicy(), expected);
        // Rows with a main window expect exactly one request: the policy becomes regular and the
        // window is to be brought forward.
        QCOMPARE(activations.size() == 1, activated);
    }

    void activationFollowsTheMainWindow()
    {
        AppDelegate delegate;
        // An empty function is accepted here in place of the start of the update manager.
        delegate.applicationDidFinishLaunching({});
        QTRY_COMPARE(delegate.activationPolicy(), Policy::accessory);

        auto update = window("update");
        update->show();
        update->activateWindow();
        // Nothing is expected to change, so there is no condition to poll for; a fixed wait gives
        // a wrong switch time to happen.
        QTest::qWait(50);
        QCOMPARE(delegate.activationPolicy(), Policy::accessory);

        auto main = window("main");
        main->show();
        main->activateWindow();
        QTRY_COMPARE(delegate.activationPolicy(), Policy::regular);
    }

    void closingMainClosesPreviewsThenTrayOnly()
    {
        AppDelegate delegate;
        auto main = window("main");
        auto preview = window("preview");
        auto other = window("update");
        main->show();
        preview->show();
        other->show();
        delegate.applicationDidFinishLaunching({});
        QTRY_COMPARE(delegate.activationPolicy(), Policy::regular);

        // Closing only the preview changes nothing.
        preview->close();
        QTest::qWait(50);
        QCOMPARE(delegate.activationPolicy(), Policy::regular);
        // Shown again so that closing the main window has a preview to take along.
        preview->show();

        main->close();
        QTRY_VERIFY(!preview->isVisible());
        // Only the preview goes with the main window; the update window stays open and does not
        // keep the policy regular.
        QVERIFY(other->isVisible());
        QTRY_COMPARE(delegate.activationPolicy(), Policy::accessory);
    }

    void refusedCloseKeepsEverything()
    {
        // Ignoring the close event makes close() leave the window visible. The delegate must
        // therefore act on a window that has really closed, not on the mere attempt.
        struct Stubborn : QWidget {
            void closeEvent(QCloseEvent *e) override { e->ignore(); }
        } main;
        main.setObjectName("main");
        auto preview = window("preview");
        main.show();
        preview->show();
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching({});
        QTRY_COMPARE(delegate.activationPolicy(), Policy::regular);
        main.close();
        QTest::qWait(50);
        QVERIFY(preview->isVisible());
        QCOMPARE(delegate.activationPolicy(), Policy::regular);
    }

    void reopen()
    {
        AppDelegate delegate;
        auto main = window("main");
        // Set directly, without a launch, so the reopen calls start from a known policy.
        delegate.setActivationPolicy(Policy::accessory);
        // With true, a window is already visible and nothing is changed: the hidden main window
        // stays hidden. With false, it is shown and the policy becomes regular.
        QVERIFY(delegate.applicationShouldHandleReopen(true));
        QCOMPARE(delegate.activationPolicy(), Policy::accessory);
        QVERIFY(!main->isVisible());

        QVERIFY(delegate.applicationShouldHandleReopen(false));
        QCOMPARE(delegate.activationPolicy(), Policy::regular);
        QVERIFY(main->isVisible());

        // With the main window destroyed there is nothing to show. The call still returns true,
        // but the policy stays accessory.
        main.reset();
        delegate.setActivationPolicy(Policy::accessory);
        QVERIFY(delegate.applicationShouldHandleReopen(false));
        QCOMPARE(delegate.activationPolicy(), Policy::accessory);
    }
};

QTEST_MAIN(TestAppDelegate)
#include "test_app_delegate.moc"
