#pragma once
// The wave tile's six compute programs, generated into the build from shaders/, in the
// order they run. Without a shader compiler at build time they are empty and the
// tile's compute resources cannot be made.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kWaterInitialSpectrumProgram[];
extern const std::size_t kWaterInitialSpectrumProgramSize;
extern const std::uint8_t kWaterMirrorSpectrumProgram[];
extern const std::size_t kWaterMirrorSpectrumProgramSize;
extern const std::uint8_t kWaterEvolveProgram[];
extern const std::size_t kWaterEvolveProgramSize;
extern const std::uint8_t kWaterTransformRowsProgram[];
extern const std::size_t kWaterTransformRowsProgramSize;
extern const std::uint8_t kWaterTransformColumnsProgram[];
extern const std::size_t kWaterTransformColumnsProgramSize;
extern const std::uint8_t kWaterVertexOutputProgram[];
extern const std::size_t kWaterVertexOutputProgramSize;

} // namespace fzgl
