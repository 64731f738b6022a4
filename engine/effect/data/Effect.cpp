#include "engine/effect/data/Effect.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/Resource.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/Shader.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// The block follows the object at a 16-byte boundary.
constexpr std::uint64_t kParticleEffectObjectBytes = (sizeof(CParticleEffect) + 15) & ~std::uint64_t{15};

void ReadTimeRecordFields(S_EFFECT_TIME_RECORD* destination, const std::uint8_t* at) {
    destination->time = EffectF32(at);
    destination->startDelay = EffectF32(at + 4);
    destination->endTime = EffectF32(at + 8);
    destination->flags = EffectU32(at + 12);
}

template <typename Object>
void DropEffectGpuReference(Object*& object) {
    if (object) ReleaseRefLocked(object);
    object = nullptr;
}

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
    effect->m_allocator = allocator;
    effect->m_inArena = arena != nullptr;
    effect->m_block = static_cast<std::uint8_t*>(memory) + kParticleEffectObjectBytes;
    return effect;
}

} // namespace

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

std::uint64_t ParticleEffectArenaBytes(std::uint32_t blockSize) {
    return kParticleEffectObjectBytes + ((std::uint64_t{blockSize} + 15) & ~std::uint64_t{15});
}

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

bool CEffect::LoadFromStream(IInputStream* stream, IMemoryAllocator* allocator, void*) {
    m_allocator = allocator;
    return stream->Read(m_header, 0, 64) == 64 && ReadEffectState16(stream, &m_state);
}

const std::uint8_t* CEffect::LoadFromMemory(const std::uint8_t* cursor, IMemoryAllocator* allocator, void*) {
    m_allocator = allocator;
    std::memcpy(m_header, cursor, 64);
    return CopyEffectState16(&m_state, cursor + 64);
}

void CEffect::Reset() {
    m_state.flags &= ~2u;
    m_state.time = 0.0f;
}

void CEffect::HandleCommand(std::uint32_t word, const void* argument) {
    if ((word & 0x8000u) == 0) return;
    std::uint64_t value;
    std::memcpy(&value, argument, 8);
    float f;
    std::memcpy(&f, argument, 4);
    switch (word & 0xFF) {
    case 0:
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

CParticleEffect::~CParticleEffect() {
    if (m_block) ReleaseBlockElementResources(m_block, m_allocator);
    for (CDX11Buffer*& buffer : m_blockBuffers) DropEffectGpuReference(buffer);
    DropEffectGpuReference(m_counterBuffer);
    for (CDX11Buffer*& buffer : m_readbackBuffers) DropEffectGpuReference(buffer);
    DropEffectGpuReference(m_counterClearProgram);
}

std::uint32_t CParticleEffect::BlockSize() const { return EffectU32(m_block); }

void CParticleEffect::Reset() {
    CEffect::Reset();
    ResetParticleBlock(m_block);
    SetEffectU64(m_block + particleblock::kOwner, reinterpret_cast<std::uintptr_t>(this));
    m_gpuParticleCount = -3;
}

void CParticleEffect::WarmUp() { WarmUpParticleBlock(m_block); }
void CParticleEffect::SetMeshContainer(CEffectMeshContainer* meshes) { SetBlockMeshContainer(m_block, meshes); }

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
    return m_gpuParticleCount > -3 && m_gpuParticleCount != 0;
}

std::uint32_t CParticleEffect::GetGpuParticleCount() {
    return m_gpuParticleCount < 0 ? 0u : static_cast<std::uint32_t>(m_gpuParticleCount);
}

// The block buffers exist only once a GPU particle shader manager was given to an
// effect with GPU elements; the compute passes that use them come with the GPU
// particle code (issue 184), so until then every stage answers false at once.
bool CParticleEffect::RunGpuStage(float, std::uint32_t, std::uint32_t) { return false; }
bool CParticleEffect::GpuPrepare(CEffectCamera* camera, std::uint32_t value) { return BlockGpuPrepare(m_block, camera, value); }
void CParticleEffect::GpuDraw(CEffectCamera* camera) { BlockGpuDraw(m_block, camera); }
void CParticleEffect::SetGpuParticleShaderManager(CGpuParticleShaderManager*) {}
std::uint32_t CParticleEffect::RecordGpuLightOutputA(void*, std::uint32_t) { return 0; }
std::uint32_t CParticleEffect::RecordGpuLightOutputB(void*, std::uint32_t) { return 0; }
std::uint32_t CParticleEffect::GetGpuParticleCapacityA() { return BlockGpuCapacityOfKind(m_block, 10); }
std::uint32_t CParticleEffect::GetGpuParticleCapacityB() { return BlockGpuCapacityOfKind(m_block, 11); }

CEffect* CParticleEffect::Clone(CEffectContainer* newOwner, IMemoryAllocator* allocator, void* particleAllocator) {
    return CloneInto(newOwner, allocator, particleAllocator, nullptr);
}

CParticleEffect* CParticleEffect::CloneInto(CEffectContainer* newOwner, IMemoryAllocator* allocator,
                                            void* particleAllocator, S_EFFECT_ARENA* arena) {
    CParticleEffect temporary(newOwner);
    std::memcpy(temporary.m_header, m_header, 64);
    temporary.m_state = m_state;
    CParticleEffect* effect = PlaceParticleEffect(temporary, allocator, BlockSize(), arena);
    if (!effect) return nullptr;
    CopyParticleBlock(effect->m_block, m_block, effect);
    if (!CreateBlockElementResources(effect->m_block, allocator, particleAllocator)) {
        effect->Release();
        return nullptr;
    }
    return effect;
}

CEffect* CreateEffectFromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator, CEffectContainer* owner,
                                void* particleAllocator, S_EFFECT_ARENA* arena) {
    const std::int32_t type = EffectI32(*cursor);
    *cursor += 4;
    if (type != static_cast<std::int32_t>(kParticleEffectType)) return nullptr;
    return CreateParticleEffectFromMemory(cursor, allocator, owner, particleAllocator, arena);
}

CParticleEffect* CreateParticleEffectFromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                                                CEffectContainer* owner, void* particleAllocator,
                                                S_EFFECT_ARENA* arena) {
    CParticleEffect temporary(owner);
    const std::uint8_t* at = temporary.LoadFromMemory(*cursor, allocator, particleAllocator);
    const std::uint32_t blockSize = EffectU32(at);
    CParticleEffect* effect = PlaceParticleEffect(temporary, allocator, blockSize, arena);
    if (!effect) return nullptr;
    std::memcpy(effect->m_block, at, blockSize);
    *cursor = at + blockSize;
    SetEffectU64(effect->m_block + particleblock::kOwner, reinterpret_cast<std::uintptr_t>(effect));
    ResetLoadedParticleBlock(effect->m_block);
    if (!CreateBlockElementResources(effect->m_block, allocator, particleAllocator)) {
        effect->Release();
        return nullptr;
    }
    return effect;
}

} // namespace fzgl
