#pragma once
// The container of a scene's collision objects: one reference per object, the grid broad
// phase over them, the two job queues of narrow-phase tests, and the two callback lists
// through which users filter candidate pairs (list 0) and receive hits (list 1).
#include <atomic>
#include <cstdint>

#include "engine/core/Resource.h"
#include "engine/physics/CollisionJobQueue.h"
#include "engine/physics/CollisionPairRecords.h"
#include "platform/Sync.h"

namespace gp {
class LazyFunctionoid;
}

namespace fzgl {

class CCollisionBroadPhase;
class CCollisionContext;
class CCollisionListenerTable;
class CCollisionMover;
class CCollisionShape;
class IMemoryAllocator;
class IStandardTaskQueue;
struct S_COLLISION_HEIGHT_QUERY;
struct S_COLLISION_OVERLAP_QUERY;
struct S_COLLISION_RAY_QUERY;
struct S_RAY;

// All zero words take defaults.
struct S_COLLISION_WORLD_DESC {
    uint64_t objectCapacity;
    uint64_t objectGrowStep;
    uint64_t jobCapacity;
    uint64_t jobGrowStep;
    IMemoryAllocator* broadPhaseAllocator;
    IMemoryAllocator* jobAllocator;
    uint64_t slabCountA;
    uint64_t slabCountB;
    uint32_t word0;
    uint32_t word1;
    uint64_t reserved;
};

// Which pairs a callback wants, by the two objects' listener masks.
inline constexpr uint32_t kCallbackBoth = 0;
inline constexpr uint32_t kCallbackEither = 1;
inline constexpr uint32_t kCallbackExactlyOne = 2;

struct S_COLLISION_CALLBACK {
    gp::LazyFunctionoid* function;
    uint32_t mode;
    uint16_t id;
    uint64_t bit;
};

struct S_COLLISION_CALLBACK_LIST {
    S_COLLISION_CALLBACK* items;
    uint64_t count;
    uint64_t capacity;
};

class ICollisionObjectVisitor {
public:
    virtual ~ICollisionObjectVisitor() = default;
    virtual bool Visit(CCollisionShape* object) = 0;
};

class CCollisionWorld final : public CResource {
public:
    // Through CCollisionContext::CreateWorld (the caller's reference and the list's).
    static CCollisionWorld* Create(CCollisionContext* context, uint64_t capacity,
                                   const S_COLLISION_WORLD_DESC* desc = nullptr);
    void Destroy() override;
    bool IsThreadSafe() override { return false; }

    // False for null, an object of this or another world, the 65,537th object or a
    // refused growth.
    bool AddObject(CCollisionShape* shape);
    void RemoveObject(CCollisionShape* shape);
    void RemoveAllObjects();
    bool Contains(const CCollisionShape* shape);
    void ForEachObject(ICollisionObjectVisitor* visitor);
    uint64_t GetObjectCount() const { return m_count; }
    uint64_t GetObjectCapacity() const { return m_capacity; }
    CCollisionShape* GetObject(uint64_t index) const { return index < m_count ? m_objects[index] : nullptr; }

    bool RegisterCallback(uint16_t id, int32_t list, uint32_t mode, gp::LazyFunctionoid* function);
    // False when the list holds no entry of the id.
    bool UnregisterCallback(uint16_t id, int32_t list);
    const S_COLLISION_CALLBACK_LIST& GetCallbacks(int32_t list) const { return m_callbacks[list & 1]; }
    // Kind 0 is upgraded by kind 1, kind 3 overrides anything, else the first wins.
    bool RequestPairTest(const S_CE_BNP_INPUT* request);
    const S_CE_BNP_INPUT& GetPairRequest() const { return m_pairRequest; }

    // A shape's dirty flag went from 0 to 1; safe from several threads.
    void MarkObjectDirty(uint64_t index);
    void SetAllObjectsDirty(uint8_t flag);
    uint8_t IsChanged() const { return m_changed; }
    CCollisionBroadPhase* GetBroadPhase() const { return m_broadPhase; }
    const S_COLLISION_WORLD_DESC& GetDesc() const { return m_desc; }

    // Broad phase, pair filters, queued tests; false when the broad phase failed or a
    // pair asked for a test other than overlap or contact. Parallel options count only
    // in a parallel context: their pieces run as tasks of the given manager, or on
    // OpenMP threads without one.
    bool Update(bool runPairTestsInParallel, bool runContactsInParallel, bool parallelBroadPhase, bool clearQueues,
                IStandardTaskQueue* tasks);
    // Hands every hit to the result handlers.
    bool ProcessPairs();
    bool UpdateBroadPhase(bool parallelBroadPhase, IStandardTaskQueue* tasks);
    bool QueuePairTest(const S_CE_BNP_INPUT* request);
    // {A, B, user word, ignored word}.
    bool QueueContactPair(const uint64_t* pair);
    bool RunQueueSerially(int queue);
    // Serial in a context that is not parallel, else on the task manager when given,
    // else on OpenMP threads; then rewound.
    bool RunPairTests(IStandardTaskQueue* tasks);
    bool RunContactJobs(IStandardTaskQueue* tasks);
    // OpenMP team size of the parallel forms (default: the processor count).
    void SetThreadCount(uint32_t threads);
    // Diagnostics: a temporary broad phase refreshes every object's box, runs one update
    // on this thread or OpenMP threads and is freed again; the world is left as it was.
    // Answers the pairs it found: every pair of overlapping boxes, up to 4,096 a cell.
    uint64_t RunDiagnosticBroadPhase(bool parallel, uint8_t options);
    bool IsQueueIdle(int queue) const { return Queue(queue).IsIdle(); }
    void ResetQueue(int queue) { Queue(queue).Reset(); }
    uint64_t GetQueueCount(int queue) const { return Queue(queue).GetCount(); }
    // Offers every hit of the contact queue to the listener table alone.
    void FeedContactsToListeners();
    CCollisionListenerTable* GetListenerTable() const { return m_listenerTable; }

    // Listener-slot binding, one form per slot mode; a form refuses a slot of another
    // mode. A category is the index of an object's lowest category bit (31 for any above).
    bool BindGroupToSlotMode0(uint32_t slot, int32_t category, uint32_t side);
    bool BindGroupToSlotMode1(uint32_t slot, int32_t category);
    bool BindGroupToSlotMode2(uint32_t slot, int32_t category);
    bool BindObjectToSlotMode0(uint32_t slot, CCollisionShape* object, uint32_t side);
    bool BindObjectToSlotMode1(uint32_t slot, CCollisionShape* object);
    bool BindObjectToSlotMode2(uint32_t slot, CCollisionShape* object);
    bool UnbindGroupFromSlot(uint32_t slot, int32_t category);

    // Queries read the last update's boxes and take no lock: no update may run meanwhile.
    // Several may run at once; each thread uses its own candidate bitsets.
    CCollisionShape* RayCast(S_COLLISION_RAY_QUERY* query);
    // Outputs written only on a hit.
    CCollisionShape* RayCast(Vector4* hitPoint, Vector4* hitNormal, const S_RAY& ray, float length);
    // The y of the first surface below (x, top, z) down to bottom, or 3.4028235e38.
    float HeightAt(float x, float z, uint64_t mask, float bottom, float top, void* scratch);
    float HeightAt(const S_COLLISION_HEIGHT_QUERY* query);
    uint64_t OverlapShape(S_COLLISION_OVERLAP_QUERY* query);
    uint64_t OverlapShape(CCollisionShape* shape, uint64_t capacity, CCollisionShape** results);

    // The mover's walks over every object in array order, under no lock of the world.
    void GatherMoverContacts(CCollisionMover* mover, uint8_t flag);
    // 1.0, then the smallest time of impact over all objects.
    void SweepMover(float* time, CCollisionMover* mover, uint8_t flag);

private:
    CCollisionWorld() = default;
    ~CCollisionWorld() override = default;
    bool Initialize();
    bool GrowList(S_COLLISION_CALLBACK_LIST* list);
    void LockCallbacks();
    void UnlockCallbacks();
    void LockObjects();
    void UnlockObjects();
    void Deliver(void* input, void* output);
    // False unless the listener table holds the slot with this mode.
    bool SlotHasMode(uint32_t slot, uint64_t mode) const;
    void RunQueue(CCollisionJobQueue& queue, bool inParallel, IStandardTaskQueue* tasks);
    bool BindGroup(uint32_t slot, int32_t category, uint32_t side, bool modeOne, bool exclusive, bool stopOnFailure);
    CCollisionJobQueue& Queue(int queue) { return queue == 0 ? m_pairTestQueue : m_contactQueue; }
    const CCollisionJobQueue& Queue(int queue) const { return queue == 0 ? m_pairTestQueue : m_contactQueue; }

    CCollisionContext* m_context = nullptr;
    CCollisionBroadPhase* m_broadPhase = nullptr;
    CCollisionListenerTable* m_listenerTable = nullptr;
    plat::CriticalSection m_lock;
    CCollisionShape** m_objects = nullptr;
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    std::atomic<uint32_t> m_callbackLock{0};
    uint32_t m_callbackLockCompanion = 0;
    CCollisionJobQueue m_pairTestQueue;
    CCollisionJobQueue m_contactQueue;
    S_COLLISION_CALLBACK_LIST m_callbacks[2] = {};
    S_COLLISION_WORLD_DESC m_desc = {};
    S_CE_BNP_INPUT m_pairRequest = {nullptr, nullptr, 0, kPairNoRequest};
    std::atomic<uint32_t> m_objectLock{0};
    uint32_t m_objectLockCompanion = 0;
    uint32_t m_threadCount = 1;
    uint8_t m_changed = 1;
};

}  // namespace fzgl
