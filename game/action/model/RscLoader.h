#pragma once
// The staged actor resource loader. Game code asks for the resources of a unit type;
// the loader records the request in a resource info and later reads the archive
// files and builds models, textures and motion cartridges into the resource-manager
// set, in a batch on "BackRead" or synchronously during scene set-up. Readiness is
// asked, never waited for.
#include "game/action/model/RscInfos.h"
#include "game/data/UnitKey.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>

class CVeskResourceManagerSet;

// The model, texture and motion-pack ids of a unit type.
struct SVeskUnitResourceIds {
    std::int32_t modelId = -1;
    std::int32_t textureId = -1;
    std::int32_t resourceId = -1; // the model resource (table) id
    std::int32_t packIndex = -1;
};
// False when the key has no unit type; ids the type has no record for stay -1.
bool GetUnitResourceIds(const CUnitKey& key, SVeskUnitResourceIds* ids);
// Motion set x 3 + variant (2 for family id 0, 1 for family id 11); ~0 without a set
// below 1024.
std::uint32_t GetMotionPackIndex(const CUnitKey& key);

// A reference table: the ids taken and how often, with a "referenced" bitmap.
template <std::uint32_t Entries, std::uint32_t Ids>
class CVeskRscRefTable {
public:
    // Answers true for a first reference (create it); false for a further one or when
    // the table is full (*full set: nothing taken).
    bool AddRef(std::uint32_t id, bool* full);
    // True for the last reference (destroy it); false when not referenced.
    bool ReleaseRef(std::uint32_t id);
    bool IsReferenced(std::uint32_t id) const { return id < Ids && (m_bits[id / 64] >> (id % 64) & 1) != 0; }
    std::uint32_t GetCount(std::uint32_t id) const;
    void Reset();

private:
    struct Entry {
        std::uint32_t count = 0;
        std::int32_t id = -1;
    };
    Entry m_entries[Entries];
    std::uint64_t m_bits[(Ids + 63) / 64] = {};
};

struct CVeskRscRefTables {
    CVeskRscRefTable<60, 3072> motion;
    CVeskRscRefTable<260, 1536> models;
    CVeskRscRefTable<235, 1536> textures;
    void Reset() {
        motion.Reset();
        models.Reset();
        textures.Reset();
    }
};

struct RscPendingOp {
    std::uint32_t op = 0xFFFFFFFFu;
    std::uint32_t failed = 0xFFFFFFFFu;
    CVeskRscInfoBase* info = nullptr;
};

class CVeskRscLoader {
public:
    static constexpr std::uint32_t kPendingCapacity = 30;
    static constexpr std::uint32_t kDeferredCapacity = 32;
    static constexpr std::uint32_t kCharacterCapacityMax = 70;
    static constexpr std::uint32_t kMonsterCapacityMax = 40;
    static constexpr std::uint32_t kReleaseWaitSteps = 30;
    static constexpr std::uint32_t kWeaponCapacity = 30;
    static constexpr std::uint32_t kItemCapacityMax = 100;
    static constexpr std::uint32_t kWorkCapacity = kCharacterCapacityMax + kMonsterCapacityMax + kWeaponCapacity + 1;
    static constexpr std::uint32_t kPlayerCount = 2;
    enum : std::uint32_t {
        kOpLoad = 0,
        kOpRelease = 1,
        kOpReloadPlayer = 2,
        kOpLoadPlayerEquipment = 3,
        kOpReleasePlayerEquipment = 4
    };
    // Request-flag bits of the sub-resources this loader handles: all twelve.
    static constexpr std::uint32_t kHandledFlags = 0xEFF;
    // The item model every scene may show and the motion pack of the common motions.
    static constexpr std::int32_t kCommonModelId = 1130;
    static constexpr std::uint32_t kCommonMotionPack = 297;
    static constexpr std::uint32_t kResidentBitCount = 1536;
    static constexpr std::int32_t kResidentBillboardFirst = 1200;
    static constexpr std::int32_t kResidentBillboardEnd = 1450;
    static constexpr std::int32_t kResidentItemFirst = 1100;
    static constexpr std::int32_t kResidentItemEnd = 1200;
    static constexpr std::uint8_t kResidentItemAttribute = 0x8;
    // What a player's actor is told: its equipment is about to go (1); its resources
    // were reloaded (4, or 64 in towns and camp).
    enum : std::uint16_t { kNotifyEquipmentRelease = 1, kNotifyReloaded = 4, kNotifyReloadedTown = 64 };

    CVeskRscLoader();
    ~CVeskRscLoader();
    CVeskRscLoader(const CVeskRscLoader&) = delete;
    CVeskRscLoader& operator=(const CVeskRscLoader&) = delete;

    // Capacities and mode by the action state flags; the set is where resources go.
    void Init(std::uint32_t stateFlags, CVeskResourceManagerSet* set);
    // Releases everything still loaded, synchronously, and forgets every info.
    void Term();
    bool IsInitialised() const { return m_initialised; }

    // Requests of unit types (kinds 0, 1, 2, and 4 with body and motion only); flags: 0x1 body (with its part models
    // and a monster's billboard 0x400), 0x2 motion pack, 0x4 / 0x8 weapon 0 / 1 (0x80
    // marks them), 0x10 extra model (battles), 0x20 sound bank (combat scenes), 0x40 a
    // monster's item, 0x200 scene-director data, 0x800 extra motions. During a batch
    // they are recorded and replayed by Step after it.
    void RequestUnitType(const CUnitKey& key, bool queueNow, std::uint32_t flags);
    void ReleaseUnitType(const CUnitKey& key, std::uint32_t flags);
    // The queued operations run in the next background job.
    void FlushQueuedOperations();
    // A weapon's models for slot 0 (#2) or 1 (#3): one info per weapon id.
    void RequestWeapon(std::int32_t weaponId, std::uint32_t slot, bool queueNow);
    void ReleaseWeapon(std::int32_t weaponId, std::uint32_t slot);
    bool IsWeaponReady(std::int32_t weaponId) const;
    std::uint32_t CountWeaponInfos() const;
    // An item's model (resource 1100 + id), loaded by the synchronous passes.
    void RequestItem(std::int32_t itemId);
    // The item info of the id, else a monster info carrying the item, answers.
    bool IsItemReady(std::int32_t itemId) const;

    // The player info of the player controlling the key (nothing when none does):
    // the same sub-resources as a character, the sound bank in any scene, the motion
    // pack held twice. The player operations queue the reload (2), the equipment load
    // (3) and the equipment release (4) of that player's info.
    void RequestPlayer(const CUnitKey& key, bool queueNow, std::uint32_t flags);
    void ReleasePlayer(const CUnitKey& key);
    bool QueuePlayerOperation(const CUnitKey& key, std::uint32_t op);
    const CVeskPlayerRscInfo& GetPlayerInfo(std::uint32_t player) const { return m_players[player < kPlayerCount ? player : 0]; }
    // The talk info asks for #0; its operations have no load of their own.
    void RequestTalk();
    bool HasNoTalkRequest() const;
    // The gallery array has no room in any scene of this game: never ready.
    bool IsAnyGalleryReady() const { return false; }
    const CVeskTalkRscInfo& GetTalkInfo() const { return m_talk; }
    // Model resource 1130 and motion pack 297, read at once on the calling thread.
    bool LoadCommonModel();
    void ReleaseCommonModel();
    bool LoadCommonMotion();
    void ReleaseCommonMotion();
    // Exchanges the two units' equipment appearance; nothing when either is missing.
    void SwapEquipmentAppearance(const CUnitKey& a, const CUnitKey& b);

    // Once per frame on the stepping thread.
    void Step();
    // Once per frame on the main thread: posts the batch to "BackRead".
    void KickBackgroundJob();
    // Runs the queued operations now on this thread (scene set-up and tear-down).
    bool LoadQueuedNow();
    // The synchronous passes around scene set-up and tear-down, on the calling thread
    // (a batch in hand is finished first): pass 0 is the scene's own sub-resources,
    // pass 1 what the background handles during play. Each load pass leaves pass 1 and
    // the managers marked busy; each release pass ends in mode 6.
    void LoadBaseInfos();
    void ReleaseBaseInfos();
    void LoadSceneInfos();
    void ReleaseSceneInfos();
    void LoadAllInfos();
    void ReleaseAllInfos();
    // The first cycle of a battle loads its work list at once; whether anything loaded.
    bool LoadWorkListNow();
    // Set by the scene and all-info load passes for referenced billboards and resident
    // item models, cleared by their release passes.
    bool IsResidentBitSet(std::uint32_t modelIndex) const;
    void SetPass(std::uint32_t pass) { m_pass = pass != 0 ? 1 : 0; }
    std::uint32_t GetPass() const { return m_pass; }

    // Request-flag bits of what the unit type still lacks.
    std::uint32_t GetMissingMask(const CUnitKey& key) const;
    // While suspended no cycle starts.
    void Suspend() { m_suspended.store(true); }
    void Resume() { m_suspended.store(false); }
    // False while a batch is posted or running, or while a cycle selects or waits.
    bool IsIdle() const;
    // Marks the 13 managers busy (false while a batch runs) and clears them again.
    bool TryLockManagers();
    void UnlockManagers();
    std::int32_t GetMode() const { return m_mode; }
    std::uint32_t GetWorkCount() const { return m_workCount; }
    // Whether the unit type's body record lists extra motions for this kind of scene.
    bool HasExtraMotions(const CUnitKey& key) const;
    // The dynamic state the selection orders infos by, for the actor side that sets it,
    // and the info's flag word; null without an info of the key.
    RscDynamicState* GetDynamicState(const CUnitKey& key);
    CVeskRscFlag* GetInfoFlags(const CUnitKey& key);
    bool IsUnitTypeReady(const CUnitKey& key) const;
    // A unit of the running battle by its actor index (below 316): a family unit by the
    // first unqueued character info of its type's director id, weapon value and body
    // model (loaded); monster and arms units always; others and missing units never.
    // The model variant takes no part.
    bool IsUnitSlotReady(std::uint32_t unitSlot, std::int32_t modelVariant) const;
    std::int32_t GetState() const { return m_state; }
    std::uint32_t GetQueuedCount() const;
    std::uint32_t GetModelRefCount(std::uint32_t modelId) const;
    std::uint32_t GetMotionRefCount(std::uint32_t packIndex) const;
    std::uint32_t GetBatchCount() const { return m_batches; }

    // The background job's work, public for the job routine and tests.
    void RunPendingOperations();
    void RunBackgroundJob();
    void OnBackgroundJobStatus(std::uint32_t status);

private:
    struct Deferred {
        CUnitKey key;
        std::uint32_t flags = 0;
        bool release = false;
        bool queueNow = false;
        // A weapon request (slot in flags) when not negative.
        std::int32_t weaponId = -1;
        // 0 a unit, 1 a player, 2 a player operation (op in flags), 3 the talk info.
        std::uint8_t target = 0;
    };

    // Info i of the character (false) or monster (true) array; its capacity.
    CVeskUnitRscInfo* UnitInfo(bool monsters, std::uint32_t i);
    std::uint32_t UnitInfoCount(bool monsters) const { return monsters ? m_monsterCount : m_characterCount; }
    // The info of the key's unit-type index. A request (freeToo) shares it only while
    // the unit lacks nothing, else takes the first free element; releases and queries
    // take it whatever the unit lacks, so that a failed or pending load is released too.
    CVeskUnitRscInfo* FindInfo(const CUnitKey& key, bool freeToo);
    const CVeskUnitRscInfo* FindInfo(const CUnitKey& key) const;
    bool QueueOp(std::uint32_t op, CVeskRscInfoBase* info);
    // The arms infos: body (with its parts) and motion pack, found as FindInfo finds.
    CVeskArmsRscInfo* FindArmsInfo(const CUnitKey& key, bool freeToo);
    void RequestArmsNow(const CUnitKey& key, bool queueNow, std::uint32_t flags);
    void ReleaseArmsNow(const CUnitKey& key, std::uint32_t flags);
    void RequestNow(const CUnitKey& key, bool queueNow, std::uint32_t flags);
    void RequestPlayerNow(const CUnitKey& key, bool queueNow, std::uint32_t flags);
    void ReleasePlayerNow(const CUnitKey& key);
    CVeskPlayerRscInfo* FindPlayerInfo(const CUnitKey& key);
    // One sub-resource of a unit or player info: loaded (true) or failed; *done false
    // when it stays not loaded without a failure.
    bool LoadUnitPart(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded, std::uint32_t part,
                      bool* done);
    void ReleaseUnitPart(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded, std::uint32_t part);
    bool LoadUnitPart(CVeskUnitRscInfo& info, std::uint32_t part, bool* done) {
        return LoadUnitPart(info, info.key, info.loaded, part, done);
    }
    void ReleaseUnitPart(CVeskUnitRscInfo& info, std::uint32_t part) { ReleaseUnitPart(info, info.key, info.loaded, part); }
    // The sub-resources in the given order, each only when its pass has it due; a load
    // stops at the first failure.
    bool LoadPartsInOrder(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded,
                          std::initializer_list<std::uint32_t> order);
    void ReleasePartsInOrder(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded,
                             std::initializer_list<std::uint32_t> order);
    bool LoadPlayerInfo(CVeskPlayerRscInfo& info);
    void ReleasePlayerInfo(CVeskPlayerRscInfo& info);
    bool LoadPlayerEquipment(CVeskPlayerRscInfo& info);
    void ReleasePlayerEquipment(CVeskPlayerRscInfo& info);
    // A model resource by id under a registry category (parts, billboards, extra and
    // item models): references, registration and the read, all given back on failure.
    bool LoadCategoryModel(std::int32_t resourceId, std::uint32_t category);
    void ReleaseCategoryModel(std::int32_t resourceId, std::uint32_t category);
    bool LoadBodyParts(CVeskRscInfoBase& info, SRscLoadedIds& loaded, std::uint32_t category);
    void ReleaseBodyParts(SRscLoadedIds& loaded, std::uint32_t category);
    bool AreBillboardsEnabled() const;
    // Whether weapons and the extra model belong to a character's request now: in
    // combat scenes, else only while the exhibition shows it.
    bool CharacterWeaponsApply() const;
    void PrepareBatch();
    // Raised on the actor of the unit the info's player controls (ActorNotifications.h).
    void NotifyPlayerActor(const CVeskRscInfoBase& info, std::uint16_t bits);
    void ReleaseNow(const CUnitKey& key, std::uint32_t flags);
    void ReplayDeferred();
    bool LoadInfo(CVeskRscInfoBase& info);
    void ReleaseInfo(CVeskRscInfoBase& info);
    bool LoadUnitInfo(CVeskUnitRscInfo& info);
    void ReleaseUnitInfo(CVeskUnitRscInfo& info);
    // A weapon's models (up to four, resource 700 + model id) under the weapon category;
    // at a failure the ones taken before are given back.
    bool LoadWeaponModels(std::int32_t weaponId);
    void ReleaseWeaponModels(std::int32_t weaponId);
    void RequestWeaponNow(std::int32_t weaponId, std::uint32_t slot, bool queueNow);
    void ReleaseWeaponNow(std::int32_t weaponId, std::uint32_t slot);
    CVeskWeaponRscInfo* FindWeaponInfo(std::int32_t weaponId);
    // Whether a model resource's model and texture, and every model of a weapon, are
    // referenced (the lock held or taken).
    bool IsModelReferenced(std::int32_t resourceId) const;
    bool AreWeaponModelsReferenced(std::int32_t weaponId) const;
    bool ReadModelFile(std::int32_t resourceId, std::int32_t modelId, std::int32_t textureId);
    void ReleaseModelRefs(std::int32_t modelId, std::int32_t textureId);
    bool LoadBodyModel(const SVeskUnitResourceIds& ids, std::uint32_t category);
    void ReleaseBodyModel(const SVeskUnitResourceIds& ids, std::uint32_t category);
    bool ReadMotionPackFile(std::uint32_t packIndex, const CUnitKey& key);
    void ReleaseMotionPack(std::uint32_t packIndex);
    bool LoadExtraMotions(const CUnitKey& key);
    void ReleaseExtraMotions(const CUnitKey& key);
    // The body record's extra motion slots of this scene kind: [*first, *end).
    void ExtraMotionSlots(std::uint32_t* first, std::uint32_t* end) const;
    void SetRequestedBits(CVeskUnitRscInfo& info, bool queueNow, std::uint32_t flags);
    // The selection of a cycle: infos by priority, then the load or release chosen.
    void CollectWork();
    bool SelectWork();
    bool CanLoadNow(const CVeskRscInfoDynamic& info) const;
    void SetManagersBusy(bool busy);
    // Ends a batch in hand on this thread, as Step would after it.
    void SettleBatch();
    // The batch's end: its entries freed, the cycle idle, the deferred requests replayed.
    void EndBatch();
    // Frees every used pending entry (its info no longer queued), under the lock;
    // whether one of them succeeded.
    bool FreePendingLocked();
    void LoadInfos(const char* order);
    void ReleaseInfos(const char* order);
    // players: also give the players back in the background's pass.
    void ReleaseAllPasses(const char* order, bool players, bool resident);
    // Every valid player info, the loads stopping at the first failure.
    void LoadPlayers();
    void ReleasePlayers();
    void SetResidentBits(bool set);
    bool LoadItemInfo(CVeskItemRscInfo& info);
    void ReleaseItemInfo(CVeskItemRscInfo& info);
    bool TakeFlag(std::uint8_t* flag);
    void SetFlag(std::uint8_t* flag);
    bool IsBatchRunning() const;

    CVeskPlayerRscInfo m_players[kPlayerCount];
    CVeskTalkRscInfo m_talk;
    bool m_commonModel = false;
    bool m_commonMotion = false;
    // Bit 0: a battle, when the extra model belongs to a request.
    std::uint32_t m_stateFlags = 0;
    static constexpr std::uint32_t kArmsCapacityMax = 10;
    CVeskArmsRscInfo m_arms[kArmsCapacityMax];
    std::uint32_t m_armsCount = 0;
    CVeskCharacterRscInfo m_characters[kCharacterCapacityMax];
    CVeskMonsterRscInfo m_monsters[kMonsterCapacityMax];
    CVeskWeaponRscInfo m_weapons[kWeaponCapacity];
    CVeskItemRscInfo m_items[kItemCapacityMax];
    std::uint32_t m_itemCount = 0;
    std::uint32_t m_characterCount = 0;
    std::uint32_t m_monsterCount = 0;
    CVeskRscRefTables m_refs;
    RscPendingOp m_pending[kPendingCapacity];
    Deferred m_deferred[kDeferredCapacity];
    std::uint32_t m_deferredCount = 0;
    std::int32_t m_state = -1;
    std::uint32_t m_pass = 0;
    std::int32_t m_mode = -1;
    float m_waitTime = 0.0f;
    std::uint32_t m_waitFrames = 0;
    std::uint32_t m_batches = 0;
    CVeskResourceManagerSet* m_set = nullptr;
    // Guards the hand-over flags, the reference tables and the info and pending lists
    // for short stretches, never across a file read or a build.
    mutable plat::CriticalSection m_lock;
    std::uint8_t m_kickFlag = 0;
    std::uint8_t m_finishedFlag = 0;
    std::uint8_t m_cycleDoneFlag = 0;
    std::uint8_t m_compactFlag = 0;
    std::atomic<bool> m_suspended{false};
    // Set by the posted job once it ran the pending operations.
    std::atomic<bool> m_jobDone{false};
    bool m_initialised = false;
    // Towns and camp: no sound banks, the later extra motion slots.
    bool m_combat = true;
    std::int32_t m_pendingMode = -1;
    CVeskRscInfoDynamic* m_work[kWorkCapacity] = {};
    std::int32_t m_partScratch[SRscLoadedIds::kPartCapacity] = {};
    std::uint32_t m_workCount = 0;
    std::uint64_t m_residentBits[kResidentBitCount / 64] = {};
    // Frames the main thread has kicked: the clock stream compaction waits on.
    std::uint64_t m_kickFrames = 0;
};

// The game's way to the loader by the key's class: 0 family members, 1 and 2
// monsters, 4 arms (body and motion pack). Any other class is not loaded and answers
// 3; 0 otherwise.
std::uint32_t RequestUnitTypeResources(const CUnitKey& key, bool queueNow, std::uint32_t flags);
void ReleaseUnitTypeResources(const CUnitKey& key, std::uint32_t flags);

// The loader the action system runs; null before start-up.
CVeskRscLoader* GetRscLoader();
void SetRscLoader(CVeskRscLoader* loader);
