#pragma once
// Writes a shader's reflection as a container: resources, signatures, statistics, a
// declarations-only program chunk, the private GL chunks, and the checksum over it all.
#include <cstdint>
#include <vector>

namespace plat {

struct ShaderReflection;

std::vector<std::uint8_t> WriteShaderContainer(const ShaderReflection& reflection);

// Recomputes the checksum of a whole container in place (false when it is too short
// to have one).
bool SealShaderContainer(std::vector<std::uint8_t>& container);

}  // namespace plat
