/*
 * Loads, clones, steps and tears down particle effects, an effect being one piece of memory with
 * the object in front and its data block behind. Creation fills a temporary, places it, copies the
 * block in and then makes the element resources, and a failure there releases the new effect. The
 * step works on m_block. For the GPU elements the data goes on from there through TakeGpuSnapshot
 * and TakeGpuRenderCopy into m_gpuRenderBlock, which stage 0 of RunGpuStage uploads, so stage 0
 * has to come before the other stages. SetGpuParticleShaderManager makes the buffers and copies
 * this path needs.
 */
#include "engine/effect/data/Effect.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/Resource.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/LightElement.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/gpu/GpuParticlePasses.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/RetiredObjects.h"
#include "engine/graphics/Shader.h"
#include "engine/model/HairCommands.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// The block follows the object at a 16-byte boundary.
constexpr std::uint64_t kParticleEffectObjectBytes = (sizeof(CParticleEffect) + 15) & ~std::uint64_t{15};

// The stream reader and the memory reader both come through here, so the 16-byte layout is decoded
// in one place.
void ReadTimeRecordFields(S_EFFECT_TIME_RECORD* destination, const std::uint8_t* at) {
    destination->time = EffectF32(at);
    destination->startDelay = EffectF32(at + 4);
    destination->endTime = EffectF32(at + 8);
    destination->flags = EffectU32(at + 12);
}

// For programs and the manager. A CDX11Buffer pointer takes the plain overload below instead,
// since a non-template function wins over an equally good template.
template <typename Object>
void DropEffectGpuReference(Object*& object) {
    if (object) ReleaseRefLocked(object);
    object = nullptr;
}

// The effect's buffers go on the step (an effect ends or is rebuilt there) while the
// drawing thread's recorded passes may still name them: the device holds them until
// those are replayed. (The programs and the manager outlive the effect in their owner.)
void DropEffectGpuReference(CDX11Buffer*& buffer) { RetireGpuObject(buffer); }

// One allocation (or arena piece) for the object and a block of `blockSize` bytes
// behind it; the object is copy-built from the temporary.
CParticleEffect* PlaceParticleEffect(const CParticleEffect& from, IMemoryAllocator* allocator,
                                     std::uint32_t blockSize, S_EFFECT_ARENA* arena) {
    // In an arena only the object part is cleared: the caller copies the block over
    // the rest.
    const std::uint64_t bytes = kParticleEffectObjectBytes + blockSize;
    void* memory = arena ? TakeEffectArena(arena, bytes, kParticleEffectObjectBytes) : AllocEffectBlock(allocator, bytes);
    if (!memory) return nullptr;
    auto* effect = new (memory) CParticleEffect(from);
    // These three belong to the placement and not to the source: Release reads the allocator and
    // the arena flag to decide whether the memory is freed, and the block pointer has to name the
    // bytes behind this very object.
    effect->m_allocator = allocator;
    effect->m_inArena = arena != nullptr;
    effect->m_block = static_cast<std::uint8_t*>(memory) + kParticleEffectObjectBytes;
    return effect;
}

} // namespace

// Cuts the next piece off the arena. Sizes go up to a multiple of 16, so pieces keep the alignment
// the arena began with: 100 bytes take 112, of which the first `cleared` and the last 12 are
// zeroed. `cleared` must not exceed `bytes`. When too little is left the result is null and the
// arena has not moved.
void* TakeEffectArena(S_EFFECT_ARENA* arena, std::uint64_t bytes, std::uint64_t cleared) {
    const std::uint64_t rounded = (bytes + 15) & ~std::uint64_t{15};
    if (rounded > static_cast<std::uint64_t>(arena->end - arena->next)) return nullptr;
    std::uint8_t* at = arena->next;
    arena->next += rounded;
    std::memset(at, 0, cleared);
    // The rounding tail too: nothing in the block is left uncleared or unwritten.
    std::memset(at + bytes, 0, rounded - bytes);
    return at;
}

// Must agree with what TakeEffectArena takes for the same effect. The object part is already a
// multiple of 16, so rounding the block alone gives the same sum: a block of 100 bytes adds 112.
// The size is widened before 15 is added, so it cannot wrap.
std::uint64_t ParticleEffectArenaBytes(std::uint32_t blockSize) {
    return kParticleEffectObjectBytes + ((std::uint64_t{blockSize} + 15) & ~std::uint64_t{15});
}

// A short read returns false and leaves the destination as it was.
bool ReadEffectState16(IInputStream* stream, S_EFFECT_TIME_RECORD* destination) {
    std::uint8_t bytes[16];
    if (stream->Read(bytes, 0, 16) != 16) return false;
    ReadTimeRecordFields(destination, bytes);
    return true;
}

const std::uint8_t* CopyEffectState16(S_EFFECT_TIME_RECORD* destination, const std::uint8_t* cursor) {
    ReadTimeRecordFields(destination, cursor);
    return cursor + 16;
}

// Takes 80 bytes, the 64 of the header and the 16 of the time record. The record is not read when
// the header comes up short, and the header may then be partly filled.
bool CEffect::LoadFromStream(IInputStream* stream, IMemoryAllocator* allocator, void*) {
    m_allocator = allocator;
    return stream->Read(m_header, 0, 64) == 64 && ReadEffectState16(stream, &m_state);
}

// The memory form of the same 80 bytes. The returned cursor stands behind them, where
// CreateParticleEffectFromMemory finds the block.
const std::uint8_t* CEffect::LoadFromMemory(const std::uint8_t* cursor, IMemoryAllocator* allocator, void*) {
    m_allocator = allocator;
    std::memcpy(m_header, cursor, 64);
    return CopyEffectState16(&m_state, cursor + 64);
}

// Rewinds the time and clears flag bit 1. Bit 0, which command 0 switches, survives a reset, as do
// the start delay and the end time.
void CEffect::Reset() {
    m_state.flags &= ~2u;
    m_state.time = 0.0f;
}

// Bit 15 of the word has to be set, and the low byte picks the command: 0x8004 is a burst whose
// count is a float. The argument is read both as 8 bytes and as a float before the command is
// known, so 8 bytes must be readable even for commands that use none of them.
void CEffect::HandleCommand(std::uint32_t word, const void* argument) {
    if ((word & 0x8000u) == 0) return;
    std::uint64_t value;
    std::memcpy(&value, argument, 8);
    float f;
    std::memcpy(&f, argument, 4);
    switch (word & 0xFF) {
    case 0:
        // The low 32 bits decide; a value with bits in its upper half alone clears the flag.
        if (static_cast<std::uint32_t>(value) != 0)
            m_state.flags |= 1u;
        else
            m_state.flags &= ~1u;
        break;
    case 1: Reset(); break;
    case 2: HandleCommand2(value); break;
    case 3: HandleCommand3(value); break;
    case 4: EmitBurst(f); break;
    case 5: EmitAt(value); break;
    case 6: HandleCommand6(value); break;
    default: break;
    }
}

// The elements give up their manager references first, while the block can still be walked; the
// effect's own reference in m_gpuManager is a separate one and goes later. The block's memory is
// part of the object's allocation, so it is not freed here.
CParticleEffect::~CParticleEffect() {
    if (m_block && m_gpuManager) SetGpuParticleShaderManager(nullptr);
    if (m_block) ReleaseBlockElementResources(m_block, m_allocator);
    for (CDX11Buffer*& buffer : m_blockBuffers) DropEffectGpuReference(buffer);
    DropEffectGpuReference(m_counterBuffer);
    for (CDX11Buffer*& buffer : m_readbackBuffers) DropEffectGpuReference(buffer);
    DropEffectGpuReference(m_counterClearProgram);
    DropEffectGpuReference(m_gpuManager);
    // The copies are freed as plain bytes. The pointers in their element records were copied
    // without adding references, so releasing through them would take away references that belong
    // to m_block's elements.
    for (std::uint8_t** copy : {&m_gpuSnapshot, &m_gpuRenderBlock}) {
        if (*copy) m_allocator->Free(*copy);
        *copy = nullptr;
    }
}

// A block begins with its own size in bytes, this word included.
std::uint32_t CParticleEffect::BlockSize() const { return EffectU32(m_block); }

void CParticleEffect::Reset() {
    CEffect::Reset();
    ResetParticleBlock(m_block);
    SetEffectU64(m_block + particleblock::kOwner, reinterpret_cast<std::uintptr_t>(this));
    // Starts the wait in RunGpuStage again, so that a count left in the readback buffers by the
    // run before the reset is not taken for the new one.
    m_gpuParticleCount = -3;
}

void CParticleEffect::WarmUp() { WarmUpParticleBlock(m_block); }
void CParticleEffect::SetMeshContainer(CEffectMeshContainer* meshes) { SetBlockMeshContainer(m_block, meshes); }

// The allocator and the arena flag are read first because the members are gone after the
// destructor. An effect in an arena is destroyed but its memory stays with the arena.
void CParticleEffect::Release() {
    IMemoryAllocator* allocator = m_allocator;
    const bool inArena = m_inArena;
    this->~CParticleEffect();
    if (!inArena) allocator->Free(this);
}

void CParticleEffect::Update(float dt) { StepParticleBlock(m_block, dt); }
void CParticleEffect::CollectVisible(IEffectEngine* engine, CEffectCamera* camera) {
    CollectBlockVisible(m_block, engine, camera);
}
void CParticleEffect::GetParticleCounts(std::uint32_t* live, std::uint32_t* capacity) {
    CountBlockParticles(m_block, live, capacity);
}

// Words whose second byte is exactly 0x80 go to the effect itself and all others to the block:
// 0x8004 is handled here, 0x8104 by the block even though its bit 15 is set too.
void CParticleEffect::HandleCommand(std::uint32_t word, const void* argument) {
    std::uint8_t slot[8];
    std::memcpy(slot, argument, 8);
    if (((word >> 8) & 0xFF) == 0x80)
        CEffect::HandleCommand(word, slot);
    else
        RouteBlockCommand(m_block, word, slot);
}

void CParticleEffect::EmitBurst(float count) { BlockEmitBurst(m_block, count); }
void CParticleEffect::EmitAt(std::uint64_t request) { BlockEmitAt(m_block, request); }
void CParticleEffect::BeginFadeOut() { BeginBlockFadeOut(m_block); }
void CParticleEffect::SetFadeFactor(float factor) { SetBlockFadeFactor(m_block, factor); }

bool CParticleEffect::IsAlive() {
    if (IsParticleBlockAlive(m_block)) return true;
    const std::int32_t count = m_gpuParticleCount.load(std::memory_order_relaxed);
    // -3 means that no GPU stage has run since the reset, -2 and -1 that passes have run but their
    // count is not back yet. Those two count as alive, or an effect made of GPU particles alone
    // would end before its first count arrived.
    return count > -3 && count != 0;
}

std::uint32_t CParticleEffect::GetGpuParticleCount() {
    const std::int32_t count = m_gpuParticleCount.load(std::memory_order_relaxed);
    return count < 0 ? 0u : static_cast<std::uint32_t>(count);
}

// The traits are gathered over the whole effect: one matching element is enough to return the
// count of all its GPU particles.
std::uint32_t CParticleEffect::GetGpuParticleCountWith(std::uint32_t traits) {
    return (m_gpuTraits & traits) != 0 ? GetGpuParticleCount() : 0u;
}

namespace {

namespace el = element;
namespace ge = gpuelement;
constexpr std::uint32_t kComputeStage = 5;
constexpr std::uint32_t kUsageDefault = 0, kUsageDynamic = 2, kUsageStaging = 3;
constexpr std::uint32_t kBindShaderView = 8, kBindUnordered = 0x80;
constexpr std::uint32_t kElementR32Uint = 24; // the buffer element format of one u32

bool IsGpuElement(const std::uint8_t* e) { return (ElementFlags(e) & el::kFlagGpu) != 0; }

// Whether a sprite, rotated sprite or plane integrates a noise force (directly, or in the
// motion a motion with rotation nests), as the GPU programs run it.
bool MovesByNoise(std::uint8_t* e) {
    // Motions and forces number their kinds separately, which is why 9 stands here twice. A link
    // of 0 means there is nothing to follow.
    constexpr std::int32_t kIntegrate = 0, kWithRotation = 9, kNoiseForce = 9;
    constexpr std::uint32_t kMaxForces = 16;
    if (ElementKind(e) < 0 || ElementKind(e) > 2 || EffectI32(e + el::kMotionLink) == 0) return false;
    std::uint8_t* motion = EffectLinkTarget(e + el::kMotionLink);
    // One level of nesting is followed. A motion with rotation inside another one fails the
    // integrate test below and gives false.
    if (EffectI32(motion + 4) == kWithRotation) {
        if (EffectI32(motion + 32) == 0) return false;
        motion = EffectLinkTarget(motion + 32);
    }
    if (EffectI32(motion + 4) != kIntegrate) return false;
    const std::uint32_t count = std::min(EffectU32(motion + 16), kMaxForces);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t* link = motion + 20 + 4 * k;
        if (EffectI32(link) != 0 && EffectI32(EffectLinkTarget(link) + 4) == kNoiseForce) return true;
    }
    return false;
}

// Whether a plane's motion with rotation reaches, through at most three of the wrappers
// the GPU programs follow, a rotation kind they run.
bool TurnsByRotation(std::uint8_t* e) {
    constexpr std::int32_t kWithRotation = 9, kPivot = 11, kWorldFromFrame = 16, kExtra = 17;
    constexpr std::uint32_t kMaxWrappers = 3;
    if (ElementKind(e) != 2 || EffectI32(e + el::kMotionLink) == 0) return false;
    std::uint8_t* motion = EffectLinkTarget(e + el::kMotionLink);
    if (EffectI32(motion + 4) != kWithRotation || EffectI32(motion + 16) == 0) return false;
    std::uint8_t* rotation = EffectLinkTarget(motion + 16);
    // `k` counts the wrappers passed. Kinds 11, 16, 17 and then 6 give true at k = 3, while a
    // fourth wrapper in that place gives false. The limit also ends the walk should the links run
    // in a circle.
    for (std::uint32_t k = 0;; ++k) {
        const std::int32_t kind = EffectI32(rotation + 4);
        if (kind == 6 || kind == 7 || kind == 13) return true;
        if (k == kMaxWrappers || (kind != kPivot && kind != kWorldFromFrame && kind != kExtra) || EffectI32(rotation + 16) == 0)
            return false;
        rotation = EffectLinkTarget(rotation + 16);
    }
}

// Visits the GPU elements in table order with their byte offset in the block. The snapshot and the
// render block have m_block's layout, so an offset finds the same element in another copy, and a
// running index matches between two walks.
template <typename Visit>
void ForEachGpuElement(std::uint8_t* block, Visit visit) {
    const std::uint32_t count = BlockItemCount(block, kElementTable);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* e = BlockItem(block, kElementTable, i);
        if (IsGpuElement(e)) visit(e, static_cast<std::uint64_t>(e - block));
    }
}

// The programs address the block buffer by the element's link back to its block, which
// the data may leave 0 (it names no block then): the drawing side's copy names its own.
void LinkGpuElementsToBlock(std::uint8_t* block) {
    ForEachGpuElement(block, [](std::uint8_t* e, std::uint64_t at) {
        // The link is the distance from its own field back to the block's start, so it is
        // negative: with the element 512 bytes in and the field 16 bytes further, it would be
        // -528.
        SetEffectU32(e + el::kBlockLink, static_cast<std::uint32_t>(-static_cast<std::int64_t>(at + el::kBlockLink)));
    });
}

// A screen emission carries an amount, every other one a count.
bool PendsAnAmount(std::uint8_t* e) {
    if (EffectI32(e + ge::kEmitterLink) == 0) return false;
    const std::uint8_t* emitter = EffectLinkTarget(e + ge::kEmitterLink);
    return EffectI32(EffectLinkTarget(const_cast<std::uint8_t*>(emitter) + 128) + 4) == 11;
}

// Adds `from`'s pending emission to `to`'s and clears `from`'s.
void MovePending(std::uint8_t* to, std::uint8_t* from) {
    if (PendsAnAmount(from)) {
        SetEffectF32(to + ge::kPending, EffectF32(to + ge::kPending) + EffectF32(from + ge::kPending));
        SetEffectF32(from + ge::kPending, 0.0f);
    } else {
        // Added in 64 bits and held at the maximum: 0xFFFFFFF0 and 0x20 would otherwise wrap to
        // 0x10 and lose nearly the whole emission.
        const std::uint64_t sum = std::uint64_t{EffectU32(to + ge::kPending)} + EffectU32(from + ge::kPending);
        SetEffectU32(to + ge::kPending, sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum));
        SetEffectU32(from + ge::kPending, 0);
    }
}

} // namespace

// Brings the snapshot up to the step's state while moving emission instead of copying it, so no
// particle is emitted twice. With 5 still waiting in the snapshot and 3 new in m_block, the
// snapshot ends with 8 and m_block with 0. Does nothing until SetGpuParticleShaderManager has made
// the snapshot.
void CParticleEffect::TakeGpuSnapshot() {
    if (!m_gpuSnapshot) return;
    const std::uint32_t size = BlockSize();
    // What the drawing side has not taken yet stays: pending emission and re-initialisation.
    std::uint32_t kept[64][2] = {};
    std::uint32_t index = 0;
    ForEachGpuElement(m_gpuSnapshot, [&](std::uint8_t* e, std::uint64_t) {
        if (index < 64) kept[index][0] = EffectU32(e + ge::kPending), kept[index][1] = ElementFlags(e) & el::kFlagGpuReinit;
        ++index;
    });
    std::memcpy(m_gpuSnapshot, m_block, size);
    index = 0;
    ForEachGpuElement(m_gpuSnapshot, [&](std::uint8_t* e, std::uint64_t at) {
        std::uint8_t* live = m_block + at;
        // The copy above has just put m_block's pending value here as well. It has to be replaced
        // by the kept one before MovePending adds, or the new emission would count double.
        SetEffectU32(e + ge::kPending, index < 64 ? kept[index][0] : 0u);
        MovePending(e, live);
        // A re-initialisation asked for in either copy stays asked for until TakeGpuRenderCopy
        // takes it; clearing it in m_block keeps it from being asked for again by the next
        // snapshot.
        const std::uint32_t reinit = (index < 64 ? kept[index][1] : 0u) | (ElementFlags(live) & el::kFlagGpuReinit);
        SetElementFlags(e, (ElementFlags(e) & ~el::kFlagGpuReinit) | reinit);
        SetElementFlags(live, ElementFlags(live) & ~el::kFlagGpuReinit);
        ++index;
    });
}

// Hands the snapshot to the drawing side and marks its emission as taken. This and TakeGpuSnapshot
// both write the snapshot and neither locks, so the caller has to keep them from running at the
// same time.
void CParticleEffect::TakeGpuRenderCopy() {
    if (!m_gpuSnapshot || !m_gpuRenderBlock) return;
    // The ring positions are the drawing side's own: emission passes move them.
    std::uint32_t rings[64] = {};
    std::uint32_t index = 0;
    ForEachGpuElement(m_gpuRenderBlock, [&](std::uint8_t* e, std::uint64_t) {
        if (index < 64) rings[index] = EffectU32(e + ge::kRingPosition);
        ++index;
    });
    std::memcpy(m_gpuRenderBlock, m_gpuSnapshot, BlockSize());
    // Needed after every copy, because the snapshot still carries the links as the data had them.
    LinkGpuElementsToBlock(m_gpuRenderBlock);
    index = 0;
    ForEachGpuElement(m_gpuRenderBlock, [&](std::uint8_t* e, std::uint64_t at) {
        if (index < 64) SetEffectU32(e + ge::kRingPosition, rings[index]);
        ++index;
        std::uint8_t* shared = m_gpuSnapshot + at;
        // What was taken must not stay behind, or the next TakeGpuSnapshot would keep it and emit
        // it again. Zero bits are also 0.0f, so this serves amounts and counts alike.
        SetEffectU32(shared + ge::kPending, 0);
        SetElementFlags(shared, ElementFlags(shared) & ~el::kFlagGpuReinit);
    });
}

// Null takes the manager out of the elements and leaves the buffers, the copies and m_gpuManager
// alone. Otherwise this also makes what the GPU stages need, and may be called again: what exists
// and is large enough is kept.
void CParticleEffect::SetGpuParticleShaderManager(CDX11GPUParticleShaderManager* manager) {
    bool anyGpu = false;
    m_gpuTraits = 0;
    const std::uint32_t count = BlockItemCount(m_block, kElementTable);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* e = BlockItem(m_block, kElementTable, i);
        // Only GPU elements hold a manager (other kinds' records need not reach its field).
        if (!IsGpuElement(e)) continue;
        anyGpu = true;
        m_gpuTraits |= (MovesByNoise(e) ? kGpuMovesByNoise : 0u) | (TurnsByRotation(e) ? kGpuTurnsByRotation : 0u);
        auto* held = ElementPointer<CDX11GPUParticleShaderManager>(e, el::kGpuShaderManager);
        // Added before the old one is released: when the same manager is set again, its count
        // cannot reach zero in between.
        if (manager) AddRefLocked(manager);
        if (held) ReleaseRefLocked(held);
        SetElementPointer(e, el::kGpuShaderManager, manager);
    }
    // An effect without GPU elements stops here and gets no buffers, so RunGpuStage returns false
    // for it.
    if (!manager || !anyGpu) return;
    CDX11GraphicsDevice* device = manager->Device();
    const std::uint32_t size = BlockSize();
    const std::uint32_t zero = 0;
    // Two of each, used in turn by RunGpuStage, so the buffer being filled or read is not the one
    // the previous frame's passes used.
    for (std::uint32_t k = 0; k < 2; ++k) {
        if (m_blockBuffers[k] && m_blockBuffers[k]->m_size < size) DropEffectGpuReference(m_blockBuffers[k]);
        // Raw buffers are addressed in 32-bit words, hence the size rounded up to 4: 101 becomes
        // 104.
        if (!m_blockBuffers[k])
            m_blockBuffers[k] = device->CreateRawBuffer(nullptr, (size + 3u) & ~3u, kUsageDynamic, kBindShaderView, false);
        if (!m_readbackBuffers[k]) m_readbackBuffers[k] = device->CreateBuffer(&zero, 4, kElementR32Uint, kUsageStaging, 0, false);
    }
    // The passes count into this one on the GPU. A staging buffer cannot be bound for that, so
    // stage 3 copies the number over for the processor to read.
    if (!m_counterBuffer) m_counterBuffer = device->CreateRawBuffer(&zero, 4, kUsageDefault, kBindUnordered, false);
    CDX11HLComputeShader* clear = manager->CountClearProgram();
    if (clear) AddRefLocked(clear);
    DropEffectGpuReference(m_counterClearProgram);
    m_counterClearProgram = clear;
    AddRefLocked(manager);
    DropEffectGpuReference(m_gpuManager);
    m_gpuManager = manager;
    for (std::uint8_t** copy : {&m_gpuSnapshot, &m_gpuRenderBlock}) {
        // A copy that exists may hold emission not yet taken and is kept. One that cannot be
        // allocated stays null, which the snapshot, render copy and stage functions test for.
        if (*copy) continue;
        *copy = static_cast<std::uint8_t*>(AllocEffectBlockAs(m_allocator, size, false));
        // Done after the loop above, so the copied element records already hold the manager's
        // pointer.
        if (*copy) std::memcpy(*copy, m_block, size);
    }
    if (m_gpuRenderBlock) LinkGpuElementsToBlock(m_gpuRenderBlock);
}

// Records one stage of one simulation step and returns whether an element recorded anything. Stage
// 0 clears the counter and uploads the render block, the later stages bind that same buffer, and
// stage 3 also sends the counter to readback. The buffers change over at step 0 alone, so all
// steps of a frame share one index.
bool CParticleEffect::RunGpuStage(float dt, std::uint32_t step, std::uint32_t stage) {
    if (!m_blockBuffers[0] || !m_gpuManager || !m_gpuRenderBlock) return false;
    CDX11GraphicsDevice* g = m_gpuManager->Device();
    if (stage == 0) {
        if (step == 0) {
            m_bufferIndex = static_cast<std::uint8_t>(1 - m_bufferIndex);
            // Two frames pass before the first read. Starting from index 0, the first call turns
            // to 1, the second to 0 and the third back to 1, whose readback buffer holds what the
            // first frame counted. The count is therefore always two frames old.
            if (m_gpuParticleCount == -3) {
                m_gpuParticleCount = -2;
            } else if (m_gpuParticleCount == -2) {
                m_gpuParticleCount = -1;
            } else if (CDX11Buffer* back = m_readbackBuffers[m_bufferIndex]) {
                void* at = nullptr;
                back->LockAll(&at, 0);
                // When the lock gives no address the last known count stays.
                if (at) {
                    std::uint32_t live = 0;
                    std::memcpy(&live, at, 4);
                    // Held to the positive range because negative values mean that no count is
                    // known.
                    m_gpuParticleCount = live > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(live);
                    back->Unlock();
                }
            }
        }
        g->SetComputeProgram(m_counterClearProgram);
        hair::PutComputeUav(g, 0, m_counterBuffer);
        g->RecordDispatch(1, 1, 1);
        g->SetComputeProgram(nullptr);
        // The counter leaves slot 0 again, since stage 3 binds it at slot 1.
        hair::PutComputeUav(g, 0, nullptr);
        CDX11Buffer* buffer = m_blockBuffers[m_bufferIndex];
        void* into = nullptr;
        const std::uint32_t locked = buffer ? buffer->LockAll(&into, 3) : 0;
        // Without the upload the passes would run on old data, so the step's stage ends before any
        // element records.
        if (!into) return false;
        const std::uint32_t size = BlockSize();
        std::memcpy(into, m_gpuRenderBlock, locked < size ? locked : size);
        buffer->Unlock();
    }
    CDX11Buffer* block = m_blockBuffers[m_bufferIndex];
    if (!block) return false;
    hair::PutBufferView(g, kComputeStage, 0, block);
    if (stage == 3) hair::PutComputeUav(g, 1, m_counterBuffer);
    bool any = false;
    // The walk does not stop at the first success: every GPU element has to record its pass.
    ForEachGpuElement(m_gpuRenderBlock, [&](std::uint8_t* e, std::uint64_t) {
        if (ElementOps(e).gpuRecordPass(e, dt, stage) & 1u) any = true;
    });
    hair::PutBufferView(g, kComputeStage, 0, nullptr);
    if (stage == 3) {
        hair::PutComputeUav(g, 1, nullptr);
        // Copied once the counter is unbound, into the buffer of this index, which is read when
        // the index comes round again.
        hair::PutBufferCopy(g, m_readbackBuffers[m_bufferIndex], m_counterBuffer);
    }
    return any;
}

// The drawing side's copy once the GPU buffers exist.
bool CParticleEffect::GpuPrepare(CEffectCamera* camera, std::uint32_t value) {
    return BlockGpuPrepare(m_gpuRenderBlock ? m_gpuRenderBlock : m_block, camera, value);
}
void CParticleEffect::GpuDraw(CEffectCamera* camera) { BlockGpuDraw(m_gpuRenderBlock ? m_gpuRenderBlock : m_block, camera); }
std::uint32_t CParticleEffect::RecordGpuLightOutputA(void* request, std::uint32_t base, std::uint32_t end) {
    return RecordLightOutputsOfKind(10, request, base, end);
}
std::uint32_t CParticleEffect::RecordGpuLightOutputB(void* request, std::uint32_t base, std::uint32_t end) {
    return RecordLightOutputsOfKind(11, request, base, end);
}

// Each light element of the kind writes the range after the one before it; one whose
// range would pass `end` is left out, the ones after it keep going on from there.
std::uint32_t CParticleEffect::RecordLightOutputsOfKind(std::int32_t kind, void* request, std::uint32_t base,
                                                        std::uint32_t end) {
    // The buffer stage 0 filled last, so the outputs match the particles just simulated.
    CDX11Buffer* block = m_blockBuffers[m_bufferIndex];
    if (!block || !m_gpuManager || !m_gpuRenderBlock) return 0;
    CDX11GraphicsDevice* g = m_gpuManager->Device();
    hair::PutBufferView(g, kComputeStage, 0, block);
    std::uint32_t total = 0;
    ForEachGpuElement(m_gpuRenderBlock, [&](std::uint8_t* e, std::uint64_t) {
        if (ElementKind(e) != kind) return;
        // Ranges are reserved by capacity, as the live number is known only on the GPU.
        const std::uint32_t capacity = EffectU32(e + element::kBlockCapacity);
        // With base 0, end 100 and capacities 60, 50 and 30, the first element gets 0 to 60, the
        // second would reach 110 and is left out, and the third gets 60 to 90; the result is 90.
        // The sum is taken in 64 bits so that it cannot wrap below `end`.
        if (std::uint64_t{base} + total + capacity > end) return;
        LightRecordOutput(e, base + total, static_cast<const std::uint32_t*>(request));
        total += capacity;
    });
    hair::PutBufferView(g, kComputeStage, 0, nullptr);
    return total;
}
std::uint32_t CParticleEffect::GetGpuParticleCapacityA() { return BlockGpuCapacityOfKind(m_block, 10); }
std::uint32_t CParticleEffect::GetGpuParticleCapacityB() { return BlockGpuCapacityOfKind(m_block, 11); }

CEffect* CParticleEffect::Clone(CEffectContainer* newOwner, IMemoryAllocator* allocator, void* particleAllocator) {
    return CloneInto(newOwner, allocator, particleAllocator, nullptr);
}

CParticleEffect* CParticleEffect::CloneInto(CEffectContainer* newOwner, IMemoryAllocator* allocator,
                                            void* particleAllocator, S_EFFECT_ARENA* arena) {
    // The temporary takes over the header and the time record alone. This effect's GPU buffers,
    // copies and manager are not handed on, so the clone needs its own SetGpuParticleShaderManager
    // call.
    CParticleEffect temporary(newOwner);
    std::memcpy(temporary.m_header, m_header, 64);
    temporary.m_state = m_state;
    CParticleEffect* effect = PlaceParticleEffect(temporary, allocator, BlockSize(), arena);
    if (!effect) return nullptr;
    CopyParticleBlock(effect->m_block, m_block, effect);
    if (!CreateBlockElementResources(effect->m_block, allocator, particleAllocator)) {
        // Release fits a half-made effect too: it runs the destructor and frees the memory unless
        // it came from an arena, whose piece stays used.
        effect->Release();
        return nullptr;
    }
    return effect;
}

CEffect* CreateEffectFromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator, CEffectContainer* owner,
                                void* particleAllocator, S_EFFECT_ARENA* arena) {
    const std::int32_t type = EffectI32(*cursor);
    *cursor += 4;
    // For another type the cursor stands behind the type word but not behind the effect's data,
    // whose length is not known here.
    if (type != static_cast<std::int32_t>(kParticleEffectType)) return nullptr;
    return CreateParticleEffectFromMemory(cursor, allocator, owner, particleAllocator, arena);
}

CParticleEffect* CreateParticleEffectFromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                                                CEffectContainer* owner, void* particleAllocator,
                                                S_EFFECT_ARENA* arena) {
    CParticleEffect temporary(owner);
    const std::uint8_t* at = temporary.LoadFromMemory(*cursor, allocator, particleAllocator);
    // The size is read without moving `at`, because it is the block's own first word and is copied
    // with it. A block of 1000 bytes thus takes 1080 from the cursor, with the header and time
    // record in front.
    const std::uint32_t blockSize = EffectU32(at);
    CParticleEffect* effect = PlaceParticleEffect(temporary, allocator, blockSize, arena);
    if (!effect) return nullptr;
    std::memcpy(effect->m_block, at, blockSize);
    *cursor = at + blockSize;
    // The stored owner is an address and means nothing once loaded, so it is replaced before the
    // block's functions run on it.
    SetEffectU64(effect->m_block + particleblock::kOwner, reinterpret_cast<std::uintptr_t>(effect));
    ResetLoadedParticleBlock(effect->m_block);
    // By now the cursor is already past the effect, while a failed placement above leaves it where
    // it was.
    if (!CreateBlockElementResources(effect->m_block, allocator, particleAllocator)) {
        effect->Release();
        return nullptr;
    }
    return effect;
}

} // namespace fzgl
