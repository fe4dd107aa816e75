#include "tests/support/ModelFixture.h"

ModelFixture::ModelFixture()
    : sane(std::make_shared<FakeScannerDriver>(ScannerBackendKind::sane)),
      system(std::make_shared<FakeScannerDriver>(ScannerBackendKind::imageCapture)),
      m_defaults(std::make_unique<UserDefaults>(m_dir.filePath("defaults.ini"))),
      m_driverBuilds(std::make_shared<std::atomic<int>>(0))
{
}

ModelFixture::~ModelFixture() = default;

ScanModel::DriverFactory ModelFixture::factory()
{
    return [sane = sane, system = system, builds = m_driverBuilds] {
        ++*builds;
        return std::vector<std::shared_ptr<ScannerDriver>>{sane, system};
    };
}

ScanModel &ModelFixture::model()
{
    if (!m_model)
        m_model = std::make_unique<ScanModel>(factory(), m_defaults.get());
    return *m_model;
}

void ModelFixture::resetModel()
{
    m_model.reset();
}
