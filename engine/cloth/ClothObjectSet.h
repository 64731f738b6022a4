#pragma once
// All cloth simulation objects of one model object: one per cloth section of its model
// data, in five kind lists walked in kind order 0..4. The set is what the rest of the
// program talks to: it is made with the model data, changes settings on every object
// at once, binds them to a base skeleton, and steps them on the calling thread or from
// frame snapshots on a cloth worker that lends it its work memory.
#include "engine/math/MathTypes.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CClothBaseObject;
class CModelData;
class CModelObject;
class IMemoryAllocator;
struct S_MODEL_OBJECT;
struct S_MODEL_COLL_SHAPE;
struct S_CLOTH_WORK_STACK;
struct S_CLOTH_WORKER_ARENA;
struct S_CLOTH_NEIGHBOURS;
struct S_CLOTH_SHEET_FRAME;

class CClothObjectSet {
public:
    static constexpr std::uint32_t kKinds = 5;

    // Null when the model data has no cloth sections or the memory cannot be had. A
    // null allocator means the engine system's.
    static CClothObjectSet* Create(S_MODEL_OBJECT* state, CModelObject* modelObject, IMemoryAllocator* allocator,
                                   std::uint32_t extraCollisionCapacity, bool doubleBuffered, bool markBoneMaps);
    static void Destroy(CClothObjectSet* set);

    void ReleaseObjects();
    std::uint32_t GetCount(std::uint32_t kind) const { return kind < kKinds ? m_counts[kind] : 0; }
    CClothBaseObject* GetObject(std::uint32_t kind, std::uint32_t i) const {
        return kind < kKinds && i < m_counts[kind] ? m_lists[kind][i] : nullptr;
    }
    // Replaces one entry (a reference on the new object first); false for kind 3 (its
    // array is kind 4's) or an index past the count.
    bool SetObject(std::uint32_t kind, std::uint32_t index, CClothBaseObject* object);

    void BindPose();
    void UnbindPose();

    // The immediate step (no snapshot), for the current draw group of the state.
    void Simulate(float dt);
    // The threaded step: each object without the group's mask bit takes its snapshot.
    void SimulateFromSnapshots(std::uint32_t drawGroup, float dt);
    // The recording side of the threaded step: every object the step of this draw
    // group will take gets its frame snapshot.
    void WriteFrameSnapshots(const S_MODEL_OBJECT& state);
    // Whether the step of the current draw group takes the object.
    bool IsStepped(const CClothBaseObject& object, std::uint32_t drawGroup) const;

    void SwapOutputBuffers(std::uint32_t value);

    // Fan-out: every non-null object of kinds 0..4 in order.
    void SetActive(bool active);
    void SetWind(const Vector4& wind);
    void RequestRootReset(float settleFactor);
    // A stage's set: stepped on the battle's step thread, where an actor's is stepped on
    // the cloth workers; each step is counted by where it ran (ClothStepThreads).
    void MarkStageSet() { m_stageSet = true; }
    void InvalidatePose();
    void ResetToModelPose();
    void SetHardLimitEnabled(bool on);
    void SetSoftLimitEnabled(bool on);
    void SetHardLimits(float linear, float angular);
    void SetSoftLimits(float linear, float angular);
    void SetCollisionGroupEnabled(std::uint32_t groupKind, std::int8_t enabled);
    void AddCollisionShape(const S_MODEL_COLL_SHAPE* shape, CModelObject* modelObject);
    void AddCollisionGroup(CModelObject* modelObject, std::uint32_t groupKind);
    void AddCollisionShapes(CModelObject* modelObject, const S_MODEL_COLL_SHAPE* const* shapes, std::uint32_t count);
    void RefreshShapeEntries(const S_MODEL_COLL_SHAPE* shape);
    void RemoveCollisionShape(const S_MODEL_COLL_SHAPE* shape);
    void RemoveCollisionsOfModel(const CModelObject* modelObject);
    void RemoveCollisionGroup(std::uint32_t groupKind);
    void ClearCollisions();

    // Hands the set to another model object (a still copy takes over its source's
    // cloth): every object follows the new skeleton and settles from its pose again;
    // collision entries of the old object's own shapes move with it, those of other
    // models stay theirs.
    void SetObjectSetSource(CModelObject* source);

    IMemoryAllocator* GetAllocator() const { return m_allocator; }
    S_CLOTH_WORK_STACK* GetWorkStack() const { return m_workStack; }
    // Lends another stack for one step; answers the one it replaces.
    S_CLOTH_WORK_STACK* LendWorkStack(S_CLOTH_WORK_STACK* stack);
    std::int32_t GetWorkUsers() const { return m_workUsers; }
    // Kinds' constructors reserve their step memory; their Release gives it back.
    bool ReserveWork(std::uint32_t bytes);
    void ReleaseWork() { --m_workUsers; }
    S_MODEL_OBJECT* GetState() const { return m_state; }

    // The sheets (spring and Verlet cloths) whose meshes are drawn from their particles.
    std::uint32_t GetDrawnSheetCount() const { return m_drawnCount; }
    // Copies every sheet that has finished a step, in world space, under the sheets'
    // lock (the cloth worker writes them after each step); false when none has.
    bool ReadDrawnSheets(S_CLOTH_SHEET_FRAME* out) const;

private:
    struct SDrawnSheet {
        const CClothBaseObject* object;
        const S_CLOTH_NEIGHBOURS* grid;
        Vector4* positions;
        std::uint32_t reference;
        std::uint32_t count;
        std::uint64_t steps;
    };
    bool MakeDrawnSheets();
    void PublishDrawnSheet(const CClothBaseObject* object);

    CClothObjectSet() = default;
    template <class Visit> void ForEachObject(Visit visit);
    void StepObject(CClothBaseObject* object, float dt, bool fromSnapshot);

    IMemoryAllocator* m_allocator = nullptr;
    S_CLOTH_WORK_STACK* m_workStack = nullptr;
    std::int32_t m_workUsers = 0;
    std::uint32_t m_counts[kKinds] = {};
    CClothBaseObject** m_lists[kKinds] = {};
    S_MODEL_OBJECT* m_state = nullptr;
    SDrawnSheet* m_drawn = nullptr;
    std::uint32_t m_drawnCount = 0;
    mutable plat::CriticalSection m_drawnLock;
    bool m_stageSet = false;
};

// The cloth workers' step (installed into the cloth channel): lends the worker's arena
// to the set for the snapshot step of the draw group, then takes it back.
void SimulateClothOnWorker(CClothObjectSet* set, std::uint32_t drawGroup, float dt, S_CLOTH_WORKER_ARENA* arena);
// Installs SimulateClothOnWorker as the cloth channel's step, and InvalidatePose as the
// model commands' switch that has a set settle from the pose again.
void InstallClothWorkerStep();

// Counters for the battle's closing line: sets made and steps run on cloth workers.
std::uint64_t ClothSetsCreated();
std::uint64_t ClothWorkerSteps();

} // namespace fzgl
