#pragma once

#include "kit/Color.h"

#include <QString>
#include <array>
#include <cstddef>
#include <functional>

// The brand's applications. Stored in one byte.
class TarnApp {
public:
    enum Case : quint8 { leaf };

    constexpr TarnApp(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }

    static constexpr std::array<TarnApp, 1> allCases() { return {TarnApp(leaf)}; }

    // The name part before "Tarn": "Leaf" for leaf.
    QString prefix() const;
    // The accent colour; a new value each time.
    Color color() const;

    friend constexpr bool operator==(TarnApp, TarnApp) = default;

private:
    Case m_case;
};

inline size_t qHash(TarnApp app, size_t seed = 0) noexcept
{
    return ::qHash(quint8(app.value()), seed);
}

template <> struct std::hash<TarnApp> {
    size_t operator()(TarnApp app) const noexcept { return std::hash<quint8>()(app.value()); }
};
