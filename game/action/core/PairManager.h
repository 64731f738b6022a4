#pragma once
// Actor pairs: two actors tied for one purpose (a rider and its mount, a clone and its
// source, a bind, a count of hits). Every pair is an object of one of 21 classes, made
// in a fixed pool from requests that the actor update queues per job, stepped at fixed
// points of the action frame between the update groups, and ended with its actors.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActorHandle.h"

#include <atomic>
#include <cstdint>

class CVeskDataBase;

struct PairCreateRequest {
    PairCreateRequest() = default;
    // Every field but the two at its none value.
    PairCreateRequest(std::uint8_t kind, ActorHandle first) : firstActor(first), pairKind(kind) {}
    void Reset() { *this = PairCreateRequest(); }

    const void* attachObject = nullptr;
    const void* linkedObject = nullptr;
    const void* recordTable = nullptr;
    ActorHandle firstActor = kNoActorHandle;
    // Tested only when the second actor id is a unit's.
    ActorHandle secondActorHandle = kNoActorHandle;
    float key = 0.0f;
    std::uint16_t recordIndex = 0;
    std::uint16_t recordOption = 0;
    std::uint16_t secondActorId = 0xFFFF;
    // 0..1250: an id reserved for a second actor made together with the pair.
    std::int16_t createdActorId = -1;
    std::int16_t shortParam = -1;
    std::int16_t floatParam = -1;
    std::int16_t indexParam = -1;
    std::int8_t byteA = -1;
    std::int8_t byteB = 0;
    std::uint8_t pairKind = 0xFF;
    std::int8_t createdActorKind = -1;
    std::uint8_t byteParam = 0xFF;
    std::uint8_t traceValueA = 0;
    std::uint8_t traceValueB = 0;
    std::int8_t recycleValue = -1;
};

struct PairRemovalRequest {
    std::int16_t actorId = -1;
    // -1: every kind.
    std::int8_t kindFilter = -1;
};

struct PendingConsecutiveHit {
    CVeskDataBase* firstActor = nullptr;
    CVeskDataBase* secondActor = nullptr;
    std::uint32_t count = 0;
};

class CVeskPairBase {
public:
    static constexpr std::uint32_t kFrameDone = 1u << 0;

    CVeskPairBase() = default;
    CVeskPairBase(const CVeskPairBase&) = delete;
    CVeskPairBase& operator=(const CVeskPairBase&) = delete;
    virtual ~CVeskPairBase() = default;
    virtual void Init() = 0;
    virtual void Term() = 0;
    virtual void SetRecordTable(const void* /*table*/, std::uint16_t /*index*/, std::int8_t /*option*/) {}
    virtual void SetRecordOption(std::uint16_t /*option*/) {}
    virtual void SetAttachment(const void* /*object*/, std::int8_t /*a*/, std::int8_t /*b*/) {}
    virtual void SetLinkedObject(const void* /*object*/) {}
    virtual void SetShortParam(std::int16_t /*value*/) {}
    virtual void SetByteParam(std::int8_t /*value*/) {}
    virtual void SetFloatParam(float /*value*/) {}
    virtual void SetKey(float /*value*/) {}
    virtual void ApplyHitInfo(const void* /*hitRecord*/, std::uint32_t /*value*/) {}
    virtual void SetIndexParam(std::int16_t /*value*/) {}
    virtual bool MatchesRecordValue(std::uint32_t /*value*/) const { return false; }
    virtual bool IsRecordIndex(std::uint32_t /*index*/) const { return false; }
    virtual bool Involves(const CVeskDataBase* actor) const;
    virtual bool IsBlocking() const { return false; }
    virtual bool HasKey(float /*value*/) const { return false; }
    virtual bool MatchesParamCategory(std::uint32_t /*category*/) const { return false; }
    virtual void BeginFrame() = 0;
    virtual void Update() = 0;
    virtual void UpdateAfterMotion() = 0;
    virtual void UpdateCollision() = 0;
    virtual void UpdateAfterModelTransform() = 0;
    virtual void UpdateModelPhaseEnd() = 0;
    virtual void UpdatePose() = 0;
    virtual void EndFrame() = 0;
    virtual bool IsFinished() = 0;
    virtual void Reserved28() {}
    virtual void OnFirstActorReplaced(CVeskDataBase* actor);

    // -1 for a missing actor.
    std::int32_t GetFirstActorId() const;
    std::int32_t GetSecondActorId() const;
    bool IsSecondActor(const CVeskDataBase* actor) const;
    bool Names(const CVeskDataBase* actor) const;
    // By an id read once: the removal scans ask it of every pair.
    bool NamesId(std::int32_t id) const {
        return (m_first != nullptr && m_firstId == id) || (m_second != nullptr && m_secondId == id);
    }
    // Sets an actor and remembers its id (ids never change during an actor's life).
    void SetFirstActor(CVeskDataBase* actor);
    void SetSecondActor(CVeskDataBase* actor);
    bool Step() {
        Update();
        return IsFinished();
    }
    void MarkFrameDone() { m_flags |= kFrameDone; }
    void Clear() {
        m_first = m_second = nullptr;
        m_firstId = m_secondId = -1;
        m_kind = m_level = -1;
        m_flags = 0;
    }

    CVeskDataBase* m_first = nullptr;
    CVeskDataBase* m_second = nullptr;
    std::int32_t m_kind = -1;
    std::int32_t m_level = -1;
    std::uint32_t m_flags = 0;
    std::int32_t m_firstId = -1;
    std::int32_t m_secondId = -1;
};

// The classes the factory builds; a kind without a class of its own holds its actors
// and does nothing.
namespace pairs {
constexpr std::uint32_t kKindCount = 21;
// Constructs the class of the kind in the block; null for a kind outside 0..20.
CVeskPairBase* ConstructPair(void* block, std::int32_t kind);
// The largest class, rounded up to 16.
std::uint32_t LargestPairSize();
bool IsKindFollowingFirstActor(std::int32_t kind);
} // namespace pairs

class CVeskPairManager {
public:
    static constexpr std::uint32_t kCapacity = 300;
    static constexpr std::uint32_t kLevelCount = 6;
    static constexpr std::uint32_t kKindCapacity = 100;
    static constexpr std::uint32_t kParkedCapacity = 30;
    static constexpr std::uint32_t kJobLists = 5;
    static constexpr std::uint32_t kRequestCapacity = 40;
    static constexpr std::uint32_t kReleaseCapacity = 60;
    static constexpr std::uint32_t kPendingCapacity = 30;

    CVeskPairManager();
    ~CVeskPairManager();
    CVeskPairManager(const CVeskPairManager&) = delete;
    CVeskPairManager& operator=(const CVeskPairManager&) = delete;

    // --- life cycle and frame steps ---
    void SetupPool();
    void Reset();
    void ReleaseAllPairs();
    void ClearRequests();
    void BeginFrame();
    void RunPass(std::uint32_t level);
    void RunPoseLevel(std::uint32_t level);
    void RunCollisionLevel(std::uint32_t level);
    void RunAfterMotion();
    void RunAfterModelTransform();
    void RunModelPhaseEnd();
    void RunEndFrame();
    void MarkAllFrameDone();
    void SetParallelFlag(std::uint8_t flag) { m_parallel.store(flag, std::memory_order_relaxed); }
    std::uint8_t GetParallelFlag() const { return m_parallel.load(std::memory_order_relaxed); }

    // --- creation and removal ---
    // Each job writes only its own list, so neither takes a lock. False: dropped.
    bool QueueCreateRequest(const PairCreateRequest& request, std::uint32_t job);
    bool QueueRemovalRequest(std::uint32_t actorId, std::int32_t kindFilter, std::uint32_t job);
    CVeskPairBase* CreatePair(CVeskDataBase* first, CVeskDataBase* second, std::int32_t kind);
    // Tests make pairs of their own (each fitting a block); null restores the classes.
    using PairConstructor = CVeskPairBase* (*)(void* block, std::int32_t kind);
    void SetPairConstructor(PairConstructor constructor) { m_constructor = constructor; }
    void ReleasePair(CVeskPairBase* pair);
    void DropPairsOfActor(const CVeskDataBase* actor);
    void ParkPairsOfActor(const CVeskDataBase* actor);
    void ReattachParkedPairs(CVeskDataBase* actor);
    void ProcessCreateRequests();
    void ProcessRemovalRequests();

    std::uint32_t GetRequestCount(std::uint32_t job) const {
        return job < kJobLists ? m_createCounts[job].load(std::memory_order_acquire) : 0;
    }
    std::uint32_t GetReleaseCount(std::uint32_t job) const {
        return job < kJobLists ? m_removalCounts[job].load(std::memory_order_acquire) : 0;
    }
    // The queued request (null past the count), for tests.
    const PairCreateRequest* GetRequest(std::uint32_t job, std::uint32_t index) const {
        return index < GetRequestCount(job) ? &m_createRequests[job][index] : nullptr;
    }
    const PairRemovalRequest* GetRemovalRequest(std::uint32_t job, std::uint32_t index) const {
        return index < GetReleaseCount(job) ? &m_removalRequests[job][index] : nullptr;
    }
    std::uint32_t GetUsedCount() const { return m_used; }
    std::uint32_t GetBlockSize() const { return m_blockSize; }
    // The all-list, level lists and kind lists, dense and null-ended.
    CVeskPairBase* const* GetAllList() const { return m_all; }
    CVeskPairBase* const* GetLevelList(std::uint32_t level) const { return m_levels[level]; }
    CVeskPairBase* const* GetKindList(std::uint32_t kind) const { return m_kinds[kind]; }
    std::uint32_t GetParkedCount() const;

    // --- queries over the kind lists (ids are actor ids, -1 none) ---
    bool AnyPairOfKindInvolves(std::int32_t kind, const CVeskDataBase* actor) const;
    bool AnyPairOfKindMatches(std::int32_t kind, const CVeskDataBase* actor, std::uint32_t value) const;
    bool PairExists(const CVeskDataBase* actor, const CVeskDataBase* partner, std::int32_t kind) const;
    // Safe from the jobs while they queue requests.
    bool IsActorPaired(const CVeskDataBase* actor, std::int32_t kind) const;
    std::int32_t FindHumanFirstActor(const CVeskDataBase* actor) const;
    std::int32_t FindRideSecondActor(const CVeskDataBase* actor) const;
    std::int32_t FindRideFirstActor(const CVeskDataBase* actor) const;
    // The lists write at most capacity ids and answer the count written.
    std::uint32_t ListHumanPartners(const CVeskDataBase* actor, std::int32_t* ids, std::uint32_t capacity) const;
    std::uint32_t ListAttackActors(const CVeskDataBase* actor, std::int32_t* ids, std::uint32_t capacity) const;
    // The attack objects of the actor whose own owner is alive and on the actor's side.
    std::uint32_t ListAttackActorsOfSide(const CVeskDataBase* actor, std::int32_t* ids, std::uint32_t capacity) const;
    // The object of the first attack pair of the object's owner under the record index;
    // -1 without an owner or such a pair.
    std::int32_t FindOwnerAttackActor(const CVeskDataBase* actor, std::uint32_t recordIndex) const;
    // The weapon actor of the actor's first weapon pair whose variant reads the column
    // value (and, by part, whose part value is the given one); -1 without one.
    std::int32_t FindWeaponActorByColumn(const CVeskDataBase* actor, std::int32_t value) const;
    std::int32_t FindWeaponActorByPart(const CVeskDataBase* actor, std::int32_t value, std::int32_t part) const;
    // The actor's first weapon pair of the weapon index takes the attach object.
    void SetWeaponAttachObject(const CVeskDataBase* actor, const void* object, std::int32_t weaponIndex);
    // A link pair (kind 20) names both actors, each as its first or second actor.
    bool IsHitObjLinked(const CVeskDataBase* a, const CVeskDataBase* b) const;
    std::uint32_t ListCloneActors(const CVeskDataBase* actor, std::int32_t* ids, std::uint32_t capacity) const;
    std::uint32_t SumClonePositions(const CVeskDataBase* actor, Vector4* sum) const;

    // --- hit links ---
    void ApplySyncHitInfo(const CVeskDataBase* attacker, float key, const void* hitRecord, std::uint32_t value,
                          const CVeskDataBase* source);
    std::uint32_t ListSyncHitActors(const CVeskDataBase* attacker, float key, std::int32_t* ids,
                                    std::uint32_t capacity) const;
    bool HasTrapOfCategory(const CVeskDataBase* actor, std::uint32_t category) const;
    Vector4 GetTrapPullPoint(const CVeskDataBase* actor) const;
    bool IsTrapRecordFlagSet(const CVeskDataBase* actor, std::int32_t recordId) const;
    // Both the caller's shared value and every matching boomerang's take the larger.
    void SyncBoomerangValue(const CVeskDataBase* thrower, float key, std::int32_t* callerShared,
                            const CVeskDataBase* source);
    bool IsBoomerangInState2(const CVeskDataBase* thrower, float key, const CVeskDataBase* source) const;
    void SetBoomerangFlag(const CVeskDataBase* thrower, float key, const CVeskDataBase* source);
    std::uint32_t GetConsecutiveHitCount(const CVeskDataBase* attacker, const CVeskDataBase* target) const;
    void AddConsecutiveHit(const CVeskDataBase* attacker, const CVeskDataBase* target);
    std::uint32_t CountRevolutionPairs(const CVeskDataBase* actor) const;
    const PendingConsecutiveHit& GetPendingHit(std::uint32_t index) const { return m_pending[index]; }

    // --- by actor id, for the queries that answer with a partner ---
    // The first pair naming the actor: its other actor's id; false without.
    bool GetFirstPartnerId(std::int32_t actorId, std::int32_t* other) const;
    // The rider of a mount (316 without).
    std::uint32_t GetPairedActorIdA(std::int32_t actorId) const;
    // The human first actor of a held actor (316 without).
    std::uint32_t GetPairedActorIdB(std::int32_t actorId) const;
    bool IsInPairWithMotionTag(std::int32_t actorId, std::int32_t value) const;
    // The first weapon pair of the actor with that attach index gets the record.
    void RebindAttachment(std::int32_t actorId, std::uint8_t attachIndex, const void* data);

private:
    template <typename Step>
    void ForAll(Step step);
    void TermAndRelease(CVeskPairBase* pair);
    void ClearPendingOf(const CVeskDataBase* actor);
    void DropRequest(PairCreateRequest& request);
    bool RunCreateRequest(PairCreateRequest& request);
    void RemoveFromParked(CVeskPairBase* pair);
    CVeskDataBase* ResolveSecond(const PairCreateRequest& request) const;
    PendingConsecutiveHit* FindPending(const CVeskDataBase* first, const CVeskDataBase* second);

    void* m_pool = nullptr;
    void* m_freeList = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_blockSize = 0;
    std::uint32_t m_used = 0;
    CVeskPairBase* m_all[kCapacity + 1] = {};
    CVeskPairBase* m_levels[kLevelCount][kCapacity + 1] = {};
    CVeskPairBase* m_kinds[pairs::kKindCount][kKindCapacity + 1] = {};
    CVeskPairBase* m_parked[kParkedCapacity + 1] = {};
    // Live pairs of each kind that its full list could not take.
    std::uint32_t m_unlisted[pairs::kKindCount] = {};
    std::uint32_t m_largestClass = 0;
    PairCreateRequest m_createRequests[kJobLists][kRequestCapacity];
    std::atomic<std::uint32_t> m_createCounts[kJobLists] = {};
    PairRemovalRequest m_removalRequests[kJobLists][kReleaseCapacity];
    std::atomic<std::uint32_t> m_removalCounts[kJobLists] = {};
    PendingConsecutiveHit m_pending[kPendingCapacity];
    std::atomic<std::uint8_t> m_parallel{0};
    PairConstructor m_constructor = nullptr;
};
