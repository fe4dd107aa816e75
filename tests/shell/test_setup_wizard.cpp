#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"
#include "shell/Box.h"
#include "shell/DoneStep.h"
#include "shell/FolderStep.h"
#include "shell/LinkButton.h"
#include "shell/OptionsStep.h"
#include "shell/ProminentButton.h"
#include "shell/Row.h"
#include "shell/ScannerStep.h"
#include "shell/SetupWizard.h"
#include "shell/StepList.h"
#include "shell/StepRow.h"
#include "shell/WelcomeView.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/Screenshot.h"
#include "workspace/FolderBrowser.h"
#include "workspace/MainViewState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

ScannerDevice device(const QString &vendor, const QString &model, const QString &type,
                     ScannerBackendKind backend = ScannerBackendKind::sane,
                     const QString &name = "test:0")
{
    return ScannerDevice{backend, name, vendor, model, type};
}

// An assistant over a fixture model, the standard user defaults and a storage root of its own,
// shown in a window of the main window's least size.
struct Assistant {
    QTemporaryDir root;
    ModelFixture fixture;
    UserDefaults defaults;
    std::unique_ptr<FolderBrowser> browser;
    MainViewState view;
    int closes = 0;
    QList<QUrl> chooserStarts;
    std::optional<QUrl> chosen;
    std::unique_ptr<SetupWizard> wizard;

    explicit Assistant(bool onboarding = true)
    {
        defaults.setString("browser.root", root.path());
        browser = std::make_unique<FolderBrowser>();
        SetupWizard::Environment env{&fixture.model(), browser.get(), &view, &defaults,
                                     [this](QWidget *, const QUrl &start) {
                                         chooserStarts.append(start);
                                         return chosen;
                                     }};
        wizard = std::make_unique<SetupWizard>(onboarding, [this] { ++closes; }, env);
        wizard->resize(960, 560);
    }
    ScanModel &model() { return fixture.model(); }
    bool show()
    {
        wizard->show();
        return QTest::qWaitForWindowExposed(wizard.get());
    }
    template <typename T> T *find(const QString &name) const
    {
        return wizard->findChild<T *>(name);
    }
};

} // namespace

class TestSetupWizard : public QObject {
    Q_OBJECT
private slots:
    void screenshots()
    {
        Assistant a;
        a.fixture.sane->setDevices({device("Noname", "frontend-tester", "virtual device")});
        QVERIFY(a.show());
        QTRY_VERIFY(a.model().state().isIdle() && !a.model().devices().isEmpty());
        for (SetupStep step : allSetupSteps()) {
            a.wizard->setStep(step);
            QTest::qWait(50);
            QVERIFY(saveScreenshot(a.wizard.get(), "setup-" + caseName(step)));
        }
    }
};

QTEST_MAIN(TestSetupWizard)
#include "test_setup_wizard.moc"
