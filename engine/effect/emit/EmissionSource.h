#pragma once
// Emission sources: records of the effect data that turn a request to emit into
// particles of one element. The rate and the other spawn parameters are expressions
// evaluated against the emission's context (the emitter record); the generators are
// emitter shapes sampled for directions. Emitters, burst items and group elements all
// emit through EmitFromSource.
#include <cstdint>

namespace fzgl {

namespace source {
constexpr std::uint32_t kFlags = 4;
constexpr std::uint32_t kBirthOffset = 8;
constexpr std::uint32_t kBirthRange = 12;
constexpr std::uint32_t kThirdBase = 16;
constexpr std::uint32_t kThirdRange = 20;
constexpr std::uint32_t kStartBase = 24;
constexpr std::uint32_t kStartRange = 28;
constexpr std::uint32_t kElement = 32;
constexpr std::uint32_t kRate = 36;
constexpr std::uint32_t kTransform = 40;
constexpr std::uint32_t kVelocityGenerator = 44;
constexpr std::uint32_t kAxisGenerator = 48;
constexpr std::uint32_t kAngle = 52;
constexpr std::uint32_t kSpinGenerator = 56;
constexpr std::uint32_t kRotationRate = 60;
constexpr std::uint32_t kMass = 64;
constexpr std::uint32_t kParam4 = 68;
constexpr std::uint32_t kParam29 = 72;
constexpr std::uint32_t kScale = 76;
constexpr std::uint32_t kParam30 = 80;
constexpr std::uint32_t kParam31 = 84;
constexpr std::uint32_t kParam32 = 88;
constexpr std::uint32_t kColorScaleR = 92;
constexpr std::uint32_t kOwner = 108;
constexpr std::uint32_t kInheritFactor = 112;
constexpr std::uint32_t kSpeed = 124;
constexpr std::uint32_t kAddedVelocity = 128;
constexpr std::uint32_t kContext = 144;
constexpr std::uint32_t kCallCount = 152;
constexpr std::uint32_t kCallIndex = 156;
constexpr std::uint32_t kBytes = 160;

constexpr std::uint32_t kFlagInheritVelocity = 0x10;
constexpr std::uint32_t kFlagInitialised = 0x20;
// One call emits at most this many particles: a rate from an expression or an
// operator can be any float, and each particle costs a sample and a spawn.
constexpr std::uint32_t kMaxEmissionCount = 65535;
} // namespace source

// The element of a source (the link at +32).
std::uint8_t* GetSourceElement(std::uint8_t* source);

void InitEmissionSource(std::uint8_t* source);
// Answers the number of particles spawned.
std::uint32_t EmitFromSource(std::uint8_t* source, const float* spawnMatrix, const float* spawnPosition,
                             const float* addedVelocity, const std::uint8_t* context, std::uint8_t* parentLink,
                             float remainingTime);
// The velocity generator yields `direction` for the call; `emitterVelocity` (the
// emitter's, null for none) is inherited as the source's flags say.
std::uint32_t EmitInDirection(std::uint8_t* source, const float* spawnMatrix, const float* direction,
                              const std::uint8_t* context, const float* emitterVelocity);
void HandleBurstCommand(std::uint8_t* source, std::uint32_t command, void* argument);

float GetSourceRate(const std::uint8_t* source);
// The spawn frame f that a source's orientation mode (flag bits 0-3) makes of frame m for
// an emission at d from the emitting shape's centre (x, y, z, w): mode 0, or d at the
// centre, keeps m; mode 1 faces away from the centre; other modes turn about m's Y axis
// to face away. Row 3 stays m's.
void OrientSpawnFrame(std::uint32_t mode, const float* d, const float* m, float* f);
void SampleEmissionVelocity(const std::uint8_t* source, float* out, const float* spawnMatrix);
void SampleEmissionSpin(const std::uint8_t* source, float* out);
void SourceOrientation(const std::uint8_t* source, float* outMatrix);
std::uint32_t SourceBirthFrame(const std::uint8_t* source);
std::uint32_t SourceRandomStart(const std::uint8_t* source);
std::uint32_t SourceRandomValue(const std::uint8_t* source);

// Load check of a source lying in the block [blockBegin, blockEnd) without writing it:
// its element is one of the block's elements, its generators are shapes, its
// expressions parse against an emitter record as input (the per-particle transform
// against the source, whose context link leads to the emitter), its owner link is the
// block.
// A group element's sources: the element is one of the group's children (not of the
// block's table) and the expressions read the emitting particle of `contextBytes`.
struct SEmissionSourceSite {
    const std::uint8_t* const* elements = nullptr;
    std::uint32_t elementCount = 0;
    std::uint32_t contextBytes = 0;
};
bool VerifyEmissionSource(const std::uint8_t* source, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                          const SEmissionSourceSite* site = nullptr);
void ClearEmissionSourceRuntime(std::uint8_t* source);
// The byte ranges of a verified source that emission writes or trusts: the source, its
// element, its generators, its expressions (base and spread are rewritten by command
// 14) and a copied matrix constant. An owner keeps them apart from what else it writes.
using SourceSpanVisit = void (*)(void* context, const std::uint8_t* at, std::uint64_t bytes);
void ForEachSourceSpan(const std::uint8_t* source, const std::uint8_t* blockEnd, SourceSpanVisit visit, void* context,
                       const SEmissionSourceSite* site = nullptr);

} // namespace fzgl
