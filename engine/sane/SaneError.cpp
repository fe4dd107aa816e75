/*
 * Builds the driver's error values, one factory per kind, with the message text put together here.
 */
#include "engine/sane/SaneError.h"

#include <sane/sane.h>

SaneError::SaneError(Kind kind, QString description, int32_t status, QString context)
    : EngineError(std::move(description)), m_kind(kind), m_status(status),
      m_context(std::move(context))
{
}

SaneError SaneError::status(int32_t status, const QString &context)
{
    // The text arrives as a C string in the local 8-bit encoding; a null pointer becomes an empty
    // text, leaving just the context and colon.
    const char *text = sane_strstatus(static_cast<SANE_Status>(status));
    return SaneError(Kind::status, context + ": " + QString::fromLocal8Bit(text ? text : ""),
                     status, context);
}

SaneError SaneError::unsupportedFormat(const QString &detail)
{
    return SaneError(Kind::unsupportedFormat, "Bildformat wird nicht unterstützt: " + detail);
}

SaneError SaneError::noDevice()
{
    return SaneError(Kind::noDevice, "Kein Scanner gefunden.");
}
