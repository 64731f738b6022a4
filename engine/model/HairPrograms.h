#pragma once
// The hair simulator's and tessellator's compiled programs, generated into the build
// from shaders/. Without a shader compiler at build time they are empty and making the
// simulator or tessellator fails.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kHairSimulateProgram[];
extern const std::size_t kHairSimulateProgramSize;
extern const std::uint8_t kHairPassThroughProgram[];
extern const std::size_t kHairPassThroughProgramSize;
extern const std::uint8_t kHairTessellatePositionsProgram[];
extern const std::size_t kHairTessellatePositionsProgramSize;
extern const std::uint8_t kHairTessellateFramesProgram[];
extern const std::size_t kHairTessellateFramesProgramSize;
extern const std::uint8_t kHairCountProgram[];
extern const std::size_t kHairCountProgramSize;
extern const std::uint8_t kHairExpandProgram[];
extern const std::size_t kHairExpandProgramSize;

} // namespace fzgl
