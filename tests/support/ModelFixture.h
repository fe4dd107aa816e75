#pragma once

#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"
#include "tests/support/FakeScannerDriver.h"

#include <QTemporaryDir>
#include <atomic>
#include <memory>

// A scan model over two fake drivers (SANE first, then the system service) and a settings store
// of its own in a temporary folder. Prepare the store before the model is first asked for.
class ModelFixture {
public:
    ModelFixture();
    ~ModelFixture();

    UserDefaults &defaults() { return *m_defaults; }
    ScanModel &model();
    // Destroys the model, leaving the store and the fakes.
    void resetModel();
    // How often the model built its drivers.
    int driverBuilds() const { return m_driverBuilds->load(); }

    std::shared_ptr<FakeScannerDriver> sane;
    std::shared_ptr<FakeScannerDriver> system;

    // The model's factory: the two fakes, counted.
    ScanModel::DriverFactory factory();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<ScanModel> m_model;
    std::shared_ptr<std::atomic<int>> m_driverBuilds;
};
