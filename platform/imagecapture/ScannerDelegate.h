/*
 * Declares the callbacks through which a scanner answers requests and announces files and its
 * removal. An empty error means success. didCompleteScan() follows the file reports of its scan
 * and also carries refused scan requests.
 */
#pragma once

#include "platform/imagecapture/DeviceError.h"

#include <QString>
#include <memory>
#include <optional>

namespace imagecapture {

class FunctionalUnit;
class Scanner;

// What a scanner tells its delegate; every call comes on the service thread.
class ScannerDelegate {
public:
    virtual ~ScannerDelegate() = default;

    virtual void didRemoveDevice(Scanner *scanner) = 0;
    virtual void didOpenSession(Scanner *scanner, const std::optional<DeviceError> &error) = 0;
    virtual void didCloseSession(Scanner *scanner, const std::optional<DeviceError> &error) = 0;
    // On an error, unit is the selection that stayed in force, which may be null.
    virtual void didSelectFunctionalUnit(Scanner *scanner,
                                         const std::shared_ptr<FunctionalUnit> &unit,
                                         const std::optional<DeviceError> &error) = 0;
    virtual void didScanToUrl(Scanner *scanner, const QString &path) = 0;
    virtual void didCompleteScan(Scanner *scanner, const std::optional<DeviceError> &error) = 0;
};

} // namespace imagecapture
