#pragma once

#include "platform/imagecapture/ImageCaptureTypes.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace imagecapture {

// How a simulated scanner behaves.
struct SimulatedScannerSpec {
    QString name = "Simulierter Scanner";
    QString uuid; // a new one when empty
    TransportType transport = TransportType::usb;
    bool flatbed = true;
    bool feeder = true;
    bool duplex = true;
    QList<int> flatbedResolutions{75, 150, 300, 600, 1200};
    QList<int> feederResolutions{150, 200, 300, 600};
    int sheets = 3;              // sheets in the feeder; a feeder scan takes them all
    bool blankBacks = false;     // back sides come out white
    QSizeF pageInches{2.0, 2.8}; // small pages keep tests quick
    bool answersSessions = true; // false: a session request is never answered
    QString sessionError;        // a session request is answered with this error
    int pageIntervalMs = 5;      // time the device takes for each page
    int failAfterFiles = -1;     // the scan ends with a jam after so many files
    bool oneFile = false;        // all pages of a scan in one (multi-page TIFF) file
};

} // namespace imagecapture
