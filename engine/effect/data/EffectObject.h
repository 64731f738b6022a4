#pragma once
// One playable effect: every container of one effect data file in one allocation, and
// the step queue, the only state the updating thread and the render thread share. The
// updating thread pushes each update step; the registering thread commits what was
// pushed; the render thread takes the committed steps once per frame. The queue holds
// four steps: a fifth merges the two oldest so that no time is lost, and a committed
// step is never merged with a pending one.
#include "engine/core/Resource.h"
#include "engine/effect/data/EffectContainer.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

// The argument of an element parameter put or get: the selector and the value, or the
// address the value is written to.
struct S_ELEMENT_PARAM_ARGUMENT {
    std::uint32_t selector;
    std::uint32_t zero;
    std::uint64_t value;
};
// The argument of the emitters' emission mode commands: a zero word and the pair.
struct S_EMISSION_MODE_ARGUMENT {
    std::uint32_t zero;
    std::uint32_t pad;
    void* modeAndRate; // {i32 mode, f32 rate}
};
bool IsElementParameterSelector(std::uint32_t selector);
bool PassMaskOverlaps(const std::uint32_t a[4], const std::uint32_t b[4]);

class CEffectData;
class IInputStream;
class IMemoryAllocator;

// A resource whose count any thread may change: atomic, without the resource lock.
class CEffectSafeResource : public CResource {
public:
    bool IsThreadSafe() override { return true; }
};
std::uint32_t AddEffectRef(CEffectSafeResource* object);
// Destroys the object when the count reaches zero; answers the new count.
std::uint32_t ReleaseEffectRef(CEffectSafeResource* object);

class CEffectObject final : public CEffectSafeResource {
public:
    static constexpr std::uint32_t kFlagParticleManagers = 0x20;
    static constexpr std::uint32_t kFlagGpuElements = 0x40;
    static constexpr std::uint32_t kFlagLightOutputA = 0x80;
    static constexpr std::uint32_t kFlagLightOutputB = 0x100;
    static constexpr std::uint32_t kStepCapacity = 4;

    // Null for null data, a container count of 0, no memory or a failing container.
    static CEffectObject* CreateFromData(const CEffectData* data, IMemoryAllocator* allocator, void* particleAllocator);
    // Reads a whole effect data file, verifies it as the data resource does and builds
    // from it; the file's bytes are let go before returning.
    static CEffectObject* CreateFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* particleAllocator);
    static CEffectObject* Clone(const CEffectObject& source, IMemoryAllocator* allocator, void* particleAllocator);

    // Tears down containers and children, drops the resource, frees the block.
    void Destroy() override;

    CEffectContainer& Container(std::uint32_t i);
    std::uint32_t GetContainerCount() const { return m_containerCount; }

    void SetSharedResource(CResource* resource);
    void SetVisible(bool on);
    void SetContainerDrawMask(std::uint32_t container, std::uint32_t mask);
    void SetMeshContainer(CEffectMeshContainer* meshes);
    bool DetachFromParent(IModelAttachment* parent);
    void Unlink();
    void LinkAfter(CEffectObject* object);
    void LinkBefore(CEffectObject* object);
    std::int32_t GetElementKind(std::uint32_t container, std::uint32_t child, std::uint32_t element);
    // The element record when it is a group element (kind 3 or 8), else null (also for
    // an index out of range).
    std::uint8_t* GetGroupElement(std::uint32_t container, std::uint32_t child, std::uint32_t element);
    // Command senders to one item of one particle effect child: the element parameter
    // put and get of selectors 0-4 and 6-11, the emitters' emission mode, the burst
    // items' set and get records. Indices are the caller's to get right; an item past
    // its table is dropped by the child.
    void PutElementParameter(std::uint32_t container, std::uint32_t child, std::uint32_t element,
                             std::uint32_t selector, std::uint64_t value);
    void GetElementParameter(std::uint32_t container, std::uint32_t child, std::uint32_t element,
                             std::uint32_t selector, void* destination);
    void SetEmitterEmissionMode(std::uint32_t container, std::uint32_t child, std::uint32_t emitter, std::int32_t mode,
                                float rate);
    void GetEmitterEmissionMode(std::uint32_t container, std::uint32_t child, std::uint32_t emitter,
                                std::int32_t* mode, float* rate);
    void SetBurstItemRecord(std::uint32_t container, std::uint32_t child, std::uint32_t item, void* record);
    void GetBurstItemRecord(std::uint32_t container, std::uint32_t child, std::uint32_t item, void* record);
    // ORs the shader pass of every element (a kind-3 group's nested elements in its
    // place) into a 256-bit mask, pass p at bit p mod 32 of word p / 32.
    void CollectPassMask(std::uint32_t mask[8]);
    // The pass-usage tests: does some element draw with a pass that samples the depth
    // texture, the scene copy, or one of the third set.
    bool UsesDepthPasses();
    bool UsesScenePasses();
    bool UsesThirdSetPasses();
    std::uint32_t GetLiveParticleCount();
    std::uint32_t GetGpuParticleCount();
    // Of those, the particles of effects with a GPU element of one of `traits`
    // (GpuElementTrait bits).
    std::uint32_t GetGpuParticleCountWith(std::uint32_t traits);
    std::uint32_t GetGpuParticleCapacityA();
    std::uint32_t GetGpuParticleCapacityB();
    bool HasGpuLightOutputA() const { return (m_flags & kFlagLightOutputA) != 0; }
    bool HasGpuLightOutputB() const { return (m_flags & kFlagLightOutputB) != 0; }
    void SetFlag4(bool on);
    void SetFileFlags(std::uint32_t bits);
    void UpdateFlags(std::uint16_t effectFlags);

    // Whole-object operations: each goes over the elements (the containers) in index
    // order and applies one element primitive.
    std::uint32_t GetElementCount() const { return m_containerCount; }
    void SetElementsActive(bool on);
    void ResetElements();
    // Starts every element's effects (active again, emitting); stopping lets the live
    // particles run out while the emitters fall quiet.
    void StartEmitters();
    void StopEmitters();
    // Some element not finished: a timed element ends at its end time whatever its
    // emitters still do (the data ends its emission early enough for its particles to
    // die by then), an open-ended one once no effect is alive; false without elements.
    bool IsAnyElementAlive() const;
    bool IsFirstElementActive() const;
    // The first element's first effect is a particle effect whose data leads with exactly
    // 1.0 (the first f32 of its per-effect header, which the engine itself never reads):
    // the game may draw such an effect in its half-resolution pass.
    bool IsSecondPassCandidate() const;
    // The elements' place: the particles live in their emitters' frames, which the
    // culls and the recorder read as the world, so the emitters' shapes are put at the
    // matrix's translation and particles stay where they were born when it moves.
    void SetWorldMatrix(const Matrix44& world);
    // Element parameter `index` (0..11) on every element.
    void SetParameter(std::uint32_t index, float value);
    void ResetPlacementParameters();
    // The placement message: every element emits its burst at the world place (towards
    // the target when one is given).
    void SendPlacement(std::int32_t value, const Matrix44& world);
    void SendPlacementTowards(std::int32_t value, const Matrix44& world, const Matrix44& target);
    void Advance(float time);
    // Objects with GPU elements keep the steps they took for the drawing side's passes.
    bool KeepsStepHistory() const { return (m_flags & kFlagGpuElements) != 0; }
    void SetPlayState(bool on) { SetVisible(on); }
    bool GetPlayState() const { return m_containerCount != 0 && m_containers[0].m_drawMask != 0; }

    std::uint32_t PushStep(float dt);
    std::uint32_t CommitSteps();
    void ConsumeSteps();
    std::uint32_t GetStepCount() const { return m_stepCount; }
    float GetStep(std::uint32_t i) const;
    void ClearStepCount() { m_stepCount = 0; }
    void ResetSteps();
    bool HasCommittedSteps();
    void ClearCommitted();

    CEffectObject* m_prev = nullptr;
    CEffectObject* m_next = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CResource* m_resource = nullptr;
    float m_stepRing[kStepCapacity] = {};
    std::uint32_t m_pendingCount = 0;
    std::uint32_t m_readPos = 0;
    std::uint32_t m_writePos = 0;
    std::uint32_t m_stepCount = 0;
    float m_steps[kStepCapacity] = {};
    std::atomic<std::uint32_t> m_queueLock{0}; // plat::LockWord
    // Steps were committed since the drawing side last prepared (under the queue lock,
    // apart from the flag word, which only the stepping side writes).
    bool m_committed = false;
    // A world matrix was set since the last reset: later ones are moves from the last.
    bool m_placed = false;
    Matrix44 m_placedWorld{};
    // Where the elements' source-less areas stand, moved from their data (resets keep it:
    // they leave the areas where they are).
    float m_areaShift[3] = {};
    std::uint32_t m_containerCount = 0;
    std::uint32_t m_flags = 0;
    CEffectContainer* m_containers = nullptr;

private:
    // Room for the containers and `childBytes` of arena behind them, for the children.
    static CEffectObject* Allocate(std::uint32_t containerCount, IMemoryAllocator* allocator, std::uint64_t childBytes,
                                   S_EFFECT_ARENA* arena);
    static CEffectObject* BuildFromImage(const std::uint8_t* image, IMemoryAllocator* allocator, void* particleAllocator);
    void LockQueue();
    void UnlockQueue();
    std::uint32_t CommitStepsLocked();
    void ResetStepsLocked();
};

} // namespace fzgl
