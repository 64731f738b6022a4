#pragma once
// The default effect shader's compiled programs, generated into the build from
// shaders/. Without a shader compiler at build time they are empty and making the
// programs fails.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kDefaultEffectVertexProgram[];
extern const std::size_t kDefaultEffectVertexProgramSize;
extern const std::uint8_t kDefaultEffectPixelProgramA[];
extern const std::size_t kDefaultEffectPixelProgramASize;
extern const std::uint8_t kDefaultEffectPixelProgramB[];
extern const std::size_t kDefaultEffectPixelProgramBSize;

} // namespace fzgl
