#pragma once
// One running instance of one container record: a clock, a local transform that can
// hang under a joint of a model, and the child effects that do the work. Everything it
// is asked it passes to its children, by their operations or by command words:
//   bits 0-7 command number, 8-15 target class (0 the container; 0x80 the child's own
//   commands; 0x91..0x95 the particle block's tables), 16-23 child index (0xFF every
//   child), 24-31 item index inside the child's table (0xFF every item).
// The argument is an 8-byte slot: a scalar, or a pointer to a vector, matrix or record.
#include "engine/effect/data/Effect.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/math/MathTypes.h"
#include "engine/model/ModelObject.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

// The container has no lock: its steps and its commands must come from one thread at a
// time (the effect channel's job boundaries keep them apart). Each entry point holds
// this for its call; a second thread entering meanwhile is a caller's fault, which
// debug builds stop at. The same thread may enter again (an item commanding its own
// effect during a step). Meanwhile the thread's effect draws come from the container's
// own sequence.
class CEffectUseCheck {
public:
    CEffectUseCheck(std::atomic<std::uint32_t>& user, std::uint32_t& depth, std::uint32_t* randomState);
    ~CEffectUseCheck();
    CEffectUseCheck(const CEffectUseCheck&) = delete;
    CEffectUseCheck& operator=(const CEffectUseCheck&) = delete;

private:
    std::atomic<std::uint32_t>& m_user;
    std::uint32_t& m_depth;
    CEffectRandomScope m_random;
};

enum class EffectUserSlotKind : std::uint8_t { kNone, kAttachment, kMatrix };

class CEffectContainer final : public IModelAttachment {
public:
    static constexpr std::uint32_t kUserSlotCount = 12;

    CEffectContainer();
    ~CEffectContainer() override;

    // The attachment slots: the container's world matrix whatever the index.
    Matrix44* GetBoneMatrix(std::uint32_t index, Matrix44* out) override;
    void GetBoneMatrixInverse(std::uint32_t index, Matrix44* out) override;
    void TransformByBone(std::uint32_t index, Matrix44* out, const Matrix44* in) override;
    void GetAttachPointMatrix(std::uint32_t id, Matrix44* out) override;
    Matrix44* GetBoneMatrixPointer(std::uint32_t index) override;
    // A container holds nothing an attachment would release.
    void ReleaseResources() override {}

    // From a record of a verified image; the position behind the record, or null with
    // the children made so far kept (the owner releases them).
    // With an arena, the child array and the children are placed in it.
    const std::uint8_t* LoadFromMemory(const std::uint8_t* record, IMemoryAllocator* allocator, void* particleAllocator,
                                       S_EFFECT_ARENA* arena = nullptr);
    bool Clone(const CEffectContainer& source, IMemoryAllocator* allocator, void* particleAllocator,
               S_EFFECT_ARENA* arena = nullptr);
    void DestroyChildren();

    void SendCommand(std::uint32_t command, const void* argument);
    void SetActive(bool on);
    void Reset();
    void Start(float value);
    // The clock runs past the end time: ending is the caller's decision.
    void Step(float dt);
    void Cull(IEffectEngine* engine, CEffectCamera* camera);
    void CullChildren(IEffectEngine* engine, CEffectCamera* camera);
    bool RunGpuStage(float dt, std::uint32_t step, std::uint32_t stage);
    void SetTranslation(const Vector4& t);
    CEffect* GetChild(std::uint32_t index) const { return m_children[index]; }
    // A slot holds an attachment (joint matrices) or a plain matrix, as the game stored
    // it; a reader asking for the other kind gets none, so data never decides how a
    // stored pointer is used.
    void* GetUserSlot(std::uint32_t i) const;
    void SetUserSlot(std::uint32_t i, IModelAttachment* object);
    void SetUserSlotMatrix(std::uint32_t i, const Matrix44* matrix);
    IModelAttachment* GetUserSlotAttachment(std::uint32_t i) const;
    const Matrix44* GetUserSlotMatrix(std::uint32_t i) const;

    bool HasParticleManagerElement() const;
    bool HasGpuElement() const;
    std::uint32_t GetGpuParticleCount() const;
    std::uint32_t GetGpuParticleCountWith(std::uint32_t traits) const;
    std::uint32_t GetGpuParticleCapacityA() const;
    std::uint32_t GetGpuParticleCapacityB() const;
    std::uint32_t RecordGpuLightOutputA(void* outputs, std::uint32_t base, std::uint32_t end);
    std::uint32_t RecordGpuLightOutputB(void* outputs, std::uint32_t base, std::uint32_t end);

    void WarmUp();
    void SetMeshContainer(CEffectMeshContainer* meshes);
    void GetParticleCounts(std::uint32_t* live, std::uint32_t* capacity);
    void BeginFadeOut();
    void SetFadeFactor(float factor);
    bool GpuPrepare(CEffectCamera* camera, std::uint32_t value);
    void GpuDraw(CEffectCamera* camera);
    void SetGpuParticleShaderManager(CDX11GPUParticleShaderManager* manager);
    // The particle effects' block copies for the GPU passes (see CParticleEffect), and
    // the container's own started and shown bits beside them: the drawing side reads
    // the copies while the stepping thread moves on.
    void TakeGpuSnapshots();
    void TakeGpuRenderCopies();
    bool IsStartedForGpu() const { return (m_gpuDrawnState & 2u) != 0; }
    bool IsShownAndStartedForGpu() const { return m_gpuDrawnState == 3u; }

    // The command senders: one word and one 8-byte argument (a record's address for
    // the record commands) to every child ("all": child and item 0xFF) or to one.
    void SendToAllChildren(std::uint32_t command, std::uint64_t argument);
    void SendToChild(std::uint32_t command, std::uint32_t child, std::uint8_t item, std::uint64_t argument);
    // Live and authored emission rates 0: no emitter emits any more.
    void ClearEmitterParams2And21();
    void SetEmitterParamByIndex(std::uint32_t i, float v);
    void SetElementParamF32(std::uint32_t id, float v);
    void SetElementParamU32(std::uint32_t id, std::uint32_t v);
    void SetElementParticleManager(void* manager);

    IModelAttachment* m_parent = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_jointOffset = 0;
    float m_time = 0.0f;
    float m_startDelay = 0.0f;
    float m_endTime = -1.0f; // negative: open-ended
    std::uint32_t m_flags = 1; // bit 0 active, bit 1 started
    Matrix44 m_localMatrix;
    std::uint32_t m_drawMask = 3;
    // Bit 1 started, bit 0 shown: as the last committed steps left them, and as the
    // drawing side took them (both under the object's queue lock).
    std::uint32_t m_gpuCommittedState = 0;
    std::uint32_t m_gpuDrawnState = 0;
    CEffect** m_children = nullptr;
    std::uint32_t m_childCount = 0;
    void* m_userSlots[kUserSlotCount] = {};
    EffectUserSlotKind m_userSlotKinds[kUserSlotCount] = {};

private:
    bool AllocateChildren(std::uint32_t count, S_EFFECT_ARENA* arena);
    bool m_childrenInArena = false;
    std::atomic<std::uint32_t> m_user{0}; // thread id + 1 of the current caller, 0 none
    std::uint32_t m_useDepth = 0;
    // The container's own effect random sequences, each seeded once when it is made, so
    // that what it draws follows only its own steps whichever thread runs them and
    // whoever draws beside it: one for its steps and commands, one for the GPU passes
    // the drawing side records for it (those may run beside its next step).
    std::uint32_t m_randomState = EffectRandomSeed();
    std::uint32_t m_gpuRandomState = EffectRandomSeed();
    void SetTimeRecord(const S_EFFECT_TIME_RECORD& record);
};

bool IsEffectInstanceFinished(const CEffectContainer& container);

// The twelve live emitter parameters, by index.
extern const std::uint32_t EmitterParamIndexTable[12];

} // namespace fzgl
