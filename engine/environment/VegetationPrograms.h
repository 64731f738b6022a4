#pragma once
// The grass blades' vertex and pixel programs, generated into the build from shaders/.
// Without a shader compiler at build time they are empty.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kGrassVertexProgram[];
extern const std::size_t kGrassVertexProgramSize;
extern const std::uint8_t kGrassPixelProgram[];
extern const std::size_t kGrassPixelProgramSize;

} // namespace fzgl
