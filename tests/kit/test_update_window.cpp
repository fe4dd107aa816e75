/*
 * Drives the update window, its view, the notes box and the badge through a real UpdateManager,
 * whose answers come from an UpdateFixture. A typical test sets the answer, starts a check through
 * the manager or by a click, and then compares the widgets with the manager's state.
 * UpdateScenes::bring takes the fixture to a named state and runs a callback there, which matters
 * for states that pass, such as downloading. The window is shared between openings, so stored
 * settings are cleared before each test and an open window is closed after it. The texts of all
 * states are compared in German and English from the lines of a separate probe.
 */
#include "kit/views/UpdateBadge.h"
#include "kit/views/UpdateNotesBox.h"
#include "kit/views/UpdateView.h"
#include "kit/views/UpdateWindow.h"
#include "platform/UserDefaults.h"
#include "tests/support/BundleProbe.h"
#include "tests/support/UpdateScenes.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Scene = UpdateScenes::Scene;
using Kind = UpdateManager::State::Kind;

namespace {

// topLevelWidgets also lists hidden widgets, so a second window that was created but never shown
// would be found too.
QList<UpdateWindow *> updateWindows()
{
    QList<UpdateWindow *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<UpdateWindow *>(w))
            windows << window;
    return windows;
}

// Finds a label by its object name. The result is null if the view has no label of that name, and
// callers use it unchecked, so the names here must match those set in the view.
QLabel *label(const UpdateView &view, const char *name)
{
    return view.findChild<QLabel *>(name);
}

} // namespace

class TestUpdateWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and every data row. Without it, a switch turned off or
    // a time of last check stored by one test would change the starting state of the next.
    void init() { UpdateFixture::forgetStoredKeys(); }

    // Each line reads: state, title, buttons, failure or progress text, notes, switch and
    // installed version, separated by bars. An empty field leaves two blanks between bars, and
    // these count in the comparison.
    void titleAndButtonsPerState_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        const QString de = "Automatisch nach Updates suchen | Installiert: 1.4 (212)";
        // The same failure appears in two lines. With no release held, the buttons are those of
        // the idle state; with one held, title, notes and update buttons stay and the message is
        // added to them.
        const QString failedDe = "Prüfen nicht möglich: LeafTarn Update antwortet nicht wie "
                                 "erwartet (HTTP 503).";
        QTest::newRow("German")
            << "de"
            << QStringList{
                   "idle: LeafTarn | Erneut prüfen, Schließen |  | ohne Notizen | " + de,
                   "checking: Suche nach Updates … | Erneut prüfen (aus), Schließen |  | "
                   "ohne Notizen | " +
                       de,
                   "up-to-date: LeafTarn ist aktuell | Erneut prüfen, Schließen |  | "
                   "ohne Notizen | " +
                       de,
                   "available: LeafTarn 1.5 (3) ist da | Später, Jetzt aktualisieren |  | "
                   "mit Notizen | " +
                       de,
                   "available-without-notes: LeafTarn 1.5 (3) ist da | Später, Jetzt "
                   "aktualisieren |  | ohne Notizen | " +
                       de,
                   "failed: LeafTarn | Erneut prüfen, Schließen | " + failedDe +
                       " | ohne Notizen | " + de,
                   "failed-with-release: LeafTarn 1.5 (3) ist da | Später, Jetzt aktualisieren | " +
                       failedDe + " | mit Notizen | " + de,
                   "downloading: LeafTarn 1.5 (3) ist da | Abbrechen | Wird geladen … | "
                   "mit Notizen | " +
                       de,
                   "installing: LeafTarn 1.5 (3) ist da |  | Wird installiert – die App startet "
                   "gleich neu. | mit Notizen | " +
                       de,
                   "window: LeafTarn – Software-Update"};
        const QString en = "Check for updates automatically | Installed: 1.4 (212)";
        const QString failedEn =
            "Could not check: LeafTarn Update returned an unexpected answer (HTTP 503).";
        // "(aus)", "mit Notizen" and "ohne Notizen" are the probe's own words and stay German
        // here; only the texts of the view change with the language.
        QTest::newRow("English")
            << "en"
            << QStringList{
                   "idle: LeafTarn | Check again, Close |  | ohne Notizen | " + en,
                   "checking: Checking for updates … | Check again (aus), Close |  | "
                   "ohne Notizen | " +
                       en,
                   "up-to-date: LeafTarn is up to date | Check again, Close |  | ohne Notizen | " +
                       en,
                   "available: LeafTarn 1.5 (3) is available | Later, Update now |  | "
                   "mit Notizen | " +
                       en,
                   "available-without-notes: LeafTarn 1.5 (3) is available | Later, Update now "
                   "|  | ohne Notizen | " +
                       en,
                   "failed: LeafTarn | Check again, Close | " + failedEn + " | ohne Notizen | " +
                       en,
                   "failed-with-release: LeafTarn 1.5 (3) is available | Later, Update now | " +
                       failedEn + " | mit Notizen | " + en,
                   "downloading: LeafTarn 1.5 (3) is available | Cancel | Downloading … | "
                   "mit Notizen | " +
                       en,
                   "installing: LeafTarn 1.5 (3) is available |  | Installing – the app will "
                   "restart shortly. | mit Notizen | " +
                       en,
                   "window: LeafTarn – Software Update"};
    }

    // Each run from a bundle that declares German and English, the user preferring language.
    void titleAndButtonsPerState()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        const QStringList lines = BundleProbe::start(
            UPDATE_VIEW_PROBE, R"({"localizations": ["de", "en"]})", {}, {{"LANGUAGE", language}});
        // One comparison covers the ten lines, including their order and number. On a mismatch Qt
        // Test reports the first index that differs.
        QCOMPARE(lines, expected);
    }

    void oneWindowAfterTwoOpenings()
    {
        UpdateFixture f;
        f.answer(404, {});
        // Connects the manager's showWindow() to the shared window, which the next lines expect to
        // exist and be visible.
        UpdateWindow::serve(&f.manager());
        f.manager().showWindow();
        UpdateWindow *window = UpdateWindow::shared();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString("LeafTarn – Software-Update"));
        QVERIFY(f.checkNow());
        // Moves the window away from where it opened, so that a reopening which placed it afresh
        // would be noticed.
        window->move(window->pos() + QPoint(7, 5));
        // The position is read back, not calculated, because the window system may not place the
        // window exactly as asked.
        const QPoint left = window->pos();
        window->close();
        QVERIFY(!window->isVisible());

        f.manager().showWindow();
        // Reopening must show the same object again, with no second window beside it, hidden or
        // not.
        QCOMPARE(updateWindows(), QList<UpdateWindow *>{window});
        QVERIFY(window->isVisible());
        QCOMPARE(window->pos(), left);
        QCOMPARE(window->view()->manager(), &f.manager());
    }

    void windowKeepsItsSize()
    {
        UpdateFixture f;
        UpdateWindow::open(&f.manager());
        UpdateWindow *window = UpdateWindow::shared();
        QCOMPARE(window->width(), UpdateView::width);
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The height follows the content: a found release brings its notes.
        const int before = window->height();
        // The callback is empty because this state lasts after bring returns and can be examined
        // then.
        QVERIFY(UpdateScenes::bring(f, Scene::available, [] {}));
        // The layout adapts on a later turn of the event loop, hence the retrying check. The
        // growth must exceed the limit for the notes text alone, since the box adds more than that
        // text.
        QTRY_VERIFY(window->height() > before + UpdateNotesBox::maximumTextHeight);
        // After growing, the window must be fixed again at its new size.
        QCOMPARE(window->minimumSize(), window->maximumSize());
    }

    void laterHidesTheWindowAndKeepsTheRelease()
    {
        UpdateFixture f;
        UpdateWindow::open(&f.manager());
        UpdateWindow *window = UpdateWindow::shared();
        QVERIFY(UpdateScenes::bring(f, Scene::available, [] {}));
        window->view()->button(UpdateView::Button::later)->click();
        QVERIFY(!window->isVisible());
        // Later only puts the window away: the state stays available and the manager still holds
        // the release.
        QCOMPARE(f.manager().state().kind, Kind::available);
        QVERIFY(f.manager().available());
    }

    void returnPressesTheDefaultButton()
    {
        UpdateFixture f;
        UpdateWindow::open(&f.manager());
        UpdateWindow *window = UpdateWindow::shared();
        // Waits until the window is active, so that the key press does not depend on how quickly
        // the window system hands over the focus.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Nothing found: Return closes.
        QTest::keyClick(window->view(), Qt::Key_Return);
        QVERIFY(!window->isVisible());

        // A release: Return updates now, which asks first.
        int asked = 0;
        // Answering false stops the update at the question, so the test counts the request without
        // starting an installation.
        f.manager().setShouldInstall([&] {
            ++asked;
            return false;
        });
        QVERIFY(UpdateScenes::bring(f, Scene::available, [] {}));
        // The first Return closed the window, so it has to be opened again before the second one.
        UpdateWindow::open(&f.manager());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->view(), Qt::Key_Return);
        QTRY_COMPARE(asked, 1);
        QVERIFY(window->isVisible());
    }

    void checkAgainChecks()
    {
        UpdateFixture f;
        f.answer(404, {});
        UpdateView view(&f.manager());
        // The view itself is never shown here, so isVisible() would be false for every child.
        // isVisibleTo(&view) tells whether the label would appear along with the view.
        QVERIFY(!label(view, "lastChecked")->isVisibleTo(&view));
        // The spy is set up before the click so that it cannot miss the signal.
        QSignalSpy finished(&f.manager(), &UpdateManager::checkFinished);
        view.button(UpdateView::Button::checkAgain)->click();
        // The check starts on the next turn of the event loop.
        QCOMPARE(f.manager().state().kind, Kind::idle);
        QVERIFY(finished.wait());
        // One click must lead to exactly one request.
        QCOMPARE(f.server.requestCount(UpdateFixture::checkPath), 1);
        // An HTTP 404 counts as "no release", not as a failure, and it also sets the time of the
        // last check shown below.
        QCOMPARE(f.manager().state().kind, Kind::upToDate);
        QVERIFY(label(view, "lastChecked")->isVisibleTo(&view));
        QVERIFY(label(view, "lastChecked")->text().startsWith("Zuletzt geprüft: "));
    }

    void switchStoresAutomaticChecks()
    {
        UpdateFixture f;
        UpdateView view(&f.manager());
        auto *box = view.findChild<QCheckBox *>("automaticChecks");
        QVERIFY(box->isChecked());
        box->click();
        QVERIFY(!f.manager().automaticChecks());
        // The fallback is true, so this passes only if false was really stored; a missing key
        // would read as true.
        QCOMPARE(UserDefaults().boolValue(UpdateManager::automaticKey, true), false);
        // The other direction: a change made in the manager must reach the box without a click.
        f.manager().setAutomaticChecks(true);
        QVERIFY(box->isChecked());
    }

    void notesScrollAndStayPlain_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("long") << UpdateScenes::longNotes() << true;
        // Tags and the entity must appear literally, as "<b>Neu</b> &amp; schneller", not as bold
        // text with an ampersand.
        QTest::newRow("short, with markup") << "<b>Neu</b> &amp; schneller" << false;
    }

    void notesScrollAndStayPlain()
    {
        QFETCH(QString, notes);
        QFETCH(bool, scrolls);
        UpdateFixture f;
        UpdateView view(&f.manager());
        // The height of wrapped text depends on the width, so the view gets its proper size before
        // the notes are measured.
        view.resize(view.sizeHint());
        view.show();
        const QByteArray bytes = f.package();
        // The version carries markup too, because it ends up in the title, which must show it just
        // as literally.
        UpdateManifest m = f.manifestFor(bytes, "<i>1.5</i>");
        m.notes = notes;
        f.offer(m);
        QVERIFY(f.checkNow());
        QCOMPARE(f.manager().state().kind, Kind::available);

        auto *box = view.findChild<UpdateNotesBox *>();
        QVERIFY(box->isVisible());
        QLabel *text = box->textLabel();
        // QLabel's default format guesses from the content and would render these tags, so plain
        // text has to be set explicitly.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), notes);
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(label(view, "title")->textFormat(), Qt::PlainText);
        QCOMPARE(label(view, "title")->text(), QString("LeafTarn <i>1.5</i> (3) ist da"));
        QScrollArea *scroll = box->scrollArea();
        if (scrolls) {
            // Long notes stop at the maximum height and scroll. The scroll range is only known
            // once the layout has run, hence the retry.
            QCOMPARE(scroll->height(), UpdateNotesBox::maximumTextHeight);
            QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        } else {
            QVERIFY(scroll->height() < UpdateNotesBox::maximumTextHeight);
            // Short notes get exactly the height their text needs at the width of the viewport, so
            // nothing scrolls and no gap is left.
            QCOMPARE(scroll->height(), text->heightForWidth(scroll->viewport()->width()));
        }
    }

    void progressFollowsTheDownload()
    {
        UpdateFixture f;
        UpdateView view(&f.manager());
        auto *progress = view.findChild<QProgressBar *>("progress");
        // Stays -1 if the callback never runs, so the check after bring also proves that the
        // download state was reached.
        int value = -1;
        // A check that fails inside the callback leaves only the callback. The test is still
        // marked as failed, but the lines after bring go on.
        QVERIFY(UpdateScenes::bring(f, Scene::downloading, [&] {
            QCOMPARE(progress->maximum(), 1000);
            value = progress->value();
            // The bar counts in thousandths of the download: a fraction of 0.25 shows as 250.
            QCOMPARE(value, qRound(f.manager().state().fraction * 1000));
        }));
        QVERIFY(value > 0);
        // Cancelled: the failure shows, the release stays offered.
        QCOMPARE(f.manager().state().kind, Kind::failed);
        QVERIFY(!progress->isVisibleTo(&view));
        QVERIFY(label(view, "failure")->isVisibleTo(&view));
        QVERIFY(view.button(UpdateView::Button::updateNow)->isVisibleTo(&view));

        QVERIFY(UpdateScenes::bring(f, Scene::installing, [&] {
            // With its minimum at 0 as well, a maximum of 0 makes QProgressBar show a busy
            // indicator, since installing reports no fraction.
            QCOMPARE(progress->maximum(), 0);
            QVERIFY(progress->isVisibleTo(&view));
        }));
    }

    void longFailureWrapsAndIsNeverCut()
    {
        UpdateFixture f;
        // Unlike 404, a 503 is a failure, and its message is long enough to need more than one
        // line.
        f.answer(503, {});
        UpdateWindow::open(&f.manager());
        UpdateWindow *window = UpdateWindow::shared();
        const int before = window->height();
        QVERIFY(f.checkNow());
        QLabel *failure = label(*window->view(), "failure");
        QCOMPARE(failure->textFormat(), Qt::PlainText);
        QVERIFY(failure->wordWrap());
        QTRY_VERIFY(window->height() > before);
        // The label must be at least as high as its wrapped text, otherwise the last lines would
        // be cut off.
        QTRY_VERIFY(failure->height() >= failure->heightForWidth(failure->width()));
        // Needing more than one line's height shows that the text really wraps, so the check above
        // is not met by a short message.
        QVERIFY(failure->heightForWidth(failure->width()) > failure->fontMetrics().height());
    }

    void badgeShowsOnlyWhileAReleaseIsHeld()
    {
        UpdateFixture f;
        // Needed for the click further down, which can only open a window if one serves this
        // manager.
        UpdateWindow::serve(&f.manager());
        // Declared after the fixture and therefore destroyed first, so the badge is gone before
        // its manager. The bar owns the widgets added through its layout.
        QWidget bar;
        auto *layout = new QHBoxLayout(&bar);
        layout->setContentsMargins(0, 0, 0, 0);
        // With a spacing of 10, a hidden badge that still took part in the layout would widen the
        // hint beyond the 20 pixels of the first widget.
        layout->setSpacing(10);
        auto *before = new QWidget;
        before->setFixedSize(20, 20);
        layout->addWidget(before);
        auto *badge = new UpdateBadge(&f.manager());
        layout->addWidget(badge);
        layout->addStretch();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        // Without a release: hidden, and no room taken.
        QVERIFY(!badge->isVisible());
        QCOMPARE(layout->sizeHint().width(), 20);

        QVERIFY(UpdateScenes::bring(f, Scene::available, [] {}));
        QVERIFY(badge->isVisible());
        QToolButton *button = badge->button();
        QCOMPARE(button->text(), QString("Update verfügbar"));
        QCOMPARE(button->toolTip(), QString("LeafTarn 1.5 (3) ist da"));
        QVERIFY(button->autoRaise());

        // A click opens the window and checks again; that check finds nothing.
        f.answer(404, {});
        QSignalSpy finished(&f.manager(), &UpdateManager::checkFinished);
        button->click();
        QVERIFY(UpdateWindow::shared() && UpdateWindow::shared()->isVisible());
        QVERIFY(finished.wait());
        // A check that finds nothing drops the release held so far, and the badge goes with it; a
        // failed check keeps the release.
        QVERIFY(!f.manager().available());
        QVERIFY(!badge->isVisible());
        QCOMPARE(layout->sizeHint().width(), 20);
    }

    // Qt Test also calls this when a test stopped at a failed check, so an open window does not
    // reach the next one. There is no shared window if a test opened none.
    void cleanup()
    {
        if (UpdateWindow *window = UpdateWindow::shared())
            window->close();
    }
};

// These tests create widgets, so they need a full QApplication.
QTEST_MAIN(TestUpdateWindow)
#include "test_update_window.moc"
