#pragma once
// Particle emitters: items of a particle block's first table. Each frame an emitter
// turns its rate into whole emissions (the fraction carries to the next frame),
// samples one birth point per emission from its shape, builds a spawn frame for it and
// hands it to each of its emission sources. Its tracker follows what it is attached
// to, so a moving emitter spreads the particles of one step along its path and can
// hand its velocity on. Records are used in place; links are self-relative.
#include <cstdint>

namespace fzgl {

class CEffectContainer;

namespace emitter {
constexpr std::uint32_t kFlags = 4;
constexpr std::uint32_t kElapsed = 8;
constexpr std::uint32_t kLiveParams = 12;
constexpr std::uint32_t kAuthoredParams = 60;
constexpr std::uint32_t kLiveRate = 108;
constexpr std::uint32_t kAuthoredRate = 112;
constexpr std::uint32_t kFraction = 116;
constexpr std::uint32_t kSourceCount = 120;
constexpr std::uint32_t kOperatorCount = 124;
constexpr std::uint32_t kShape = 128;
constexpr std::uint32_t kShapeBackup = 132;
constexpr std::uint32_t kSourceTable = 136;
constexpr std::uint32_t kOperatorTable = 144;
constexpr std::uint32_t kTransformSource = 148;
constexpr std::uint32_t kTracker = 160;
constexpr std::uint32_t kAttachmentIds = 384;
constexpr std::uint32_t kBytes = 416;

constexpr std::uint32_t kModeMask = 7;
constexpr std::uint32_t kFlagInitialised = 0x8;
constexpr std::uint32_t kFlagEnabled = 0x10;
constexpr std::uint32_t kFlagScaleByTransform = 0x20;
constexpr std::uint32_t kFlagSpread = 0x40;
constexpr std::uint32_t kFlagShapeAxes = 0x80;
constexpr std::uint32_t kFlagAddStepTime = 0x100;
// The live parameter (record offset) handed to every source as its speed multiplier.
constexpr std::uint32_t kSpeedParam = 32;
// An element with this flag takes neither the motion spreading nor the velocity.
constexpr std::uint32_t kElementStill = 0x2;
// At most this many sources per emitter: each costs a spawn frame per emission.
constexpr std::uint32_t kMaxSources = 16;
// Operators run every frame: a bounded list.
constexpr std::uint32_t kMaxOperators = 16;
} // namespace emitter

inline constexpr std::uint32_t kDefaultEmitterBytes = emitter::kBytes;

// The request of EmitAtTransform: {i32 count, u32 flags, pointer A, pointer B}.
struct S_EMISSION_REQUEST {
    std::int32_t count;
    std::uint32_t flags;
    const float* a;
    const float* b;
};

void InitDefaultEmitter(std::uint8_t* e);
void ResetEmitter(std::uint8_t* e);
void PreUpdateEmitter(std::uint8_t* e, float dt);
void PostUpdateEmitter(std::uint8_t* e, float dt);
bool IsEmitterAlive(const std::uint8_t* e);
// Answers the number of emissions (each spawning through every source).
std::uint32_t EmissionStep(std::uint8_t* e, float amount, float dt);
void EmitterCommand(std::uint8_t* e, std::uint32_t command, void* argument);
void EmitAtTransform(std::uint8_t* e, const S_EMISSION_REQUEST& request);

bool IsEmitterEnabled(const std::uint8_t* e);
void SetEmitterEnabled(std::uint8_t* e, bool on);
std::uint32_t GetEmissionMode(const std::uint8_t* e);
void SetEmissionMode(std::uint8_t* e, std::uint32_t mode);
std::uint8_t* GetEmitterShape(std::uint8_t* e);
std::uint8_t* GetEmitterSource(std::uint8_t* e, std::uint32_t index);
std::uint8_t* GetEmitterTracker(std::uint8_t* e);
// The value operator of entry `index` of the operator table.
std::uint8_t* GetEmitterOperator(std::uint8_t* e, std::uint32_t index);
CEffectContainer* GetEmitterContainer(const std::uint8_t* e);
// Stores in the element (+496) the offset to the tracker; null clears it.
void SetElementTracker(std::uint8_t* element, const std::uint8_t* tracker);
// The same for the element a source emits into (nothing for a source without one).
void SetSourceElementTracker(std::uint8_t* source, const std::uint8_t* tracker);

// Load check of an emitter in [blockBegin, blockEnd) without writing it.
bool VerifyParticleEmitter(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd);
// Installs the emitter and burst item families into the particle block.
void InstallParticleEmitterFamilies();

} // namespace fzgl
