#pragma once
// The programmable stages in engine order; every per-stage table of the device and
// of the shader containers is indexed by it.

#include <cstdint>

namespace plat {

enum class ShaderStage : std::uint8_t { kVertex = 0, kHull = 1, kDomain = 2, kGeometry = 3, kPixel = 4, kCompute = 5 };
inline constexpr int kShaderStageCount = 6;

} // namespace plat
