/*
 * Builds scanner errors through one factory for each kind; timeout wraps its detail in a fixed
 * sentence, while failed passes its message on unchanged.
 */
#include "engine/ScannerError.h"

ScannerError::ScannerError(Kind kind, QString description)
    : EngineError(std::move(description)), m_kind(kind)
{
}

ScannerError ScannerError::timeout(const QString &detail)
{
    return ScannerError(Kind::timeout, "Der Scanner antwortet nicht (" + detail + ").");
}

ScannerError ScannerError::failed(const QString &message)
{
    return ScannerError(Kind::failed, message);
}

ScannerError ScannerError::noDevice()
{
    return ScannerError(Kind::noDevice, "Kein Scanner gefunden.");
}
