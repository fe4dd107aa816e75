/*
 * Converts backend kinds to and from strings and builds a device's identity, display name and
 * hash.
 */
#include "engine/ScannerDevice.h"

QString rawValue(ScannerBackendKind kind)
{
    return kind == ScannerBackendKind::sane ? "sane" : "imageCapture";
}

std::optional<ScannerBackendKind> backendKindFromRaw(const QString &raw)
{
    if (raw == "sane")
        return ScannerBackendKind::sane;
    if (raw == "imageCapture")
        return ScannerBackendKind::imageCapture;
    return std::nullopt;
}

QString ScannerDevice::id() const
{
    return rawValue(backend) + "|" + name;
}

QString ScannerDevice::displayName() const
{
    // Vendor "ABC" with model "X10" gives "ABC X10", while model "abc X10" stays alone.
    if (!vendor.isEmpty() && !model.contains(vendor, Qt::CaseInsensitive))
        return vendor + " " + model;
    return model;
}

size_t qHash(const ScannerDevice &d, size_t seed)
{
    // Covers the same fields as operator==, so equal devices hash alike.
    return qHashMulti(seed, int(d.backend), d.name, d.vendor, d.model, d.type);
}
