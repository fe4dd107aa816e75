#pragma once

#include "platform/imagecapture/FunctionalUnit.h"

namespace imagecapture {

// The automatic document feeder, single-sided or duplex.
class DocumentFeeder : public FunctionalUnit {
public:
    DocumentFeeder() : FunctionalUnit(unit::documentFeeder) {}

    bool supportsDuplexScanning() const { return m_supportsDuplex; }
    void setSupportsDuplexScanning(bool on) { m_supportsDuplex = on; }
    bool duplexScanningEnabled() const { return m_duplexEnabled; }
    void setDuplexScanningEnabled(bool on) { m_duplexEnabled = on; }
    // Paper lies in the feeder, as last reported by the device.
    bool documentLoaded() const { return m_documentLoaded; }
    void setDocumentLoaded(bool loaded) { m_documentLoaded = loaded; }

private:
    bool m_supportsDuplex = false;
    bool m_duplexEnabled = false;
    bool m_documentLoaded = false;
};

} // namespace imagecapture
