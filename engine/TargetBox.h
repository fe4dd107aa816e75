#pragma once

#include <QUuid>
#include <optional>

// The document a running scan writes into; one per run, touched on the GUI thread only.
struct TargetBox {
    std::optional<QUuid> id;
};
