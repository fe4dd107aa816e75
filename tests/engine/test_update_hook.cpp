/*
 * Checks the question asked before an update restarts the program while documents are open. The
 * model hands an UpdateQuestion to a callback, whose answer decides whether the update goes on;
 * without documents the callback is not called. The second test registers the same question as a
 * hook with an UpdateManager and follows a refusal through install().
 */
#include "engine/ScanModel.h"
#include "kit/UpdateManager.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/UpdateFixture.h"

#include <QTest>

namespace {

void addDocuments(ScanModel &model, int count)
{
    // Inserting at position i appends only if the model was empty before; the pages' content does
    // not matter here.
    for (int i = 0; i < count; ++i)
        model.insertDocument({ScannedPage(QImage(8, 8, QImage::Format_Grayscale8), 200)}, i,
                             QDateTime::currentDateTime());
}

} // namespace

class TestUpdateHook : public QObject {
    Q_OBJECT
private slots:
    void asksOnlyWithDocumentsOpen_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("discard");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<bool>("goesOn");
        const QString one = "LeafTarn startet für das Update neu. Ein Dokument ist noch nicht "
                            "gespeichert und gingen verloren.";
        const QString three = "LeafTarn startet für das Update neu. 3 Dokumente sind noch nicht "
                              "gespeichert und gingen verloren.";
        // The update goes on although discard is false, since nobody is asked.
        QTest::newRow("none") << 0 << false << QString() << true;
        QTest::newRow("one, save first") << 1 << false << one << false;
        QTest::newRow("one, discard") << 1 << true << one << true;
        QTest::newRow("three, save first") << 3 << false << three << false;
    }

    void asksOnlyWithDocumentsOpen()
    {
        QFETCH(int, documents);
        QFETCH(bool, discard);
        QFETCH(QString, informative);
        QFETCH(bool, goesOn);
        ModelFixture f;
        addDocuments(f.model(), documents);
        QList<UpdateQuestion> asked;
        const bool result = f.model().confirmRestartForUpdate([&](const UpdateQuestion &q) {
            asked << q;
            return discard;
        });
        QCOMPARE(result, goesOn);
        QCOMPARE(asked.size(), documents ? 1 : 0);
        // No question was recorded, so asked[0] below would be out of range.
        if (!documents)
            return;
        QCOMPARE(asked[0].message, QString("Ungespeicherte Dokumente"));
        QCOMPARE(asked[0].informativeText, informative);
        QCOMPARE(asked[0].defaultButton, QString("Erst speichern"));
        QCOMPARE(asked[0].confirmButton, QString("Verwerfen und aktualisieren"));
    }

    void stopsTheManagersInstallation()
    {
        UpdateFixture updates;
        const QByteArray bytes = updates.package();
        const UpdateManifest m = updates.manifestFor(bytes);
        updates.servePackage(m, bytes);
        // Serving the package, offering its manifest and checking have to come in this order to
        // bring the manager to the available state, from which install() starts.
        updates.offer(m);
        QVERIFY(updates.checkNow());
        UpdateManager &manager = updates.manager();
        QCOMPARE(manager.state(), UpdateManager::State::available());

        auto model = std::make_unique<ModelFixture>();
        addDocuments(model->model(), 2);
        int asked = 0;
        model->model().registerUpdateHook(manager, [&asked](const UpdateQuestion &) {
            ++asked;
            return false;
        });
        manager.install();
        // Asked once and refused: the state is unchanged and the package was not requested from
        // the server.
        QCOMPARE(asked, 1);
        QCOMPARE(manager.state(), UpdateManager::State::available());
        QCOMPARE(updates.server.requestCount(m.url.path()), 0);

        // With the model gone the hook lets the update go on.
        model.reset();
        // shouldInstall() gives the hook, and the second pair of parentheses calls it. The hook
        // outlives the model it was registered for, so it has to notice that the model is gone and
        // answer yes without asking; the count stays at 1.
        QVERIFY(manager.shouldInstall()());
        QCOMPARE(asked, 1);
    }
};

QTEST_GUILESS_MAIN(TestUpdateHook)
#include "test_update_hook.moc"
