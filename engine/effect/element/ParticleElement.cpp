#include "engine/effect/element/ParticleElement.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/AttributeProgram.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/EffectPattern.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ParticleArea.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "engine/effect/expr/ValueOperator.h"

#include <bit>
#include <cstring>
#include <utility>

namespace fzgl {

namespace el = element;

namespace {

// Sprite particles keep these at fixed places: colour, frame rectangle, clock record
// {u32 frame, f32 frame value, f32 life, f32 age}.
constexpr std::uint32_t kSpriteColour = 48;
constexpr std::uint32_t kSpriteRect = 64;
constexpr std::uint32_t kSpriteClock = 96;
constexpr std::uint32_t kSpriteLife = 104;
constexpr std::uint32_t kSpriteAge = 108;
constexpr std::uint32_t kSpriteFixedBytes = 112;
constexpr std::uint32_t kMinParticleSize = 64;
constexpr std::uint32_t kStandardTailBytes = 548;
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
SPoolBlock* BlockCursor(std::uint8_t* element) { return ElementPointer<SPoolBlock>(element, el::kBlockCursor); }
void SetBlockCursor(std::uint8_t* element, SPoolBlock* block) { SetElementPointer(element, el::kBlockCursor, block); }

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

// The walk every update and orphan pass makes: the successor is read before the
// particle is handled, and the cursor names the block of the particle in hand.
template <typename Visit>
void ForEachLiveParticle(std::uint8_t* element, Visit visit) {
    for (SPoolBlock* block = ElementFirstBlock(element); block;) {
        SPoolBlock* nextBlock = block->next;
        SetBlockCursor(element, block);
        for (std::uint8_t* particle = block->firstLive; particle;) {
            std::uint8_t* following = ParticleLinks(particle)->next;
            visit(particle, block);
            particle = following;
        }
        block = nextBlock;
    }
}

void SharedUpdate(std::uint8_t* element, float dt, bool advanceHook) {
    if (advanceHook && EffectI32(element + el::kHookLink) != 0) ElementOps(element).updateParticleHook(element, dt);
    if (ElementFlags(element) & el::kFlagGpu) return;
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock* block) {
        if (ParticleLinks(particle)->state & kStateAlive) SpriteParticleStep(element, particle, dt);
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
    // Proxies re-arm here too; the load check refuses elements that carry them until
    // their code exists.
    if (std::uint8_t* motion = ElementLinkOrNull(element, el::kMotionLink)) BindMotionObject(motion);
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

std::uint8_t SharedCreateResources(std::uint8_t* element, IMemoryAllocator* allocator) {
    if (ElementFlags(element) & el::kFlagGpu) return 1; // no GPU passes yet: refused at load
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
}

void SharedClearRuntime(std::uint8_t* element, std::uint32_t) {
    if (std::uint8_t* hook = ElementLinkOrNull(element, el::kHookLink)) ClearParticleAreaRuntime(hook);
    if (std::uint8_t* motion = ElementLinkOrNull(element, el::kMotionLink)) ClearMotionObjectRuntime(motion);
    const std::uint32_t operators = EffectU32(element + el::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) ClearValueOperatorRuntime(GetElementOperator(element, k));
    ZeroElementBytes(element, el::kMemorySource, el::kCallback);
    ZeroElementBytes(element, el::kGpuShaderManager, el::kGpuShaderManager + 8);
    ZeroElementBytes(element, el::kGpuParticleBuffer, el::kGpuWorkBuffer + 8);
    ZeroElementBytes(element, el::kGpuRuntime, el::kGpuRuntime + 16);
}

void SharedDeselect(std::uint8_t* element, std::uint8_t* particle) {
    if (std::uint8_t* program = ElementLinkOrNull(element, el::kProgramLink))
        FinishParticleAttributes(program, element, particle);
}

void SharedSelect(std::uint8_t*, std::uint8_t* particle) { ParticleLinks(particle)->state |= 1u; }
std::uint32_t QuadVertexCount(std::uint8_t*) { return 4; }
std::uint8_t* SpriteColorBytes(std::uint8_t*, std::uint8_t* particle) { return particle + kSpriteColour; }
std::uint8_t* SharedParticleHook(std::uint8_t* element) { return ElementLinkOrNull(element, el::kHookLink); }
std::uint8_t* SharedProxyDesc(std::uint8_t* element) { return ElementLinkOrNull(element, el::kProxyLink); }
// Elements with proxy descriptions are refused until proxies exist.
std::uint32_t SharedProxyId(std::uint8_t*) { return 0xFFFFFFFFu; }
void ElementDoesNothing(std::uint8_t*) {}
// Named slots: commands and culling belong to code not built yet.
void SharedHandleCommand(std::uint8_t*, std::uint32_t, void**) {}
void SharedCull(std::uint8_t*, IEffectEngine*, CEffectCamera*) {}
void SharedUpdateHook(std::uint8_t* element, float dt) {
    if (std::uint8_t* hook = ElementLinkOrNull(element, el::kHookLink)) UpdateParticleArea(hook, ElementContainer(element), dt);
}
void SharedSetMeshContainer(std::uint8_t*, CEffectMeshContainer*) {}
void SharedSetParticleManager(std::uint8_t* element, void* manager) {
    SetElementPointer(element, el::kParticleManager, manager);
}
std::uint8_t SharedHasParticleManager(std::uint8_t* element) {
    return ElementPointer<void>(element, el::kParticleManager) ? 1 : 0;
}
void SharedSetProxyParamA(std::uint8_t* element, std::uint64_t v) { SetEffectU64(element + 424, v); }
void SharedSetProxyParamB(std::uint8_t* element, std::uint64_t v) { SetEffectU64(element + 432, v); }
std::uint8_t SharedGpuRecordPass(std::uint8_t*, float, std::uint32_t) { return 0; }
std::uint8_t SharedGpuPrepare(std::uint8_t*, CEffectCamera*, std::uint32_t) { return 0; }
void SharedGpuDraw(std::uint8_t*, CEffectCamera*) {}

constexpr S_PARTICLE_ELEMENT_OPS kSpriteElementOps = {
    SpriteParticleStep,     SharedHandleCommand,   SharedReset,          SharedUpdate,
    SharedCull,             SharedKillOrphans,     ElementDoesNothing,   SharedDeselect,
    SharedSelect,           SharedIsAlive,         QuadVertexCount,      SpriteColorBytes,
    SharedParticleHook,     SharedProxyDesc,       SharedProxyId,        SharedCreateResources,
    SharedReleaseResources, ElementDoesNothing,    SharedUpdateHook,     SharedSetMeshContainer,
    SharedClearRuntime,     SharedSetParticleManager, SharedHasParticleManager, SharedSetProxyParamA,
    SharedSetProxyParamB,   SharedGpuRecordPass,   SharedGpuPrepare,     SharedGpuDraw,
    ElementDoesNothing,
};

} // namespace

const S_PARTICLE_ELEMENT_OPS ParticleElementOpTable[kElementKindCount] = {kSpriteElementOps};

const S_PARTICLE_ELEMENT_OPS& ElementOps(const std::uint8_t* element) {
    return ParticleElementOpTable[ElementKind(element)];
}

bool IsElementKindBuilt(std::int32_t kind) { return kind == 0; }

std::uint8_t* GetElementOperator(std::uint8_t* element, std::uint32_t index) {
    return EffectLinkTarget(EffectLinkTarget(element + el::kOperatorLinks) + 4 * index);
}

SPoolBlock* ElementFirstBlock(const std::uint8_t* element) { return ElementPointer<SPoolBlock>(element, el::kFirstBlock); }

void SpriteParticleStep(std::uint8_t* element, std::uint8_t* particle, float dt) {
    const float age = EffectF32(particle + kSpriteAge) + dt;
    SetEffectF32(particle + kSpriteAge, age);
    if ((element[el::kLifeFlags] & 1u) && EffectF32(particle + kSpriteLife) <= age * kLifeReachedFactor) {
        FreeParticle(element, particle, BlockCursor(element));
        return;
    }
    if (const std::uint32_t operators = EffectU32(element + el::kOperatorCount)) {
        for (std::uint32_t k = 0; k < operators; ++k) ApplyOperator(GetElementOperator(element, k), particle, particle, dt);
        if ((element[el::kLifeFlags] & 2u) && particle[kSpriteColour + 3] < 2) {
            FreeParticle(element, particle, BlockCursor(element));
            return;
        }
    }
    if (std::uint8_t* motion = ElementLinkOrNull(element, el::kMotionLink))
        if (!(ParticleLinks(particle)->state & kParticleMotionFrozen)) ApplyMotionObject(motion, element, particle, dt);
    if (const std::uint8_t* p = ElementLinkOrNull(element, kPatternLink)) {
        PatternOps(p).advance(p, particle + kSpriteClock);
        // The frame shown is the running position's, as at spawn; the start frame
        // alone would never animate.
        const float position = EffectF32(particle + kSpriteClock + 4);
        const std::int32_t frame = position > 0.0f ? static_cast<std::int32_t>(position) : 0;
        PatternOps(p).getRect(p, particle + kSpriteRect, static_cast<std::uint32_t>(frame), age);
    }
    if (std::uint8_t* hook = ElementLinkOrNull(element, el::kHookLink)) TestParticleArea(hook, element, particle);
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
    // Proxies (attribute 58) exist only with a particle manager, which no element has yet.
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
    ZeroElementBytes(element, el::kGpuRuntime, el::kGpuRuntime + 16);
    ElementOps(element).reset(element);
    SetElementFlags(element, ElementFlags(element) | el::kFlagArmed);
}

void ReleaseElementResources(std::uint8_t* element, IMemoryAllocator*) {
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
    static constexpr std::uint32_t kMax = 64;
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

// Operators write particles and their own records; particle writes keep off the pool
// links and the engine's pointers (parent link, proxy).
bool VerifyElementOperators(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                            std::uint32_t particleSize, SElementSpans& spans) {
    const std::uint32_t count = EffectU32(e + el::kOperatorCount);
    if (count == 0) return true;
    if (count > kMaxElementOperators) return false;
    const std::uint8_t* table = e + el::kOperatorLinks + EffectI32(e + el::kOperatorLinks);
    if (table < blockBegin || table > blockEnd || 4ull * count > static_cast<std::uint64_t>(blockEnd - table) ||
        (table < e + kStandardTailBytes && e < table + 4ull * count))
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
        if (op < e + kStandardTailBytes && e < op + sizes[k]) return false;
        for (std::uint32_t j = 0; j < k; ++j) {
            if (records[j] == op && sizes[j] == sizes[k]) continue;
            if (op < records[j] + sizes[j] && records[j] < op + sizes[k]) return false;
        }
    }
    return true;
}

} // namespace

bool VerifyParticleElement(const std::uint8_t* e, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd) {
    auto inside = [&](const std::uint8_t* at, std::uint64_t bytes) {
        return at >= blockBegin && at <= blockEnd && bytes <= static_cast<std::uint64_t>(blockEnd - at);
    };
    auto* element = const_cast<std::uint8_t*>(e); // links are only followed, never written
    if (EffectU32(e) < kStandardTailBytes || !inside(e, kStandardTailBytes)) return false;
    if (!IsElementKindBuilt(ElementKind(e))) return false;
    if (ElementFlags(e) & el::kFlagGpu) return false; // GPU passes are not built
    // Sub-records whose code does not exist yet.
    if (EffectI32(e + el::kProxyLink))
        return false;
    const std::uint32_t capacity = EffectU32(e + el::kBlockCapacity);
    // The first block holds block count x capacity particles and counts them in 16 bits.
    if (capacity > 0xFFFF || ElementParticleCount(e) > 0xFFFF) return false;

    if (EffectI32(e + el::kDrawRecordLink) == 0) return false;
    const std::uint8_t* tpl = ElementTemplate(element);
    if (!inside(tpl, 4)) return false;
    const std::uint32_t particleSize = EffectU32(tpl);
    const std::int32_t gap = EffectI32(e + el::kAttributeShift);
    if (particleSize < kMinParticleSize || particleSize > 0x10000 || particleSize < kSpriteFixedBytes) return false;
    // Slots lie at multiples of the size and begin with 8-byte links.
    if (particleSize % 8u != 0) return false;
    if (gap < 0 || static_cast<std::uint32_t>(gap) > particleSize - kSpriteFixedBytes) return false;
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
    SElementSpans spans;
    spans.Add(e, kStandardTailBytes, true);
    spans.Add(tpl, particleSize - static_cast<std::uint32_t>(gap), false);
    if (EffectI32(e + el::kProgramLink) != 0) {
        const std::uint8_t* program = EffectLinkTarget(element + el::kProgramLink);
        if (!inside(program, 4) || !VerifyAttributeProgram(e, program, blockEnd, particleSize)) return false;
        spans.Add(program, 4 + 4ull * EffectU32(program), false);
    }
    if (EffectI32(e + kPatternLink) != 0) {
        const std::uint8_t* p = EffectLinkTarget(element + kPatternLink);
        if (!inside(p, 16) || !VerifyEffectPattern(p, static_cast<std::uint64_t>(blockEnd - p))) return false;
        spans.Add(p, pattern::kFrames + 16ull * EffectU32(p + pattern::kFrameCount), false);
    }
    // The back link, when set, leads to the block's start (the hook follows its owner).
    if (EffectI32(e + el::kBlockLink) != 0 && e + el::kBlockLink + EffectI32(e + el::kBlockLink) != blockBegin)
        return false;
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
    return VerifyElementOperators(e, blockBegin, blockEnd, particleSize, spans) && spans.ok;
}

namespace {

bool FamilyVerifyElement(const std::uint8_t* item, const std::uint8_t* begin, const std::uint8_t* end) {
    return VerifyParticleElement(item, begin, end);
}
void FamilyInitElement(std::uint8_t* item, std::uint8_t*) { ResetElement(item); }
void FamilyClearElement(std::uint8_t* item) { ElementOps(item).clearRuntime(item, 0); }
void FamilyElementCommand(std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t*) {
    void* slot = argument;
    ElementOps(item).handleCommand(item, word, &slot);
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
    CountParticles,
    FamilySetMeshes,
    FamilyHasManager,
};

} // namespace

void InstallParticleElementFamily() { InstallParticleItemFamily(kElementTable, &kParticleElementFamily); }

} // namespace fzgl
