#pragma once
// The sky plane's, the star field's, the cloud plane's and the cloud density pass's
// vertex and pixel programs, generated into the build from shaders/. Without a shader
// compiler at build time they are empty.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kSkyPlaneVertexProgram[];
extern const std::size_t kSkyPlaneVertexProgramSize;
extern const std::uint8_t kSkyPlanePixelProgram[];
extern const std::size_t kSkyPlanePixelProgramSize;
extern const std::uint8_t kStarVertexProgram[];
extern const std::size_t kStarVertexProgramSize;
extern const std::uint8_t kStarPixelProgram[];
extern const std::size_t kStarPixelProgramSize;
extern const std::uint8_t kCloudPlaneVertexProgram[];
extern const std::size_t kCloudPlaneVertexProgramSize;
extern const std::uint8_t kCloudPlanePixelProgram[];
extern const std::size_t kCloudPlanePixelProgramSize;
extern const std::uint8_t kCloudHeightVertexProgram[];
extern const std::size_t kCloudHeightVertexProgramSize;
extern const std::uint8_t kCloudHeightPixelProgram[];
extern const std::size_t kCloudHeightPixelProgramSize;

} // namespace fzgl
