#pragma once

#include "engine/ScanSettings.h"
#include "engine/ScannedPage.h"

#include <QImage>
#include <QList>
#include <QStringList>

// The number of black bars a generated test page shows down its middle: page n of a simulated
// or loopback scan shows n bars.
int countBars(const QImage &page);
QList<int> countBars(const QList<ScannedPage> &pages);
// Settings that keep the pages as they come: no crop, no blank skipping.
ScanSettings rawScanSettings(ScanSettings::Source source, ScanSettings::Mode mode, int resolution);
// The scan folders ("LeafTarn-…") in the temporary directory.
QStringList tempScanFolders();
