#pragma once
// The GPU passes of the particle kinds 0 to 9: what an element records into the graphics
// context for each stage of its particle effect's GPU step (initialise, emit, the three
// update stages, depth collision), the indirect arguments and the vertex pass, and the
// emission the emitters hand a GPU element between frames.
#include <cstdint>

namespace fzgl {

class CEffectCamera;

// Stage 0 initialise, 1 emission, 2 to 4 update stages 0 to 2, 5 depth collision;
// 6 to 8 (the light kinds' stages) answer false. True when something was recorded;
// an element without a shader manager answers true and records nothing.
std::uint8_t GpuParticleRecordPass(std::uint8_t* element, float dt, std::uint32_t stage);
// Mode 0 indirect arguments, mode 1 vertex generation; other modes false.
std::uint8_t GpuParticlePrepare(std::uint8_t* element, CEffectCamera* camera, std::uint32_t mode);
void GpuParticleDraw(std::uint8_t* element, CEffectCamera* camera);

// The emitter and emission source of the next emission pass (0 for null), and `count`
// more particles; a linked GPU element receives the same.
void AddGpuEmission(std::uint8_t* element, std::uint8_t* emitter, std::uint8_t* source, std::uint32_t count);
// The screen form adds an amount (a probability scale, fractions too); no linked element.
void AddGpuScreenEmission(std::uint8_t* element, std::uint8_t* emitter, std::uint8_t* source, float amount);

// A direction as three words, one per component: trunc(clamp((c + 1) x 127.5, 0, 255)).
void EncodeGpuDirection(const float* d, std::uint32_t* words);

namespace gpuelement {
constexpr std::uint32_t kEmitterLink = 480;
constexpr std::uint32_t kSourceLink = 484;
constexpr std::uint32_t kPending = 488;
constexpr std::uint32_t kRingPosition = 492;
constexpr std::uint32_t kCounterBytes = 20;
// The particle storage a GPU element may hold, so the word planes and the vertex
// buffer stay inside 32-bit addresses on the GPU.
constexpr std::uint64_t kMaxParticleBytes = 64ull << 20;
} // namespace gpuelement

} // namespace fzgl
