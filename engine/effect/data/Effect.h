#pragma once
// The child effects of an effect container. CEffect is the interface (29 operations,
// every one neutral) and the common header; CParticleEffect, effect type 1 and the
// only kind the files hold, owns one particle effect block placed right behind it in
// the same allocation, plus the GPU buffers its GPU elements use.
#include <atomic>
#include <cstdint>

namespace fzgl {

class CDX11Buffer;
class CDX11HLComputeShader;
class CEffectCamera;
class CEffectContainer;
class CEffectMeshContainer;
class CDX11GPUParticleShaderManager;
class IEffectEngine;
class IInputStream;
class IMemoryAllocator;

// The time record of the effect file, every container and every effect.
struct S_EFFECT_TIME_RECORD {
    float time = 0.0f;
    float startDelay = 0.0f;
    float endTime = -1.0f; // negative: open-ended
    std::uint32_t flags = 1; // bit 0 active, bit 1 started
};

bool ReadEffectState16(IInputStream* stream, S_EFFECT_TIME_RECORD* destination);
const std::uint8_t* CopyEffectState16(S_EFFECT_TIME_RECORD* destination, const std::uint8_t* cursor);

constexpr std::uint32_t kParticleEffectType = 1;

// What the GPU programs do to a GPU element's particles beyond the plain motion.
enum GpuElementTrait : std::uint32_t {
    kGpuMovesByNoise = 1u,     // an integrating motion with a noise force
    kGpuTurnsByRotation = 2u,  // a plane's motion with rotation that turns its frame
};

// Memory carved in order from one block that its owner frees: an effect object places
// all its children in its own allocation, so that making and releasing one costs one
// allocation rather than one per child. Pieces are cleared as they are taken, except
// what the taker overwrites whole (a particle block, which is always a copy).
struct S_EFFECT_ARENA {
    std::uint8_t* next;
    std::uint8_t* end;
};
// 16-byte aligned bytes from the arena, the first `cleared` of them zero, or null when
// it is exhausted.
void* TakeEffectArena(S_EFFECT_ARENA* arena, std::uint64_t bytes, std::uint64_t cleared);
// What a particle effect of this block size takes from an arena.
std::uint64_t ParticleEffectArenaBytes(std::uint32_t blockSize);
// Type word, 64-byte header and 16-byte state in front of every stored block.
constexpr std::uint32_t kStoredEffectHeadBytes = 84;

class CEffect {
public:
    CEffect(std::uint32_t type, CEffectContainer* owner) : m_owner(owner), m_rootOwner(owner), m_type(type) {}
    CEffect(const CEffect&) = default;
    CEffect& operator=(const CEffect&) = delete;

    virtual bool LoadFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* particleAllocator);
    virtual const std::uint8_t* LoadFromMemory(const std::uint8_t* cursor, IMemoryAllocator* allocator,
                                               void* particleAllocator);
    virtual ~CEffect() = default;
    virtual void Reset();
    virtual void WarmUp() {}
    virtual void SetMeshContainer(CEffectMeshContainer* meshes) = 0;
    virtual void Release() {}
    virtual void Update(float) {}
    virtual void CollectVisible(IEffectEngine*, CEffectCamera*) {}
    virtual void GetParticleCounts(std::uint32_t*, std::uint32_t*) {}
    virtual void HandleCommand(std::uint32_t word, const void* argument);
    virtual void HandleCommand2(std::uint64_t) {}
    virtual void HandleCommand3(std::uint64_t) {}
    virtual void EmitBurst(float) {}
    virtual void EmitAt(std::uint64_t) {}
    virtual void HandleCommand6(std::uint64_t) {}
    virtual void BeginFadeOut() {}
    virtual void SetFadeFactor(float) {}
    virtual bool IsAlive() = 0;
    virtual std::uint32_t GetGpuParticleCount() { return 0; }
    // That count when a GPU element of the effect has one of `traits` (GpuElementTrait
    // bits), else 0.
    virtual std::uint32_t GetGpuParticleCountWith(std::uint32_t) { return 0; }
    virtual bool RunGpuStage(float, std::uint32_t, std::uint32_t) { return false; }
    virtual bool GpuPrepare(CEffectCamera*, std::uint32_t) { return false; }
    virtual void GpuDraw(CEffectCamera*) {}
    virtual void SetGpuParticleShaderManager(CDX11GPUParticleShaderManager*) {}
    // The lights of the effect's light elements from light `base` on, an element only
    // when its whole range ends at or before `end`; how many light slots were written.
    virtual std::uint32_t RecordGpuLightOutputA(void*, std::uint32_t, std::uint32_t) { return 0; }
    virtual std::uint32_t RecordGpuLightOutputB(void*, std::uint32_t, std::uint32_t) { return 0; }
    virtual std::uint32_t GetGpuParticleCapacityA() { return 0; }
    virtual std::uint32_t GetGpuParticleCapacityB() { return 0; }
    virtual CEffect* Clone(CEffectContainer* newOwner, IMemoryAllocator* allocator, void* particleAllocator) = 0;

    IMemoryAllocator* m_allocator = nullptr;
    CEffectContainer* m_owner = nullptr;
    CEffectContainer* m_rootOwner = nullptr;
    std::uint8_t m_header[64] = {};
    S_EFFECT_TIME_RECORD m_state;
    std::uint32_t m_type = 0;
};

class CParticleEffect final : public CEffect {
public:
    CParticleEffect(CEffectContainer* owner) : CEffect(kParticleEffectType, owner) {}
    // The factories build from a loaded temporary: the header is kept, the particle
    // fields start fresh.
    CParticleEffect(const CParticleEffect& other) : CEffect(other) {}

    ~CParticleEffect() override;
    void Reset() override;
    void WarmUp() override;
    void SetMeshContainer(CEffectMeshContainer* meshes) override;
    void Release() override;
    void Update(float dt) override;
    void CollectVisible(IEffectEngine* engine, CEffectCamera* camera) override;
    void GetParticleCounts(std::uint32_t* live, std::uint32_t* capacity) override;
    void HandleCommand(std::uint32_t word, const void* argument) override;
    void EmitBurst(float count) override;
    void EmitAt(std::uint64_t request) override;
    void BeginFadeOut() override;
    void SetFadeFactor(float factor) override;
    bool IsAlive() override;
    std::uint32_t GetGpuParticleCount() override;
    std::uint32_t GetGpuParticleCountWith(std::uint32_t traits) override;
    bool RunGpuStage(float dt, std::uint32_t step, std::uint32_t stage) override;
    bool GpuPrepare(CEffectCamera* camera, std::uint32_t value) override;
    void GpuDraw(CEffectCamera* camera) override;
    void SetGpuParticleShaderManager(CDX11GPUParticleShaderManager* manager) override;
    std::uint32_t RecordGpuLightOutputA(void* outputs, std::uint32_t base, std::uint32_t end) override;
    std::uint32_t RecordGpuLightOutputB(void* outputs, std::uint32_t base, std::uint32_t end) override;
    std::uint32_t GetGpuParticleCapacityA() override;
    std::uint32_t GetGpuParticleCapacityB() override;
    CEffect* Clone(CEffectContainer* newOwner, IMemoryAllocator* allocator, void* particleAllocator) override;
    // Clone placed in the arena when one is given.
    CParticleEffect* CloneInto(CEffectContainer* newOwner, IMemoryAllocator* allocator, void* particleAllocator,
                               S_EFFECT_ARENA* arena);

    std::uint32_t BlockSize() const;
    // The GPU elements' copies of the block (effects that have them): the update side
    // takes one under its object's queue lock when it commits its steps, moving the
    // pending emission out of the live block; the drawing side takes that one over
    // under the same lock before it records, and records from its own copy.
    void TakeGpuSnapshot();
    void TakeGpuRenderCopy();
    std::uint32_t RecordLightOutputsOfKind(std::int32_t kind, void* request, std::uint32_t base, std::uint32_t end);

    std::uint8_t* m_block = nullptr;
    CDX11Buffer* m_blockBuffers[2] = {};
    CDX11Buffer* m_counterBuffer = nullptr;
    CDX11Buffer* m_readbackBuffers[2] = {};
    CDX11HLComputeShader* m_counterClearProgram = nullptr;
    // -3 before any GPU stage ran, -2 and -1 for the first two frames, then the live
    // count read back two frames late.
    // Written by the drawing side, read by the game's step: one atomic word.
    std::atomic<std::int32_t> m_gpuParticleCount{-3};
    std::uint8_t m_bufferIndex = 0;
    // The GpuElementTrait bits of the block's GPU elements (found when the manager is set).
    std::uint32_t m_gpuTraits = 0;
    CDX11GPUParticleShaderManager* m_gpuManager = nullptr;
    std::uint8_t* m_gpuSnapshot = nullptr;
    std::uint8_t* m_gpuRenderBlock = nullptr;
    // Placed in its effect object's allocation: Release frees nothing.
    bool m_inArena = false;
};

// Reads the type word (advancing past it in every case); anything but 1 gives null.
// With an arena the effect is placed in it instead of its own allocation.
CEffect* CreateEffectFromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator, CEffectContainer* owner,
                                void* particleAllocator, S_EFFECT_ARENA* arena = nullptr);
CParticleEffect* CreateParticleEffectFromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                                                CEffectContainer* owner, void* particleAllocator,
                                                S_EFFECT_ARENA* arena = nullptr);

} // namespace fzgl
