#pragma once
// Which effect shader program draws a primitive type, and the pass sets of the effect
// shaders: the passes that sample the depth texture, those that sample the scene copy,
// and a third set that only the effect objects' pass-usage test reads. A set is 128
// bits, pass p at bit p mod 32 of word p / 32.
#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kPrimitiveProgramTypeCount = 61;
// Program of primitive types 0 to 60; types from 61 on draw with program type - 70.
extern const std::uint8_t PrimitiveProgramIds[kPrimitiveProgramTypeCount];
// The program of a primitive type; negative (no program) for types 61 to 69.
std::int32_t PrimitiveProgramOfType(std::uint32_t type);

extern const std::uint32_t kDepthPassSet[4];
extern const std::uint32_t kScenePassSet[4];
extern const std::uint32_t kThirdPassSet[4];

} // namespace fzgl
