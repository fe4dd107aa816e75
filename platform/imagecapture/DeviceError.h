#pragma once

#include <QString>

namespace imagecapture {

// A failure the layer reports in a callback, with its German description.
class DeviceError {
public:
    enum class Code { failed, timedOut, cancelled, notAvailable, busy, noSession };

    DeviceError(Code code, QString description)
        : m_code(code), m_description(std::move(description))
    {
    }

    Code code() const { return m_code; }
    const QString &localizedDescription() const { return m_description; }

private:
    Code m_code;
    QString m_description;
};

} // namespace imagecapture
