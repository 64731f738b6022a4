#pragma once
// The group kinds: kind 3, whose invisible particles carry emitters, and kind 8, the
// emitter group, whose particles are visible and may lay a path through a child's
// particles. Both own child elements and emission sources and hand most operations
// down that tree; their particles run the element's emitter records, which sample a
// shape and spawn into the children through the sources.
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class IEffectEngine;
class CEffectCamera;
class CEffectMeshContainer;

namespace group {
constexpr std::uint32_t kMotionLink = 512;
constexpr std::uint32_t kOperatorCount = 516;
constexpr std::uint32_t kOperatorLinks = 520;
constexpr std::uint32_t kFlags = 524;
constexpr std::uint32_t kHookLink = 528;
constexpr std::uint32_t kEmitterRecordCount = 536;
constexpr std::uint32_t kSourceCount = 540;
constexpr std::uint32_t kChildCount = 544;
constexpr std::uint32_t kFieldCount = 548;
constexpr std::uint32_t kEmitterRecords = 552;
constexpr std::uint32_t kSources = 556;
constexpr std::uint32_t kChildren = 560;
constexpr std::uint32_t kFields = 564;
constexpr std::uint32_t kProxyLink = 568;
constexpr std::uint32_t kGroupBytes = 572;
// Kind 8.
constexpr std::uint32_t kGroupFlags = 576;
constexpr std::uint32_t kPathCapacity = 578;
constexpr std::uint32_t kPatternLink = 580;
constexpr std::uint32_t kEmitterGroupBytes = 584;
// Run-time fields of a child element: its parent group and the parent particle of the
// emission in hand.
constexpr std::uint32_t kChildParentElement = 560;
constexpr std::uint32_t kChildParentParticle = 568;

constexpr std::uint8_t kFlagLife = 0x1;
constexpr std::uint8_t kFlagFade = 0x2;
constexpr std::uint8_t kFlagParentLinks = 0x10;
constexpr std::uint8_t kFlagFreeFinished = 0x20;
constexpr std::uint16_t kGroupFlagPath = 0x10;

// Kind-3 particle.
constexpr std::uint32_t kCarrierWorld = 32;
constexpr std::uint32_t kCarrierTracker = 96;
constexpr std::uint32_t kCarrierAge = 320;
constexpr std::uint32_t kCarrierStateCount = 328;
constexpr std::uint32_t kCarrierStates = 332;
// Kind-8 particle.
constexpr std::uint32_t kGroupColour = 48;
constexpr std::uint32_t kGroupWorld = 64;
constexpr std::uint32_t kGroupClock = 128;
constexpr std::uint32_t kGroupTracker = 144;
constexpr std::uint32_t kGroupState = 368;
constexpr std::uint32_t kParticleTrackerBytes = 224;
// The draw records' run-time fields: the element's tracker (both kinds, at 96 or 144)
// and kind 8's path spline pointer.
constexpr std::uint32_t kTemplatePath = 56;

// Emitter record.
constexpr std::uint32_t kRecordFlags = 4;
constexpr std::uint32_t kRecordTargetCount = 8;
constexpr std::uint32_t kRecordStateIndex = 12;
constexpr std::uint32_t kRecordShape = 16;
constexpr std::uint32_t kRecordTargets = 20;
constexpr std::uint32_t kRecordOwner = 28;
constexpr std::uint32_t kRecordParticle = 32;
constexpr std::uint32_t kRecordBytes = 40;
constexpr std::uint32_t kRecordFlagReset = 0x8;
constexpr std::uint32_t kRecordFlagFade = 0x20;
constexpr std::uint32_t kRecordFlagSpread = 0x40;
constexpr std::uint32_t kRecordFlagShapeAxes = 0x80;
constexpr std::uint32_t kRecordFlagAddStepTime = 0x100;
constexpr std::uint32_t kRecordFlagGroupLayout = 0x200;

// The deepest tree of groups the load check takes.
constexpr std::uint32_t kMaxGroupDepth = 16;
// Children, sources, emitter records and force field items of one group.
constexpr std::uint32_t kMaxGroupItems = 16;
} // namespace group

// The list item i of a group's emitter-record, source, child or force field list; null
// past it.
std::uint8_t* GroupEmitterRecord(std::uint8_t* group, std::uint32_t i);
std::uint8_t* GroupSource(std::uint8_t* group, std::uint32_t i);
std::uint8_t* GroupChild(std::uint8_t* group, std::uint32_t i);
std::uint8_t* GroupField(std::uint8_t* group, std::uint32_t i);

void EmitFromRecord(std::uint8_t* record, float dt);
// Answers the number of particles spawned.
std::uint32_t EmitWithFrame(std::uint8_t* target, const float* sample, const float* position, std::uint8_t* record,
                            const float* frame, float time);
void StepEmitterParticle(std::uint8_t* element, std::uint8_t* particle, float dt);
void StepEmitterGroupParticle(std::uint8_t* element, std::uint8_t* particle, float dt);
void HandleEmitterRecordCommand(std::uint8_t* record, std::uint8_t operation, void* argument);
// Writes one point a live particle of `element` into the spline's points, at most its
// capacity, and sets its used count to the number written.
void CollectPathPoints(std::uint8_t* element, std::uint8_t* spline);
// Routes a forwarded command to the group's sources (0x92) or children (0x93, 0x95).
void RouteSubCommand(std::uint8_t* group, std::uint32_t word, void** argument);

// Operations of kinds 3 and 8 (those kind 8 shares are kind 3's).
void GroupUpdateParticle(std::uint8_t* element, std::uint8_t* particle, float dt);
void GroupHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void GroupReset(std::uint8_t* element);
void GroupUpdate(std::uint8_t* element, float dt, bool advance);
void GroupCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);
void GroupKillOrphans(std::uint8_t* element, std::uint32_t index);
void GroupRefreshCallback(std::uint8_t* element);
void GroupDeselectParticle(std::uint8_t* element, std::uint8_t* particle);
void GroupSelectParticle(std::uint8_t* element, std::uint8_t* particle);
std::uint8_t GroupIsAlive(std::uint8_t* element);
std::uint8_t* GroupParticleHook(std::uint8_t* element);
std::uint8_t* GroupProxyDesc(std::uint8_t* element);
std::uint32_t GroupProxyId(std::uint8_t* element);
std::uint8_t GroupCreateResources(std::uint8_t* element, IMemoryAllocator* allocator);
void GroupReleaseResources(std::uint8_t* element);
void GroupUpdateParticleHook(std::uint8_t* element, float dt);
void GroupSetMeshContainer(std::uint8_t* element, CEffectMeshContainer* meshes);
void GroupClearRuntime(std::uint8_t* element, std::uint32_t index);
void GroupSetParticleManager(std::uint8_t* element, void* manager);
std::uint8_t GroupHasParticleManager(std::uint8_t* element);
void GroupSetProxyParamA(std::uint8_t* element, std::uint64_t value);
void GroupSetProxyParamB(std::uint8_t* element, std::uint64_t value);

void EmitterGroupUpdateParticle(std::uint8_t* element, std::uint8_t* particle, float dt);
void EmitterGroupHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void EmitterGroupReset(std::uint8_t* element);
void EmitterGroupUpdate(std::uint8_t* element, float dt, bool advance);
void EmitterGroupKillOrphans(std::uint8_t* element, std::uint32_t index);
void EmitterGroupDeselectParticle(std::uint8_t* element, std::uint8_t* particle);
void EmitterGroupSelectParticle(std::uint8_t* element, std::uint8_t* particle);
std::uint8_t* EmitterGroupColorBytes(std::uint8_t* element, std::uint8_t* particle);
std::uint8_t EmitterGroupCreateResources(std::uint8_t* element, IMemoryAllocator* allocator);
void EmitterGroupReleaseResources(std::uint8_t* element);
void EmitterGroupClearRuntime(std::uint8_t* element, std::uint32_t index);

} // namespace fzgl
