#pragma once
// The engine effect shader's libraries: one technique of 98 passes, one per draw key,
// sharing the effect programs by pass group (plain and grey sprites, depth-faded soft
// particles, scene-copy distortion, lit particles, mesh instances), version "5300".
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <cstdint>
#include <string>

namespace shaderlib {

inline constexpr std::uint32_t kEffectLibraryPasses = 98;

// The description of a library named `name`.
std::string EffectShaderDescription(const std::string& name);
// The vertex and pixel program files of pass `pass`.
std::string EffectPassVertexProgram(std::uint32_t pass);
std::string EffectPassPixelProgram(std::uint32_t pass);
// The engine's embedded effect programs by the names the description uses.
ProgramSource EffectShaderPrograms();

} // namespace shaderlib
