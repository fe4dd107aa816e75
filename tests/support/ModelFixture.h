#pragma once

#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"
#include "tests/support/GatedScannerDriver.h"

#include <QTemporaryDir>
#include <atomic>
#include <memory>

// The scan model with the steps that tests drive directly brought into reach.
class ScanModelProbe : public ScanModel {
public:
    using ScanModel::cancelFlag;
    using ScanModel::handleHardwareStatus;
    using ScanModel::pollTick;
    using ScanModel::replyPath;
    using ScanModel::ScanModel;
    using ScanModel::submitToScanner;
};

// A scan model over two fake drivers (SANE first, then the system service) and a settings store
// of its own in a temporary folder. Prepare the store before the model is first asked for.
class ModelFixture {
public:
    ModelFixture();
    ~ModelFixture();

    UserDefaults &defaults() { return *m_defaults; }
    ScanModelProbe &model();
    // Destroys the model, leaving the store and the fakes.
    void resetModel();
    // How often the model built its drivers.
    int driverBuilds() const { return m_driverBuilds->load(); }

    // SANE's fake can halt a batch (GatedScannerDriver); without gates it runs straight through.
    std::shared_ptr<GatedScannerDriver> sane;
    std::shared_ptr<FakeScannerDriver> system;

    // The model's factory: the two fakes, counted.
    ScanModel::DriverFactory factory();

    // Devices the fakes list.
    static ScannerDevice saneDevice(const QString &name = "fake:0", const QString &model = "S1");
    static ScannerDevice systemDevice(const QString &name = "U1", const QString &model = "N2");
    // Lists device on its fake, selects it and waits until its capabilities have arrived.
    void selectDevice(const ScannerDevice &device);
    // Waits until every job submitted to the model's scanner queue so far has run and its
    // replies have been handled.
    void drainQueue();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<ScanModelProbe> m_model;
    std::shared_ptr<std::atomic<int>> m_driverBuilds;
};
