#pragma once
// The root of the battle AI: one army AI per unit slot, the groups, the navigation
// layers and path-search pool, the director, and the per-step statistics the armies
// read. It runs twice a battle step in phases that never overlap: PreUpdate on the
// stepping thread (the movers' per-frame steps, the threat points, the director) and
// Update on the "ThreadUpdateAlgo" worker (the density slice and the thinks). No lock
// is taken: each member is written by one phase and read by the other afterwards.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActionWorld.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgMob.h"
#include "game/battle/ai/army/AlgVillager.h"
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"
#include "game/battle/ai/behaviour/AlgThinker.h"
#include "game/battle/ai/groups/AlgGroup.h"
#include "game/battle/ai/manager/AlgDirector.h"
#include "game/battle/ai/manager/AlgNotices.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/ai/navigation/PathSearchPool.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"

#include <cstdint>

class CAlgManager {
public:
    static constexpr std::uint32_t kArmyCount = 536;
    static constexpr std::uint32_t kGroupCount = 128;
    static constexpr std::uint32_t kMobCount = 256;
    static constexpr std::uint32_t kThreatPoints = 32;
    static constexpr std::uint32_t kOrderUnits = 64;
    static constexpr std::uint32_t kComboSetCount = 64;
    // Battle flags that stop the movers, the thinks and the stamp (A), and the
    // director too (B: A without bits 4, 5 and 8).
    static constexpr std::uint64_t kMaskA = 0x18017800D80130ull;
    static constexpr std::uint64_t kMaskB = 0x18017800D80000ull;

    static CAlgManager* GetInstance() { return s_instance; }
    // The one think context of the AI worker.
    CAlgThinker& GetThinker() { return m_thinker; }
    static void SetInstance(CAlgManager* manager) { s_instance = manager; }

    CAlgManager();
    ~CAlgManager();
    CAlgManager(const CAlgManager&) = delete;
    CAlgManager& operator=(const CAlgManager&) = delete;

    // Null for an index of 536 or more.
    CAlgArmy* GetArmy(std::uint32_t index) { return index < kArmyCount ? &m_armies[index] : nullptr; }
    const CAlgArmy* GetArmy(std::uint32_t index) const { return index < kArmyCount ? &m_armies[index] : nullptr; }
    // Null for an index of 128 or more.
    CAlgGroup* GetGroup(std::uint32_t index) { return index < kGroupCount ? &m_groups[index] : nullptr; }
    const CAlgGroup* GetGroup(std::uint32_t index) const { return index < kGroupCount ? &m_groups[index] : nullptr; }
    // Null for an index of 256 or more.
    CAlgMob* GetMob(std::uint32_t index) { return index < kMobCount ? &m_mobs[index] : nullptr; }
    // Null outside a scene without combat, or for a slot of 536 or more.
    CAlgVillager* GetVillager(std::uint32_t slot) { return m_villagers != nullptr && slot < kArmyCount ? &m_villagers[slot] : nullptr; }
    // The first group not in use; null when all 128 are.
    CAlgGroup* FindFreeGroup();
    // A unit's record back to its empty state (defeat, removal, a new unit in the slot).
    void ResetArmy(std::uint32_t index) {
        if (index < kArmyCount) m_armies[index].Reset(index);
    }
    // Every army reset to its slot, every group freed, the statistics cleared.
    void InitBattle();
    // A restart: the movers, the villagers, the path-search pool and the density grids
    // as a new battle has them; the director and the statistics carry on.
    void ResetBattle();
    // The battle's end, before the manager goes: the behaviour files and the villagers.
    void TermBattle();
    // The battle's start and a restart: the party's summed bonus 27 (capped by AI word
    // 201, both in hundredths) and the director's party list in party order.
    void SetupParty();
    // Battle loading: a slot for the behaviour file each unit type's AI record names, then
    // for the fixed files 240..243 and 245; a file already held is not read again and one
    // without a free slot is skipped. Answers the number of slots in use.
    std::uint32_t PreloadBehaviourFiles();
    void FreeBehaviourFiles() { FreeAllBehaviourFiles(m_behaviourFiles); }

    // --- the two phases ---
    // Applies the actor update's queued notices first.
    void PreUpdate(float dt);
    void Update(float dt);
    void UpdateMovers(float dt);
    void UpdateThreatPoints();
    // The worker's think of one army: entered every step, it runs only for an army with
    // a behaviour file whose timers ran out or whose watched event came. The tree walk
    // of the one think context, unless a think is installed in its place (tests count
    // thinks so); the installed one is followed by the scheduling and the spent events.
    using ThinkFunction = void (*)(CAlgArmy& army, float dt);
    static void SetThinkFunction(ThinkFunction think) { s_think = think; }
    void ThinkArmy(CAlgArmy& army, float dt);
    // 1.6 seconds, longer as the battle fills, capped for party members.
    float ScheduleNextThink(CAlgArmy& army) const;

    // --- services ---
    // A group for the unit: the nearest active one led by its kind of monster on its
    // side with room left, within the distance; else the first free one; else 128.
    std::uint32_t FindGroupForUnit(std::uint32_t slot, float maxDistance) const;
    // Player control passes from one unit to another: the attacker lists are cut to the
    // allowance each takes over, both drop their orders, and the orders on the old unit
    // follow the new one.
    void SwapControlledUnit(std::uint32_t from, std::uint32_t to);
    void RedirectFollowers(std::uint32_t from, std::uint32_t to);
    void ResetPartyAI();

    // --- the records the actions and the armies read ---
    std::uint32_t GetUpdateStamp() const { return m_updateStamp; }
    std::int32_t GetProvokedCount() const { return m_provokedCount; }
    float GetProvokedHold() const { return m_provokedHold; }
    std::int32_t GetThreatCount() const { return m_threatCount; }
    float GetCrowdPressure() const { return m_crowdPressure; }
    float GetPartyBonus() const { return m_partyBonus; }
    float GetCooldownA() const { return m_cooldownA; }
    float GetCooldownB() const { return m_cooldownB; }
    void SetCooldownA(float seconds) { m_cooldownA = seconds; }
    void SetCooldownB(float seconds) { m_cooldownB = seconds; }
    // The shared cool-down of side 0 (A) or 1 (B); the side is taken modulo 2.
    float& SideCooldown(std::int32_t side) { return (side & 1) == 0 ? m_cooldownA : m_cooldownB; }
    const Vector4& GetThreatPoint(std::uint32_t i) const { return m_threatPoints[i]; }
    float GetThreatRadius(std::uint32_t i) const { return m_threatRadii[i]; }
    bool GetThreatAlert() const { return m_threatAlert != 0; }
    // While the pre-update counts, the armies read the previous step's count.
    std::int32_t GetPlayerAttackers() const { return m_countingAttackers != 0 ? m_prevPlayerAttackers : m_playerAttackers; }
    void CountPlayerAttacker() { ++m_playerAttackers; }
    // An army took a new command target (for the battle's report).
    void CountTargetTaken() { ++m_targetsTaken; }
    // An army set off over stage zone `zone` from area `from` towards area `to`, standing
    // at `at` (for the battle's report). Zones past the stage's table are not counted.
    void CountZoneWalk(std::int32_t zone, std::uint32_t unitSlot, std::uint32_t from, std::uint32_t to, const Vector4& at);
    // The battle's report of the thinks: walks, actions begun, targets taken and the
    // armies holding a target now; then each zone's walks, with the first of them.
    void LogThinks() const;
    // The order-unit list's entry; 536 beyond its count.
    std::uint32_t GetOrderUnit(std::uint32_t i) const { return i < m_orderUnitCount ? m_orderUnits[i] : 536; }
    bool AddOrderUnit(std::uint32_t slot);
    // The battle rules' manager-wide parameters (0..4 whole words, 5 a byte) and the
    // units they picked for the AI (at most 8).
    static constexpr std::uint32_t kScriptParams = 6;
    static constexpr std::uint32_t kScriptUnits = 8;
    void SetScriptParam(std::uint32_t index, std::int32_t value);
    std::int32_t GetScriptParam(std::uint32_t index) const { return index < kScriptParams ? m_scriptParams[index] : 0; }
    bool AddScriptUnit(std::uint32_t slot);
    std::uint32_t GetScriptUnitCount() const { return m_scriptUnitCount; }
    std::uint32_t GetScriptUnit(std::uint32_t i) const { return i < m_scriptUnitCount ? m_scriptUnits[i] : 536; }
    // A threat query's records (position, range, marked byte) become the threat points.
    struct SThreatRecord {
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        float range = 0.0f;
        std::uint8_t marked = 0;
    };
    void StoreThreatPoints(const SThreatRecord* records, std::uint32_t count);
    // Bytes 1..3 of the battle settings record (engager and attacker allowances); 0
    // while there is none.
    std::uint8_t GetSettingsByte(std::uint32_t i) const { return m_settings != nullptr && i < 4 ? m_settings[i] : 0; }
    void SetSettingsRecord(const std::uint8_t* record) { m_settings = record; }
    void SetHoldTimer(float seconds) { m_holdTimer = seconds; }
    // Where the party last gathered, for the camera.
    void SetCameraFocus(const Vector4& position) { m_cameraFocus = {position.x, position.y, position.z, 1.0f}; }
    const Vector4& GetCameraFocus() const { return m_cameraFocus; }
    float GetHoldTimer() const { return m_holdTimer; }

    // A unit used an item: its side word, where it stands and its army index.
    struct SItemUse {
        std::int32_t side = 2;
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        std::uint32_t armyIndex = 536;
    };
    void NotifyItemUse(const SItemUse& notice) {
        m_lastItemUse = notice;
        ++m_itemUseCount;
    }
    const SItemUse& GetLastItemUse() const { return m_lastItemUse; }
    std::uint32_t GetItemUseCount() const { return m_itemUseCount; }
    // An aura of the owner reached the unit: its AI takes the owner as aggressor.
    void NotifyAura(std::uint32_t index, std::uint32_t ownerSlot) {
        if (index < kArmyCount) m_armies[index].m_aggressorSlot = ownerSlot;
    }
    // Counts the worker's runs; units without actors move when their slot mod 3 meets
    // it (the stamp would stand still against a frame step of 3).
    std::uint32_t GetStepCounter() const { return m_stepCounter; }
    void CountStep() { ++m_stepCounter; }
    // The stamp, for tests and restarts.
    void SetUpdateStamp(std::uint32_t stamp) { m_updateStamp = stamp; }

    // The combo sets by id (0..63), whose combos the owner of their bytes keeps alive;
    // an empty view removes one. False for an id outside the table.
    bool SetComboSet(std::int32_t id, const SAiComboSetView& set);
    bool FindComboSet(std::int32_t id, SAiComboSetView* set) const;

    CAlgArmy m_armies[kArmyCount];
    CAlgBehaviourFile m_behaviourFiles[kBehaviourFileSlots];
    CAlgThinker m_thinker;
    CAlgGroup m_groups[kGroupCount];
    CAlgMob m_mobs[kMobCount];
    // Only in scenes without combat; null when its allocation failed.
    CAlgVillager* m_villagers = nullptr;
    CAlgNavGrid m_pathHelper;
    CAlgPathSearchPool m_pathSearch;
    CAlgDirector m_director;
    // The mover the route step is moving (null outside a route step).
    IAlgMover* m_moveContext = nullptr;
    std::uint32_t m_updateStamp = 0;
    std::int32_t m_provokedCount = 0;
    Vector4 m_provokedCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_playerPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_cooldownA = 0.0f;
    float m_cooldownB = 0.0f;
    float m_provokedHold = 0.0f;
    std::int32_t m_threatCount = 0;
    Vector4 m_threatPoints[kThreatPoints] = {};
    float m_threatRadii[kThreatPoints] = {};
    std::uint8_t m_threatAlert = 0;
    std::int32_t m_playerAttackers = 0;
    std::int32_t m_prevPlayerAttackers = 0;
    std::uint8_t m_countingAttackers = 0;
    float m_crowdPressure = 0.0f;
    float m_partyBonus = 0.0f;
    // Filled by the actor update's jobs, applied by the pre-update.
    CAlgNoticeQueues m_notices;

private:
    void ResetMovers();
    static inline CAlgManager* s_instance = nullptr;
    static inline ThinkFunction s_think = nullptr;
    // The army's effective target when it is the lone party member.
    bool TargetsLoneMember(const CAlgArmy& army, std::uint32_t member) const;
    void ReleaseLoneMember(CAlgArmy& army);

    const std::uint8_t* m_settings = nullptr;
    float m_holdTimer = 0.0f;
    Vector4 m_cameraFocus = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_orderUnits[kOrderUnits] = {};
    std::uint32_t m_orderUnitCount = 0;
    std::int32_t m_scriptParams[kScriptParams] = {};
    std::uint32_t m_scriptUnits[kScriptUnits] = {};
    std::uint32_t m_scriptUnitCount = 0;
    std::uint32_t m_stepCounter = 0;
    SAiComboSetView m_comboSets[kComboSetCount];
    SItemUse m_lastItemUse;
    std::uint32_t m_itemUseCount = 0;
    std::uint32_t m_targetsTaken = 0;
    struct SZoneWalks {
        std::uint32_t count = 0;
        std::uint32_t unitSlot = 0, from = 0, to = 0;
        Vector4 at = {0.0f, 0.0f, 0.0f, 1.0f};
    };
    SZoneWalks m_zoneWalks[StageAreaGrids::kZones];
};

// The manager or null.
inline CAlgManager* GetAlgManager() { return CAlgManager::GetInstance(); }
