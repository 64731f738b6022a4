#pragma once
// The grass blades' and the trees' vertex and pixel programs, generated into the build from shaders/.
// Without a shader compiler at build time they are empty.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kGrassVertexProgram[];
extern const std::size_t kGrassVertexProgramSize;
extern const std::uint8_t kGrassPixelProgram[];
extern const std::size_t kGrassPixelProgramSize;
// The blades' pixel program of the deferred renderer's G-buffer pass.
extern const std::uint8_t kGrassGBufferPixelProgram[];
extern const std::size_t kGrassGBufferPixelProgramSize;
// The blades' pixel program of the cascades' shadow maps (depth, the alpha cut kept).
extern const std::uint8_t kGrassShadowPixelProgram[];
extern const std::size_t kGrassShadowPixelProgramSize;
// The blades' pixel program of the reflective shadow maps: the flux, normal and colour
// maps written at once (targets 0-2), cut as the view pass cuts.
extern const std::uint8_t kGrassReflectiveShadowMapPixelProgram[];
extern const std::size_t kGrassReflectiveShadowMapPixelProgramSize;
extern const std::uint8_t kTreeVertexProgram[];
extern const std::size_t kTreeVertexProgramSize;
extern const std::uint8_t kTreePixelProgram[];
extern const std::size_t kTreePixelProgramSize;

} // namespace fzgl
