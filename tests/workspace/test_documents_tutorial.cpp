#include "platform/UserDefaults.h"
#include "tests/support/ModelFixture.h"
#include "workspace/DocumentsPage.h"

#include <QElapsedTimer>
#include <QTest>

// The stack tutorial is offered once per run of the program: the hidden case leaves it unoffered
// for the delayed one, and the early leave runs in a process of its own (see CMakeLists.txt).
class TestDocumentsTutorial : public QObject {
    Q_OBJECT

    ModelFixture fixture;
    ScanModel &model() { return fixture.model(); }
    std::unique_ptr<DocumentsPage> makePage()
    {
        return std::make_unique<DocumentsPage>(
            &model(), QList<GridColumn>{GridColumn::adaptive(160, 240, 14)}, [] {});
    }

private slots:
    void hiddenNeverOpens()
    {
        UserDefaults().setBool("tutorial.stack.hidden", true);
        auto page = makePage();
        page->show();
        QTest::qWait(DocumentsPage::tutorialDelayMs + 300);
        QVERIFY(!model().showStackTutorial());
        QVERIFY(!DocumentsPage::stackTutorialOffered());
    }

    void opensOnceAfterTheDelay()
    {
        QVERIFY2(!DocumentsPage::stackTutorialOffered(), "offered already in this process");
        // Switched back on in the same run: the next visit offers it.
        UserDefaults().setBool("tutorial.stack.hidden", false);
        auto page = makePage();
        QElapsedTimer clock;
        clock.start();
        page->show();
        QCoreApplication::processEvents();
        QVERIFY(!model().showStackTutorial());
        QVERIFY(DocumentsPage::stackTutorialOffered());
        QTRY_VERIFY(model().showStackTutorial());
        QVERIFY(clock.elapsed() >= DocumentsPage::tutorialDelayMs);

        // Closed by the sheet; coming back to the page, or a new page, does not offer it again.
        model().setShowStackTutorial(false);
        page->hide();
        page->show();
        auto another = makePage();
        another->show();
        QTest::qWait(DocumentsPage::tutorialDelayMs + 300);
        QVERIFY(!model().showStackTutorial());
    }

    void leavingEarlyStillOpens()
    {
        QVERIFY2(!DocumentsPage::stackTutorialOffered(), "offered already in this process");
        UserDefaults().setBool("tutorial.stack.hidden", false);
        auto page = makePage();
        QElapsedTimer clock;
        clock.start();
        page->show();
        QTest::qWait(100);
        QVERIFY(!model().showStackTutorial());
        page->hide();
        QVERIFY(model().showStackTutorial());
        QVERIFY(clock.elapsed() < DocumentsPage::tutorialDelayMs);
        // Shown once only.
        model().setShowStackTutorial(false);
        page->show();
        QTest::qWait(DocumentsPage::tutorialDelayMs + 300);
        QVERIFY(!model().showStackTutorial());
    }
};

QTEST_MAIN(TestDocumentsTutorial)
#include "test_documents_tutorial.moc"
