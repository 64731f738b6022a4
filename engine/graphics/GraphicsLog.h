#pragma once
// Debug-log lines of the graphics layer: recording refusals and dropped commands.
#include "engine/core/DebugLog.h"

namespace fzgl {

constexpr std::uint32_t kGraphicsLogLevel = 9;

} // namespace fzgl

#define OVT_GFX_LOG(...) ::fzgl::DebugLogPrint(::fzgl::kGraphicsLogLevel, false, __FILE__, __LINE__, __func__, __VA_ARGS__)
