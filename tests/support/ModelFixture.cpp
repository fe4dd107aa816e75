/*
 * Sets up a scan model over two fake drivers and a settings file of its own, building the model on
 * first use so that a test can prepare both beforehand. Fixture and factory share the drivers,
 * which lets a test steer the same fakes the model works with. Selecting a device ends with
 * draining the model's queue, so the test continues from a settled state.
 */
#include "tests/support/ModelFixture.h"

#include <QTest>

ModelFixture::ModelFixture()
    : sane(std::make_shared<GatedScannerDriver>(ScannerBackendKind::sane)),
      system(std::make_shared<FakeScannerDriver>(ScannerBackendKind::imageCapture)),
      m_defaults(std::make_unique<UserDefaults>(m_dir.filePath("defaults.ini"))),
      m_driverBuilds(std::make_shared<std::atomic<int>>(0))
{
}

ModelFixture::~ModelFixture() = default;

ScanModel::DriverFactory ModelFixture::factory()
{
    // Copies the shared pointers rather than capturing this, so the fakes and the counter live as
    // long as the factory does.
    return [sane = sane, system = system, builds = m_driverBuilds] {
        ++*builds;
        return std::vector<std::shared_ptr<ScannerDriver>>{sane, system};
    };
}

ScanModelProbe &ModelFixture::model()
{
    if (!m_model)
        m_model = std::make_unique<ScanModelProbe>(factory(), m_defaults.get());
    return *m_model;
}

void ModelFixture::resetModel()
{
    m_model.reset();
}

ScannerDevice ModelFixture::saneDevice(const QString &name, const QString &model)
{
    return {ScannerBackendKind::sane, name, "Acme", model, "sheetfed scanner"};
}

ScannerDevice ModelFixture::systemDevice(const QString &name, const QString &model)
{
    return {ScannerBackendKind::imageCapture, name, "", model, "scanner"};
}

void ModelFixture::selectDevice(const ScannerDevice &device)
{
    FakeScannerDriver &driver = device.backend == ScannerBackendKind::sane
                                    ? static_cast<FakeScannerDriver &>(*sane)
                                    : *system;
    driver.setDevices({device});
    model().setSelectedDevice(device);
    drainQueue();
}

void ModelFixture::drainQueue()
{
    // Jobs run in order and their replies arrive in order, so a marker's reply comes last.
    auto done = std::make_shared<bool>(false);
    // The flag is shared because a timeout leaves this function while the job may still be
    // pending; a reference to a local would then dangle. The wait below keeps the event loop
    // running so that the reply can be delivered.
    model().submitToScanner([reply = model().replyPath(), done](ScannerHub &) {
        reply([done](ScanModel &) { *done = true; });
    });
    QTRY_VERIFY_WITH_TIMEOUT(*done, 10000);
}
