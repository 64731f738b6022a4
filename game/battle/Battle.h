#pragma once
// The battle world `CBattle`: the one object that holds every fixed table of a battle,
// made in the system heap by the scene (`Create`, `Init`, `Term`, `Destroy`; tests
// install their own with `SetInstance`). It answers the data tables' unit questions
// (`IBattleActorUnits`), loads a scenario's and a stage's containers, and holds the
// units `CArmy` (ArmyUnit.cpp), their actor entries and the two sides.
//
// Its parts live in headers of their own: areas and cells (FieldAreas.h), the scenario's
// object tables (ScenarioObjects.h), the unit grid (UnitGrid.h), periodic calls
// (RegularCall.h), unit types (UnitTypes.h), field queries (FieldQueries.h), the
// environment a flow hands over (BattleEnv.h), the players and the result
// (PlayerManager.h, BattleResult.cpp), conditions (ArmyConditionMgr.h), the vitals behind
// an actor index (UnitVitals.h), the area route tables (AreaRouteTable.h), the army-unit
// sorter (ArmyUnitSorter.h) and the AI (ai/). The world's set-up and start are in
// BattleSetup.cpp, its step in BattleStep.cpp, and the ways in that answer null without
// a battle in BattleAccessors.h.
#include "engine/math/MathTypes.h"
#include "game/battle/AbstractMover.h"
#include "game/battle/BattleActorEntry.h"
#include "game/battle/BattleMusicControl.h"
#include "game/battle/BattleObjects.h"
#include "game/battle/BattlePoints.h"
#include "game/battle/BulletGenerator.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/StoneMarkers.h"
#include "game/battle/UnitTimer.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/RespawnPoint.h"
#include "game/battle/ScenarioObjects.h"
#include "game/battle/UnitGrid.h"
#include "game/data/RewardItem.h"
#include "game/data/UnitType.h"
#include "game/main/FixedArray.h"
#include "game/main/PackedContainer.h"
#include "game/main/Singleton.h"
#include "platform/Assert.h"

#include <atomic>
#include <mutex>
#include <cstdint>

struct CVeskMotionEntry;
struct SBattleStepProfile;
class CVeskMotionCartridgeData;
namespace fzgl {
class CMotionData2;
}

// An army slot: the unit type standing there, or none, with the figures the actors
// read and change through it. Actors step on two threads and set flags of other
// armies, so the flag words are atomic. Its damage facet is what the damage
// calculation reads and changes; its mover facet what movement and the AI steer.
class CArmy : public IAbstractMover, public IDamageCalcObject {
public:
    static constexpr std::uint32_t kTimerCount = 11;
    static constexpr std::uint32_t kNoSlot = 536;
    // Alive: active and none of detached, defeated, death processed, removed.
    static constexpr std::uint64_t kAliveBlockMask = 0x6A;
    // Skipped by every search for targets, partners and neighbours.
    static constexpr std::uint64_t kBlockingMask = 0xC062;

    // Empties the slot (its number kept unless 536).
    void Reset(std::uint32_t slot);
    std::uint32_t GetSlot() const { return m_slot; }
    std::uint32_t GetFlags2() const { return m_flags2; }
    void SetFlags2(std::uint32_t mask) { m_flags2 |= mask; }
    void ClearFlags2(std::uint32_t mask) { m_flags2 &= ~mask; }
    bool IsActive() const { return (GetFlags() & 1u) != 0; }
    bool IsAlive() const { return IsActive() && (GetFlags() & kAliveBlockMask) == 0; }
    bool IsFamily() const override { return m_key.kind == CUnitKey::kFamilyMember; }
    bool IsMonster() const override { return m_key.kind == CUnitKey::kAllyMonster || m_key.kind == CUnitKey::kEnemyMonster; }
    bool IsAllyMonster() const override { return m_key.kind == CUnitKey::kAllyMonster; }
    bool IsEnemyMonster() const { return m_key.kind == CUnitKey::kEnemyMonster; }
    bool IsArms() const override { return m_key.kind == CUnitKey::kArms; }
    // A party slot 0..3 outside the guest slots 520..535.
    bool IsPartyMember() const override { return m_key.partySlot < 4 && (m_slot < 520 || m_slot > 535); }
    bool IsPlayerControlled() const override;
    bool IsPlayerOrPlayerOwned() const override { return IsPlayerControlled(); }
    // On side 0 or 1.
    bool IsOnSide() const { return static_cast<std::uint32_t>(m_side) <= 1; }
    float GetDirection() const override { return m_direction; }
    void SetDirection(float direction) override { m_direction = direction; }
    std::int32_t GetHeightOffset() const { return m_heightOffset; }
    const Vector4& GetHomePosition() const { return m_homePosition; }

    // Puts the unit on the field for the side with the loaded type of the key.
    bool Place(std::int32_t side, const Vector4& position, float direction, const CUnitKey& key);
    // Takes the type's key when the type is loaded.
    bool AssignKey(const CUnitKey& key);
    // The key of the type in the party slot player 0 or 1 controls; false without one.
    bool SetKeyOfPlayer(std::uint32_t player);
    // A commander outside the party gains the party's bonus 88 in percent of its hit
    // points, an allied monster of parameter 2 bonus 89.
    void ApplyCommanderHpBonus();
    // A family member's pending level change (state flag bit 39): its type takes the level
    // its experience has reached, the maxima follow and the hit points are refilled.
    void ApplyLevelChange();
    bool HasKey(const CUnitKey& key) const {
        return key.id == m_key.id && key.kind == m_key.kind && key.partySlot == m_key.partySlot;
    }
    // Moves the unit, its area and its unit-grid cell; a unit leaving the grid leaves
    // its cell and one coming back enters the new one.
    void ApplyMove(const Vector4& position) override;
    // The unit's regular call, which completes its removal once it is marked removed.
    void Register();
    void Unregister();
    bool JoinSharedHp();
    // Takes the unit off the field: grid, lists, type, regular call.
    void RemoveFromField();

    // The gauge size G and the unlocked gauge level L (0..4).
    static std::int32_t GetGaugeSize();
    bool IsGaugeFullAt(std::int32_t gauge) const { return gauge > GetGaugeSize() - 1; }
    // Points needed for level k: 0 for k = 0, else threshold k - 1 plus one.
    static std::int32_t GetGaugePointsForLevel(std::int32_t level);
    std::int32_t AddGaugePoints(std::int32_t points);
    void SetGaugeLevel(std::int32_t level);
    void ResetGauge();
    std::int32_t GetGaugeMax() const { return m_gaugeMax; }
    std::uint16_t GetActivationCount() const { return m_activationCount; }
    void SetActivationCount(std::uint16_t count) { m_activationCount = count; }
    const CUnitType* GetUnitType() const override { return m_unitType; }
    void SetUnitType(const CUnitType* type) { m_unitType = type; }

    // The side word: 0 or 1; 2 none.
    std::int32_t GetSide() const { return m_side; }
    void SetSide(std::int32_t side) { m_side = side; }
    const CUnitKey& GetKey() const { return m_key; }
    void SetKey(const CUnitKey& key) { m_key = key; }

    std::int32_t GetHp() const override { return m_hp.load(std::memory_order_relaxed); }
    std::int32_t GetMaxHp() const override { return m_maxHp; }
    // Changes keep HP within 0..max and answer the HP after them.
    // A unit sharing its hit points does the same (the same value or delta) to every
    // other alive member of the shared list, one level deep.
    std::int32_t AddHp(std::int32_t amount) override;
    std::int32_t SetHp(std::int32_t value) override;
    float GetHpRatio() const override {
        return m_maxHp == 0 ? 0.0f : static_cast<float>(GetHp()) / static_cast<float>(m_maxHp);
    }
    // Capped at 9999 for a commander, 999 for a family member, else 999999.
    void SetMaxHp(std::int32_t value);
    // The HP and MP reference values: what HP and MP were two unit updates ago (full
    // when the unit takes its maxima from its type), never above the maxima.
    float GetSecondHp() const { return m_secondHp; }
    void SetSecondHp(float value) { m_secondHp = value; }
    float GetSecondMp() const { return m_secondMp; }
    std::int32_t GetMp() const override { return m_mp.load(std::memory_order_relaxed); }
    std::int32_t GetMaxMp() const { return m_maxMp; }
    std::int32_t AddMp(std::int32_t amount) override {
        Change(m_mp, amount, m_maxMp);
        return GetMp();
    }
    void SetMp(std::int32_t value) { m_mp.store(Clamp(value, m_maxMp), std::memory_order_relaxed); }
    // The current MP and its reference follow a lowered maximum down.
    void SetMaxMp(std::int32_t value) {
        m_maxMp = value < 0 ? 0 : (value > 999 ? 999 : value);
        SetMp(GetMp());
        if (m_secondMp > static_cast<float>(m_maxMp)) m_secondMp = static_cast<float>(m_maxMp);
    }

    std::uint64_t GetFlags() const { return m_flags.load(std::memory_order_acquire); }
    void SetFlags(std::uint64_t mask) { m_flags.fetch_or(mask, std::memory_order_acq_rel); }
    void ClearFlags(std::uint64_t mask) { m_flags.fetch_and(~mask, std::memory_order_acq_rel); }
    // The second flag word: marks other work sets on the army (bits 0, 1 and 6 read).
    std::uint32_t GetSecondFlags() const { return m_secondFlags.load(std::memory_order_acquire); }
    void SetSecondFlags(std::uint32_t mask) { m_secondFlags.fetch_or(mask, std::memory_order_acq_rel); }
    // Clears the bits and answers whether any was set, so two jobs never both take it.
    bool TakeFlags(std::uint64_t mask) { return (m_flags.fetch_and(~mask, std::memory_order_acq_rel) & mask) != 0; }
    std::uint32_t GetArmyIndex() const { return m_armyIndex; }
    void SetArmyIndex(std::uint32_t index) { m_armyIndex = index; }
    std::int32_t GetActorId() const { return m_actorId; }
    void SetActorId(std::int32_t id) { m_actorId = id; }
    // The army this one links to (536 none).
    std::uint32_t GetLinkedArmySlot() const { return m_linkedSlot; }
    void SetLinkedArmySlot(std::uint32_t slot) { m_linkedSlot = slot; }
    std::uint16_t GetChargeCounter() const { return m_chargeCounter; }
    void SetChargeCounter(std::uint16_t value) { m_chargeCounter = value; }
    std::int32_t GetValueA() const { return m_valueA.load(std::memory_order_relaxed); }
    void SetValueA(std::int32_t value) { m_valueA.store(value, std::memory_order_relaxed); }
    std::uint32_t GetAreaIndex() const override { return m_areaIndex; }
    void SetAreaIndex(std::uint32_t area) override { m_areaIndex = area; }
    std::int32_t GetNavMode() const override { return m_navMode; }
    void SetNavMode(std::int32_t mode) { m_navMode = mode; }
    // The mode the unit's kind and type give, taken when it gets its type.
    void RefreshNavMode();
    std::int32_t GetBattleEntryClass() const { return m_entryClass; }
    void SetBattleEntryClass(std::int32_t value) { m_entryClass = value; }
    // The classification of the ground the unit stands on; 15 and 16 are the two that
    // the players' state codes tell apart.
    std::int32_t GetGroundClass() const { return m_groundClass; }
    void SetGroundClass(std::int32_t value) { m_groundClass = value; }
    // 1 on ground class 15, 2 on ground class 16, else 0.
    std::int32_t GetGroundStateCode() const { return m_groundClass == 15 ? 1 : (m_groundClass == 16 ? 2 : 0); }

    // The received values: A, a current/maximum pair that changes only while the
    // army's weapon object gives a maximum (not negative), and B with its companion
    // counter, which a new B clears.
    std::int32_t GetReceivedValueA() const { return m_receivedA; }
    std::int32_t GetReceivedValueAMax() const { return m_receivedAMax; }
    void SetReceivedValueAMax(std::int32_t max) { m_receivedAMax = max; }
    void SetReceivedValueA(std::int32_t value) {
        if (m_receivedAMax >= 0) m_receivedA = value;
    }
    void FillReceivedValueA() {
        if (m_receivedAMax >= 0) m_receivedA = m_receivedAMax;
    }
    std::int32_t GetReceivedValueB() const { return m_receivedB; }
    void SetReceivedValueB(std::int32_t value) {
        m_receivedB = value;
        m_receivedBCounter = 0;
    }
    std::int32_t GetReceivedValueBCounter() const { return m_receivedBCounter; }
    void SetReceivedValueBCounter(std::int32_t value) { m_receivedBCounter = value; }

    // The army's timer in seconds, counted only while its set byte is not 0, and the
    // group slots it belongs to (64 none).
    float GetTimer() const { return m_timer; }
    std::uint8_t GetTimerSet() const { return m_timerSet; }
    void SetTimer(float seconds, std::uint8_t set) {
        m_timer = seconds;
        m_timerSet = set;
    }
    std::uint32_t GetGroupSlot() const { return m_groupSlot; }
    std::uint32_t GetSecondGroupIndex() const { return m_secondGroupIndex; }
    void SetGroups(std::uint32_t groupSlot, std::uint32_t secondGroupIndex) {
        m_groupSlot = groupSlot;
        m_secondGroupIndex = secondGroupIndex;
    }

    // Where the army's mover stands.
    const Vector4& GetPosition() const override { return m_position; }
    void SetPosition(const Vector4& position) override { m_position = position; }

    // The gauge (tension) points.
    std::int32_t GetGauge() const { return m_gauge.load(std::memory_order_relaxed); }
    void SetGauge(std::int32_t value) { m_gauge.store(value, std::memory_order_relaxed); }
    // The gauge holds at least G (common word 112).
    bool IsGaugeFull() const;
    // In the special state: the gauge is full and flag 30 is set.
    bool IsGaugeFullAndFlag30() const override;
    // The value that the flag-42 countdown tests.
    float GetCountdownValue() const { return m_countdownValue; }
    void SetCountdownValue(float value) { m_countdownValue = value; }
    // Flag 42 set and the countdown value below 0.3 (or not a number).
    bool IsFlag42Countdown() const;

    // Army attribute bit 3: the unit takes no HP cost.

    // --- the damage facet's own questions ---
    std::int32_t GetStatA() const override;
    std::int32_t GetStatB() const override;
    std::int32_t GetStatC() const override;
    std::int32_t GetUnitTypeValueA() const override;
    std::int32_t GetResistance(std::uint32_t id) const override;
    const CBonusValues* GetBonusValues() const override {
        return m_unitType != nullptr ? m_unitType->GetBonusValues(m_key.partySlot) : nullptr;
    }
    float GetDamageRate() const override { return static_cast<float>(m_damageRatePercent) / 100.0f; }
    bool TestFlag37() const override { return (GetFlags() & (1ull << 37)) != 0; }
    bool TestFlag18() const override { return (GetFlags() & (1ull << 18)) != 0; }
    bool TestFlagB5() const override { return (m_flags2 & (1u << 5)) != 0; }
    bool TestFlagB7() const override { return (m_flags2 & (1u << 7)) != 0; }
    // A hit resets the idle counters.
    void OnDamagedBy(IDamageCalcObject* attacker) override;
    // Level 1..99 of a family member's type; 1 otherwise.
    std::int32_t GetLevel() const;

    // --- the unit's life in battle: spawn fields, defeat, death and revival ---
    std::int32_t GetWaveIndex() const { return m_waveIndex; }
    std::int32_t GetSpawnPointIndex() const { return m_spawnPointIndex; }
    std::int32_t GetSquadIndex() const { return m_squadIndex; }
    std::int32_t GetSpawnValue() const { return m_spawnValue; }
    std::int32_t GetLinkIndex() const { return m_linkIndex; }
    void SetSpawnFields(std::int32_t wave, std::int32_t spawnPoint, std::int32_t squad, std::int32_t spawnValue) {
        m_waveIndex = wave;
        m_linkIndex = wave;
        m_spawnPointIndex = spawnPoint;
        m_squadIndex = squad;
        m_spawnValue = spawnValue;
    }
    void SetSpawnValue(std::int32_t value) { m_spawnValue = value; }
    // A value the rules of a few scenarios leave on the unit.
    std::int32_t GetScenarioValue() const { return m_scenarioValue; }
    void SetScenarioValue(std::int32_t value) { m_scenarioValue = value; }
    void SetLinkIndex(std::int32_t value) { m_linkIndex = value; }
    std::uint32_t GetControllerLinkSlot() const { return m_controllerLinkSlot; }
    void SetControllerLinkSlot(std::uint32_t slot) { m_controllerLinkSlot = slot; }
    // The crowd leader a unit of a broken-up crowd follows (536 none).
    std::uint32_t GetFollowSlot() const { return m_followSlot; }
    void SetFollowSlot(std::uint32_t slot) { m_followSlot = slot; }
    std::uint32_t GetKillerSlot() const { return m_killerSlot; }
    std::uint32_t GetReviverSlot() const { return m_reviverSlot; }
    // The damage percent a hit on the unit is scaled by (100 after placement).
    std::int32_t GetCounterBase() const { return m_counterBase; }
    void SetCounterBase(std::int32_t percent) { m_counterBase = percent; }
    void SetDamageRatePercent(std::int32_t percent) { m_damageRatePercent = percent; }
    // The per-frame resistance boost in percent (signed 16 bits) and exposure value.
    // The condition-modifier totals: nine signed 16-bit sums the unit's step clears and
    // its conditions add to each frame (0-4 the five unit-type stats, 5-7 three more
    // values, 8 the ailment chance scale); a sum saturates.
    static constexpr std::uint32_t kConditionTotals = 9;
    std::int16_t GetConditionTotal(std::uint32_t index) const {
        return index < kConditionTotals ? m_conditionTotals[index] : 0;
    }
    void AddConditionTotal(std::uint32_t index, std::int32_t amount);
    void ClearConditionTotals() {
        for (std::int16_t& total : m_conditionTotals) total = 0;
    }
    // The percent of its HP a cut condition takes.
    std::int32_t GetHpCutRate() const { return m_hpCutRate; }
    void SetHpCutRate(std::int32_t percent) { m_hpCutRate = percent; }
    // The unit type's five base stats (0..4) that the totals modify; 0 without a type.
    std::int32_t GetBaseStat(std::uint32_t index) const;
    std::int16_t GetPerFrameWord() const { return m_perFrameWord; }
    void SetPerFrameWord(std::int16_t value) { m_perFrameWord = value; }
    std::int16_t GetExposure() const { return m_exposure; }
    void SetExposure(std::int16_t value) { m_exposure = value; }
    std::int32_t GetDeathDelay() const { return m_deathDelay; }
    const Vector4& GetFreePosition() const { return m_freePosition; }
    const Vector4& GetOpenGroundPosition() const { return m_openGroundPosition; }
    SUnitTimer& GetTimer(std::uint32_t index) {
        OVT_ASSERT(index < kTimerCount);
        return m_timers[index < kTimerCount ? index : 0];
    }
    std::uint16_t GetIdleCounter(std::uint32_t which) const { return m_idle[which & 1u]; }

    // Defeat bookkeeping, once: the killer, conditions, the commander hand-over, the
    // statistics and the monster-defeat records.
    void OnDefeated(CArmy* killer);
    void RequestAward() { SetFlags(1ull << 9); }
    void Award();
    void AwardGold(std::uint32_t killerSlot, std::int32_t percent);
    void AwardExperience();
    void DropRewards();
    void StartDeath();
    void FinishDefeat();
    void ClearRecords();
    void RemoveFromBattle();
    void KillNow();
    void StartDelayedKill();
    bool ReviveUnit(std::uint32_t targetSlot);
    bool StartRevival();
    void CompleteRevival();
    // Adds to HP or MP; the amount gained. A unit without HP gains none.
    std::int32_t ShowHpChange(std::int32_t amount, bool isMp, bool healStyle, bool display);
    // HP raised with the heal number shown and the heal sound; the HP gained.
    std::int32_t Heal(std::int32_t amount) { return ShowHpChange(amount, false, true, true); }
    // One battle step of the unit's rules (the battle world runs it on every slot).
    void Update();

    // An arms unit's charges: the arms record's word 3 (negative: without limit),
    // a cool-down of word 4 hundredths after each use, a reload of word 5 seconds once
    // they run out.
    void ResetCharges();
    bool HasUsableCharge() const { return !m_timers[4].running && !m_timers[3].running && m_charges > 0; }
    void UseCharge();
    std::int32_t GetCharges() const { return m_charges; }
    // An arms unit whose charges stand at their maximum (the mini-map badges it).
    bool IsArmsCounterFull() const { return IsArms() && m_charges == m_chargeMax; }
    // The arms flag marks arms units the player can operate; nothing operates arms yet,
    // so no unit carries it.
    bool HasArmsFlag() const { return false; }

    // --- plain queries for the actors, the AI and the events ---
    // 0..2, or -1 for a unit that is no monster or has no class.
    std::int32_t GetRoleClass() const;
    bool IsSortedUnit() const;
    bool IsPlainPlayerSideUnit() const;
    std::int32_t GetLinkedGimmickId() const { return m_linkedGimmick; }
    void SetLinkedGimmickId(std::int32_t id) { m_linkedGimmick = id; }
    bool HasNoLinkedGimmick() const { return m_linkedGimmick < 0; }
    bool IsSpecialFamilyOrArms() const;
    // The offset-9 byte of the unit's battle-entry record; 0 without one.
    std::int32_t GetPlacementByte9() const;
    // The type's bonus 70, scaled by condition 52 while the unit has it, within 0..100.
    std::int32_t GetConditionScaledBonus70() const;
    // The height a unit following the point keeps: its own during the first 3 s of
    // timer 0, else the ground's under the point raised by its height offset.
    float GetFollowHeight(const Vector4& position) const;
    bool IsChargesEmpty() const { return m_charges <= 0; }
    bool IsReloading() const { return m_timers[3].running; }
    // Flag 42 set and timer 6 under 0.3 s.
    bool IsInReleaseWindow() const { return (GetFlags() & (1ull << 42)) != 0 && m_timers[6].running && m_timers[6].elapsedSeconds < 0.3f; }
    // Whether the unit may pass from one area into another by the areas' tiers.
    bool CanMoveBetweenAreas(std::uint32_t from, std::uint32_t to) const;
    // A down party member near enough to revive; 536 when none.
    std::uint32_t FindRevivablePartyMember() const;
    float GetDelayedKillProgress() const { return TimerProgress(m_timers[10]); }
    float GetReloadProgress() const { return TimerProgress(m_timers[3]); }
    void LeaveSides() { m_side = 2; }
    // Leaving a category-6 node ends its mode (flags 30 and 48 off, 42 to 44 on, the
    // hit counters reset); leaving a category-14 node ends that one (30 on, 42 to 44 off).
    void EndCategory6Mode();
    void EndCategory14Mode();
    // The three hit counters of a node's run to 0; no hit yet.
    void ResetHitCounters();
    std::int32_t GetHitCounter(std::uint32_t which) const { return which < 3 ? m_hitCounters[which] : 0; }
    std::int32_t GetLastHitTime() const { return m_lastHitTime; }
    void StartIdleCounterB() {
        SetFlags(1ull << 31);
        m_idle[1] = 0;
    }
    void ClearIdleA() { m_idle[0] = 0; }
    // The idle counters to 0 and, unless kept (or condition 47 holds), the conditions
    // 92 and 145 that idling grants removed.
    void ResetIdle(bool keepConditions);
    void SetDeathState23() {
        ClearFlags((1ull << 21) | (1ull << 22));
        SetFlags(1ull << 23);
    }

    // --- the mover facet and the simulation of a unit without an actor ---
    std::int32_t GetMoveStat() const override;
    // Where the AI's placement actions want the unit to stand (w 1.0 once chosen).
    const Vector4& GetPlacementPoint() const { return m_placementPoint; }
    void SetPlacementPoint(const Vector4& point) { m_placementPoint = point; }
    float GetRequestedFacing() const override { return m_facingRequest[0]; }
    void SetRequestedFacing(float facing) override { m_facingRequest[0] = facing; }
    // The input bits the army AI asks of a unit without an actor, gathered until taken.
    std::uint64_t GetRequestedInput() const { return m_inputRequest; }
    void AddRequestedInput(std::uint64_t bits) { m_inputRequest |= bits; }
    void ClearRequestedInput() { m_inputRequest = 0; }
    float GetSizeRate() const override { return m_sizeRate; }
    void SetSizeRate(float rate) { m_sizeRate = rate; }
    bool IsMob() const override { return false; }
    // A halted unit (flag 13) stays where it is.
    bool CanMove() const override { return (GetFlags() & (1ull << 13)) == 0; }
    // Its actor index stands for the actor binding: 0..315 is an actor on screen.
    bool IsActorBacked() const { return m_actorId >= 0 && m_actorId < 316; }
    float GetAttackTimer() const { return m_attackTimer; }
    void SetAttackTimer(float seconds) { m_attackTimer = seconds; }
    // The motion of an attack the unit's actor started, for the worker to resolve
    // against units without actors; -1 none.
    std::int32_t GetPendingAttackMotion() const { return m_pendingAttackMotion; }
    void SetPendingAttackMotion(std::int32_t motion) { m_pendingAttackMotion = motion; }
    // Bit 8: the next attack is the support skill.
    std::uint32_t GetAttackPhaseFlags() const { return m_attackPhaseFlags; }
    void SetAttackPhaseFlags(std::uint32_t flags) { m_attackPhaseFlags = flags; }
    // The army's own bonus words added to the type's stats: attack, defence, move,
    // stat C, stat D.
    enum BonusWord : std::uint32_t { kBonusAttack, kBonusDefence, kBonusMove, kBonusStatC, kBonusStatD, kBonusWords };
    std::int16_t GetBonusWord(std::uint32_t word) const { return word < kBonusWords ? m_bonusWords[word] : 0; }
    void SetBonusWord(std::uint32_t word, std::int16_t value) {
        if (word < kBonusWords) m_bonusWords[word] = value;
    }
    // The type's stat D plus the army's bonus, 0..9999.
    std::int32_t GetStatD() const;
    // What the character menus show of a unit: its type's attack, defence, stat-C bonus
    // and stats A and B, each 0..9999 (0 without a type), and the three totals they
    // combine, each held to 0..9999 again.
    std::int32_t GetAttack() const;
    std::int32_t GetDefense() const;
    std::int32_t GetStatCBonus() const;
    std::int32_t GetBaseStatA() const;
    std::int32_t GetBaseStatB() const;
    std::int32_t GetAttackTotal() const;
    std::int32_t GetDefenseTotal() const;
    std::int32_t GetStat16Total() const;
    // The type's experience within 0..9999999 (0 without a type), and experience
    // handed to the type (nothing without one).
    std::int32_t GetExp() const;
    void AddExp(std::int32_t amount);
    // A gauge use, counted (up to 999) for the gauge's growth ramp: the unit is no longer
    // idle, and the player's own use counts towards its trophy.
    void CountGaugeActivation();
    // The highest level 0..4 whose points the gauge holds.
    std::int32_t GetGaugeLevel() const;
    // The AI record's stance byte of the unit's role class; -1 without class or record.
    std::int32_t GetAlgoValueForRole() const;
    // An allied monster's own name line (slots 464..487 or flag 29), else its type's name.
    void GetDisplayName(char* buffer, std::uint32_t size) const;
    // Warps to stone marker 0..31 for a while (timer 9); never a party member.
    bool UseWarpPoint(std::int32_t marker);
    // Through a warp gate: to its exit facing its angle, the gate as the warp point for
    // the warp's time.
    void WarpThroughGate(std::int32_t gate, const Vector4& exit, float angle);
    void EndWarp();
    std::int32_t GetWarpPoint() const { return m_warpPoint; }

    // Consecutive hits; a pause longer than block 2 word 87 ends the run.
    std::int32_t GetComboCount() const { return m_comboCount; }
    void AddComboHits(std::int32_t hits);
    void ResetCombo() {
        m_comboCount = 0;
        m_comboPause = 0;
    }
    // Hits towards a break up to the type's threshold (none: never full).
    void ResetBreak();
    void AddBreakHits(std::int32_t hits);
    void FillBreak() { m_breakCount = m_breakMax; }
    bool IsBroken() const { return m_breakCount == m_breakMax; }
    std::int32_t GetBreakThreshold() const;
    float GetBreakRatio() const;
    float GetStoredBreakRatio() const { return m_breakRatio; }
    float GetPreviousBreakRatio() const { return GetBreakThreshold() < 0 ? 0.0f : m_previousBreakRatio; }
    // The gauge now, or as it stood at the end of the previous step.
    std::int32_t GetGaugePoints(bool previous) const { return previous ? m_gaugeHistory[1] : GetGauge(); }
    std::int32_t GetHpHistory(std::uint32_t stepsAgo) const { return m_hpHistory[stepsAgo == 2 ? 0 : 1]; }
    std::int32_t GetMpHistory(std::uint32_t stepsAgo) const { return m_mpHistory[stepsAgo == 2 ? 0 : 1]; }
    // Per step: the attack size percent the unit's conditions and moves add.
    void AddAttackSizePercent(std::int32_t percent);
    float GetAttackSizeRate() const;
    std::uint16_t GetReengageTimer() const { return m_reengageTimer; }
    // The unit's motion pack (found by its key) and its entries by motion id 0..1999;
    // null or false for a larger id or without the pack.
    const CVeskMotionCartridgeData* GetMotionPack() const;
    const CVeskMotionEntry* GetMotionEntry(std::int32_t id) const;
    const std::uint8_t* GetMotionRecord(std::int32_t id) const;
    const fzgl::CMotionData2* GetMotionEntryBlockA(std::int32_t id) const;
    const fzgl::CMotionData2* GetMotionEntryBlockB(std::int32_t id) const;
    const fzgl::CMotionData2* GetMotionEntryBlockC(std::int32_t id) const;
    bool IsMotionKind1(std::int32_t id) const;
    bool IsMotionUsable(std::int32_t id) const;
    bool HasUsableLinkedMotion(std::int32_t id) const;
    bool IsMotionFlag6(std::int32_t id) const;
    bool IsMotionFlag7(std::int32_t id) const;
    // The pack's entry count and its node data block (the two fields the unit forwards),
    // and whether event index 0..190 has the variant bit the pack enables.
    std::uint32_t GetPackWord24() const;
    const void* GetPackPointer16() const;
    bool TestPackBit(std::uint32_t index, std::uint32_t bit) const;
    // The smallest second word of the personal record's entries, from 100; 100 without.
    std::int32_t GetPersonalMinRate() const;
    std::int32_t GetPersonalWord4() const;
    std::int32_t GetAllyMonsterParam() const;
    // The type's second movement stat, raised in the special state, plus the army's move
    // bonus word, within 0..9999.
    std::int32_t GetMoveStat2() const;
    // The requested facing (2 pi none) with the two values beside it.
    void SetRequestedFacing(float facing, float a, float b) {
        m_facingRequest[0] = facing;
        m_facingRequest[1] = a;
        m_facingRequest[2] = b;
    }
    void ClearFacingRequest() { SetRequestedFacing(6.2831855f, 0.0f, 0.0f); }
    // The special state a full gauge brings: entered once, held for block 2 word 129 (plus
    // bonus 43) frames, ended with the gauge emptied and the release window of timer 6.
    void StartSpecialState();
    void EndSpecialState();
    // The gauge fills by itself over block 2 word 133 frames (flag 37).
    void StartGaugeAutoFill() {
        SetFlags(1ull << 37);
        m_fillTimer = 0;
    }
    std::uint16_t GetHoldTimer() const { return m_holdTimer; }
    // Level L while the gauge (or its previous step's value) counts as full; else 0.
    std::int32_t GetFullGaugeLevel(bool previous) const;
    // Seconds between the pulses of the unit's aura (bonus 26); 0 without one.
    float GetAuraInterval() const { return m_auraInterval; }
    void StartAura();

private:
    static float TimerProgress(const SUnitTimer& timer) {
        return timer.running && timer.interval > 0.0f ? timer.elapsedSeconds / timer.interval : 0.0f;
    }
    void UpdatePositionCheck();
    void UpdateDeathMotionStates();
    void UpdateDeathDelay(float step);
    void UpdateCrowdMerge();
    void UpdateArmsTimers();
    void UpdateProximityFlags(std::uint32_t step);
    void UpdateSide1Proximity();
    void UpdateLevelUpVoice();
    void UpdateResourceHistory();
    void UpdateBonusConditions();
    void UpdatePersonalAbilities();
    void UpdateReengage(std::uint32_t step);
    void UpdateIdleCounters(std::uint32_t step);
    void UpdateGauge(std::uint32_t step);
    void RegenerateMp();
    // The first step of every update: two frames ago takes the previous frame, the
    // previous frame the current values.
    void StepVitalsHistory() {
        m_secondHp = m_previousHp > static_cast<float>(m_maxHp) ? static_cast<float>(m_maxHp) : m_previousHp;
        m_previousHp = static_cast<float>(GetHp());
        m_secondMp = m_previousMp > static_cast<float>(m_maxMp) ? static_cast<float>(m_maxMp) : m_previousMp;
        m_previousMp = static_cast<float>(GetMp());
    }
    void AdvanceTimers(float seconds);

    static std::int32_t Clamp(std::int32_t value, std::int32_t max) {
        return value < 0 ? 0 : (value > max ? max : value);
    }
    static void Change(std::atomic<std::int32_t>& figure, std::int32_t amount, std::int32_t max) {
        std::int32_t old = figure.load(std::memory_order_relaxed);
        while (!figure.compare_exchange_weak(old, Clamp(old + amount, max), std::memory_order_relaxed)) {
        }
    }

    void AddOwnHp(std::int32_t amount) { Change(m_hp, amount, m_maxHp); }
    void SetOwnHp(std::int32_t value) { m_hp.store(Clamp(value, m_maxHp), std::memory_order_relaxed); }
    template <typename Op>
    void ForSharedHpMembers(Op op);

    const CUnitType* m_unitType = nullptr;
    std::uint32_t m_slot = kNoSlot;
    std::uint32_t m_flags2 = 0;
    float m_direction = 0.0f;
    Vector4 m_homePosition = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_heightOffset = 0;
    std::uint32_t m_registrationId = 0xFFFFFFFFu;
    std::int32_t m_placementRecord = -1;
    std::int32_t m_gaugeMax = 9999;
    std::uint16_t m_activationCount = 0;
    std::int32_t m_side = 2;
    CUnitKey m_key;
    std::atomic<std::int32_t> m_hp{0};
    std::int32_t m_maxHp = 0;
    float m_secondHp = 0.0f;
    float m_secondMp = 0.0f;
    float m_previousHp = 0.0f;
    float m_previousMp = 0.0f;
    std::atomic<std::int32_t> m_mp{0};
    std::int32_t m_maxMp = 0;
    std::atomic<std::uint64_t> m_flags{0};
    std::atomic<std::uint32_t> m_secondFlags{0};
    std::uint32_t m_armyIndex = 536;
    std::int32_t m_actorId = -1;
    std::uint32_t m_linkedSlot = 536;
    std::uint16_t m_chargeCounter = 0;
    std::atomic<std::int32_t> m_valueA{0};
    std::uint32_t m_areaIndex = 160;
    std::int32_t m_navMode = 0;
    std::int32_t m_entryClass = 0;
    std::int32_t m_groundClass = 0;
    std::atomic<std::int32_t> m_gauge{0};
    float m_countdownValue = 0.0f;
    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_receivedA = 0;
    std::int32_t m_receivedAMax = -1;
    std::int32_t m_receivedB = 0;
    std::int32_t m_receivedBCounter = 0;
    float m_timer = 0.0f;
    std::uint8_t m_timerSet = 0;
    std::uint32_t m_groupSlot = 64;
    std::uint32_t m_secondGroupIndex = 64;
    std::int32_t m_linkedGimmick = -1;
    std::int32_t m_charges = 0;
    // The part of a magic point regenerated but not yet whole.
    float m_mpFraction = 0.0f;
    std::int32_t m_chargeMax = 0;
    std::int32_t m_waveIndex = -1;
    std::int32_t m_spawnPointIndex = -1;
    std::int32_t m_squadIndex = -1;
    std::int32_t m_spawnValue = -1;
    std::int32_t m_scenarioValue = 0;
    std::int32_t m_linkIndex = -1;
    std::uint32_t m_controllerLinkSlot = kNoSlot;
    std::uint32_t m_followSlot = kNoSlot;
    std::uint32_t m_killerSlot = kNoSlot;
    std::uint32_t m_reviverSlot = kNoSlot;
    std::int32_t m_counterBase = 100;
    std::int32_t m_damageRatePercent = 0;
    std::int16_t m_perFrameWord = 0;
    std::int16_t m_conditionTotals[kConditionTotals] = {};
    std::int32_t m_hpCutRate = 0;
    std::int16_t m_exposure = 0;
    std::int32_t m_deathDelay = 0;
    std::uint16_t m_idle[2] = {};
    std::uint16_t m_stuckTimer = 0;
    std::uint16_t m_proximityTimer = 0;
    std::uint32_t m_lastArea = 160;
    Vector4 m_freePosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_openGroundPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    SUnitTimer m_timers[kTimerCount];
    float m_sizeRate = 1.0f;
    float m_attackTimer = 0.0f;
    std::int32_t m_pendingAttackMotion = -1;
    std::uint32_t m_attackPhaseFlags = 0;
    std::int16_t m_bonusWords[kBonusWords] = {};
    std::int32_t m_warpPoint = -1;
    std::int32_t m_hitCounters[3] = {};
    std::int32_t m_lastHitTime = 0x7FFFFFFF;
    std::int32_t m_comboCount = 0;
    std::uint16_t m_comboPause = 0;
    std::uint16_t m_reengageTimer = 0;
    std::int32_t m_breakCount = 0;
    std::int32_t m_breakMax = 0x7FFFFFFF;
    float m_breakRatio = 0.0f;
    float m_previousBreakRatio = 0.0f;
    std::int16_t m_attackSizePercent = 0;
    // Two steps ago, then the previous step.
    std::int32_t m_hpHistory[2] = {};
    std::int32_t m_mpHistory[2] = {};
    std::int32_t m_gaugeHistory[2] = {};
    float m_auraInterval = 0.0f;
    float m_facingRequest[3] = {6.2831855f, 0.0f, 0.0f};
    std::uint64_t m_inputRequest = 0;
    Vector4 m_placementPoint = {0.0f, 0.0f, 0.0f, 0.0f};
    std::uint16_t m_holdTimer = 0;
    std::uint16_t m_fillTimer = 0;
};

// A side of the battle: its units, its key units (commanders and guards) with one as
// its lead, and the enemy units marked as targets. The identifying word and the hostile
// mask (bit n: side n) are what the actor layer reads of it.
struct S_BATTLE_SIDE {
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr std::int32_t kKeyUnits = 6;
    static constexpr std::int32_t kMarkedTargets = 5;

    S_BATTLE_SIDE();
    void ResetSide(std::uint32_t index);
    bool AddKeyUnit(std::uint32_t slot);
    bool RemoveKeyUnit(std::uint32_t slot);
    bool RemoveSideUnit(std::uint32_t slot);
    // For slot < 536 and a list with room, appends the slot when absent.
    static bool AddUniqueUnit(FixedArray<std::uint32_t>& list, std::uint32_t slot);
    void SetSideFlag(std::uint32_t bit, bool on);
    // True without a player manager, or when player 0 has no side 0 or 1.
    bool IsPlayerSide() const;
    // A key unit becomes the lead; player 0's guard unit takes precedence.
    bool SetLead(std::uint32_t slot);
    // Units neither removed, detached, guardians, special monsters nor role 5.
    std::uint32_t CountRegularUnits() const;
    bool HasRegularUnits() const { return CountRegularUnits() != 0; }
    // Marks the one living key unit of an enemy side; two or more are not marked.
    void RefreshTargetMarks();

    std::uint32_t sideIndex = 0xFFFFFFFFu;
    std::uint32_t sideFlags = 0;
    FixedArray<std::uint32_t> units{kNoSlot};
    std::uint32_t unitStorage[kNoSlot];
    std::uint32_t lead = kNoSlot;
    std::int32_t leadFamilyOverride = -1;
    FixedArray<std::uint32_t> keyUnits{kNoSlot};
    std::uint32_t keyUnitStorage[kKeyUnits];
    FixedArray<std::uint32_t> markedTargets{kNoSlot};
    std::uint32_t markedStorage[kMarkedTargets];

private:
    void RecomputeLead() { lead = keyUnits.Get(0); }
};

// The battle world: every fixed table of a battle (units, actor entries, sides, areas,
// field cells, the scenario's object tables, the unit grid) beside the run-wide
// environment. The scene creates it and runs Init, loads a scenario and stage into it
// and runs Term before destroying it. The instance is also what the tables ask for an
// actor's unit type.
class CBattle final : public IBattleActorUnits {
public:
    static constexpr std::uint32_t kActorCount = 316;
    static constexpr std::uint32_t kArmyCount = 536;
    static constexpr std::uint32_t kNoArmy = 0xFFFFFFFFu;
    static constexpr std::uint32_t kSideCount = 2;
    static constexpr std::uint32_t kAreaCount = 160;
    static constexpr std::uint32_t kGroupCount = 64;
    static constexpr std::uint32_t kPartySize = 4;
    static constexpr std::uint32_t kScenarioBufferSize = 98304;
    static constexpr std::uint32_t kAreaGroupTableSize = 9280;
    static constexpr std::uint32_t kCellPoolSize = 19660;
    static constexpr std::int32_t kExtraResourceIds = 30;
    static constexpr std::int32_t kRecallCandidates = 32;
    static constexpr std::int32_t kSummonRequests = 100;
    static constexpr std::int32_t kSharedHpUnits = 20;
    static constexpr std::int32_t kStuckUnits = 4;
    static constexpr std::uint32_t kWaveCount = 64;

    struct SSummonRequest {
        std::uint32_t unitSlot = kArmyCount;
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        std::uint32_t monsterId = 0xFFFFFFFFu;
    };

    CBattle();
    ~CBattle() override;
    CBattle(const CBattle&) = delete;
    CBattle& operator=(const CBattle&) = delete;

    static CBattle* GetInstance() { return s_instance; }
    static bool Exists() { return s_instance != nullptr; }
    // The scene's world: created in the system heap (a failed allocation leaves it
    // absent and the next Create tries again), destroyed after its Term. A world made
    // with a plain new-expression (tests, benchmarks) is installed with SetInstance.
    static void Create();
    static void Destroy();
    // Tests install a world of their own, which Destroy never deletes.
    static void SetInstance(CBattle* battle) {
        s_instance = battle;
        s_created = false;
        IBattleActorUnits::Register(battle);
    }

    // Prepares the tables for a new battle and creates the battle's managers that are
    // absent; Term destroys them in reverse and releases what Init took.
    void Init();
    void Term();
    // The environment's scenario and stage.
    bool Load();
    bool LoadScenarioData(std::uint32_t scenarioId, std::uint32_t stageId);
    // The stage's part of it alone: the field's areas, links, cells and area groups (a
    // scene without combat walks its people over them and loads no scenario).
    bool LoadStageData(std::uint32_t stageId);
    bool LoadAreaGroupTable(std::uint32_t stageId);
    // The same steps over bytes in memory: a scenario container, a stage container and
    // an area-group container (the archive loaders hand theirs to these).
    bool LoadScenarioBytes(const std::uint8_t* bytes, std::uint64_t size);
    bool LoadStageBytes(const std::uint8_t* bytes, std::uint64_t size);
    bool LoadAreaGroupBytes(const std::uint8_t* bytes, std::uint64_t size);

    void SetActorArmySlot(std::uint32_t actor, std::uint32_t slot) {
        if (actor < kActorCount) m_actorEntries[actor].SetUnitSlot(slot);
    }
    CBattleActorEntry* GetActorEntry(std::uint32_t actor) { return actor < kActorCount ? &m_actorEntries[actor] : nullptr; }
    // The actor's army, or null for an actor or slot out of range.
    const CArmy* GetActorArmy(std::uint32_t actor) const {
        if (actor >= kActorCount) return nullptr;
        const std::uint32_t slot = m_actorEntries[actor].GetUnitSlot();
        return slot < kArmyCount ? &m_armies[slot] : nullptr;
    }
    // The unit slot holding a family member in the current scene; 536 when none.
    std::uint32_t GetFamilyUnitSlot(std::uint32_t familyId) const {
        return familyId < 100 ? m_familySlots[familyId] : kArmyCount;
    }
    void SetFamilyUnitSlot(std::uint32_t familyId, std::uint32_t slot) {
        if (familyId < 100) m_familySlots[familyId] = slot;
    }
    // The slot is the battle's own numbering, never read from data.
    CArmy& GetArmy(std::uint32_t slot) {
        OVT_ASSERT(slot < kArmyCount);
        return m_armies[slot < kArmyCount ? slot : 0];
    }
    CArmy* GetActorArmy(std::uint32_t actor) {
        return const_cast<CArmy*>(static_cast<const CBattle*>(this)->GetActorArmy(actor));
    }
    // The army slot of the actor's unit entry; 536 when none.
    std::uint32_t GetActorArmySlot(std::uint32_t actor) const {
        if (actor >= kActorCount) return kArmyCount;
        const std::uint32_t slot = m_actorEntries[actor].GetUnitSlot();
        return slot < kArmyCount ? slot : kArmyCount;
    }

    // Side 0 or 1; null for any other.
    S_BATTLE_SIDE* GetSide(std::uint32_t side) { return side < kSideCount ? &m_sides[side] : nullptr; }
    const S_BATTLE_SIDE* GetSide(std::uint32_t side) const { return side < kSideCount ? &m_sides[side] : nullptr; }
    S_BATTLE_AREA* GetArea(std::uint32_t area) { return area < kAreaCount ? &m_areas[area] : nullptr; }
    const S_BATTLE_AREA* GetArea(std::uint32_t area) const { return area < kAreaCount ? &m_areas[area] : nullptr; }
    SFieldTables GetFieldTables() { return {m_cells, m_areas}; }
    const SFieldCell* GetCells() const { return m_cells; }
    std::uint32_t GetAreaIndexAt(const Vector4& position, bool allowLayerTest) const {
        return ::GetAreaIndexAt({const_cast<SFieldCell*>(m_cells), const_cast<S_BATTLE_AREA*>(m_areas)}, position,
                                allowLayerTest);
    }
    std::uint32_t GetAreaIndexAtXZ(const Vector4& position, bool allowLayerTest) const {
        return ::GetAreaIndexAtXZ({const_cast<SFieldCell*>(m_cells), const_cast<S_BATTLE_AREA*>(m_areas)}, position,
                                  allowLayerTest);
    }
    // The area's cells as (row * 128 + column), filled when the stage loads.
    std::uint32_t GetAreaCellCount(std::uint32_t area) const { return area < kAreaCount ? m_areas[area].entryCount : 0; }
    const S_SCENARIO_OBJECTS& GetScenarioObjects() const { return m_objects; }
    // The tables as loaded; battle events and tests change records in place.
    S_SCENARIO_OBJECTS& GetScenarioObjects() { return m_objects; }
    const std::uint8_t* GetAreaGroupTable() const { return m_areaGroups; }
    // The table's 32 marked point records: world x, y and z (i32) first; a record whose
    // x and z are both 0 marks no point.
    static constexpr std::uint32_t kMarkerPointsAt = 6208, kMarkerPointBytes = 24;
    // Word `word` of marked point `point`: 0..2 x, y, z, 3 a word nobody reads, 4 the heading
    // in degrees, 5 the kind (little-endian i32); 0 for a point above 31 or a word above 5.
    std::int32_t GetMarkerPointWord(std::uint32_t point, std::uint32_t word) const;
    CUnitGrid& GetUnitGrid() { return m_unitGrid; }
    const CUnitGrid& GetUnitGrid() const { return m_unitGrid; }

    // The army slot (below 536) whose army index is the index; 536 when none.
    std::uint32_t FindArmySlotOfIndex(std::uint32_t index) const {
        for (std::uint32_t slot = 0; slot < kArmyCount; ++slot) {
            if (m_armies[slot].GetArmyIndex() == index) return slot;
        }
        return kArmyCount;
    }
    const CArmy* GetArmyOrNull(std::uint32_t slot) const { return slot < kArmyCount ? &m_armies[slot] : nullptr; }
    CArmy* GetArmyOrNull(std::uint32_t slot) { return slot < kArmyCount ? &m_armies[slot] : nullptr; }

    // The group's state word (0 for a group out of range).
    std::uint32_t GetGroupState(std::uint32_t group) const { return group < kGroupCount ? m_groupStates[group] : 0; }
    void SetGroupState(std::uint32_t group, std::uint32_t state) {
        if (group < kGroupCount) m_groupStates[group] = state;
    }

    // 536 above party index 3 (the slot itself may be 536).
    std::uint32_t GetPartyUnitSlot(std::uint32_t partyIndex) const {
        return partyIndex < kPartySize ? m_partySlots[partyIndex] : kArmyCount;
    }
    void SetPartyUnitSlot(std::uint32_t partyIndex, std::uint32_t slot) {
        if (partyIndex < kPartySize) m_partySlots[partyIndex] = slot;
    }
    CArmy* GetPartyArmy(std::uint32_t partyIndex) {
        const std::uint32_t slot = GetPartyUnitSlot(partyIndex);
        return slot < kArmyCount ? &m_armies[slot] : nullptr;
    }
    std::uint32_t GetControlledUnitSlot() const;
    bool AreAllPartyMembersDown() const;
    // The one pending party switch: both indices below 4 while it waits.
    struct SPartySwitch {
        std::int32_t source = -1;
        std::int32_t target = -1;
        std::uint8_t option = 0;
    };
    bool CanRequestPartySwitch() const;
    // The party index after the controlled one whose unit stands and may take control; -1.
    std::int32_t FindNextSwitchablePartyMember() const;
    bool RequestPartySwitch(std::uint32_t source, std::uint32_t target, std::uint8_t option);
    // Moves control, the commander role, the place and the control mark from the
    // pending source to the target; false (the request kept) while it cannot.
    bool ExecutePartySwitch();
    // The step's party control: the switch button (or scenario 190's fallen leader)
    // asks for the next member; a pending switch is carried out.
    void AutoSwitchParty();
    bool IsPartySwitchPending() const { return m_partySwitch.source >= 0 && m_partySwitch.source < 4 && m_partySwitch.target >= 0 && m_partySwitch.target < 4; }
    const SPartySwitch& GetPendingPartySwitch() const { return m_partySwitch; }
    void ClearPartySwitch() { m_partySwitch = SPartySwitch{}; }
    std::uint32_t GetGuestUnitSlot(std::uint32_t index) const { return index < 2 ? m_guestSlots[index] : kArmyCount; }

    static constexpr std::uint32_t kGoldDropLook = 33;
    bool AddExtraResourceId(std::uint32_t id);
    bool HasExtraResourceId(std::uint32_t id) const { return m_extraResourceIds.Contains(id); }
    bool AddRecallCandidate(std::uint32_t monsterId);
    // Any thread may append (the actor jobs among them); the list's own lock orders them.
    bool PushSummonRequest(const SSummonRequest& request);
    std::int32_t GetSummonRequestCount() const { return m_summonRequests.GetCount(); }
    SSummonRequest GetSummonRequest(std::int32_t i) const { return m_summonRequests.Get(i); }
    bool AddStuckUnit(std::uint32_t slot) { return slot < kArmyCount && m_stuckUnits.Add(slot); }
    FixedArray<std::uint32_t>& GetAllUnits() { return m_allUnits; }
    FixedArray<std::uint32_t>& GetSharedHpUnits() { return m_sharedHp; }
    // The next attack serial; the first after Init is 0.
    std::uint16_t NextAttackSerial() { return ++m_attackSerial; }
    // Posts a unit's regular call: period 10, phase from the sequence 0..9.
    std::uint32_t PostRegularCall(void (*callback)(std::uint32_t), std::uint32_t argument);

    // The crowd of the index; null above 255.
    CMob* GetMob(std::uint32_t index) { return index < CMob::kCount ? &m_mobs[index] : nullptr; }
    const CMob* GetMob(std::uint32_t index) const { return index < CMob::kCount ? &m_mobs[index] : nullptr; }
    // The wave and the spawn point of an index; null above 63.
    S_SPAWN_WAVE* GetWave(std::uint32_t index) { return index < kWaveCount ? &m_waves[index] : nullptr; }
    // Every wave back to its reset values with its own index, or stopped where it runs.
    void ResetAllWaves();
    void StopAllWaves();
    S_SPAWN_POINT* GetSpawnPointRecord(std::uint32_t index) { return index < kWaveCount ? &m_spawnPoints[index] : nullptr; }
    // The 32 battle objects and the records of the stage's 32 event gimmicks; null
    // past them.
    CBattleObject* GetBattleObject(std::uint32_t i) { return i < CBattleObject::kCount ? &m_battleObjects[i] : nullptr; }
    S_EVENT_GIMMICK_RECORD* GetEventGimmickRecord(std::uint32_t i) { return i < kEventGimmicks ? &m_eventGimmicks[i] : nullptr; }
    static constexpr std::uint32_t kEventGimmicks = 32;
    void CountActiveObject() { ++m_activeObjects; }
    std::uint32_t GetActiveObjectCount() const { return m_activeObjects; }
    CBattleMusicControl& GetMusicControl() { return m_music; }
    // Generator 0..7; null above.
    CBulletGenerator* GetBulletGenerator(std::uint32_t index) {
        return index < CBulletGenerator::kCount ? &m_bulletGenerators[index] : nullptr;
    }
    // The attack points the stage publishes.
    CBattlePointTable& GetBattlePoints() { return m_battlePoints; }
    const CBattlePointTable& GetBattlePoints() const { return m_battlePoints; }
    // The stone marker of an index; null above 31.
    CStoneMarker* GetStoneMarker(std::uint32_t index) { return index < CStoneMarker::kCount ? &m_stoneMarkers[index] : nullptr; }
    const CStoneMarker* GetStoneMarker(std::uint32_t index) const {
        return index < CStoneMarker::kCount ? &m_stoneMarkers[index] : nullptr;
    }
    SStoneMarkerCounts& GetStoneMarkerCounts() { return m_stoneCounts; }
    // The move list a destination move carries is the party: its present units that no
    // player controls take the hold bits 13 and 14 while the destination is chosen, and
    // lose them when the move is made; a point 0..31 then moves the party there (the
    // controlled unit onto the point, the others around it).
    void HoldMoveListUnits();
    void MovePartyToPoint(std::int32_t point, const Vector4& position);
    const SStoneMarkerCounts& GetStoneMarkerCounts() const { return m_stoneCounts; }
    // The warp gate of an index; null above 31. Placing one raises the last index.
    CWarpGate* GetWarpGate(std::uint32_t index) { return index < CWarpGate::kCount ? &m_warpGates[index] : nullptr; }
    bool PlaceWarpGate(std::int32_t index, const Vector4& entrance, const Vector4& exit, float angle, std::uint32_t kind);
    std::int32_t GetWarpGateLastIndex() const { return m_warpGateLast; }
    // The squad's two spawner counters (A, B), as a wave keeps its own; null above 31.
    std::int32_t* GetSquadCounters(std::uint32_t squad) { return squad < 32 ? m_squadCounters[squad] : nullptr; }
    // The next slot the rotating spawn search tries (64..463).
    std::uint32_t GetSpawnCursor() const { return m_spawnCursor; }
    void SetSpawnCursor(std::uint32_t slot) { m_spawnCursor = slot >= 64 && slot < 464 ? slot : 64; }
    // The AI worker stops the battle from its own thread while the stepping thread runs
    // the step's later phases: a stop asked off the stepping thread waits here, and the
    // next step carries it out (a stop without keeping the input wins over one with).
    bool IsOffStepThread() const;
    void QueueBattleStop(bool keepInput) { m_queuedStop.fetch_or(keepInput ? 1u : 2u, std::memory_order_acq_rel); }
    bool HasQueuedBattleStop() const { return m_queuedStop.load(std::memory_order_acquire) != 0; }
    // The treasure containers of families A and B: rolled (or drawn into a random
    // battle's marked slots), or, while battle flag 18 holds, given back what they held.
    static constexpr std::uint32_t kTreasures = 32;
    void PlaceTreasures();
    void PlaceTreasuresA();
    void PlaceTreasuresB();
    void PlaceRandomTreasuresA();
    void PlaceRandomTreasuresB();
    void RestoreTreasuresA();
    void RestoreTreasuresB();
    // The first item of container i of family 0 (A) or 1 (B), and its gimmick state
    // (-1 none); null past the families.
    const CRewardItem* GetTreasureItem(std::uint32_t family, std::uint32_t i) const {
        return i < kTreasures && family < 2 ? &(family == 0 ? m_treasuresA : m_treasuresB)[i] : nullptr;
    }
    std::int32_t GetTreasureState(std::uint32_t family, std::uint32_t i) const {
        return i < kTreasures && family < 2 ? (family == 0 ? m_treasureStatesA : m_treasureStatesB)[i] : -1;
    }
    // The scene's phases: the set-up on the background-read thread (stopping early
    // when the reads are cancelled or the program quits), the battle start, and the
    // retry's reset of what the step keeps.
    void Setup();
    // The models the field may show besides its units': the gold's look 33 joins the
    // extra ids and each extra id's item model is asked of the actor resource loader,
    // which loads them with the battle's base resources. The unit types themselves are
    // requested by the scene's loading step, which loads them at once.
    void RequestBattleResources();
    void OnBattleStart();
    void Restart();
    // The retry's clean slate: every unit, actor entry, crowd and generator back to its
    // reset, the sides' lists and the unit grid emptied, the counts and contact cleared.
    void ResetWorldForRestart();
    // The cells' per-area values back to 60 (none) and the areas' links to their base
    // states, as the stage had them.
    void ResetAllCellAreaValues();
    // Side 0 hostile to side 1 and side 1 to side 0.
    void SetSideHostility();
    // The scenario's starting units in their own slots, the leader and the extra party
    // members beside it; the set-up and the retry both place them.
    void PlaceStartingUnits();
    std::uint32_t GetPartyMemberCount() const { return m_partyCount; }
    // Spawn point i takes record i of the scenario's spawn-point table while that names
    // an anchor; respawn point i its stage anchor while scenario table 9 lists it.
    void SetUpSpawnPoints();
    void SetUpRespawnPoints();
    static constexpr std::uint32_t kRespawnPoints = 32;
    const SRespawnPoint* GetRespawnPoint(std::uint32_t index) const {
        return index < kRespawnPoints ? &m_respawnPoints[index] : nullptr;
    }
    SRespawnPoint* GetRespawnPoint(std::uint32_t index) { return index < kRespawnPoints ? &m_respawnPoints[index] : nullptr; }
    // Units of the field that no player controls stop (flags 13 and 14) and go again.
    void FreezeNonPlayerUnits();
    void UnfreezeNonPlayerUnits(std::uint32_t point, const Vector4* position);
    // The party's first meeting with the other side: the contact flag follows every
    // step, the first contact is spoken once.
    bool IsInContact() const { return m_contact != 0; }
    bool HadFirstContact() const { return m_firstContact != 0; }
    // Enemy monsters standing outside the player's held areas, counted after the stuck
    // units are handled.
    std::uint32_t GetOutsideEnemyCount() const { return m_outsideEnemies; }
    // The step's checks, in their places of Update: the party's contact, the stuck units
    // (one to three of them; a full list is the owner's to sort out) and scenario 190's
    // watch over area 7.
    void CheckContact();
    void UpdateStuckUnits();
    void UpdateScenario190();
    // The steps that follow count their phases' time into the profile; null stops it.
    void SetStepProfile(SBattleStepProfile* profile) { m_stepProfile = profile; }
    // The unit grid made again over the field's held and contested areas (the whole
    // field without one) with every active unit on the field.
    void RebuildUnitGrid();
    // Kind 1, 2 or 3 for every area of the group's list; false for a group above 31.
    bool SetAreaGroupKind(std::uint32_t group, std::uint8_t kind);
    // The stones (while the story shows them, or in scenario 69) and the gates of the
    // scenario's enabled records at the stage table's points, off until their area
    // is taken.
    void PlaceStoneMarkers();
    void PlaceWarpGates();
    // Every stone emptied with the shared counts, every gate with the last index.
    void ResetStoneMarkers();
    void ResetWarpGates();
    // At the battle's start the stones already activated (or available) stand with their
    // effects.
    void SpawnActivatedStoneObjects();
    // The markers and gates of an area follow its change of hands.
    void ApplyAreaTaken(std::uint32_t area, bool taken);
    void ApplyAreaLost(std::uint32_t area, bool taken);
    // The areas' cell lists from the field cells, as runs of the shared pool; areas
    // past the pool's end get what is left (logged once).
    void BuildAreaCellLists();
    // The battle step's unit part: every slot's unit update, then the frame count.
    void UpdateUnits();
    // One battle step of the whole world, after the unit step, the AI pre-update and
    // the camera: party control, summons, waves, units, players, music, spawn points,
    // stones, crowds, generators. Nothing but the frame count while the environment's
    // bit 51 or 52 holds; the suspended update only while bit 20 does.
    void Update();
    // Units whose actor stands, counted at the start of the step's unit part.
    std::uint32_t GetActorUnitCount() const { return m_actorUnitCount; }
    std::uint32_t GetFrameCounter() const { return m_frameCounter; }
    // The gimmick flag word the gimmick packs write, bit number mod 32.
    std::uint32_t GetGimmickFlags() const { return m_gimmickFlags; }
    void SetGimmickFlag(std::uint32_t bit, bool on) {
        const std::uint32_t mask = 1u << (bit & 31u);
        m_gimmickFlags = on ? (m_gimmickFlags | mask) : (m_gimmickFlags & ~mask);
    }
    // Units per role class 0..2, counted at placement and dropped as they leave.
    std::uint16_t GetRoleCount(std::uint32_t roleClass) const { return roleClass < 3 ? m_roleCounts[roleClass] : 0; }
    void ChangeRoleCount(std::uint32_t roleClass, std::int32_t delta) {
        if (roleClass >= 3) return;
        const std::int32_t next = m_roleCounts[roleClass] + delta;
        m_roleCounts[roleClass] = static_cast<std::uint16_t>(next < 0 ? 0 : (next > 0xFFFF ? 0xFFFF : next));
    }
    // The role-4 units standing (up at placement) and fallen (one moves to the other at
    // a defeat).
    std::uint16_t GetRole4Standing() const { return m_role4Counters[0]; }
    std::uint16_t GetRole4Fallen() const { return m_role4Counters[1]; }
    void UpdateRole4Counter(bool defeated) {
        if (!defeated) {
            if (m_role4Counters[0] < 0xFFFF) ++m_role4Counters[0];
            return;
        }
        if (m_role4Counters[0] > 0) --m_role4Counters[0];
        if (m_role4Counters[1] < 0xFFFF) ++m_role4Counters[1];
    }

    // --- the world's accessors by index: null or none out of range ---
    static constexpr std::uint32_t kFirstCharacterSlot = 488;
    static constexpr std::uint32_t kCharacters = 16;
    static constexpr std::uint32_t kCounters = 32;
    static constexpr std::uint32_t kTableEntries = 100;
    // Character i (0..15) stands in unit slot 488 + i.
    CArmy* GetCharacterArmy(std::uint32_t character) {
        return character < kCharacters ? &m_armies[kFirstCharacterSlot + character] : nullptr;
    }
    // The side of player 0, or of player i (0..1), by the player manager's side index.
    S_BATTLE_SIDE* GetPlayerSide(std::uint32_t player);
    S_BATTLE_SIDE* GetCurrentPlayerSide() { return GetPlayerSide(0); }
    // The actor entry of player i's actor, when it is below 316.
    CBattleActorEntry* GetPlayerActorEntry(std::uint32_t player);
    CBattleActorEntry* GetCurrentPlayerActorEntry() { return GetPlayerActorEntry(0); }
    // A slot below 536 joins the shared-HP list while it has room.
    bool AddToSharedHp(std::uint32_t slot) { return slot < kArmyCount && m_sharedHp.Add(slot); }
    // A held-back unit takes part: its held bit 1 off, on its side's list and in the unit
    // grid, its AI started when it is not running.
    void ActivateUnit(std::uint32_t slot);
    // A fallen unit's loss counted against its wave (finished once stopped with every
    // placed unit down), and the spawn point a guardian guarded closed (state 2).
    void CountGroupLoss(const CArmy& unit);
    // The first shared-HP unit; null for an empty list.
    CArmy* GetFirstSharedHpArmy() { return GetArmyOrNull(m_sharedHp.Get(0)); }
    // The 32 signed counters (reads past 31 answer 0) and the 100-entry table.
    std::int32_t GetCounter(std::uint32_t i) const { return i < kCounters ? m_counters[i] : 0; }
    void DecrementCounter(std::uint32_t i) {
        if (i < kCounters && m_counters[i] > INT32_MIN) --m_counters[i];
    }
    void SetCounter(std::uint32_t i, std::int32_t value) {
        if (i < kCounters) m_counters[i] = value;
    }
    std::int32_t GetTableEntry(std::uint32_t i) const { return i < kTableEntries ? m_tableEntries[i] : 0; }
    void SetTableEntry(std::uint32_t i, std::int32_t value) {
        if (i < kTableEntries) m_tableEntries[i] = value;
    }
    // The battle runs: its state word is 1, 2 or 3.
    std::uint32_t GetStateWord() const { return m_stateWord; }
    void SetStateWord(std::uint32_t state) { m_stateWord = state; }
    bool IsBattleRunning() const { return m_stateWord >= 1 && m_stateWord <= 3; }

    const CUnitType* GetActorUnitType(std::uint32_t actor) const override {
        const CArmy* army = GetActorArmy(actor);
        return army != nullptr ? army->GetUnitType() : nullptr;
    }

private:
    static inline CBattle* s_instance = nullptr;
    static inline bool s_created = false;

    void ResetTables();
    void CountActorUnits();
    void ApplyAreaToStoneMarkers(std::uint32_t area, bool taken);
    void ApplyAreaToWarpGates(std::uint32_t area, bool taken);
    // The lists alone; true when an area of state 5 exists.
    bool ListAreaCells();
    void RollTreasure(std::uint32_t family, std::uint32_t i, std::int32_t tableId);
    void PlaceTreasuresOf(std::uint32_t family);
    void PlaceRandomTreasuresOf(std::uint32_t family);
    void RestoreTreasuresOf(std::uint32_t family);
    void RunSummonRequests();
    void ApplyAreaToArms(std::uint32_t area, bool taken);
    void ApplyAreaToSpawnPoints(std::uint32_t area, bool taken);
    void PlacePartyMembers(std::uint32_t leaderSlot);

    CPackedContainer m_scenario;
    std::uint8_t* m_scenarioBuffer = nullptr;
    S_SCENARIO_OBJECTS m_objects;
    std::uint8_t m_areaGroups[kAreaGroupTableSize] = {};
    S_BATTLE_SIDE m_sides[kSideCount];
    CArmy m_armies[kArmyCount];
    CBattleActorEntry m_actorEntries[kActorCount];
    S_BATTLE_AREA m_areas[kAreaCount];
    SFieldCell m_cells[field::kCells * field::kCells];
    CUnitGrid m_unitGrid;
    std::uint32_t m_partyCount = 0;
    SPartySwitch m_partySwitch;
    std::uint32_t m_partySlots[kPartySize] = {kArmyCount, kArmyCount, kArmyCount, kArmyCount};
    std::uint32_t m_familySlots[100] = {};
    std::uint32_t m_guestSlots[2] = {kArmyCount, kArmyCount};
    std::uint16_t m_cellPool[kCellPoolSize] = {};
    std::uint32_t m_callSequence = 0;
    std::uint16_t m_attackSerial = 0xFFFF;
    std::uint32_t m_frameCounter = 0;
    std::uint32_t m_gimmickFlags = 0;
    std::uint32_t m_actorUnitCount = 0;
    std::uint32_t m_spawnCursor = 64;
    std::uint16_t m_roleCounts[3] = {};
    std::uint16_t m_role4Counters[2] = {};
    CMob m_mobs[CMob::kCount];
    S_SPAWN_WAVE m_waves[kWaveCount];
    S_SPAWN_POINT m_spawnPoints[kWaveCount];
    CBattleObject m_battleObjects[CBattleObject::kCount];
    S_EVENT_GIMMICK_RECORD m_eventGimmicks[kEventGimmicks];
    std::uint32_t m_activeObjects = 0;
    CStoneMarker m_stoneMarkers[CStoneMarker::kCount];
    CBattleMusicControl m_music;
    SStoneMarkerCounts m_stoneCounts;
    CRewardItem m_treasuresA[kTreasures] = {};
    CRewardItem m_treasuresB[kTreasures] = {};
    std::int32_t m_treasureStatesA[kTreasures] = {};
    std::int32_t m_treasureStatesB[kTreasures] = {};
    SRespawnPoint m_respawnPoints[kRespawnPoints];
    SBattleStepProfile* m_stepProfile = nullptr;
    std::uint8_t m_contact = 0;
    std::uint8_t m_firstContact = 0;
    std::uint32_t m_outsideEnemies = 0;
    CWarpGate m_warpGates[CWarpGate::kCount];
    std::int32_t m_warpGateLast = -1;
    CBulletGenerator m_bulletGenerators[CBulletGenerator::kCount];
    CBattlePointTable m_battlePoints;
    std::int32_t m_squadCounters[32][2] = {};
    std::uint32_t m_groupStates[kGroupCount] = {};
    FixedArray<std::uint32_t> m_allUnits{kArmyCount};
    std::uint32_t m_allUnitStorage[kArmyCount] = {};
    FixedArray<std::uint32_t> m_stuckUnits{kArmyCount};
    std::uint32_t m_stuckStorage[kStuckUnits] = {};
    FixedArray<std::uint32_t> m_sharedHp{kArmyCount};
    std::uint32_t m_sharedHpStorage[kSharedHpUnits] = {};
    FixedArray<std::uint32_t> m_extraResourceIds{0xFFFFFFFFu};
    std::uint32_t m_extraStorage[kExtraResourceIds] = {};
    FixedArray<std::uint32_t> m_recallCandidates{0xFFFFFFFFu};
    std::uint32_t m_recallStorage[kRecallCandidates] = {};
    FixedArray<SSummonRequest> m_summonRequests{SSummonRequest{}};
    SSummonRequest m_summonStorage[kSummonRequests] = {};
    std::mutex m_summonLock;
    std::int32_t m_counters[kCounters] = {};
    std::int32_t m_tableEntries[kTableEntries] = {};
    std::uint32_t m_stateWord = 0;
    // The thread the steps run on (0 before the first) and the queued stop's bits.
    std::atomic<std::uint32_t> m_stepThread{0};
    std::atomic<std::uint32_t> m_queuedStop{0};
};
