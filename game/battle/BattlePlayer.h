#pragma once
// One player seat's record: which unit the person controls and what belongs to the
// person rather than the unit (target, warp and rescue states, statistics, the items
// collected in this battle), and at the end the summary and the commit into the save.
#include "engine/math/MathTypes.h"
#include "game/battle/AllyRoster.h"
#include "game/battle/UnitTimer.h"
#include "game/data/BagItem.h"
#include "game/data/BattleTally.h"
#include "game/data/RewardItem.h"

#include <cstdint>

class CArmy;

// What the result display and the character menus show of one player's battle: the
// gains built from the experience counters and the collected items.
struct SBattleResultSummary {
    static constexpr std::uint32_t kEntries = 255;

    std::uint32_t ownGold;
    std::uint32_t partyExperience[4];
    std::uint32_t money;           // 0..999,999
    std::uint32_t experienceItems; // 0..9,999,999
    std::uint32_t secondCurrency;  // 0..999
    CBagItem weapons[kEntries];
    CBagItem guards[kEntries];
    CBagItem items[kEntries];
    CBagItem accessories[kEntries];
    std::int32_t recipes[kEntries]; // -1 after the last

    // Header words 0, every bag item empty, every recipe -1.
    void Clear();
};

class CBattlePlayer {
public:
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr std::uint32_t kNoActor = 316;
    static constexpr std::uint32_t kCollectedItems = 255;
    static constexpr std::uint32_t kRespawnPoints = 5;
    static constexpr std::uint32_t kPartyUnits = 4;
    static constexpr std::int32_t kRescueCoolDown = 3600;
    // The turning scan and the auto target look this far from the player's unit.
    static constexpr float kTargetRange = 4000.0f;

    enum StateBit : std::uint16_t {
        kCallAlly = 0,
        kUseCommand = 1,
        kWipeOut = 2,
        kWarpingOut = 3,
        kWarpArrival = 4,
        kWarpEnd = 5,
        kTargetLocked = 6,
        kRescueRunning = 7,
        kAction18Reported = 8,
    };

    CBattlePlayer() { Construct(); }

    // Only with a battle environment; Restart keeps the index, the experience and the
    // stone flags, and resets the statistics the restart's way.
    void Prepare(std::uint32_t index);
    void Restart();
    void Term();
    // One battle step for the seat.
    void Update();
    bool TakesPart() const { return m_playerIndex == 0 || m_playerIndex == 1; }
    std::int32_t GetPlayerIndex() const { return m_playerIndex; }

    // The actor's position while its entry holds a unit, else the unit's while it is
    // active and on a side, else the origin.
    Vector4 GetPosition() const;
    float GetYaw() const;
    CArmy* GetUnit() const;

    std::int32_t GetSide() const { return m_side; }
    void SetSide(std::int32_t side) {
        if (side <= 2) m_side = side;
    }
    std::uint32_t GetUnitSlot() const { return m_unitSlot; }
    void SetUnitSlot(std::uint32_t slot) {
        if (slot <= kNoSlot) m_unitSlot = slot;
    }
    std::uint32_t GetActorIndex() const { return m_actorIndex; }
    void SetActorIndex(std::uint32_t actor) {
        if (actor <= kNoActor) m_actorIndex = actor;
    }
    std::uint32_t GetLockedActor() const { return m_lockedActor; }
    void SetLockedActor(std::uint32_t actor) { m_lockedActor = actor; }
    std::int32_t GetWatchedPoint() const { return m_watchedPoint; }
    void SetWatchedPoint(std::int32_t point) { m_watchedPoint = point; }
    std::uint32_t GetNearerSide() const { return m_nearerSide; }
    void SetNearerSide(std::uint32_t side) { m_nearerSide = side; }

    std::uint16_t GetStateBits() const { return m_stateBits; }
    void SetStateBit(std::uint16_t bit, bool on);
    bool TestStateBit(std::uint16_t bit) const { return bit < 16 && (m_stateBits >> bit & 1u) != 0; }
    bool IsInSpecialState() const { return (m_stateBits & 0x38u) != 0; }
    bool IsWarpingOut() const { return TestStateBit(kWarpingOut); }
    bool IsWarpEnd() const { return TestStateBit(kWarpEnd); }

    // False (the target kept) while the battle is stopped (flag 8).
    bool ClearTarget();
    bool HasTarget() const { return m_targetSlot < kNoSlot; }
    std::uint32_t GetTargetSlot() const { return m_targetSlot; }
    std::uint32_t GetPreviousTargetSlot() const { return m_previousTargetSlot; }
    bool IsTargetScanReady() const { return m_targetScanReady != 0; }
    void LockTarget(std::uint32_t slot);
    void UnlockTarget();
    // The target step: the stick's turn value v (127 minus its horizontal value).
    void SelectNextTarget(std::int32_t stickTurn);
    // The unit of the opposite side the stick turns to from the current target (v above
    // 0 turns one way, below the other); 536 for none.
    std::uint32_t FindTurnTarget(std::int32_t stickTurn) const;
    // The best target of the opposite side by the view, distance and priority; 536.
    std::uint32_t PickAutoTarget(bool any) const;
    bool AutoSelectTarget();

    // The gauge's release asked by pad 0's button word (bit 3 without bit 35) for a unit
    // standing free with a full gauge: unit flag 46.
    void UpdateGaugeRequest(std::uint64_t buttons);

    std::int32_t GetPartySizeValue() const { return m_partySizeValue; }
    bool IncreasePartySizeValue();
    bool DecreasePartySizeValue();

    void CountCombo();
    void ResetCombo() { m_comboCount = 0; }
    std::uint32_t GetComboCount() const { return m_comboCount; }
    std::uint32_t GetBestCombo() const { return m_bestCombo; }
    // Count + 1 (capped 9999); monsters 54, 24 and 44 of kind 1 or 2 unlock their trophy.
    void CountDefeat(const CArmy* defeated);
    std::uint16_t GetDefeatCount() const { return m_defeatCount; }

    void AddGold(std::int32_t amount);
    std::int32_t GetOwnGold() const { return m_ownGold; }
    void AddExperience(std::int32_t amount, std::uint32_t sourceSlot);
    std::uint32_t GetPartyExperience(std::uint32_t partySlot) const { return partySlot < 4 ? m_experience[partySlot] : 0; }
    std::uint32_t GetTotalExperience() const { return m_totalExperience; }

    // Nothing while the scenario's trait bit 3 holds; false for a full list in a
    // combat scene.
    bool AddCollectedItem(const CRewardItem& item);
    std::uint32_t GetCollectedCount() const { return m_collectedCount; }
    const CRewardItem* GetCollectedItem(std::uint32_t i) const { return i < m_collectedCount ? &m_collected[i] : nullptr; }
    CRewardItem* GetCollectedItem(std::uint32_t i) { return i < m_collectedCount ? &m_collected[i] : nullptr; }

    // The allies recruited in this battle and the quick commands: an ally joins within
    // the roster's cost budget; a call brings the current ally next to the unit.
    bool AddAlly(std::uint32_t monsterId, std::uint32_t variant) { return m_allies.Add(monsterId, variant); }
    bool CallAlly(std::uint32_t nearUnitSlot) { return m_allies.CallCurrent(nearUnitSlot); }
    CAllyRoster& GetAllyRoster() { return m_allies; }
    CCommandPalette& GetCommandPalette() { return m_palette; }

    // The enabled respawn points of an area join the list (never twice its first; a
    // full list gives up its last). The place to come back at: the first listed point
    // on held ground, else the leader's placement, else where the unit stands.
    void AddRespawnCandidates(std::uint32_t area);
    std::uint32_t GetRespawnPointCount() const { return m_respawnCount; }
    std::int32_t GetRespawnPointEntry(std::uint32_t i) const;
    bool GetRespawnPosition(Vector4* out, float* angle) const;

    bool HasPartyUnit(std::uint32_t slot) const;
    bool AttachUnit(std::uint32_t slot);
    void SwitchToUnit(std::uint32_t slot);

    std::uint8_t GetContainerFlag(std::uint32_t i) const { return i < 32 ? m_containerFlags[i] : 0; }
    // Container i's flag, set by its gimmick; in a scenario of kind 4 or 7 opening the
    // container whose record is rolled only ends the scene's input.
    void SetPointFlag(std::uint32_t index, std::uint8_t value);
    // The stage group the player's last hit landed on (-1 none), with no actor (316).
    void SetLastHitTarget(std::int32_t groupIndex) {
        m_lastHitGroup = groupIndex;
        m_lastHitActor = kNoActor;
    }
    std::int32_t GetLastHitGroup() const { return m_lastHitGroup; }
    std::uint32_t GetLastHitActor() const { return m_lastHitActor; }
    std::uint8_t GetStoneFlag(std::uint32_t i) const { return i < 32 ? m_stoneFlags[i] : 0; }
    void SetStoneFlag(std::uint32_t i) {
        if (i < 32) m_stoneFlags[i] = 1;
    }

    // The warp out through a gate: refused in a warp, for a unit that is down, or while
    // the battle's state forbids it.
    bool CanStartWarp() const;
    bool StartWarp(std::uint32_t gate);
    std::int32_t GetWarpGate() const { return m_warpGate; }

    // The rescue cool-down left in frames, and the cool-down a rescue starts.
    std::int32_t GetRescueCoolDown() const { return m_rescueCoolDown[0]; }
    static std::int32_t RescueCoolDownFor(bool hasBonusSet, std::int32_t bonus87);

    // The end of the battle: the statistics at the decided result, the summary and the
    // commit into the save data.
    bool RecordBattleResult();
    const SBattleTally& GetStatistics() const { return m_statistics; }
    SBattleTally& GetStatistics() { return m_statistics; }
    void BuildResultSummary(SBattleResultSummary* summary) const;
    void CommitToSaveData();
    bool GrantBonusItem();

private:
    void Construct();
    // Prepare's work; a restart keeps what the seat carries through a retry.
    void Reset(bool restart);
    void ResetStatistics(bool restart);
    void UpdatePendingRequests();
    void UpdateWarp(float seconds);
    void UpdateWipeOut();
    void UpdateRescue();
    void UpdateEndSequence(float seconds);
    void UpdateRescuePulse(float seconds);
    void UpdateAction18();
    std::uint32_t OppositeSide() const { return m_side == 0 ? 1u : 0u; }
    bool IsLostBattle() const;

    std::uint16_t m_stateBits = 0;
    std::int32_t m_playerIndex = -1;
    std::int32_t m_side = -1;
    std::uint32_t m_unitSlot = kNoSlot;
    std::uint32_t m_actorIndex = kNoActor;
    std::int32_t m_ownGold = 0;
    std::uint32_t m_experience[4] = {};
    std::uint32_t m_totalExperience = 0;
    std::uint8_t m_containerFlags[32] = {};
    std::uint8_t m_stoneFlags[32] = {};
    std::uint32_t m_comboCount = 0;
    std::uint32_t m_bestCombo = 0;
    std::uint16_t m_defeatCount = 0;
    std::uint32_t m_lockedActor = kNoActor;
    std::int32_t m_watchedPoint = -1;
    std::uint32_t m_targetSlot = kNoSlot;
    std::int32_t m_lastHitGroup = -1;
    std::uint32_t m_lastHitActor = kNoActor;
    std::uint32_t m_previousTargetSlot = kNoSlot;
    std::uint32_t m_targetScanReady = 1;
    std::int32_t m_partySizeValue = 0;
    std::uint32_t m_nearerSide = 0;
    std::uint32_t m_scanSlot = 0;
    std::uint32_t m_nearestSlots[2] = {kNoSlot, kNoSlot};
    // {current, minimum, maximum}.
    std::int32_t m_rescueCoolDown[3] = {0, 0, kRescueCoolDown};
    std::int32_t m_warpGate = -1;
    SUnitTimer m_rescueTimer;
    SUnitTimer m_warpTimer;
    SUnitTimer m_endTimer;
    std::uint8_t m_endSequenceFlag = 0;
    CRewardItem m_collected[kCollectedItems];
    std::uint32_t m_collectedCount = 0;
    std::uint32_t m_respawnPoints[kRespawnPoints] = {};
    std::uint32_t m_respawnCount = 0;
    std::uint32_t m_partyUnits[kPartyUnits] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    std::uint32_t m_partyUnitCount = 0;
    CAllyRoster m_allies;
    CCommandPalette m_palette;
    SBattleTally m_statistics;

    friend class CPlayerManager;
};
