/*
 * Carries a failure as a kind plus message, built through the static factories because the
 * constructor is private.
 */
#pragma once

#include "engine/EngineError.h"

#include <cstdint>

// The SANE driver's failures.
class SaneError : public EngineError {
public:
    enum class Kind { status, unsupportedFormat, noDevice };

    // context + ": " + the library's text for the status.
    static SaneError status(int32_t status, const QString &context);
    static SaneError unsupportedFormat(const QString &detail);
    static SaneError noDevice();

    Kind kind() const { return m_kind; }
    // Stays 0 for unsupportedFormat and noDevice, the same number as SANE_STATUS_GOOD, so test
    // kind() before reading it.
    int32_t statusCode() const { return m_status; }
    const QString &context() const { return m_context; }

private:
    SaneError(Kind kind, QString description, int32_t status = 0, QString context = {});

    Kind m_kind;
    int32_t m_status;
    QString m_context;
};
