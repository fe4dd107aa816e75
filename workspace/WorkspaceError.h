#pragma once

#include "engine/EngineError.h"

// Base of the workspace's error types: every failure carries its German description. It shares
// the engine's base, so one handler takes both.
class WorkspaceError : public EngineError {
public:
    using EngineError::EngineError;
};
