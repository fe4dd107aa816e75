#pragma once

#include "engine/ScannerDevice.h"

#include <QString>

// SANE's virtual "test" scanner as a hermetic peer: a private configuration folder whose
// dll.conf loads only the test backend (A4 geometry, 300 dpi, test options on), and the C
// locale so that SANE's status texts read in English. SANE reads its configuration folder once
// per process, so install() must run before the first sane_init (in initTestCase, after Qt Test
// has set up its signal handlers); it is idempotent.
namespace SaneTestBackend {

// The configuration folder.
QString install();
// The test backend's device test:<n> as SANE describes it. The listing leaves the test backend
// out, so tests open it by this name.
ScannerDevice device(int n = 0);
// Pixels of a full A4 page at the given resolution, as the test backend computes them.
int a4Width(int dpi);
int a4Height(int dpi);

} // namespace SaneTestBackend
