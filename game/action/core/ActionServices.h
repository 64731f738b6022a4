#pragma once
// The services the actors of one scene share: model system (model/ModelSystem.h), resource caches, the
// pair manager (PairManager.h), the full-body IK solver (model/FbIkSolver.h), damage collision and the
// resource loader. Only their lifecycle and per-frame calls exist so far; each reports its calls to a
// trace that tests install, so the order the action system calls them in can be seen.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/action/core/DamageContacts.h"
#include "game/action/core/PairManager.h"
#include "game/action/model/FbIkSolver.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/action/model/ModelSystem.h"
#include "game/action/model/RscLoader.h"

#include <cstdint>

using ActionServiceTrace = void (*)(const char* call);
// Null removes the trace.
void SetActionServiceTrace(ActionServiceTrace trace);
void TraceActionService(const char* call);

class CVeskModelResourceCache {
public:
    explicit CVeskModelResourceCache(const char* name);
    ~CVeskModelResourceCache();

private:
    const char* m_name;
};

class CVeskDamageCollisionList {
public:
    CVeskDamageCollisionList();
    ~CVeskDamageCollisionList();
    void Reset();
    void Step();
    // Actors a and b may not hurt each other; an actor never hurts itself.
    void AddExclusion(std::int32_t a, std::int32_t b);
    bool IsExcluded(std::int32_t a, std::int32_t b) const;

private:
    static constexpr std::uint32_t kExclusionCapacity = 64;
    std::int32_t m_exclusions[kExclusionCapacity][2] = {};
    std::uint32_t m_exclusionCount = 0;
};

class CVeskCollideDamageManager {
public:
    static constexpr std::uint32_t kFilterCapacity = 8;
    static constexpr std::uint32_t kTouchCapacity = 200;

    CVeskCollideDamageManager();
    ~CVeskCollideDamageManager();
    void Init();
    void Reset();
    void Update();
    // Routes one contact of the collision world's step by the two primitives' categories.
    void ReportContact(std::uint32_t actorA, std::int32_t objectA, std::uint32_t categoryA, std::uint32_t actorB,
                       std::int32_t objectB, std::uint32_t categoryB, const Vector4& contact);
    bool IsTouchBlocked(std::uint32_t actorA, std::uint32_t actorB) const;
    // The post-collision work of a battle step: touch events, then the damage pass; the
    // per-step tables are cleared afterwards. Answers the hits the pass ran.
    std::uint32_t Step();
    void MarkClash(std::uint32_t attackObject, std::uint16_t ownerIndex);
    void ExcludeTouch(std::uint32_t attackObject, std::uint32_t actorId);
    void ExcludeTouches(std::uint32_t attackObject, const std::uint32_t* mask);
    DamageContactList& GetDamageContacts() { return m_damageContacts; }
    const DamageContactList& GetDamageContacts() const { return m_damageContacts; }
    std::uint32_t GetTouchCount() const { return m_touchCount; }
    const TouchEvent& GetTouchEvent(std::uint32_t i) const { return m_touchEvents[i]; }
    // Hits the damage passes ran since the battle began.
    std::uint32_t GetJudgedHitCount() const { return m_judgedHits; }
    // Contacts of two actors' pushing bodies handed to the push since the battle began.
    std::uint32_t GetBodyPushCount() const { return m_bodyPushes; }
    void RequestImpact(const void* unitRecord, const float* position, std::int32_t value);
    // Appended while fewer than 8 are held.
    void AddFilterValue(std::int32_t value);
    void ClearFilterValues();
    std::int32_t GetFilterValue(std::uint32_t index) const { return index < kFilterCapacity ? m_filter[index] : -1; }
    std::uint32_t GetFilterCount() const { return m_filterCount; }

    // The unit credited with a clash of the attack object this step; 0xFFFF none.
    std::uint16_t GetClashOwner(std::uint32_t attackObject) const {
        return IsAttackObjectId(attackObject) ? m_clashOwners[attackObject - kFirstAttackObjectId] : 0xFFFF;
    }

private:
    void AddTouch(std::uint32_t first, std::uint32_t second, std::int32_t object, std::uint8_t flags,
                  const Vector4* position);
    void RunTouchEvents();
    void ClearStepTables();

    TouchEvent m_touchEvents[kTouchCapacity];
    std::uint32_t m_touchCount = 0;
    DamageContactList m_damageContacts;
    ActorBitRow m_touchExclusion[kAttackObjectRows];
    std::uint64_t m_clashSet[5] = {};
    std::uint16_t m_clashOwners[kAttackObjectRows] = {};
    std::uint32_t m_judgedHits = 0;
    std::uint32_t m_bodyPushes = 0;
    std::int32_t m_filter[kFilterCapacity] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::uint32_t m_filterCount = 0;
};

// The actor layer's resource loader: its busy word (below 2 = quiet), phase word,
// hold flag and request groups. What each stage requests, releases or waits for is
// the loader's own; the entry points fix only the order of its steps.
class CVeskResourceLoader {
public:
    CVeskResourceLoader();
    ~CVeskResourceLoader();
    void DestroyMembers();
    void Reset();
    // The staged loader's step (stepping thread) and its hand-over to "BackRead"
    // (main thread).
    void Step();
    void KickBackgroundJob() { m_loader.KickBackgroundJob(); }
    CVeskRscLoader& GetLoader() { return m_loader; }
    const CVeskRscLoader& GetLoader() const { return m_loader; }
    bool IsQuiet() const { return m_busy < 2; }
    // One named step of the loader (a stage begin, request, check, wait, clear ...).
    void RunStep(const char* step);
    // No resource is held while none is loaded.
    bool HasResource(std::int32_t /*resource*/) const { return false; }
    bool IsIdle() const { return m_busy < 2; }
    bool IsUnitTypeLoaded(const void* /*unitType*/, std::int32_t /*variant*/) const { return true; }
    bool IsResourceReady(std::int32_t /*resource*/) const { return true; }
    std::uint32_t GetUnitKeyFlags(std::uint32_t /*unitKey*/, std::uint32_t* flags) const {
        if (flags != nullptr) *flags = 0;
        return 0;
    }

    std::uint32_t m_busy = 0;
    std::uint32_t m_phase = 0;
    std::uint8_t m_hold = 0;
    std::uint32_t m_groupFlags[8] = {};

private:
    CVeskRscLoader m_loader;
};

struct SAttackRecordView;

// The family kind's model manager: its shared memory grows in non-combat scenes. It
// also keeps the attack records that belong to no unit, read by the common spawns.
class CVeskFamilyModelRscMgr : public CVeskModelRscMgrBase {
public:
    static constexpr std::uint32_t kCommonAttackCount = 30;

    CVeskFamilyModelRscMgr();
    ~CVeskFamilyModelRscMgr() override;
    void Reset();
    void Setup(std::uint32_t modelCount, std::uint32_t readSetCount, const void* streamSet) override;
    // The attack records that belong to no unit (0..29), read by the common spawns.
    const SAttackRecordView* const* GetCommonAttackList() const { return m_commonAttacks; }
    // Past 29 nothing changes.
    void SetCommonAttack(std::uint32_t index, const SAttackRecordView* record) {
        if (index < kCommonAttackCount) m_commonAttacks[index] = record;
    }

private:
    const SAttackRecordView* m_commonAttacks[kCommonAttackCount] = {};
};

// Which pairs of model and texture resource ids each category uses, and how often:
// the manager set asks it which manager kind owns an id, the loader counts in it.
class CVeskModelTextureRscInfoMgr {
public:
    static constexpr std::uint32_t kListCount = 6;
    static constexpr std::int32_t kListCapacity = 100;
    enum : std::uint32_t { kFamily = 0, kMonster = 1, kWeapon = 2, kItem = 3, kArms = 4, kBillboard = 5 };
    struct SPair {
        std::uint16_t model = 0;
        std::uint16_t texture = 0;
        std::uint16_t count = 0;
    };

    CVeskModelTextureRscInfoMgr();
    virtual ~CVeskModelTextureRscInfoMgr();
    void Setup();
    void SceneSetup();
    // Every list emptied.
    void Reset();
    // Counts a pair in; a 101st distinct pair is not recorded.
    void AddReference(std::uint32_t list, std::uint32_t model, std::uint32_t texture);
    // Counts a pair out: a count of 1 removes it. The index + 1 when it stays.
    std::uint32_t RemoveReference(std::uint32_t list, std::uint32_t model, std::uint32_t texture);
    bool Contains(std::uint32_t list, std::uint32_t model, std::uint32_t texture) const;
    // The first list holding the pair; -1 for none.
    std::int32_t FindList(std::uint32_t model, std::uint32_t texture) const;
    std::int32_t FindPair(std::uint32_t list, std::uint32_t model, std::uint32_t texture) const;
    bool RemoveAt(std::uint32_t list, std::int32_t position);
    bool IsModelInCategory(std::uint32_t list, std::uint32_t model) const;
    bool IsTextureInCategory(std::uint32_t list, std::uint32_t texture) const;
    std::int32_t GetUsedCount(std::uint32_t list) const { return list < kListCount ? m_used[list] : 0; }
    std::uint32_t GetPairCount(std::uint32_t list, std::uint32_t model, std::uint32_t texture) const;
    // False while a model of that unit type and variant is not available.
    bool IsWorkDone() const { return true; }

private:
    SPair m_pairs[kListCount][kListCapacity] = {};
    // One past the highest entry ever used: it keeps its highest value.
    std::int32_t m_used[kListCount] = {};
    std::int32_t m_count[kListCount] = {};
};
