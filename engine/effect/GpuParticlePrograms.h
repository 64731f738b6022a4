#pragma once
// The GPU particle programs, compiled into the build from shaders/. Without a shader
// compiler at build time they are empty and the shader manager cannot be made.
#include <cstddef>
#include <cstdint>

namespace fzgl {

extern const std::uint8_t kGpuParticleInitProgram[];
extern const std::size_t kGpuParticleInitProgramSize;
extern const std::uint8_t kGpuParticleEmitProgram[];
extern const std::size_t kGpuParticleEmitProgramSize;
extern const std::uint8_t kGpuParticleEmitPlaneProgram[];
extern const std::size_t kGpuParticleEmitPlaneProgramSize;
extern const std::uint8_t kGpuParticleScreenEmitProgram[];
extern const std::size_t kGpuParticleScreenEmitProgramSize;
extern const std::uint8_t kGpuParticleScreenEmitPlaneProgram[];
extern const std::size_t kGpuParticleScreenEmitPlaneProgramSize;
extern const std::uint8_t kGpuParticleUpdate0Program[];
extern const std::size_t kGpuParticleUpdate0ProgramSize;
extern const std::uint8_t kGpuParticleUpdate0PlaneProgram[];
extern const std::size_t kGpuParticleUpdate0PlaneProgramSize;
extern const std::uint8_t kGpuParticleUpdate1Program[];
extern const std::size_t kGpuParticleUpdate1ProgramSize;
extern const std::uint8_t kGpuParticleUpdate1PlaneProgram[];
extern const std::size_t kGpuParticleUpdate1PlaneProgramSize;
extern const std::uint8_t kGpuParticleUpdate2Program[];
extern const std::size_t kGpuParticleUpdate2ProgramSize;
extern const std::uint8_t kGpuParticleUpdate2PlaneProgram[];
extern const std::size_t kGpuParticleUpdate2PlaneProgramSize;
extern const std::uint8_t kGpuParticleDepthCollisionProgram[];
extern const std::size_t kGpuParticleDepthCollisionProgramSize;
extern const std::uint8_t kGpuParticleIndirectArgsProgram[];
extern const std::size_t kGpuParticleIndirectArgsProgramSize;
extern const std::uint8_t kGpuParticleVertexSpriteProgram[];
extern const std::size_t kGpuParticleVertexSpriteProgramSize;
extern const std::uint8_t kGpuParticleVertexRotatedProgram[];
extern const std::size_t kGpuParticleVertexRotatedProgramSize;
extern const std::uint8_t kGpuParticleVertexPlaneProgram[];
extern const std::size_t kGpuParticleVertexPlaneProgramSize;
extern const std::uint8_t kGpuParticleCountClearProgram[];
extern const std::size_t kGpuParticleCountClearProgramSize;
// The light kinds' programs: point lights (kind 10) and spot lights (kind 11).
extern const std::uint8_t kGpuParticleLightEmitPointProgram[];
extern const std::size_t kGpuParticleLightEmitPointProgramSize;
extern const std::uint8_t kGpuParticleLightEmitSpotProgram[];
extern const std::size_t kGpuParticleLightEmitSpotProgramSize;
extern const std::uint8_t kGpuParticleLightUpdatePointProgram[];
extern const std::size_t kGpuParticleLightUpdatePointProgramSize;
extern const std::uint8_t kGpuParticleLightUpdateSpotProgram[];
extern const std::size_t kGpuParticleLightUpdateSpotProgramSize;
extern const std::uint8_t kGpuParticleLightOutputPointProgram[];
extern const std::size_t kGpuParticleLightOutputPointProgramSize;
extern const std::uint8_t kGpuParticleLightOutputSpotProgram[];
extern const std::size_t kGpuParticleLightOutputSpotProgramSize;
// Not the shader manager's: the game brings the point lights the light output wrote in
// the effects' units into its scene's with it.
extern const std::uint8_t kGpuParticleLightScaleProgram[];
extern const std::size_t kGpuParticleLightScaleProgramSize;

} // namespace fzgl
