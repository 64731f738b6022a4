#pragma once
// Particle areas: an emitter shape, placed by a matrix under a transform tracker, that
// an element tests its particles against (its particle hook): particles outside are
// killed, inside ones flagged or selected, or leavers wrapped back in. A test mask
// spreads the tests of different particles over different frames. Records are used in
// place and must have passed VerifyParticleArea.
#include <cstdint>

namespace fzgl {

class CEffectContainer;

namespace area {
constexpr std::uint32_t kKind = 4;
constexpr std::uint32_t kMask = 8;
constexpr std::uint32_t kTracker = 16;
constexpr std::uint32_t kPlacement = 256;
constexpr std::uint32_t kWorldToArea = 320;
constexpr std::uint32_t kShape = 384;
} // namespace area

enum ParticleAreaKind : std::int32_t { KillOutside, FlagInsideA, FlagInsideB, ActivateInside, WrapInside };
inline constexpr std::int32_t kParticleAreaKindCount = 5;

using ParticleAreaOp = void (*)(std::uint8_t* area, std::uint8_t* element, std::uint8_t* particle, const float* local);
extern const ParticleAreaOp ParticleAreaOpTable[kParticleAreaKindCount];

std::int32_t GetParticleAreaKind(const std::uint8_t* area);
// Binds the shape, resets the tracker, follows the container's placement.
void InitParticleArea(std::uint8_t* area, const CEffectContainer* container);
// The same without a tracker: the placement alone.
void InitStaticParticleArea(std::uint8_t* area);
void ResetAreaTracker(std::uint8_t* tracker);
// Once a frame before the element's particles are stepped.
void UpdateParticleArea(std::uint8_t* area, const CEffectContainer* container, float dt);
// An area that follows no source is authored around the effect: moved by `by` (a world
// shift) it tests the points it tested before, shifted with it.
void ShiftParticleArea(std::uint8_t* area, const float* by);
// The per-particle entry of the element's step.
void TestParticleArea(std::uint8_t* area, std::uint8_t* element, std::uint8_t* particle);

bool TestFlagBits(std::uint16_t value, std::uint16_t bits);
std::uint16_t SetFlagBits(std::uint16_t value, std::uint16_t bits, bool on);
void SetParticleFlagA(std::uint8_t* particle, bool on);
void ClearParticleFlagA(std::uint8_t* particle);

// Load check against the element whose particles it tests: kind, tracker, shape (not
// the texture source), the position attribute and, with a mask, the counter.
bool VerifyParticleArea(const std::uint8_t* area, const std::uint8_t* element, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, std::uint32_t particleSize);
// What loading leaves as run-time state: the shape's operations, the tracker's sources.
void ClearParticleAreaRuntime(std::uint8_t* area);

} // namespace fzgl
