#pragma once
// The wave tile's six compute programs, in the order they run, the pass-through and
// stream-output programs that hand its records on, and the sea's surface programs, generated into the build from shaders/. Without a shader compiler at build time they are empty and the
// tile's compute resources cannot be made.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kWaterInitialWaveFieldProgram[];
extern const std::size_t kWaterInitialWaveFieldProgramSize;
extern const std::uint8_t kWaterMirrorWaveFieldProgram[];
extern const std::size_t kWaterMirrorWaveFieldProgramSize;
extern const std::uint8_t kWaterEvolveProgram[];
extern const std::size_t kWaterEvolveProgramSize;
extern const std::uint8_t kWaterTransformRowsProgram[];
extern const std::size_t kWaterTransformRowsProgramSize;
extern const std::uint8_t kWaterTransformColumnsProgram[];
extern const std::size_t kWaterTransformColumnsProgramSize;
extern const std::uint8_t kWaterVertexOutputProgram[];
extern const std::size_t kWaterVertexOutputProgramSize;
extern const std::uint8_t kWaterPassThroughProgram[];
extern const std::size_t kWaterPassThroughProgramSize;
extern const std::uint8_t kWaterStreamOutProgram[];
extern const std::size_t kWaterStreamOutProgramSize;
// The sea's surface: patch vertices with their instance offsets, and its colour.
extern const std::uint8_t kOceanSurfaceVertexProgram[];
extern const std::size_t kOceanSurfaceVertexProgramSize;
extern const std::uint8_t kOceanSurfacePixelProgram[];
extern const std::size_t kOceanSurfacePixelProgramSize;

} // namespace fzgl
