#pragma once
// The terrain's vertex program, its base and blended pixel programs and their G-buffer
// writing forms, and the cover terrain's vertex program and its two pixel programs,
// generated into the build from shaders/. Without a shader compiler at build time they are empty.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kTerrainVertexProgram[];
extern const std::size_t kTerrainVertexProgramSize;
extern const std::uint8_t kTerrainBasePixelProgram[];
extern const std::size_t kTerrainBasePixelProgramSize;
extern const std::uint8_t kTerrainBlendPixelProgram[];
extern const std::size_t kTerrainBlendPixelProgramSize;
extern const std::uint8_t kCoverTerrainVertexProgram[];
extern const std::size_t kCoverTerrainVertexProgramSize;
extern const std::uint8_t kCoverTerrainPixelProgram[];
extern const std::size_t kCoverTerrainPixelProgramSize;
extern const std::uint8_t kCoverTerrainBlendPixelProgram[];
extern const std::size_t kCoverTerrainBlendPixelProgramSize;
extern const std::uint8_t kTerrainBaseGBufferPixelProgram[];
extern const std::size_t kTerrainBaseGBufferPixelProgramSize;
extern const std::uint8_t kTerrainBlendGBufferPixelProgram[];
extern const std::size_t kTerrainBlendGBufferPixelProgramSize;

} // namespace fzgl
