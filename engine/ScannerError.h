#pragma once

#include "engine/EngineError.h"

// The scanner hub's and the system scanner driver's failures.
class ScannerError : public EngineError {
public:
    enum class Kind { timeout, failed, noDevice };

    static ScannerError timeout(const QString &detail);
    static ScannerError failed(const QString &message);
    static ScannerError noDevice();

    Kind kind() const { return m_kind; }

private:
    ScannerError(Kind kind, QString description);
    Kind m_kind;
};
