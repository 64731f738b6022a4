#pragma once
// The owner of every actor of a scene: nine fixed-block pools, the id table with its
// generation bytes, the rings of free ids, the lists that fix the update order, the
// creation and spawn queues, the removal table and the per-frame passes.
#include "game/action/core/ActorHandle.h"
#include "game/action/core/ActorRequests.h"
#include "game/action/core/Compositions.h"
#include "game/action/core/UnitHistories.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class CVeskDataBase;
class CVeskPairManager;
struct SAttackRecordView;
namespace fzgl { class CDX11CriticalSection; }

class CVeskBlockPool {
public:
    void Create(std::uint32_t blockSize, std::int32_t capacity, std::uint32_t alignment);
    void* Take();
    void Give(void* block);
    void Reset();
    void Destroy();
    std::int32_t GetUsed() const { return m_used; }
    std::int32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetBlockSize() const { return m_blockSize; }
    const void* GetBase() const { return m_base; }

private:
    void Relink();

    void* m_base = nullptr;
    void* m_head = nullptr;
    std::int32_t m_capacity = 0;
    std::uint32_t m_blockSize = 0;
    std::int32_t m_used = 0;
};

class CVeskIdRing {
public:
    bool Create(std::int32_t capacity);
    void Fill(std::uint16_t first, std::int32_t count);
    void Push(std::uint16_t id);
    // All bits set when empty.
    std::int32_t Pop();
    void Release();
    std::int32_t GetCount() const { return m_count; }

private:
    std::uint16_t* m_buffer = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    std::int32_t m_head = 0;
    std::uint8_t m_ownsBuffer = 0;
};

enum : std::uint32_t { kUpdateGroupCount = 6, kJobListCount = 5, kPoolCount = 9 };

// The job list (0..4) whose actors the calling thread steps in a job pass, the serial
// ones counting as list 0; -1 outside a job pass.
std::int32_t GetRunningActorJob();

struct SActorJobRecord;

class CVeskActorManager {
public:
    static constexpr std::int32_t kPoolCapacities[kPoolCount] = {316, 30, 100, 256, 60, 300, 30, 10, 100};
    static constexpr std::uint32_t kGroupCapacities[kUpdateGroupCount] = {572, 30, 1, 600, 16, 32};
    static constexpr std::uint32_t kCreateQueueCapacity = 30;
    static constexpr std::uint32_t kSpawnListCapacity = 150;
    static constexpr std::uint32_t kUnitActorListCapacity = 572;
    static constexpr std::uint32_t kSerialCapacity = 572;

    CVeskActorManager();
    ~CVeskActorManager();
    CVeskActorManager(const CVeskActorManager&) = delete;
    CVeskActorManager& operator=(const CVeskActorManager&) = delete;

    // Tests build actors of their own; null restores the kinds' compositions. Only
    // while the pools do not exist.
    void SetActorFactory(const SActorFactory* factory);

    // --- handles and ids ---
    ActorHandle MakeHandle(const CVeskDataBase* actor) const;
    CVeskDataBase* Resolve(ActorHandle handle) const;
    bool IsActorHandleAlive(ActorHandle handle) const { return Resolve(handle) != nullptr; }
    CVeskDataBase* GetActor(std::int32_t id) const;
    std::uint8_t GetGeneration(std::int32_t id) const;
    std::int32_t AllocateActorId(std::int32_t kind);
    std::int32_t AllocateCloneId();
    void ReleaseActorId(std::int32_t kind, std::int32_t id);
    static std::int32_t GetPoolOfKind(std::int32_t kind);
    const CVeskBlockPool& GetPool(std::uint32_t pool) const { return m_pools[pool]; }
    std::uint32_t GetBlockSize(std::uint32_t pool) const { return m_blockSizes[pool]; }

    // --- lists ---
    void AddToUpdateGroup(std::int32_t group, CVeskDataBase* actor);
    void RemoveFromUpdateGroup(std::int32_t group, CVeskDataBase* actor);
    CVeskDataBase* const* GetAllActors() const { return m_allActors; }
    // The first slot of group 0..5's list; null for any other group.
    CVeskDataBase* const* GetUpdateGroupList(std::uint32_t group) const {
        return group < kUpdateGroupCount ? m_groups[group] : nullptr;
    }
    std::uint32_t CountActors() const;

    // --- lifecycle ---
    void SetupPools();
    void DeleteAllActors();
    void Reset();

    // --- creation and removal ---
    void QueueCreateRequest(const S_VESK_CREATE_REQUEST& request);
    // False when the list is full: the request's ring id went back.
    bool QueueSpawnRequest(const S_VESK_SPAWN_REQUEST& request, std::uint32_t list);
    void ProcessRequests();
    void ClearRequests();
    CVeskDataBase* CreateFromRequest(const S_VESK_CREATE_REQUEST& request);
    CVeskDataBase* CreateFromCrowdRequest(const S_VESK_CREATE_REQUEST& request);
    CVeskDataBase* CreateFromSpawnRequest(const S_VESK_SPAWN_REQUEST& request);
    CVeskDataBase* CreateActor(std::int32_t kind, std::int32_t id, std::int32_t group);
    void MarkActorForRemoval(CVeskDataBase* actor);
    void MarkActorForRemovalQuiet(CVeskDataBase* actor);
    void FlushRemovals();
    void DeleteActor(CVeskDataBase* actor);
    void FreeActor(std::int32_t kind, std::int32_t id, std::int32_t group, CVeskDataBase* actor);
    void AddToUnitActorList(CVeskDataBase* actor);
    void RemoveFromUnitActorList(CVeskDataBase* actor);
    void FlushUnitActorList();
    std::uint32_t GetCreateQueueCount() const { return m_createCount; }
    // The queued creation request (null past the count); only between passes.
    const S_VESK_CREATE_REQUEST* GetCreateRequest(std::uint32_t index) const {
        return index < m_createCount ? &m_createQueue[index] : nullptr;
    }
    std::uint32_t GetSpawnCount(std::uint32_t list) const { return list < kJobListCount ? m_spawnCounts[list] : 0; }
    // The queued spawn request (null past the count), for the creation point and tests.
    const S_VESK_SPAWN_REQUEST* GetSpawnRequest(std::uint32_t list, std::uint32_t index) const {
        return list < kJobListCount && index < m_spawnCounts[list] ? &m_spawnLists[list][index] : nullptr;
    }
    std::uint32_t GetRemovalCount() const { return m_removalCount; }
    std::uint16_t GetMarkWord(std::int32_t id) const;
    void SetMarkBits(std::int32_t id, std::uint16_t bits);
    // Clears the bits and answers the word as it was, in one step.
    std::uint16_t TakeMarkBits(std::int32_t id, std::uint16_t bits);

    // --- per-frame passes ---
    void UpdateActorsNormal(CVeskPairManager& pairs);
    void UpdateActorsAlternate(CVeskPairManager& pairs);
    void UpdateActionMultiMain(std::uint32_t group);
    void UpdatePreCollisionMultiMain(std::uint32_t group);
    void UpdatePostCollisionMultiMain();
    void RunMotionPass(CVeskPairManager& pairs, bool alternate);
    void RunPreCollisionPhase(CVeskPairManager& pairs, bool alternate);
    void RegisterAllModels();
    void RegisterGroupModels();
    void UpdateAllModelTransforms();
    void UpdateGroupModelTransforms();
    void UpdateAllEffects();
    void UpdateGroupEffects();
    void EndFrameAll();
    void EndFrameGroups();

    // --- motion requests by id (nothing without the actor) ---
    void RequestReaction(std::int32_t id, std::int32_t kind, float angle, float value, std::int32_t attacker,
                         const SAttackRecordView* attackRecord);
    void RequestNode(std::int32_t id, std::int32_t node, float rate, float secondClock);
    void RestorePositionState(std::int32_t id, const Vector4& velocity, const Vector4& position,
                              const Vector4& secondPosition, const Vector4& drawPosition);

    // --- the battle's side tables ---
    CVeskUnitHistories& GetUnitHistories() { return m_histories; }
    // Refused (nothing changes) for 20 ids or more; the ids past count stay as they were.
    void SetAreaRequest(const CVeskDataBase* focus, float radius, float duration, const std::int32_t* ids,
                        std::uint32_t count);
    const SVeskAreaRequest& GetAreaRequest() const { return m_areaRequest; }
    // The frame end's area effect: units of group 0 around the focus (never the focus,
    // never an excluded id) start their damage frame-rate controller; then the request
    // is cleared.
    void RunAreaRequest();

private:
    using ActorStep = void (*)(CVeskDataBase* actor);
    static void RunJob(void* record);
    void RunJobPass(CVeskDataBase* const* source, ActorStep step, const char* name);
    void RunSerialGroup(std::uint32_t group, ActorStep step, bool bothHalves);
    void ForEachInGroups45(ActorStep step);
    static void ForEach(CVeskDataBase* const* list, ActorStep step);
    bool IsIdInKindRange(std::int32_t kind, std::int32_t id) const;
    CVeskDataBase* CreateAndSetup(const S_VESK_CREATE_REQUEST& request);
    void EnterRemovalTable(CVeskDataBase* actor);
    void RemoveFromRemovalTable(CVeskDataBase* actor);
    void ReturnRequestId(std::int32_t kind, std::int32_t id);
    void LetGoBeforeFree(const CVeskDataBase* actor, std::int32_t id);
    void ComputeBlockSizes();

    CVeskBlockPool m_pools[kPoolCount];
    std::uint32_t m_blockSizes[kPoolCount] = {};
    CVeskDataBase* m_table[kActorIdCount] = {};
    CVeskDataBase* m_allActors[kActorIdCount + 1] = {};
    CVeskDataBase* m_group0[573] = {};
    CVeskDataBase* m_group1[31] = {};
    CVeskDataBase* m_group2[2] = {};
    CVeskDataBase* m_group3[601] = {};
    CVeskDataBase* m_group4[17] = {};
    CVeskDataBase* m_group5[33] = {};
    CVeskDataBase** m_groups[kUpdateGroupCount] = {m_group0, m_group1, m_group2, m_group3, m_group4, m_group5};
    CVeskDataBase* m_removals[kActorIdCount + 1] = {};
    std::uint32_t m_removalCount = 0;
    std::uint8_t m_inRemovalTable[kActorIdCount] = {};
    CVeskDataBase* m_unitActors[kUnitActorListCapacity + 1] = {};
    std::uint32_t m_unitActorCount = 0;
    std::mutex m_unitActorLock;
    // Rings: weapon, projectile, pool 6, kind 79, kind 80, clone, pool 2.
    CVeskIdRing m_rings[7];
    std::atomic<std::uint16_t> m_marks[kActorIdCount] = {};
    std::uint8_t m_generations[kActorIdCount] = {};
    std::uint8_t m_unitActorListBusy = 0;
    S_VESK_CREATE_REQUEST m_createQueue[kCreateQueueCapacity];
    std::uint32_t m_createCount = 0;
    std::mutex m_createLock;
    S_VESK_SPAWN_REQUEST m_spawnLists[kJobListCount][kSpawnListCapacity];
    std::uint32_t m_spawnCounts[kJobListCount] = {};
    CVeskDataBase* m_jobLists[kJobListCount][kActorIdCount + 1] = {};
    struct SJob {
        CVeskDataBase** list;
        std::int32_t index;
        ActorStep step;
        // Taken by whichever thread starts the job first: the stepping thread takes
        // the jobs worker 0 has not reached yet once its own is done.
        std::atomic<std::uint32_t>* claim;
    } m_jobs[kJobListCount] = {};
    std::atomic<std::uint32_t> m_jobClaims[kJobListCount] = {};
    fzgl::CDX11CriticalSection* m_lockA = nullptr;
    fzgl::CDX11CriticalSection* m_lockB = nullptr;
    const SActorFactory* m_factory = nullptr;
    CVeskUnitHistories m_histories;
    SVeskAreaRequest m_areaRequest;
};

// The update group of a kind; the alternate mode is tested at the call.
std::int32_t GetUpdateGroupOfKind(std::int32_t kind);
// The exhibition runs its own update: its manager is active, its mode is not 2 and
// its show flag is clear. Tested afresh at every use.
bool IsAlternateUpdateMode();
