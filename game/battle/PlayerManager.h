#pragma once
// The player manager: the two seat records (player 0 the local player), how many take
// part and which party slot each one controls, with the battle's party records.
#include "engine/math/MathTypes.h"
#include "game/battle/BattlePlayer.h"
#include "game/data/RewardItem.h"
#include "game/main/Singleton.h"

#include <cstdint>

// Created with the battle's managers and destroyed by its teardown.
class CPlayerManager : public ISingleton<CPlayerManager> {
public:
    static constexpr std::uint32_t kPlayers = 2;
    static constexpr std::uint8_t kNoPartySlot = 0xFF;


    std::uint32_t GetPlayerCount() const { return m_count; }
    // Records 0 and 1; null for another index.
    CBattlePlayer* GetPlayer(std::uint32_t player) { return player < kPlayers ? &m_players[player] : nullptr; }
    const CBattlePlayer* GetPlayer(std::uint32_t player) const { return player < kPlayers ? &m_players[player] : nullptr; }

    // The set-up's started value (1, or 2 for two seats) of records are prepared.
    void Prepare();
    void Restart();
    void Term();
    // Each counted seat's locked actor, watched point and step, then (unless the
    // battle is stopped) one unit of each seat's proximity scan.
    void Update();
    // Each counted seat gets its unit's actor from the change-unit control.
    void OnBattleStart();
    bool IsOtherFaction(std::uint32_t player, std::int32_t faction) const;
    // The counted player nearest in x and z; -1 without players.
    std::int32_t FindNearestPlayer(const Vector4& point) const;
    void LockActor(std::uint32_t actor, std::uint32_t value);
    void UnlockActor(std::uint32_t actor);
    void SetWatchedPoint(std::uint32_t player, std::uint32_t point);
    // The first player whose party unit list holds the slot; -1 or null.
    std::int32_t FindPlayerOfListedUnit(std::uint32_t slot) const;
    CBattlePlayer* GetPlayerOfListedUnit(std::uint32_t slot);

    // Defeats credited to the player.
    void CountDefeat(std::uint32_t player, const CArmy* defeated) {
        if (player < kPlayers) m_players[player].CountDefeat(defeated);
    }
    std::uint32_t GetDefeatCount(std::uint32_t player) const { return player < kPlayers ? m_players[player].GetDefeatCount() : 0; }
    // The side the player fights on; -1 until set.
    std::int32_t GetSideIndex(std::uint32_t player) const { return player < kPlayers ? m_players[player].m_side : -1; }
    void SetSideIndex(std::uint32_t player, std::int32_t side) {
        if (player < kPlayers) m_players[player].m_side = side;
    }
    void SetPlayer(std::uint32_t player, std::uint8_t partySlot, std::uint32_t actorIndex) {
        if (player >= kPlayers) return;
        m_partySlots[player] = partySlot;
        m_players[player].m_actorIndex = actorIndex;
        if (m_count < player + 1) m_count = player + 1;
    }
    // The player 0 or 1 controlling the party slot, or -1. A player given no slot of
    // its own controls the one the unit-type table names for it (the party's switch).
    std::int32_t GetControllingPlayer(std::uint8_t partySlot) const;
    std::uint32_t GetPlayerUnitId(std::uint32_t player) const { return player < m_count ? m_players[player].m_actorIndex : 316; }
    // The actor index the player's record keeps for its unit (316 none).
    void SetPlayerUnitId(std::uint32_t player, std::uint32_t actorIndex) {
        if (player < m_count) m_players[player].m_actorIndex = actorIndex;
    }
    // The two army fields of a player's record (536 none): the first is the record's
    // controlled unit slot.
    void SetPlayerArmies(std::uint32_t player, std::uint32_t first, std::uint32_t second) {
        if (player >= kPlayers) return;
        m_players[player].m_unitSlot = first;
        m_secondArmies[player] = second;
    }
    std::uint32_t GetPlayerArmy(std::uint32_t player, std::uint32_t field) const {
        if (player >= kPlayers || field >= 2) return 536;
        return field == 0 ? m_players[player].m_unitSlot : m_secondArmies[player];
    }

    // The place a player's record keeps (where the player returns to) and its value.
    void SetPlayerPlace(std::uint32_t player, const Vector4& position, std::int32_t value) {
        if (player >= kPlayers) return;
        m_positions[player] = position;
        m_values[player] = value;
    }
    const Vector4& GetPlayerPosition(std::uint32_t player) const { return m_positions[player < kPlayers ? player : 0]; }
    std::int32_t GetPlayerValue(std::uint32_t player) const { return player < kPlayers ? m_values[player] : 0; }
    // The player (0 or 1) whose record holds the army slot as its first army; -1 none.
    std::int32_t FindPlayerOfArmy(std::uint32_t armySlot) const {
        for (std::uint32_t p = 0; p < m_count; ++p) {
            if (armySlot < 536 && m_players[p].m_unitSlot == armySlot) return static_cast<std::int32_t>(p);
        }
        return -1;
    }

    // The battle's records of the players: deaths of the party and of each player's
    // unit, the defeats of each monster id, the experience and money the party gained,
    // and the revivals (the party size value counts those still allowed).
    void CountPartyDeath() { ++m_partyDeaths; }
    std::uint32_t GetPartyDeaths() const { return m_partyDeaths; }
    void CountPlayerDeath(std::uint32_t player) {
        if (player < kPlayers) ++m_playerDeaths[player];
    }
    std::uint32_t GetPlayerDeaths(std::uint32_t player) const { return player < kPlayers ? m_playerDeaths[player] : 0; }
    void CountMonsterDefeat(std::uint32_t monsterId) {
        if (monsterId < kMonsterIds && m_monsterDefeats[monsterId] < 9999) ++m_monsterDefeats[monsterId];
    }
    std::uint32_t GetMonsterDefeats(std::uint32_t monsterId) const {
        return monsterId < kMonsterIds ? m_monsterDefeats[monsterId] : 0;
    }
    // A battle's gains go to the player whose party holds the credited unit (the first
    // player for a unit no player controls): its own counters are what the result pages
    // and the save commit read.
    void AddExperience(std::int32_t amount, std::uint32_t creditedSlot);
    void AddGold(std::int32_t amount, std::uint32_t creditedSlot);
    std::uint32_t GetCreditedPlayer(std::uint32_t creditedSlot) const;
    std::int32_t GetRevivalsAllowed() const { return m_revivalsAllowed; }
    void SetRevivalsAllowed(std::int32_t count) { m_revivalsAllowed = count; }
    void CountRevival() {
        if (m_revivalsAllowed > 0) --m_revivalsAllowed;
    }
    void CountRevivalDone() { ++m_revivals; }
    // A player's counter that conditions raise (9 at most), and a value they grow by a
    // percent of itself (0..999999).
    void RaiseConditionCounter(std::uint32_t player) {
        if (player < kPlayers && m_conditionCounters[player] < 9) ++m_conditionCounters[player];
    }
    std::uint32_t GetConditionCounter(std::uint32_t player) const { return player < kPlayers ? m_conditionCounters[player] : 0; }
    void GrowConditionValue(std::uint32_t player, std::int32_t percent) {
        if (player >= kPlayers) return;
        const std::int64_t grown = m_conditionValues[player] + static_cast<std::int64_t>(m_conditionValues[player]) * percent / 100;
        m_conditionValues[player] = static_cast<std::int32_t>(grown < 0 ? 0 : (grown > 999999 ? 999999 : grown));
    }
    void SetConditionValue(std::uint32_t player, std::int32_t value) {
        if (player < kPlayers) m_conditionValues[player] = value < 0 ? 0 : (value > 999999 ? 999999 : value);
    }
    std::int32_t GetConditionValue(std::uint32_t player) const { return player < kPlayers ? m_conditionValues[player] : 0; }
    std::uint32_t GetRevivals() const { return m_revivals; }
    // Bit 0..15 of a player record's state word.
    void SetStateBit(std::uint32_t player, std::uint32_t bit, bool on) {
        if (player < kPlayers && bit < 16) m_players[player].SetStateBit(static_cast<std::uint16_t>(bit), on);
    }
    std::uint16_t GetStateWord(std::uint32_t player) const { return player < kPlayers ? m_players[player].GetStateBits() : 0; }

    // The rewards a player collected in battle, committed to the save data at its end.
    static constexpr std::uint32_t kCollectedItems = CBattlePlayer::kCollectedItems;
    std::uint32_t GetCollectedCount(std::uint32_t player) const { return player < kPlayers ? m_players[player].GetCollectedCount() : 0; }
    // Null past the count.
    const CRewardItem* GetCollectedItem(std::uint32_t player, std::uint32_t i) const {
        return player < kPlayers ? m_players[player].GetCollectedItem(i) : nullptr;
    }

private:
    static constexpr std::uint32_t kMonsterIds = 200;

    std::uint32_t m_partyDeaths = 0;
    std::uint32_t m_conditionCounters[kPlayers] = {0, 0};
    std::int32_t m_conditionValues[kPlayers] = {0, 0};
    std::uint32_t m_playerDeaths[kPlayers] = {0, 0};
    std::uint16_t m_monsterDefeats[kMonsterIds] = {};
    std::int32_t m_revivalsAllowed = 0;
    std::uint32_t m_revivals = 0;
    void CheckLockedActor(CBattlePlayer& player);
    void CheckWatchedPoint(CBattlePlayer& player);
    void ScanProximity(CBattlePlayer& player);

    CBattlePlayer m_players[kPlayers];
    std::uint32_t m_count = 0;
    std::uint8_t m_partySlots[kPlayers] = {kNoPartySlot, kNoPartySlot};
    std::uint32_t m_secondArmies[kPlayers] = {536, 536};
    Vector4 m_positions[kPlayers] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    std::int32_t m_values[kPlayers] = {0, 0};
};
