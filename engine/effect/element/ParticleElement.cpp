#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/gpu/GpuParticlePasses.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/ParticleCull.h"
#include "engine/effect/element/AttributeProgram.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ChainElement.h"
#include "engine/effect/element/ElementCommands.h"
#include "engine/effect/element/EffectPattern.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ElementShared.h"
#include "engine/effect/element/GroupElement.h"
#include "engine/effect/element/KindCommands.h"
#include "engine/effect/element/ParticleManagerTable.h"
#include "engine/effect/element/ParticleProxy.h"
#include "engine/effect/element/ProxyShape.h"
#include "engine/effect/element/LightElement.h"
#include "engine/effect/element/MeshElement.h"
#include "engine/effect/element/TrailElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ParticleArea.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "engine/effect/expr/ValueOperator.h"
#include "engine/effect/emit/EmissionSource.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/RetiredObjects.h"
#include "engine/math/MathScalar.h"

#include "platform/Assert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace fzgl {

namespace el = element;

namespace {

// Every CPU kind keeps its clock record {u32 frame, f32 frame value, f32 life, f32 age}
// and its packed colour at places of its own; the quad and mesh kinds also keep the
// frame rectangle the pattern writes.
struct SKindPlaces {
    std::uint32_t clock;         // 0: the kind has no particle step of its own
    std::uint32_t colour;        // 0: no colour bytes
    std::uint32_t firstSecondFrame; // kinds 4 and 6: u8 start and current second frame
    std::uint32_t fixedBytes;    // the highest particle byte the kind's fixed fields reach
    std::uint32_t recordBytes;   // the element record the kind's code reads
    bool patternAdvance;         // kinds 5 and 9 never run a pattern frame
    bool patternRect;
};
constexpr std::uint32_t kRectPlace = 64;
constexpr std::uint32_t kStandardTailBytes = 548;
constexpr std::uint32_t kTrailTailBytes = 580;
constexpr std::uint32_t kMeshTailBytes = 600;
constexpr SKindPlaces kKindPlaces[kElementKindCount] = {
    {96, 48, 0, 112, kStandardTailBytes, true, true},    // sprite
    {96, 48, 0, 112, kStandardTailBytes, true, true},    // free sprite
    {144, 48, 0, 160, kStandardTailBytes, true, true},   // plane
    {0, 0, 0, 332, group::kGroupBytes, false, false},    // group (its step is its own)
    {96, 84, 82, 144, kTrailTailBytes, true, false},     // ribbon trail
    {96, 84, 0, 144, kTrailTailBytes, false, false},     // line trail
    {160, 132, 130, 240, kTrailTailBytes, true, false},  // blade trail
    {160, 48, 0, 176, kMeshTailBytes, true, true},       // mesh
    {128, 48, 0, 380, group::kEmitterGroupBytes, false, false}, // emitter group
    {208, 64, 0, 224, kStandardTailBytes, false, false}, // chain
    {0, 0, 0, 0, 0, false, false},                       // GPU point light
    {0, 0, 0, 0, 0, false, false},                       // GPU spot light
};
// Trail fields of kinds 4, 5 and 6.
constexpr std::uint32_t kTrailFlags = 560;
constexpr std::uint32_t kTrailCapacity = 562;
constexpr std::uint32_t kSecondPatternLink = 576;
constexpr std::uint32_t kTrailSampleBytes[kElementKindCount] = {0, 0, 0, 0, 32, 32, 48, 0, 0, 0, 0, 0};
constexpr std::uint32_t kMeshContainer = 592;
constexpr std::uint32_t kMinParticleSize = 64;
constexpr std::uint32_t kPatternLink = 512;
constexpr std::uint16_t kStateAlive = 4;
// Operators run on every particle every step: a bounded list.
constexpr std::uint32_t kMaxElementOperators = 16;
// A particle dies once its life is at most its age times this (0x3F800064), so ages a
// rounding step short of the life count as reached.
const float kLifeReachedFactor = std::bit_cast<float>(0x3F800064u);

std::uint8_t* ElementLinkOrNull(std::uint8_t* element, std::uint32_t field) {
    return EffectI32(element + field) ? EffectLinkTarget(element + field) : nullptr;
}

std::uint8_t* ParticleAttribute(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    const std::int32_t offset = ElementAttributeOffset(element, id);
    return offset < 0 ? nullptr : particle + offset;
}

void SetFirstBlock(std::uint8_t* element, SPoolBlock* block) { SetElementPointer(element, el::kFirstBlock, block); }
using elementshared::BlockCursor;
using elementshared::SetBlockCursor;

void ZeroElementBytes(std::uint8_t* element, std::uint32_t from, std::uint32_t to) {
    std::memset(element + from, 0, to - from);
}

bool IsPinned(const SPoolBlock* block) { return (block->block.flags & blockflag::kDedicated) != 0; }

void UnlinkPoolBlock(std::uint8_t* element, SPoolBlock* block) {
    if (block->previous) block->previous->next = block->next;
    else SetFirstBlock(element, block->next);
    if (block->next) block->next->previous = block->previous;
    block->previous = block->next = nullptr;
}

// A block taken from a memory source (a region's block), laid out for its own size
// or for exactly `count` particles.
SPoolBlock* CreatePoolBlock(std::uint8_t* element, SBlockHeader* source, std::uint64_t count, bool ownSize) {
    if (!source) return nullptr;
    const std::uint32_t particleSize = ElementParticleSize(element);
    SBlockHeader* got = AllocatePoolBlock(source, count * particleSize);
    if (!got) return nullptr;
    auto* block = reinterpret_cast<SPoolBlock*>(got);
    if (ownSize) InitPoolBlock(block, ElementTemplate(element));
    else InitPoolSlots(block, ElementTemplate(element), static_cast<std::uint32_t>(count), particleSize);
    return block;
}

void AppendPoolBlock(SPoolBlock* first, SPoolBlock* block) {
    SPoolBlock* last = first;
    while (last->next) last = last->next;
    last->next = block;
    block->previous = last;
}

std::uint64_t ElementParticleCount(const std::uint8_t* element) {
    return std::uint64_t{EffectU32(element + el::kBlockCount)} * EffectU32(element + el::kBlockCapacity);
}

using elementshared::ForEachLiveParticle;

template <std::int32_t Kind>
void KindParticleStep(std::uint8_t* element, std::uint8_t* particle, float dt) {
    constexpr SKindPlaces places = kKindPlaces[Kind];
    std::uint8_t* clock = particle + places.clock;
    const float age = EffectF32(clock + 12) + dt;
    SetEffectF32(clock + 12, age);
    if ((element[el::kLifeFlags] & 1u) && EffectF32(clock + 8) <= age * kLifeReachedFactor) {
        FreeParticle(element, particle, BlockCursor(element));
        return;
    }
    if (const std::uint32_t operators = EffectU32(element + el::kOperatorCount)) {
        for (std::uint32_t k = 0; k < operators; ++k) ApplyOperator(GetElementOperator(element, k), particle, particle, dt);
        // Life flag 2: a particle faded to an alpha byte below 2 is freed.
        if constexpr (places.colour != 0) {
            if ((element[el::kLifeFlags] & 2u) && particle[places.colour + 3] < 2) {
                FreeParticle(element, particle, BlockCursor(element));
                return;
            }
        }
    }
    if (std::uint8_t* motion = ElementLinkOrNull(element, el::kMotionLink)) {
        if (!(ParticleLinks(particle)->state & kParticleMotionFrozen)) ApplyMotionObject(motion, element, particle, dt);
        UpdateParticleProxy(element, particle);
    }
    if constexpr (places.patternAdvance) {
        if (const std::uint8_t* p = ElementLinkOrNull(element, kPatternLink)) {
            PatternOps(p).advancePattern(p, clock);
            if constexpr (places.patternRect) {
                // The frame shown is the running position's, as at spawn; the start
                // frame alone would never animate.
                const float position = EffectF32(clock + 4);
                const std::int32_t frame = position > 0.0f ? FloatToInt32Clamped(position) : 0;
                PatternOps(p).getPatternRect(p, particle + kRectPlace, static_cast<std::uint32_t>(frame), age);
            }
        }
    }
    if constexpr (places.firstSecondFrame != 0) {
        if (const std::uint8_t* p = ElementLinkOrNull(element, kSecondPatternLink)) {
            std::uint8_t* frames = particle + places.firstSecondFrame;
            const float next = PatternOps(p).nextPatternPosition(p, static_cast<float>(frames[1]), frames[0], age,
                                                          EffectF32(clock + 8));
            const std::int32_t frame = FloatToInt32Clamped(next);
            frames[1] = static_cast<std::uint8_t>(frame < 0 ? 0 : frame > 255 ? 255 : frame);
        }
    }
    if constexpr (Kind == 4 || Kind == 5) AdvanceTrailHistory(element, particle, dt);
    if constexpr (Kind == 6) AdvanceBladeHistory(element, particle, dt);
    // Last: an area may free the particle.
    if (std::uint8_t* hook = ElementLinkOrNull(element, el::kHookLink)) TestParticleArea(hook, element, particle);
}

// One frame of an element: every live particle gets the kind's own step, called
// directly; dead ones go back to their blocks. Kinds 0 to 2 leave GPU particles to
// the GPU passes; the trail, mesh and chain kinds step whatever the flag says.
template <std::int32_t Kind>
void KindUpdate(std::uint8_t* element, float dt, bool advanceHook) {
    if (advanceHook && EffectI32(element + el::kHookLink) != 0) ElementOps(element).updateParticleHook(element, dt);
    if (Kind <= 2 && (ElementFlags(element) & el::kFlagGpu)) return;
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock* block) {
        if (ParticleLinks(particle)->state & kStateAlive) KindParticleStep<Kind>(element, particle, dt);
        else FreeParticle(element, particle, block);
    });
}

void SharedKillOrphans(std::uint8_t* element, std::uint32_t) {
    // Without attribute 27 there are no parent links, whatever the life flags say.
    if (ElementAttributeOffset(element, 27) < 0) return;
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock* block) {
        std::uint8_t* link = nullptr;
        std::memcpy(&link, ParticleAttribute(element, particle, 27), sizeof(link));
        if (link && EffectU16(link + 4) >= 2) FreeParticle(element, particle, block);
    });
}

// The container of the particle effect whose block holds the element, when the
// element links back to its block (checked at load).
const CEffectContainer* ElementContainer(std::uint8_t* element) {
    if (EffectI32(element + el::kBlockLink) == 0) return nullptr;
    const std::uint8_t* block = EffectLinkTarget(element + el::kBlockLink);
    auto* owner = reinterpret_cast<CParticleEffect*>(static_cast<std::uintptr_t>(EffectU64(block + particleblock::kOwner)));
    return owner ? owner->m_owner : nullptr;
}

void SharedReset(std::uint8_t* element) {
    if (std::uint8_t* desc = ElementLinkOrNull(element, el::kProxyLink)) BindShape(desc + 16);
    if (std::uint8_t* motion = ElementLinkOrNull(element, el::kMotionLink)) {
        BindMotionObject(motion);
        SetMotionDispatch(motion, ElementPointer<void>(element, el::kCallback) != nullptr);
    }
    if (std::uint8_t* hook = ElementLinkOrNull(element, el::kHookLink)) InitParticleArea(hook, ElementContainer(element));
    const std::uint32_t operators = EffectU32(element + el::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) {
        std::uint8_t* op = GetElementOperator(element, k);
        BeginValueOperator(op);
        BindOperator(op, element);
    }
}

std::uint8_t SharedIsAlive(std::uint8_t* element) {
    for (SPoolBlock* block = ElementFirstBlock(element); block; block = block->next)
        if (block->live > 0) return 1;
    return 0;
}

// Particle buffer: every particle's words plus 20 bytes of counters, read and written by
// the GPU passes (shader resource and unordered access, 136) and drawn indirectly. Work
// buffer: 192 bytes a particle, vertices written by the passes (vertex buffer and
// unordered access, 129).
constexpr std::uint32_t kGpuCounterBytes = 20;
constexpr std::uint32_t kGpuWorkBytesPerParticle = 192;
constexpr std::uint32_t kGpuParticleBind = 136;
constexpr std::uint32_t kGpuWorkBind = 129;
constexpr std::uint32_t kGpuPending = 488;

std::uint8_t CreateGpuBuffers(std::uint8_t* element) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device) return 1; // nothing to simulate on; the element stays empty
    const std::uint64_t capacity = EffectU32(element + el::kBlockCapacity);
    if (!ElementPointer<CDX11Buffer>(element, el::kGpuParticleBuffer)) {
        const std::uint64_t bytes = ElementParticleSize(element) * capacity + kGpuCounterBytes;
        CDX11Buffer* buffer = device->CreateRawBuffer(nullptr, bytes, 0, kGpuParticleBind, true);
        if (!buffer) {
            ReleaseGpuBuffers(element);
            return 0;
        }
        SetElementPointer(element, el::kGpuParticleBuffer, buffer);
        SetElementFlags(element, ElementFlags(element) | el::kFlagGpuReinit);
        SetEffectU32(element + kGpuPending, 0);
    }
    if (ElementPointer<CDX11Buffer>(element, el::kGpuWorkBuffer)) return 1;
    CDX11Buffer* work = device->CreateRawBuffer(nullptr, capacity * kGpuWorkBytesPerParticle, 0, kGpuWorkBind, false);
    if (!work) {
        ReleaseGpuBuffers(element);
        return 0;
    }
    SetElementPointer(element, el::kGpuWorkBuffer, work);
    return 1;
}

std::uint8_t SharedCreateResources(std::uint8_t* element, IMemoryAllocator* allocator) {
    if (ElementFlags(element) & el::kFlagGpu) return CreateGpuBuffers(element);
    if (ElementFirstBlock(element)) return 1;
    const std::uint64_t count = ElementParticleCount(element);
    if (count == 0 || (ElementFlags(element) & el::kFlagNoPool)) return 1;
    SPoolBlock* block = CreateElementRegion(allocator, element, static_cast<std::uint32_t>(count));
    SetFirstBlock(element, block);
    return block ? 1 : 0;
}

void SharedReleaseResources(std::uint8_t* element) {
    FreeBlockChain(ElementFirstBlock(element));
    SetFirstBlock(element, nullptr);
    SetBlockCursor(element, nullptr);
    ZeroElementBytes(element, el::kGpuRuntime, el::kGpuRuntime + 16);
    ReleaseGpuBuffers(element);
}

void SharedClearRuntime(std::uint8_t* element, std::uint32_t) {
    if (std::uint8_t* hook = ElementLinkOrNull(element, el::kHookLink)) ClearParticleAreaRuntime(hook);
    if (std::uint8_t* motion = ElementLinkOrNull(element, el::kMotionLink)) ClearMotionObjectRuntime(motion);
    const std::uint32_t operators = EffectU32(element + el::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) ClearValueOperatorRuntime(GetElementOperator(element, k));
    elementshared::ClearHeaderRuntime(element);
}

void SharedDeselect(std::uint8_t* element, std::uint8_t* particle) {
    if (std::uint8_t* program = ElementLinkOrNull(element, el::kProgramLink))
        FinishParticleAttributes(program, element, particle);
}

void SharedSelect(std::uint8_t*, std::uint8_t* particle) { ParticleLinks(particle)->state |= 1u; }
std::uint32_t QuadVertexCount(std::uint8_t*) { return 4; }
std::uint32_t NoVertices(std::uint8_t*) { return 0; }
std::uint32_t TwoVertices(std::uint8_t*) { return 2; }
// Kinds 4 and 6: both edges of every sample and of the current position, and a head
// sprite's quad when the trail flags ask for one.
std::uint32_t BandVertexCount(std::uint8_t* element) {
    return 2u * EffectU16(element + kTrailCapacity) + 2u + ((element[kTrailFlags] & 1u) ? 4u : 0u);
}
std::uint32_t LineVertexCount(std::uint8_t* element) { return EffectU16(element + kTrailCapacity) + 1u; }
template <std::int32_t Kind>
std::uint8_t* KindColorBytes(std::uint8_t*, std::uint8_t* particle) {
    return particle + kKindPlaces[Kind].colour;
}
std::uint8_t* NoColorBytes(std::uint8_t*, std::uint8_t*) { return nullptr; }
std::uint8_t* SharedParticleHook(std::uint8_t* element) { return ElementLinkOrNull(element, el::kHookLink); }
std::uint8_t* SharedProxyDesc(std::uint8_t* element) { return ElementLinkOrNull(element, el::kProxyLink); }
void ElementDoesNothing(std::uint8_t*) {}
// The history kinds' reset re-arms what the shared one does, then binds their callback.
void TrailReset(std::uint8_t* element) {
    SharedReset(element);
    BindTrailDrawCallback(element);
}
void ChainReset(std::uint8_t* element) {
    SharedReset(element);
    BindChainDrawCallback(element);
}
void SharedUpdateHook(std::uint8_t* element, float dt) {
    if (std::uint8_t* hook = ElementLinkOrNull(element, el::kHookLink)) UpdateParticleArea(hook, ElementContainer(element), dt);
}
void SharedSetMeshContainer(std::uint8_t*, CEffectMeshContainer*) {}
void ElementDoesNothing19(std::uint8_t*, CEffectMeshContainer*) {}
void SharedSetProxyParamA(std::uint8_t* element, std::uint64_t v) { SetEffectU64(element + 424, v); }
void SharedSetProxyParamB(std::uint8_t* element, std::uint64_t v) { SetEffectU64(element + 432, v); }

// A loaded record and a copied one come through here alike, and a loaded one's bytes
// are the file's, never a container: the pointer starts clear and the owner hands the
// container to every object it makes (a copy's reference is its own, counted then).
void MeshClearRuntime(std::uint8_t* element, std::uint32_t childIndex) {
    SharedClearRuntime(element, childIndex);
    ZeroElementBytes(element, kMeshContainer, kMeshContainer + 8);
}

// A row as the shared implementation fills it; each kind then puts in its own.
constexpr S_PARTICLE_ELEMENT_OPS SharedRow() {
    return {
        KindParticleStep<0>,    SharedHandleCommand,   SharedReset,          KindUpdate<0>,
        SharedCull,             SharedKillOrphans,     SharedRefreshCallback, SharedDeselect,
        SharedSelect,           SharedIsAlive,         QuadVertexCount,      KindColorBytes<0>,
        SharedParticleHook,     SharedProxyDesc,       ElementProxyId,       SharedCreateResources,
        SharedReleaseResources, ElementDoesNothing,    SharedUpdateHook,     SharedSetMeshContainer,
        SharedClearRuntime,     SetElementParticleManager, ElementHasParticleManager, SharedSetProxyParamA,
        SharedSetProxyParamB,   GpuParticleRecordPass, GpuParticlePrepare,   GpuParticleDraw,
        ElementDoesNothing,
    };
}

constexpr S_PARTICLE_ELEMENT_OPS FreeSpriteRow() {
    S_PARTICLE_ELEMENT_OPS r = SharedRow();
    r.handleCommand = FreeSpriteHandleCommand;
    r.cull = FreeSpriteCull;
    return r;
}

constexpr S_PARTICLE_ELEMENT_OPS PlaneRow() {
    S_PARTICLE_ELEMENT_OPS r = SharedRow();
    r.updateParticle = KindParticleStep<2>;
    r.handleCommand = PlaneHandleCommand;
    r.update = KindUpdate<2>;
    r.cull = PlaneCull;
    return r;
}

template <std::int32_t Kind>
constexpr S_PARTICLE_ELEMENT_OPS HistoryRow() {
    S_PARTICLE_ELEMENT_OPS r = SharedRow();
    r.updateParticle = KindParticleStep<Kind>;
    r.handleCommand = Kind == 6 ? BladeHandleCommand : TrailHandleCommand;
    r.reset = TrailReset;
    r.update = KindUpdate<Kind>;
    r.cull = Kind == 6 ? BladeCull : TrailCull;
    r.getVertexCount = Kind == 5 ? LineVertexCount : BandVertexCount;
    r.getColorBytes = KindColorBytes<Kind>;
    r.rebindDrawCallback = RebindTrailDrawCallbacks;
    return r;
}

constexpr S_PARTICLE_ELEMENT_OPS MeshRow() {
    S_PARTICLE_ELEMENT_OPS r = SharedRow();
    r.updateParticle = KindParticleStep<7>;
    r.handleCommand = MeshHandleCommand;
    r.update = KindUpdate<7>;
    r.cull = MeshCull;
    r.getVertexCount = TwoVertices;
    r.setMeshContainer = MeshSetMeshContainer;
    r.clearRuntime = MeshClearRuntime;
    return r;
}

constexpr S_PARTICLE_ELEMENT_OPS ChainRow() {
    S_PARTICLE_ELEMENT_OPS r = SharedRow();
    r.updateParticle = KindParticleStep<9>;
    r.handleCommand = ChainHandleCommand;
    r.reset = ChainReset;
    r.update = KindUpdate<9>;
    r.cull = ChainCull;
    r.getVertexCount = TwoVertices;
    r.getColorBytes = KindColorBytes<9>;
    r.rebindDrawCallback = ChainRebindDrawCallback;
    return r;
}

// The group kinds: their tail differs from the other kinds', so every operation that
// reads it is their own. Kind 8 shares kind 3's tree operations.
constexpr S_PARTICLE_ELEMENT_OPS GroupRow() {
    S_PARTICLE_ELEMENT_OPS r = SharedRow();
    r.updateParticle = GroupUpdateParticle;
    r.handleCommand = GroupHandleCommand;
    r.reset = GroupReset;
    r.update = GroupUpdate;
    r.cull = GroupCull;
    r.killOrphans = GroupKillOrphans;
    r.refreshCallback = GroupRefreshCallback;
    r.deselectParticle = GroupDeselectParticle;
    r.selectParticle = GroupSelectParticle;
    r.isAlive = GroupIsAlive;
    r.getVertexCount = NoVertices;
    r.getColorBytes = NoColorBytes;
    r.getParticleHook = GroupParticleHook;
    r.getProxyDesc = GroupProxyDesc;
    r.getProxyId = GroupProxyId;
    r.createResources = GroupCreateResources;
    r.releaseResources = GroupReleaseResources;
    r.updateParticleHook = GroupUpdateParticleHook;
    r.setMeshContainer = GroupSetMeshContainer;
    r.clearRuntime = GroupClearRuntime;
    r.setParticleManager = GroupSetParticleManager;
    r.hasParticleManager = GroupHasParticleManager;
    r.setProxyParamA = GroupSetProxyParamA;
    r.setProxyParamB = GroupSetProxyParamB;
    return r;
}

constexpr S_PARTICLE_ELEMENT_OPS EmitterGroupRow() {
    S_PARTICLE_ELEMENT_OPS r = GroupRow();
    r.updateParticle = EmitterGroupUpdateParticle;
    r.handleCommand = EmitterGroupHandleCommand;
    r.reset = EmitterGroupReset;
    r.update = EmitterGroupUpdate;
    r.killOrphans = EmitterGroupKillOrphans;
    r.deselectParticle = EmitterGroupDeselectParticle;
    r.selectParticle = EmitterGroupSelectParticle;
    r.getColorBytes = EmitterGroupColorBytes;
    r.createResources = EmitterGroupCreateResources;
    r.releaseResources = EmitterGroupReleaseResources;
    r.setMeshContainer = ElementDoesNothing19;
    r.clearRuntime = EmitterGroupClearRuntime;
    return r;
}

// The GPU light kinds: no CPU particles, nothing drawn; their pass records the lights
// the GPU particles they are linked from emit, and the renderer draws those lights.
std::uint8_t* NoParticleHook(std::uint8_t*) { return nullptr; }
void LightNoParticle(std::uint8_t*, std::uint8_t*, float) {}
void LightNoUpdate(std::uint8_t*, float, bool) {}
void LightNoOrphans(std::uint8_t*, std::uint32_t) {}
void LightNoHook(std::uint8_t*, float) {}
// The particle effect records the light outputs itself, with its running start index
// and the renderer's request; the slot's own call writes from light 0 without one.
void LightFinish(std::uint8_t* element) { LightRecordOutput(element, 0, nullptr); }
// The light kinds draw nothing: their outputs are the renderer's lights.
std::uint8_t LightNoPrepare(std::uint8_t*, CEffectCamera*, std::uint32_t) { return 0; }
void LightNoDraw(std::uint8_t*, CEffectCamera*) {}
void LightClearRuntime(std::uint8_t* element, std::uint32_t) {
    const std::uint32_t operators = EffectU32(element + light::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k)
        ClearValueOperatorRuntime(EffectLinkTarget(EffectLinkTarget(element + light::kOperatorLinks) + 4 * k));
    elementshared::ClearHeaderRuntime(element);
}
constexpr S_PARTICLE_ELEMENT_OPS LightRow() {
    S_PARTICLE_ELEMENT_OPS r = SharedRow();
    r.updateParticle = LightNoParticle;
    r.handleCommand = LightHandleCommand;
    r.reset = LightReset;
    r.update = LightNoUpdate;
    r.killOrphans = LightNoOrphans;
    r.getVertexCount = NoVertices;
    r.getColorBytes = NoColorBytes;
    r.getParticleHook = NoParticleHook;
    r.getProxyDesc = NoParticleHook;
    r.createResources = LightCreateResources;
    r.updateParticleHook = LightNoHook;
    r.clearRuntime = LightClearRuntime;
    r.gpuRecordPass = LightGpuRecordPass;
    r.gpuPrepare = LightNoPrepare;
    r.gpuDraw = LightNoDraw;
    r.gpuFinish = LightFinish;
    return r;
}

} // namespace

namespace elementshared {
SPoolBlock* BlockCursor(std::uint8_t* element) { return ElementPointer<SPoolBlock>(element, el::kBlockCursor); }
void SetBlockCursor(std::uint8_t* element, SPoolBlock* block) { SetElementPointer(element, el::kBlockCursor, block); }
std::uint8_t CreatePools(std::uint8_t* element, IMemoryAllocator* allocator) { return SharedCreateResources(element, allocator); }
void ReleasePools(std::uint8_t* element) { SharedReleaseResources(element); }
std::uint8_t CreateLightBuffer(std::uint8_t* element, IMemoryAllocator*) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device || ElementPointer<CDX11Buffer>(element, el::kGpuParticleBuffer)) return 1;
    const std::uint64_t bytes = std::uint64_t{ElementParticleSize(element)} * EffectU32(element + el::kBlockCapacity) + kGpuCounterBytes;
    CDX11Buffer* buffer = device->CreateRawBuffer(nullptr, bytes, 0, kGpuParticleBind, false);
    if (!buffer) {
        ReleaseGpuBuffers(element);
        return 0;
    }
    SetElementPointer(element, el::kGpuParticleBuffer, buffer);
    SetElementFlags(element, ElementFlags(element) | el::kFlagGpuReinit);
    SetEffectU32(element + kGpuPending, 0);
    return 1;
}
void ClearHeaderRuntime(std::uint8_t* element) {
    // The callback pairs and the particle manager with its proxy parameters are the
    // game's to set: a file's bytes there are never called. No table slot yet, and the
    // template hands new particles no proxy handle.
    ZeroElementBytes(element, el::kMemorySource, el::kGpuShaderManager);
    SetEffectU32(element + el::kManagerIndex, kNoParticleManager);
    if (EffectI32(element + el::kDrawRecordLink) != 0)
        if (std::uint8_t* handle = ParticleAttribute(element, ElementTemplate(element), 58)) std::memset(handle, 0, 8);
    ZeroElementBytes(element, el::kGpuShaderManager, el::kGpuShaderManager + 8);
    ZeroElementBytes(element, el::kGpuParticleBuffer, el::kGpuWorkBuffer + 8);
    ZeroElementBytes(element, el::kGpuRuntime, el::kGpuRuntime + 16);
}
const CEffectContainer* OwningContainer(std::uint8_t* element) { return ElementContainer(element); }
float OwningFadeFactor(std::uint8_t* element) {
    if (EffectI32(element + el::kBlockLink) == 0) return 1.0f;
    return EffectF32(EffectLinkTarget(element + el::kBlockLink) + particleblock::kFadeFactor);
}
} // namespace elementshared

const S_PARTICLE_ELEMENT_OPS ParticleElementOpTable[kElementKindCount] = {
    SharedRow(),     FreeSpriteRow(), PlaneRow(),        GroupRow(),  HistoryRow<4>(), HistoryRow<5>(),
    HistoryRow<6>(), MeshRow(),       EmitterGroupRow(), ChainRow(),  LightRow(),      LightRow(),
};

const S_PARTICLE_ELEMENT_OPS& ElementOps(const std::uint8_t* element) {
    return ParticleElementOpTable[ElementKind(element)];
}

bool IsElementKindBuilt(std::int32_t kind) {
    return kind >= 0 && kind < static_cast<std::int32_t>(kElementKindCount) && kKindPlaces[kind].fixedBytes != 0;
}

std::uint8_t* GetElementOperator(std::uint8_t* element, std::uint32_t index) {
    return EffectLinkTarget(EffectLinkTarget(element + el::kOperatorLinks) + 4 * index);
}

SPoolBlock* ElementFirstBlock(const std::uint8_t* element) { return ElementPointer<SPoolBlock>(element, el::kFirstBlock); }

void SpriteParticleStep(std::uint8_t* element, std::uint8_t* particle, float dt) {
    KindParticleStep<0>(element, particle, dt);
}

void ReleaseGpuBuffers(std::uint8_t* element) {
    // Released on the step as the effect goes, while the drawing thread's recorded passes
    // may still name the buffers: the device holds them until those are replayed.
    for (std::uint32_t field : {el::kGpuParticleBuffer, el::kGpuWorkBuffer}) {
        CDX11Buffer* buffer = ElementPointer<CDX11Buffer>(element, field);
        RetireGpuObject(buffer);
        SetElementPointer<CDX11Buffer>(element, field, nullptr);
    }
}

std::uint8_t* AllocateParticle(std::uint8_t* element) {
    const std::uint32_t flags = ElementFlags(element);
    if (flags & el::kFlagGpu) return nullptr;
    auto* source = ElementPointer<SBlockHeader>(element, el::kMemorySource);
    const bool grows = (flags & (el::kFlagGrowFromOwner | el::kFlagGrowFromSource)) != 0;
    SPoolBlock* first = ElementFirstBlock(element);
    if (!first) {
        const std::uint64_t count = ElementParticleCount(element);
        if (count == 0 && !grows) return nullptr;
        first = CreatePoolBlock(element, source, count, grows);
        if (!first) return nullptr;
        SetFirstBlock(element, first);
    }
    SPoolBlock* from = nullptr;
    std::uint8_t* particle = TakeSlot(first, &from);
    if (!particle) {
        if (!grows) return nullptr;
        SBlockHeader* growFrom = (flags & el::kFlagGrowFromSource) ? source : &first->block;
        SPoolBlock* added = CreatePoolBlock(element, growFrom, ElementParticleCount(element), true);
        if (!added) return nullptr;
        AppendPoolBlock(first, added);
        particle = TakeSlot(added, &from);
        if (!particle) return nullptr;
    }
    SetBlockCursor(element, from);
    return particle;
}

std::uint8_t* SpawnParticle(std::uint8_t* element, const std::uint8_t* source, const float* matrix,
                            const float* position, std::uint8_t* parent, float remainingTime) {
    std::uint8_t* particle = AllocateParticle(element);
    if (!particle) return nullptr;
    if (std::uint8_t* program = ElementLinkOrNull(element, el::kProgramLink))
        InitParticleAttributes(program, element, particle, source, matrix, position, parent);
    std::uint8_t* index = ParticleAttribute(element, particle, 57);
    if (index) SetEffectU32(index, 0);
    ElementOps(element).updateParticle(element, particle, remainingTime);
    // A particle whose life ended within the rest of the frame is already back on the
    // free list: nothing may be written into it, and the caller gets no particle.
    if (ParticleLinks(particle)->state == 0) return nullptr;
    CreateParticleProxy(element, particle);
    if (index) {
        const std::uint32_t low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ElementFirstBlock(element)));
        const std::uint32_t slot = (static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(particle)) - low) /
                                   ElementParticleSize(element);
        SetEffectU32(index, NoisePermutation[slot % 256u]);
    }
    return particle;
}

std::uint16_t FreeParticle(std::uint8_t* element, std::uint8_t* particle, SPoolBlock* block) {
    if (const std::uint8_t* attribute = ParticleAttribute(element, particle, 27)) {
        std::uint8_t* link = nullptr;
        std::memcpy(&link, attribute, sizeof(link));
        if (link) SetEffectU32(link + 8, EffectU32(link + 8) - 1u);
    }
    DropParticleProxy(element, particle);
    return ReleaseSlot(block, particle);
}

void UpdateElement(std::uint8_t* element, float dt, bool advanceHook) {
    if (ElementFlags(element) & el::kFlagPlaying) ElementOps(element).update(element, dt, advanceHook);
    std::uint32_t freeSlots = 0;
    std::uint32_t blocks = 0;
    SPoolBlock* empty = nullptr;
    for (SPoolBlock* block = ElementFirstBlock(element); block; block = block->next) {
        ++blocks;
        freeSlots += static_cast<std::uint32_t>(block->capacity - block->live);
        if (block->live == 0 && !IsPinned(block)) empty = block;
    }
    if (!empty) return;
    // At most one block a frame, and only when the rest of the pool still has room for
    // twice its slots.
    if (blocks == 1 || empty->capacity < 2 * (freeSlots - empty->capacity)) {
        if (BlockCursor(element) == empty) SetBlockCursor(element, nullptr);
        UnlinkPoolBlock(element, empty);
        FreeBlock(&empty->block);
    }
}

void ResetElement(std::uint8_t* element) {
    ReleaseParticleProxies(element, false);
    if (SPoolBlock* first = ElementFirstBlock(element)) {
        ResetPoolChain(first, ElementParticleSize(element));
        for (SPoolBlock* block = first; block;) {
            SPoolBlock* following = block->next;
            if (!IsPinned(block)) {
                UnlinkPoolBlock(element, block);
                FreeBlock(&block->block);
            }
            block = following;
        }
    }
    SetBlockCursor(element, nullptr);
    ZeroElementBytes(element, el::kResetWord, el::kResetWord + 8);
    if (ElementPointer<CDX11Buffer>(element, el::kGpuParticleBuffer))
        SetElementFlags(element, ElementFlags(element) | el::kFlagGpuReinit);
    ZeroElementBytes(element, el::kGpuRuntime, el::kGpuRuntime + 16);
    ElementOps(element).reset(element);
    SetElementFlags(element, ElementFlags(element) | el::kFlagArmed);
}

void ReleaseElementResources(std::uint8_t* element, IMemoryAllocator*) {
    ReleaseElementProxies(element);
    ElementOps(element).releaseResources(element);
    SetElementPointer<void>(element, el::kMemorySource, nullptr);
}

void ReleaseUnpinnedBlocks(std::uint8_t* element) {
    SPoolBlock* block = ElementFirstBlock(element);
    while (block && IsPinned(block)) block = block->next;
    if (!block) return;
    if (block->previous) block->previous->next = nullptr;
    else SetFirstBlock(element, nullptr);
    block->previous = nullptr;
    SetBlockCursor(element, nullptr);
    FreeBlockChain(block);
}

void ForEachParticleCallback(std::uint8_t* element, float dt) {
    auto callback = ElementPointer<void>(element, el::kCallback);
    if (!callback) return;
    ParticleElementCallback call;
    std::memcpy(&call, element + el::kCallback, sizeof(call));
    // Attribute 3 is read where the shorter particle copies keep it: above the split
    // the shift is taken off.
    std::int32_t time = ElementAttributeOffset(element, 3);
    if (time > EffectI32(element + el::kAttributeSplit)) time -= EffectI32(element + el::kAttributeShift);
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
        float step = dt;
        if (time >= 0) {
            const float own = EffectF32(particle + time);
            if (own < step) step = own;
        }
        call(element, particle, step);
    });
}

void CountParticles(std::uint8_t* element, std::uint32_t* live, std::uint32_t* capacity) {
    for (SPoolBlock* block = ElementFirstBlock(element); block; block = block->next) {
        *live += block->live;
        *capacity += block->capacity;
    }
}

std::uint32_t CountLiveParticles(std::uint8_t* element) {
    if (ElementFlags(element) & el::kFlagGpu) return EffectU32(element + el::kBlockCapacity);
    std::uint32_t live = 0, capacity = 0;
    CountParticles(element, &live, &capacity);
    return live;
}

namespace {

// The records an element reads (template, program, pattern) and writes (its own fields,
// its operators' flags, its area, its motion objects' operation pointers): a written
// record overlaps no other, so nothing verified changes under the code that trusts it.
struct SElementSpans {
    // A group counts its children's records among its own.
    static constexpr std::uint32_t kMax = 192;
    const std::uint8_t* begin[kMax];
    std::uint64_t bytes[kMax];
    bool written[kMax];
    std::uint32_t count = 0;
    bool ok = true;
    void Add(const std::uint8_t* at, std::uint64_t n, bool writes) {
        if (!ok) return;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (begin[k] == at && bytes[k] == n && written[k] == writes) return; // one record reached twice
            if ((writes || written[k]) && at < begin[k] + bytes[k] && begin[k] < at + n) {
                ok = false;
                return;
            }
        }
        if (count == kMax) {
            ok = false;
            return;
        }
        begin[count] = at, bytes[count] = n, written[count] = writes, ++count;
    }
};

// The header the element's code reads and writes: the kind's tail, at most the mesh
// kind's (its container pointer is the last run-time field).
std::uint64_t ElementHeaderBytes(const std::uint8_t* e) { return std::min<std::uint64_t>(EffectU32(e), kMeshTailBytes); }

// Operators write particles and their own records; particle writes keep off the pool
// links and the engine's pointers (parent link, proxy).
bool VerifyElementOperators(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                            std::uint32_t particleSize, SElementSpans& spans,
                            std::uint32_t countField = el::kOperatorCount, std::uint32_t linksField = el::kOperatorLinks) {
    const std::uint32_t count = EffectU32(e + countField);
    if (count == 0) return true;
    if (count > kMaxElementOperators) return false;
    const std::uint8_t* table = e + linksField + EffectI32(e + linksField);
    if (table < blockBegin || table > blockEnd || 4ull * count > static_cast<std::uint64_t>(blockEnd - table) ||
        (table < e + ElementHeaderBytes(e) && e < table + 4ull * count))
        return false;
    const ExpressionInputShape particle{particleSize};
    ValueOperatorSite site;
    site.destinationSize = particleSize;
    site.writableBegin = 32;
    site.writableEnd = particleSize;
    site.source = &particle;
    const std::uint32_t guardedIds[2][2] = {{27, 8}, {58, 8}};
    for (int g = 0; g < 2; ++g) {
        const std::int32_t offset = ElementAttributeOffset(e, guardedIds[g][0]);
        if (offset >= 0) site.guarded[g][0] = static_cast<std::uint32_t>(offset), site.guarded[g][1] = guardedIds[g][1];
    }
    // The faded alpha reads the fade factor of the block the element links back to.
    site.bindsElement = e + el::kBlockLink + EffectI32(e + el::kBlockLink) == blockBegin;
    site.blockBegin = blockBegin;
    site.blockEnd = blockEnd;
    const std::uint8_t* records[kMaxElementOperators];
    std::uint32_t sizes[kMaxElementOperators];
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* entry = table + 4 * k;
        const std::uint8_t* op = entry + EffectI32(entry);
        if (!VerifyValueOperator(op, site, &sizes[k])) return false;
        records[k] = op;
        spans.Add(op, sizes[k], true);
        if (op < e + ElementHeaderBytes(e) && e < op + sizes[k]) return false;
        for (std::uint32_t j = 0; j < k; ++j) {
            if (records[j] == op && sizes[j] == sizes[k]) continue;
            if (op < records[j] + sizes[j] && records[j] < op + sizes[k]) return false;
        }
    }
    return true;
}

// Lists of the group tail: a count and the self-relative offset of an array of
// self-relative offsets, one per item.
constexpr std::uint32_t kGroupEmitterRecordCount = 536;
constexpr std::uint32_t kGroupSourceCount = 540;
constexpr std::uint32_t kGroupChildCount = 544;
constexpr std::uint32_t kGroupEmitterRecords = 552;
constexpr std::uint32_t kGroupSources = 556;
constexpr std::uint32_t kGroupChildren = 560;

std::uint8_t* GroupListItem(std::uint8_t* group, std::uint32_t countField, std::uint32_t listField, std::uint32_t i) {
    if (i >= EffectU32(group + countField) || EffectI32(group + listField) == 0) return nullptr;
    return EffectLinkTarget(EffectLinkTarget(group + listField) + 4 * i);
}

void SendGroupElementParameter(std::uint8_t* group, std::uint32_t i, std::uint32_t word,
                               const S_ELEMENT_PARAM_ARGUMENT& record) {
    std::uint8_t* child = GroupListItem(group, kGroupChildCount, kGroupChildren, i);
    if (!child) return;
    void* argument = const_cast<S_ELEMENT_PARAM_ARGUMENT*>(&record);
    ElementOps(child).handleCommand(child, word, &argument);
}

} // namespace

void PutGroupElementParameter(std::uint8_t* group, std::uint32_t i, std::uint32_t selector, std::uint64_t value) {
    OVT_ASSERT(IsElementParameterSelector(selector));
    SendGroupElementParameter(group, i, 0xFFFF9310u, {selector, 0, value});
}

void GetGroupElementParameter(std::uint8_t* group, std::uint32_t i, std::uint32_t selector, void* destination) {
    OVT_ASSERT(IsElementParameterSelector(selector));
    SendGroupElementParameter(group, i, 0xFFFF9311u, {selector, 0, reinterpret_cast<std::uintptr_t>(destination)});
}

void SetGroupEmitterRecordMode(std::uint8_t* group, std::uint32_t i, std::int32_t mode, float rate) {
    std::uint8_t* record = GroupListItem(group, kGroupEmitterRecordCount, kGroupEmitterRecords, i);
    if (!record) return;
    std::uint8_t pair[8];
    std::memcpy(pair, &mode, 4);
    std::memcpy(pair + 4, &rate, 4);
    S_EMISSION_MODE_ARGUMENT argument{0, 0, pair};
    HandleEmitterRecordCommand(record, 12, &argument);
}

void GetGroupEmitterRecordMode(std::uint8_t* group, std::uint32_t i, std::int32_t* mode, float* rate) {
    std::uint8_t* record = GroupListItem(group, kGroupEmitterRecordCount, kGroupEmitterRecords, i);
    if (!record) return;
    std::uint8_t pair[8];
    std::memcpy(pair, mode, 4);
    std::memcpy(pair + 4, rate, 4);
    S_EMISSION_MODE_ARGUMENT argument{0, 0, pair};
    HandleEmitterRecordCommand(record, 13, &argument);
    std::memcpy(mode, pair, 4);
    std::memcpy(rate, pair + 4, 4);
}

void SetGroupBurstRecord(std::uint8_t* group, std::uint32_t i, void* record) {
    if (std::uint8_t* source = GroupListItem(group, kGroupSourceCount, kGroupSources, i)) {
        void* argument = record;
        HandleBurstCommand(source, 0xFFFF920Eu, &argument);
    }
}

void GetGroupBurstRecord(std::uint8_t* group, std::uint32_t i, void* record) {
    if (std::uint8_t* source = GroupListItem(group, kGroupSourceCount, kGroupSources, i)) {
        void* argument = record;
        HandleBurstCommand(source, 0xFFFF920Fu, &argument);
    }
}

namespace {

// The records an element reads as they were checked (its template, program, pattern
// records and the weights after the tail) must not lie in the header of any element
// of the block: the headers' run-time fields are written once the elements run (the
// first pool block at 360, the mesh container at 592), and a pointer written into a
// checked program or pattern would undo the check.
// `block` null: only the element's own header; else every element header of the block.
// The bytes of an element's record that its own fields take: the light kinds' tail is
// shorter than the others' widest.
std::uint64_t HeaderBytesOf(const std::uint8_t* element) {
    const std::int32_t kind = ElementKind(element);
    const std::uint32_t tail = kind == 10 || kind == 11 ? light::kLightBytes : kMeshTailBytes;
    return std::min<std::uint64_t>(EffectU32(element), tail);
}

bool TrustedRecordsApartFromHeaders(std::uint8_t* element, const std::uint8_t* block, const std::uint8_t* blockBegin,
                                    const std::uint8_t* blockEnd) {
    const std::uint32_t templateBytes =
        ElementParticleSize(element) - static_cast<std::uint32_t>(EffectI32(element + el::kAttributeShift));
    struct Span {
        std::uintptr_t at;
        std::uint64_t bytes;
    } spans[6];
    std::uint32_t count = 0;
    const auto add = [&](const std::uint8_t* at, std::uint64_t bytes) {
        spans[count++] = {reinterpret_cast<std::uintptr_t>(at), bytes};
    };
    add(ElementTemplate(element), templateBytes);
    if (EffectI32(element + el::kProgramLink) != 0) {
        const std::uint8_t* program = EffectLinkTarget(element + el::kProgramLink);
        add(program, 4 + 4ull * EffectU32(program));
    }
    const auto addPattern = [&](std::uint32_t field) {
        if (EffectU32(element) < field + 4 || EffectI32(element + field) == 0) return;
        const std::uint8_t* p = EffectLinkTarget(element + field);
        // Only a record the checks passed is counted; a weight list at 580 is as long
        // as its count at 578.
        if (field == 580 && ElementKind(element) == 7) {
            add(p, 4ull * EffectU16(element + 578));
            return;
        }
        if (p >= blockBegin && blockEnd - p >= 16) add(p, 16 + 16ull * EffectU32(p + 12));
    };
    const std::int32_t kind = ElementKind(element);
    // The light kinds' tail holds no pattern: 512 is their main element.
    const bool light = kind == 10 || kind == 11;
    if (kind == 8) {
        addPattern(580);
    } else if (kind != 3 && !light) {
        addPattern(512);
        addPattern(576);
        addPattern(580);
    }
    const auto apart = [&](std::uintptr_t header, std::uint64_t bytes) {
        for (std::uint32_t i = 0; i < count; ++i)
            if (spans[i].bytes && spans[i].at < header + bytes && header < spans[i].at + spans[i].bytes) return false;
        return true;
    };
    const std::uint64_t ownBytes = HeaderBytesOf(element);
    if (!apart(reinterpret_cast<std::uintptr_t>(element), ownBytes)) return false;
    if (!block) return true;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(blockBegin);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(blockEnd);
    auto* table = const_cast<std::uint8_t*>(block);
    for (std::uint32_t k = 0; k < BlockItemCount(table, kElementTable); ++k) {
        const std::uint8_t* entry = BlockItemEntry(table, kElementTable, k);
        const std::uintptr_t header = reinterpret_cast<std::uintptr_t>(entry) + static_cast<std::intptr_t>(EffectI32(entry));
        if (header < begin || header > end || end - header < 8) continue; // refused by its own check
        if (!apart(header, HeaderBytesOf(reinterpret_cast<const std::uint8_t*>(header)))) return false;
    }
    return true;
}

bool VerifyElementSpans(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                        SElementSpans& spans, std::uint32_t depth = 0);

// What an element writes (its header, operators, area, motion) and reads as checked
// must keep to it against every other element of the block as well: one element's area
// tracker over another's program would undo that program's check. The same record
// reached from two elements is the same span and allowed, as within one.
bool ElementRecordsApartFromElements(const std::uint8_t* self, const std::uint8_t* begin, const std::uint8_t* end,
                                     const SElementSpans& own) {
    auto* block = const_cast<std::uint8_t*>(begin);
    // Force field items write their whole records (their trees lie inside them): nothing
    // the element reads or writes may lie there.
    // Their table is checked after this one: its array and links are bounded here as
    // the block check bounds them, in 64 bits.
    const std::int64_t size = end - begin;
    const std::int64_t fieldsAt = particleblock::kTables + 4 * std::int64_t{kForceFieldTable} +
                                  EffectI32(begin + particleblock::kTables + 4 * kForceFieldTable);
    const std::uint32_t fields = BlockItemCount(block, kForceFieldTable);
    if (fields > particleblock::kMaxTableItems) return false;
    if (fields > 0 && (fieldsAt < 0 || fieldsAt > size || 4 * std::int64_t{fields} > size - fieldsAt)) return false;
    for (std::uint32_t k = 0; k < fields; ++k) {
        const std::int64_t entryAt = fieldsAt + 4 * std::int64_t{k};
        const std::int64_t itemAt = entryAt + EffectI32(begin + entryAt);
        if (itemAt < 0 || itemAt > size - 8) continue; // refused by its own check
        const std::uint8_t* item = begin + itemAt;
        const std::uint64_t bytes = std::min<std::uint64_t>(EffectU32(item), static_cast<std::uint64_t>(end - item));
        for (std::uint32_t i = 0; i < own.count; ++i)
            if (own.begin[i] < item + bytes && item < own.begin[i] + own.bytes[i]) return false;
    }
    for (std::uint32_t k = 0; k < BlockItemCount(block, kElementTable); ++k) {
        const std::uint8_t* entry = BlockItemEntry(block, kElementTable, k);
        const std::uint8_t* other = entry + EffectI32(entry);
        if (other < begin || other >= end || other == self) continue; // refused by its own check, or itself
        SElementSpans theirs;
        if (!VerifyElementSpans(other, begin, end, theirs)) continue;
        for (std::uint32_t i = 0; i < own.count; ++i)
            for (std::uint32_t j = 0; j < theirs.count; ++j) {
                if (!own.written[i] && !theirs.written[j]) continue;
                if (own.begin[i] == theirs.begin[j] && own.bytes[i] == theirs.bytes[j] && own.written[i] == theirs.written[j])
                    continue;
                if (own.begin[i] < theirs.begin[j] + theirs.bytes[j] && theirs.begin[j] < own.begin[i] + own.bytes[i])
                    return false;
            }
    }
    return true;
}

} // namespace

bool VerifyParticleElement(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd) {
    SElementSpans spans;
    return VerifyElementSpans(e, blockBegin, blockEnd, spans);
}

namespace {

bool VerifyGroupTail(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                     std::uint32_t particleSize, std::uint32_t templateBytes, SElementSpans& spans, std::uint32_t depth);

// The parent link (27) and the proxy handle (58) are followed and handed on by the
// engine: no other attribute may overlap them, or a value the steps or the game's
// commands write there (a colour, a parameter) would become a pointer or a handle.
bool PointerAttributesStandAlone(const std::uint8_t* e) {
    for (const std::uint32_t id : {27u, 58u}) {
        const std::int32_t at = ElementAttributeOffset(e, id);
        if (at < 0) continue;
        for (std::uint32_t a = 0; a < el::kAttributeCount; ++a) {
            const std::int32_t other = ElementAttributeOffset(e, a);
            if (a == id || other < 0) continue;
            const std::int64_t width = a == 5 ? 64 : (a == 6 || a == 9 || a == 10) ? 16 : a == 27 || a == 58 ? 8 : 4;
            if (other < std::int64_t{at} + 8 && std::int64_t{at} < other + width) return false;
        }
    }
    return true;
}

// The proxy description the tail field leads to (none: true): its shape of a known kind
// inside the block (the reset writes the shape's operations), and the particle places the
// proxies read and write inside the particle.
bool VerifyProxyDescription(const std::uint8_t* e, std::uint32_t field, const std::uint8_t* blockBegin,
                            const std::uint8_t* blockEnd, std::uint32_t particleSize, SElementSpans& spans) {
    if (EffectI32(e + field) == 0) return true;
    const std::uint8_t* desc = EffectLinkTarget(const_cast<std::uint8_t*>(e) + field);
    if (desc < blockBegin || desc > blockEnd || blockEnd - desc < 24) return false;
    const std::uint8_t* shape = desc + 16;
    if (!VerifyProxyShape(shape, static_cast<std::uint64_t>(blockEnd - shape))) return false;
    spans.Add(desc, 16ull + kProxyShapeBytes[EffectI32(shape + 4)], true);
    const std::pair<std::uint32_t, std::uint32_t> places[] = {{5, 64}, {6, 16}, {58, 8}, {59, 4}, {60, 4}};
    for (const auto& [id, width] : places) {
        const std::int32_t offset = ElementAttributeOffset(e, id);
        if (offset >= 0 && static_cast<std::uint64_t>(offset) + width > particleSize) return false;
    }
    return true;
}

// An element record of a GPU kind inside the block, as a light's main element or a main
// element's linked light must be.
bool IsGpuRecordInBlock(const std::uint8_t* at, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                        bool light) {
    if (at < blockBegin || at > blockEnd || static_cast<std::uint64_t>(blockEnd - at) < light::kLightBytes) return false;
    const std::int32_t kind = ElementKind(at);
    const bool kindFits = light ? (kind == 10 || kind == 11) : (kind >= 0 && kind <= 2);
    return kindFits && (ElementFlags(at) & el::kFlagGpu) != 0 && EffectU32(at + el::kBlockCapacity) != 0;
}

// The light kinds: GPU elements with their own tail, following a GPU sprite or plane
// element of the same block. Their passes read the light fields of the template up to
// its kind's reach and write the storage's word planes.
bool VerifyLightElement(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                        SElementSpans& spans) {
    auto inside = [&](const std::uint8_t* at, std::uint64_t bytes) {
        return at >= blockBegin && at <= blockEnd && bytes <= static_cast<std::uint64_t>(blockEnd - at);
    };
    auto* element = const_cast<std::uint8_t*>(e);
    if (EffectU32(e) < light::kLightBytes || !inside(e, light::kLightBytes)) return false;
    const std::uint32_t capacity = EffectU32(e + el::kBlockCapacity);
    if (!(ElementFlags(e) & el::kFlagGpu) || capacity == 0 || capacity > 0xFFFF) return false;
    if (EffectI32(e + light::kMainLink) == 0 ||
        !IsGpuRecordInBlock(EffectLinkTarget(element + light::kMainLink), blockBegin, blockEnd, false))
        return false;
    if (EffectI32(e + el::kDrawRecordLink) == 0) return false;
    const std::uint8_t* tpl = ElementTemplate(element);
    if (!inside(tpl, 4)) return false;
    const std::uint32_t size = EffectU32(tpl);
    const std::uint32_t reach = ElementKind(e) == 10 ? light::kPointTemplateBytes : light::kSpotTemplateBytes;
    if (size < reach || size > 0x10000 || size % 8u != 0 || !inside(tpl, size)) return false;
    if (std::uint64_t{size} * capacity + gpuelement::kCounterBytes > gpuelement::kMaxParticleBytes) return false;
    for (std::uint32_t a = 0; a < el::kAttributeCount; ++a) {
        const std::int32_t offset = ElementAttributeOffset(e, a);
        if (offset >= 0 && (offset < 32 || static_cast<std::uint64_t>(offset) + 16 > size)) return false;
    }
    // The back link, when set, leads to the block's start.
    if (EffectI32(e + el::kBlockLink) != 0 && e + el::kBlockLink + EffectI32(e + el::kBlockLink) != blockBegin)
        return false;
    spans.Add(e, light::kLightBytes, true);
    spans.Add(tpl, size, false);
    return VerifyElementOperators(e, blockBegin, blockEnd, size, spans, light::kOperatorCount, light::kOperatorLinks) &&
           spans.ok;
}

bool VerifyElementSpans(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                        SElementSpans& spans, std::uint32_t depth) {
    auto inside = [&](const std::uint8_t* at, std::uint64_t bytes) {
        return at >= blockBegin && at <= blockEnd && bytes <= static_cast<std::uint64_t>(blockEnd - at);
    };
    auto* element = const_cast<std::uint8_t*>(e); // links are only followed, never written
    if (EffectU32(e) < kStandardTailBytes || !inside(e, kStandardTailBytes)) return false;
    const std::int32_t kind = ElementKind(e);
    if (kind == 10 || kind == 11) return VerifyLightElement(e, blockBegin, blockEnd, spans);
    if (!IsElementKindBuilt(kind)) return false;
    const SKindPlaces& places = kKindPlaces[kind];
    if (EffectU32(e) < places.recordBytes || !inside(e, places.recordBytes)) return false;
    // GPU particles: the sprite and plane kinds, with a ring of at least one slot (slots
    // wrap modulo the capacity).
    const bool gpu = (ElementFlags(e) & el::kFlagGpu) != 0;
    if (gpu && (kind > 2 || EffectU32(e + el::kBlockCapacity) == 0)) return false;
    // A GPU element hands its emission to the light element it links: one of this block,
    // or the hand-over would write wherever the link leads.
    if (EffectI32(e + el::kLinkedGpuElement) != 0 &&
        (!gpu || !IsGpuRecordInBlock(EffectLinkTarget(element + el::kLinkedGpuElement), blockBegin, blockEnd, true)))
        return false;
    const bool grouped = kind == 3 || kind == 8;
    const std::uint32_t capacity = EffectU32(e + el::kBlockCapacity);
    // The first block holds block count x capacity particles and counts them in 16 bits.
    if (capacity > 0xFFFF || ElementParticleCount(e) > 0xFFFF) return false;

    if (EffectI32(e + el::kDrawRecordLink) == 0) return false;
    const std::uint8_t* tpl = ElementTemplate(element);
    if (!inside(tpl, 4)) return false;
    const std::uint32_t particleSize = EffectU32(tpl);
    const std::int32_t gap = EffectI32(e + el::kAttributeShift);
    // The history kinds keep their sample ring after the fixed fields; a ring of 0
    // samples would make its u8 indices wrap to 255, and an interval of 0 or a
    // non-finite one would make the count of samples due undefined.
    std::uint64_t fixedBytes = places.fixedBytes;
    if (kTrailSampleBytes[kind] != 0) {
        const std::uint32_t samples = EffectU16(e + kTrailCapacity);
        if (!TrailFieldsValid(e)) return false;
        fixedBytes += std::uint64_t{samples} * kTrailSampleBytes[kind];
    }
    if (particleSize < kMinParticleSize || particleSize > 0x10000 || particleSize < fixedBytes) return false;
    // The GPU storage's word planes and vertices stay inside 32-bit addresses.
    if (gpu && std::uint64_t{particleSize} * EffectU32(e + el::kBlockCapacity) + gpuelement::kCounterBytes >
                   gpuelement::kMaxParticleBytes)
        return false;
    // Slots lie at multiples of the size and begin with 8-byte links.
    if (particleSize % 8u != 0) return false;
    if (gap < 0 || static_cast<std::uint32_t>(gap) > particleSize - places.fixedBytes) return false;
    if (!inside(tpl, particleSize - static_cast<std::uint32_t>(gap))) return false;
    for (std::uint32_t a = 0; a < el::kAttributeCount; ++a) {
        const std::int32_t offset = ElementAttributeOffset(e, a);
        // The first 32 bytes are the pool's list links and state.
        if (offset >= 0 && (offset < 32 || static_cast<std::uint32_t>(offset) >= particleSize)) return false;
    }
    const std::pair<std::uint32_t, std::uint32_t> pooled[] = {{3, 4}, {27, 8}, {57, 4}, {58, 8}};
    for (const auto& [id, width] : pooled) {
        const std::int32_t offset = ElementAttributeOffset(e, id);
        if (offset >= 0 && static_cast<std::uint64_t>(offset) + width > particleSize) return false;
    }
    if (!PointerAttributesStandAlone(e)) return false;
    if (!grouped && !VerifyProxyDescription(e, el::kProxyLink, blockBegin, blockEnd, particleSize, spans)) return false;
    spans.Add(e, ElementHeaderBytes(e), true);
    // A group's reset writes its template's tracker (and kind 8 its path pointer).
    spans.Add(tpl, particleSize - static_cast<std::uint32_t>(gap), grouped);
    if (EffectI32(e + el::kProgramLink) != 0) {
        const std::uint8_t* program = EffectLinkTarget(element + el::kProgramLink);
        if (!inside(program, 4) || !VerifyAttributeProgram(e, program, blockBegin, blockEnd, particleSize)) return false;
        spans.Add(program, 4 + 4ull * EffectU32(program), false);
    }
    if (!grouped && EffectI32(e + kPatternLink) != 0) {
        const std::uint8_t* p = EffectLinkTarget(element + kPatternLink);
        if (!inside(p, 16) || !VerifyEffectPattern(p, static_cast<std::uint64_t>(blockEnd - p))) return false;
        spans.Add(p, pattern::kFrames + 16ull * EffectU32(p + pattern::kFrameCount), false);
    }
    // The back link, when set, leads to the block's start (the hook follows its owner).
    if (EffectI32(e + el::kBlockLink) != 0 && e + el::kBlockLink + EffectI32(e + el::kBlockLink) != blockBegin)
        return false;
    if (grouped)
        return VerifyGroupTail(e, blockBegin, blockEnd, particleSize, particleSize - static_cast<std::uint32_t>(gap), spans,
                               depth) &&
               spans.ok && TrustedRecordsApartFromHeaders(element, nullptr, blockBegin, blockEnd);
    if (EffectI32(e + el::kMotionLink) != 0 &&
        !VerifyMotionObject(
            e + el::kMotionLink + EffectI32(e + el::kMotionLink), e, blockBegin, blockEnd, particleSize,
            [](void* context, const std::uint8_t* at, std::uint64_t bytes) { static_cast<SElementSpans*>(context)->Add(at, bytes, true); },
            &spans))
        return false;
    if (EffectI32(e + el::kHookLink) != 0) {
        const std::uint8_t* hook = e + el::kHookLink + EffectI32(e + el::kHookLink);
        // The area's tracker and matrices are written every frame: not over the element.
        if (!VerifyParticleArea(hook, e, blockBegin, blockEnd, particleSize)) return false;
        spans.Add(hook, EffectU32(hook), true);
    }
    if (kind == 7) {
        // The level and mesh lists are read for every visible particle.
        const std::uint32_t levels = EffectU16(e + meshkind::kLevelCount);
        if (EffectU16(e + meshkind::kMode) >= meshkind::kModeCount) return false;
        if (levels != 0) {
            if (EffectI32(e + meshkind::kThresholds) == 0 || EffectI32(e + meshkind::kMeshIndices) == 0) return false;
            const std::uint8_t* thresholds = e + meshkind::kThresholds + EffectI32(e + meshkind::kThresholds);
            const std::uint8_t* indices = e + meshkind::kMeshIndices + EffectI32(e + meshkind::kMeshIndices);
            if (!inside(thresholds, 4ull * levels) || !inside(indices, 4ull * levels)) return false;
            spans.Add(indices, 4ull * levels, false);
        }
    }
    if (places.firstSecondFrame != 0 && EffectI32(e + kSecondPatternLink) != 0) {
        const std::uint8_t* p = EffectLinkTarget(element + kSecondPatternLink);
        if (!inside(p, 16) || !VerifyEffectPattern(p, static_cast<std::uint64_t>(blockEnd - p))) return false;
        spans.Add(p, pattern::kFrames + 16ull * EffectU32(p + pattern::kFrameCount), false);
    }
    return VerifyElementOperators(e, blockBegin, blockEnd, particleSize, spans) && spans.ok &&
           TrustedRecordsApartFromHeaders(element, nullptr, blockBegin, blockEnd);
}

// The group tail: its motion, hook and operators as any kind's, and the tree below it.
// Children are elements of their own that only the group reaches (not in the block's
// table, so nothing steps them twice), each verified as an element one level deeper;
// their records count among the group's. Sources spawn into the group's children and
// read the emitting particle; emitter records spawn through the group's own sources.
bool VerifyGroupTail(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                     std::uint32_t particleSize, std::uint32_t templateBytes, SElementSpans& spans, std::uint32_t depth) {
    namespace gr = group;
    auto inside = [&](const std::uint8_t* at, std::uint64_t bytes) {
        return at >= blockBegin && at <= blockEnd && bytes <= static_cast<std::uint64_t>(blockEnd - at);
    };
    // The tree's records lie inside the group's own record, which the emitters' and
    // bursts' checks keep their writes off as a whole.
    const std::uint8_t* ownEnd = e + std::min<std::uint64_t>(EffectU32(e), static_cast<std::uint64_t>(blockEnd - e));
    auto own = [&](const std::uint8_t* at, std::uint64_t bytes) {
        return at >= e && at <= ownEnd && bytes <= static_cast<std::uint64_t>(ownEnd - at);
    };
    auto* element = const_cast<std::uint8_t*>(e);
    const bool emitterGroup = ElementKind(e) == 8;
    if (depth >= gr::kMaxGroupDepth) return false;
    // A proxy description under a group is checked as every element's is.
    if (!VerifyProxyDescription(e, gr::kProxyLink, blockBegin, blockEnd, particleSize, spans)) return false;
    const std::uint8_t* tpl = ElementTemplate(element);
    std::uint32_t states = 1;
    if (emitterGroup) {
        // The template's tracker and emission state are written by the reset and the
        // records' commands.
        if (templateBytes < gr::kGroupState + 12) return false;
    } else {
        states = EffectU32(tpl + gr::kCarrierStateCount);
        const std::uint64_t end = gr::kCarrierStates + 12ull * states;
        if (templateBytes < gr::kCarrierStates || end > particleSize || end > templateBytes) return false;
    }
    const std::uint8_t flags = e[gr::kFlags];
    const auto hasAttribute = [&](std::uint32_t id) {
        const std::int32_t at = ElementAttributeOffset(e, id);
        return at >= 0 && static_cast<std::uint64_t>(at) + 4 <= particleSize;
    };
    if (!emitterGroup && (flags & gr::kFlagLife) && !hasAttribute(4)) return false;
    if (!emitterGroup && (flags & gr::kFlagFade) && !hasAttribute(39)) return false;
    if (ElementAttributeOffset(e, 41) >= 0 && !hasAttribute(41)) return false;
    if (EffectI32(e + gr::kMotionLink) != 0 &&
        !VerifyMotionObject(
            e + gr::kMotionLink + EffectI32(e + gr::kMotionLink), e, blockBegin, blockEnd, particleSize,
            [](void* context, const std::uint8_t* at, std::uint64_t bytes) { static_cast<SElementSpans*>(context)->Add(at, bytes, true); },
            &spans))
        return false;
    if (EffectI32(e + gr::kHookLink) != 0) {
        const std::uint8_t* hook = e + gr::kHookLink + EffectI32(e + gr::kHookLink);
        if (!VerifyParticleArea(hook, e, blockBegin, blockEnd, particleSize)) return false;
        spans.Add(hook, EffectU32(hook), true);
    }
    if (emitterGroup && EffectI32(e + gr::kPatternLink) != 0) {
        const std::uint8_t* p = EffectLinkTarget(element + gr::kPatternLink);
        if (!inside(p, 16) || !VerifyEffectPattern(p, static_cast<std::uint64_t>(blockEnd - p))) return false;
        spans.Add(p, pattern::kFrames + 16ull * EffectU32(p + pattern::kFrameCount), false);
    }
    if (!VerifyElementOperators(e, blockBegin, blockEnd, particleSize, spans, gr::kOperatorCount, gr::kOperatorLinks))
        return false;
    // One list of the tail: its items, each inside the block.
    const std::uint8_t* items[4][gr::kMaxGroupItems];
    const std::uint32_t countFields[4] = {gr::kEmitterRecordCount, gr::kSourceCount, gr::kChildCount, gr::kFieldCount};
    const std::uint32_t listFields[4] = {gr::kEmitterRecords, gr::kSources, gr::kChildren, gr::kFields};
    std::uint32_t counts[4];
    for (int l = 0; l < 4; ++l) {
        counts[l] = EffectU32(e + countFields[l]);
        if (counts[l] == 0) continue;
        if (counts[l] > gr::kMaxGroupItems || EffectI32(e + listFields[l]) == 0) return false;
        const std::uint8_t* list = e + listFields[l] + EffectI32(e + listFields[l]);
        if (!own(list, 4ull * counts[l])) return false;
        spans.Add(list, 4ull * counts[l], false);
        for (std::uint32_t i = 0; i < counts[l]; ++i) {
            const std::uint8_t* entry = list + 4 * i;
            items[l][i] = entry + EffectI32(entry);
            if (!own(items[l][i], 8)) return false;
        }
    }
    // Children: distinct, none the group itself or an element of the block's table.
    auto* block = const_cast<std::uint8_t*>(blockBegin);
    for (std::uint32_t i = 0; i < counts[2]; ++i) {
        const std::uint8_t* child = items[2][i];
        if (child == e) return false;
        for (std::uint32_t j = 0; j < i; ++j)
            if (items[2][j] == child) return false;
        for (std::uint32_t k = 0; k < BlockItemCount(block, kElementTable); ++k) {
            const std::uint8_t* entry = BlockItemEntry(block, kElementTable, k);
            if (entry + EffectI32(entry) == child) return false;
        }
        if (!own(child, EffectU32(child)) || !VerifyElementSpans(child, blockBegin, blockEnd, spans, depth + 1)) return false;
        // The path reads a position and a width of every particle of a child.
        if (emitterGroup && (EffectU16(e + gr::kGroupFlags) & gr::kGroupFlagPath) &&
            ElementParticleSize(const_cast<std::uint8_t*>(child)) < 140)
            return false;
    }
    if (emitterGroup && (EffectU16(e + gr::kGroupFlags) & gr::kGroupFlagPath) && EffectU16(e + gr::kPathCapacity) < 2)
        return false;
    // Sources: into the children, reading the emitting particle.
    const SEmissionSourceSite site{items[2], counts[2], particleSize};
    for (std::uint32_t i = 0; i < counts[1]; ++i) {
        const std::uint8_t* source = items[1][i];
        if (!VerifyEmissionSource(source, blockBegin, blockEnd, &site)) return false;
        const std::uint8_t* target = source + source::kElement + EffectI32(source + source::kElement);
        struct Visit {
            SElementSpans* spans;
            const std::uint8_t* element;
            const std::uint8_t* begin;
            const std::uint8_t* end;
            bool inside;
        } visit{&spans, target, e, ownEnd, true};
        ForEachSourceSpan(
            source, blockEnd,
            [](void* context, const std::uint8_t* at, std::uint64_t bytes) {
                auto* v = static_cast<Visit*>(context);
                if (at == v->element) return; // the child is counted already
                v->spans->Add(at, bytes, true);
                v->inside = v->inside && at >= v->begin && at <= v->end && bytes <= static_cast<std::uint64_t>(v->end - at);
            },
            &visit, &site);
        if (!visit.inside) return false;
    }
    // Force field items: whole trees inside their own records (their check keeps every
    // node, tracker and operator there), each record inside the group's and written.
    for (std::uint32_t i = 0; i < counts[3]; ++i) {
        const std::uint8_t* field = items[3][i];
        if (!own(field, EffectU32(field)) || !VerifyForceFieldItem(field, blockBegin, blockEnd)) return false;
        spans.Add(field, EffectU32(field), true);
    }
    // Emitter records: owned by this group, their shape, their targets among its sources.
    for (std::uint32_t i = 0; i < counts[0]; ++i) {
        const std::uint8_t* record = items[0][i];
        if (!own(record, gr::kRecordBytes) || EffectU32(record) < gr::kRecordBytes) return false;
        if (EffectI32(record + gr::kRecordOwner) == 0 || record + gr::kRecordOwner + EffectI32(record + gr::kRecordOwner) != e)
            return false;
        const std::uint32_t recordFlags = EffectU32(record + gr::kRecordFlags);
        if (((recordFlags & gr::kRecordFlagGroupLayout) != 0) != emitterGroup) return false;
        if (!emitterGroup && EffectU32(record + gr::kRecordStateIndex) >= states) return false;
        if (EffectI32(record + gr::kRecordShape) == 0) return false;
        const std::uint8_t* shape = record + gr::kRecordShape + EffectI32(record + gr::kRecordShape);
        if (!VerifyEmitterShape(shape, blockBegin, blockEnd) || !own(shape, EffectU32(shape))) return false;
        spans.Add(record, gr::kRecordBytes, true);
        spans.Add(shape, EffectU32(shape), true);
        const std::uint32_t targets = EffectU32(record + gr::kRecordTargetCount);
        if (targets == 0) continue;
        if (targets > gr::kMaxGroupItems || EffectI32(record + gr::kRecordTargets) == 0) return false;
        const std::uint8_t* table = record + gr::kRecordTargets + EffectI32(record + gr::kRecordTargets);
        if (!own(table, 4ull * targets)) return false;
        spans.Add(table, 4ull * targets, false);
        for (std::uint32_t t = 0; t < targets; ++t) {
            const std::uint8_t* target = table + 4 * t + EffectI32(table + 4 * t);
            bool own = false;
            for (std::uint32_t k = 0; k < counts[1] && !own; ++k) own = items[1][k] == target;
            if (!own) return false;
        }
    }
    return spans.ok;
}

bool FamilyVerifyElement(const std::uint8_t* item, const std::uint8_t* begin, const std::uint8_t* end) {
    SElementSpans spans;
    return VerifyElementSpans(item, begin, end, spans) &&
           TrustedRecordsApartFromHeaders(const_cast<std::uint8_t*>(item), begin, begin, end) &&
           ElementRecordsApartFromElements(item, begin, end, spans);
}
void FamilyInitElement(std::uint8_t* item, std::uint8_t*) { ResetElement(item); }
void FamilyClearElement(std::uint8_t* item) { ElementOps(item).clearRuntime(item, 0); }
// The handlers take a one-entry array holding the argument slot's value (a record
// pointer, or for command 0 the value itself), as a group forwards to its children.
void FamilyElementCommand(std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t*) {
    void* value;
    std::memcpy(&value, argument, sizeof value);
    ElementOps(item).handleCommand(item, word, &value);
}
bool FamilyElementAlive(std::uint8_t* item, std::uint32_t) { return (ElementOps(item).isAlive(item) & 1u) != 0; }
void FamilyStepElement(std::uint8_t* item, float dt) { UpdateElement(item, dt, true); }
bool FamilyCreateElement(std::uint8_t* item, IMemoryAllocator* allocator, void* particleAllocator) {
    SetElementPointer(item, el::kMemorySource, particleAllocator);
    return (ElementOps(item).createResources(item, allocator) & 1u) != 0;
}
void FamilyCull(std::uint8_t* item, IEffectEngine* engine, CEffectCamera* camera) {
    ElementOps(item).cull(item, engine, camera);
}
void FamilySetMeshes(std::uint8_t* item, CEffectMeshContainer* meshes) { ElementOps(item).setMeshContainer(item, meshes); }
bool FamilyHasManager(std::uint8_t* item) { return (ElementOps(item).hasParticleManager(item) & 1u) != 0; }
bool FamilyGpuPrepare(std::uint8_t* item, CEffectCamera* camera, std::uint32_t value) {
    return (ElementOps(item).gpuPrepare(item, camera, value) & 1u) != 0;
}
void FamilyGpuDraw(std::uint8_t* item, CEffectCamera* camera) { ElementOps(item).gpuDraw(item, camera); }
// A group's children are reached only through it: their particles count with it.
void FamilyCountParticles(std::uint8_t* item, std::uint32_t* live, std::uint32_t* capacity) {
    CountParticles(item, live, capacity);
    const std::int32_t kind = ElementKind(item);
    if (kind != 3 && kind != 8) return;
    for (std::uint32_t i = 0; std::uint8_t* child = GroupChild(item, i); ++i) FamilyCountParticles(child, live, capacity);
}

const S_PARTICLE_ITEM_FAMILY kParticleElementFamily = {
    kStandardTailBytes,
    kElementKindCount,
    FamilyVerifyElement,
    FamilyInitElement,
    FamilyClearElement,
    FamilyElementCommand,
    FamilyElementAlive,
    nullptr,
    FamilyStepElement,
    nullptr,
    nullptr,
    nullptr,
    ReleaseUnpinnedBlocks,
    FamilyCreateElement,
    ReleaseElementResources,
    FamilyCull,
    FamilyCountParticles,
    FamilySetMeshes,
    FamilyHasManager,
    FamilyGpuPrepare,
    FamilyGpuDraw,
};

} // namespace

void InstallParticleElementFamily() { InstallParticleItemFamily(kElementTable, &kParticleElementFamily); }

} // namespace fzgl
