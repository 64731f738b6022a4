// A battle unit's counters and the records it is named and warped by: its display name,
// its AI value by role, the warp to a stone marker, the combo, break and attack size.
#include "game/action/core/UnitQueries.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/MonsterNames.h"
#include "game/battle/UnitRuleWords.h"
#include "game/battle/UnitTypes.h"
#include "game/data/AlgoFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/PersonalData.h"

#include <cstring>

namespace {

// A longer text is cut to leave room for the terminator: 10 characters into a buffer of 8 keep 7.
// Null text writes an empty string, and a null or zero-sized buffer is left alone.
void CopyDisplayText(char* buffer, std::uint32_t size, const char* text) {
    if (buffer == nullptr || size == 0) return;
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const std::size_t kept = length < size - 1 ? length : size - 1;
    if (kept > 0) std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
}

} // namespace

std::int32_t CArmy::GetAlgoValueForRole() const {
    const std::int32_t roleClass = GetRoleClass();
    const auto* type = dynamic_cast<const CBattleUnitType*>(m_unitType);
    const CAlgoFixData* record = type != nullptr ? type->GetAlgoFixData() : nullptr;
    // The class indexes a table, so -1 from GetRoleClass has to be stopped here.
    if (roleClass < 0 || roleClass > 2 || record == nullptr) return -1;
    return record->stanceBehaviour[roleClass];
}

// Allied monsters, known by slots 464..487 or flag 29, get a text made from their monster id and a
// name line kept per slot; other units show their type's name.
void CArmy::GetDisplayName(char* buffer, std::uint32_t size) const {
    const auto* type = dynamic_cast<const CBattleUnitType*>(m_unitType);
    if (type == nullptr) {
        CopyDisplayText(buffer, size, "");
        return;
    }
    const bool allySlot = (m_slot >= 464 && m_slot <= 487) || (GetFlags() & (1ull << 29)) != 0;
    const std::int16_t monster = static_cast<std::int16_t>(m_key.id);
    if (allySlot && type->GetMonsterRecord() != nullptr && monster >= 0) {
        CMonsterNameManager& names = CMonsterNameManager::Get();
        std::int32_t line = names.GetName(m_slot);
        // A slot without a valid line is given one on first use, so asking for the name can change
        // the name manager. This happens before the buffer is checked.
        if (line < 0 || line >= CMonsterNameManager::kNames) line = names.AssignName(m_slot);
        if (buffer == nullptr || size == 0) return;
        // If no line could be assigned, the caller still gets an empty string.
        buffer[0] = '\0';
        if (line >= 0)
            GameTextSet().FormatAllyMonsterText(buffer, size, static_cast<std::uint32_t>(monster), static_cast<std::uint32_t>(line));
        return;
    }
    CopyDisplayText(buffer, size, type->GetName());
}

// Returns false and moves nothing for an unplaced marker, a player-controlled unit or a party
// member. On success the marker is kept in m_warpPoint until another warp replaces it or EndWarp
// sets it to -1.
bool CArmy::UseWarpPoint(std::int32_t marker) {
    CBattle* world = CBattle::GetInstance();
    const CStoneMarker* record = world != nullptr && marker >= 0 ? world->GetStoneMarker(static_cast<std::uint32_t>(marker)) : nullptr;
    if (record == nullptr || !record->IsPlaced() || IsPlayerControlled() || IsPartyMember()) return false;
    MoveUnitTo(m_slot, record->position, record->angle);
    m_warpPoint = marker;
    // The rule word counts tenths: 25 starts the timer at 2.5.
    m_timers[9].Start(static_cast<float>(UnitRuleWord(1, 7)) / 10.0f);
    return true;
}

// Makes none of UseWarpPoint's checks, so the caller decides who may pass. The gate number goes
// into the same field as a marker number.
void CArmy::WarpThroughGate(std::int32_t gate, const Vector4& exit, float angle) {
    MoveUnitTo(m_slot, exit, angle);
    m_warpPoint = gate;
    m_timers[9].Start(static_cast<float>(UnitRuleWord(1, 7)) / 10.0f);
}

void CArmy::EndWarp() {
    m_warpPoint = -1;
    m_timers[9].Stop();
}

void CArmy::AddComboHits(std::int32_t hits) {
    // The 64-bit sum lets the count stop at 0x7FFFFFFF instead of overflowing; negative hits can
    // lower it, but not below 0.
    const std::int64_t sum = static_cast<std::int64_t>(m_comboCount) + hits;
    m_comboCount = static_cast<std::int32_t>(sum < 0 ? 0 : (sum > 0x7FFFFFFF ? 0x7FFFFFFF : sum));
    m_comboPause = 0;
}

std::int32_t CArmy::GetBreakThreshold() const {
    const auto* type = dynamic_cast<const CBattleUnitType*>(m_unitType);
    return type != nullptr ? type->GetValueG() : -1;
}

// Flag 30 and flags 42 to 44 are switched in opposite directions here and in EndCategory14Mode.
// Flag 48 and the hit counters are touched here alone.
void CArmy::EndCategory6Mode() {
    ClearFlags((1ull << 30) | (1ull << 48));
    SetFlags((1ull << 42) | (1ull << 43) | (1ull << 44));
    ResetHitCounters();
}

void CArmy::EndCategory14Mode() {
    SetFlags(1ull << 30);
    ClearFlags((1ull << 42) | (1ull << 43) | (1ull << 44));
}

void CArmy::ResetHitCounters() {
    for (std::int32_t& counter : m_hitCounters) counter = 0;
    m_lastHitTime = 0x7FFFFFFF;
}

void CArmy::ResetBreak() {
    const std::int32_t threshold = GetBreakThreshold();
    m_breakCount = 0;
    // A threshold of 0 or less, or a missing battle type, gives a maximum that is practically out
    // of reach; GetBreakRatio then reports 0 anyway.
    m_breakMax = threshold <= 0 ? 0x7FFFFFFF : threshold;
    m_breakRatio = m_previousBreakRatio = 0.0f;
}

// Hits are ignored for a negative threshold but still counted for 0. The count stops at the
// maximum set by ResetBreak: 45 plus 10 with a maximum of 50 stays at 50.
void CArmy::AddBreakHits(std::int32_t hits) {
    if (GetBreakThreshold() < 0) return;
    const std::int64_t sum = static_cast<std::int64_t>(m_breakCount) + hits;
    m_breakCount = static_cast<std::int32_t>(sum < 0 ? 0 : (sum > m_breakMax ? m_breakMax : sum));
}

float CArmy::GetBreakRatio() const {
    // The threshold is asked afresh, while the division uses the stored maximum, so a threshold
    // changed since the last ResetBreak does not alter the scale.
    if (GetBreakThreshold() <= 0 || m_breakMax <= 0) return 0.0f;
    const float ratio = static_cast<float>(m_breakCount) / static_cast<float>(m_breakMax);
    return ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
}

void CArmy::AddAttackSizePercent(std::int32_t percent) {
    const std::int32_t sum = m_attackSizePercent + percent;
    // The field is 16 bits wide, so the sum is held to that range before the narrowing cast.
    m_attackSizePercent = static_cast<std::int16_t>(sum < -32768 ? -32768 : (sum > 32767 ? 32767 : sum));
}

float CArmy::GetAttackSizeRate() const {
    // The stored percent is an addition to 100, so 20 gives a rate of 1.2; a special state word of
    // 150 raises that to 1.8.
    float rate = static_cast<float>(m_attackSizePercent + 100) / 100.0f;
    // The special state grows the attack, except in moves that keep their own size.
    if (IsGaugeFullAndFlag30() && m_actorId >= 0 && m_actorId < 316 && !TestActorActionAttr(m_actorId, 18))
        rate *= static_cast<float>(UnitRuleWord(2, 132)) / 100.0f;
    return rate;
}

std::int32_t CArmy::GetPersonalMinRate() const {
    const CAllPersonalData* personals = CAllPersonalData::GetInstance();
    // A unit without a type gets an id that fails the limit of 150, which leaves the rate at 100.
    const std::uint32_t id = m_unitType != nullptr ? m_unitType->GetPersonalId() : 0xFFFFFFFFu;
    const CPersonalData* personal = personals != nullptr && id < 150 ? personals->GetById(static_cast<std::int32_t>(id)) : nullptr;
    // Starting from 100 makes that the ceiling: entries of 120, 80 and 90 give 80.
    std::int32_t rate = 100;
    for (std::int32_t i = 0; personal != nullptr && i < personal->conditionChange.GetCount(); ++i) {
        const CConditionChangeData* entry = personal->conditionChange.GetByIndex(i);
        if (entry != nullptr && entry->value < rate) rate = entry->value;
    }
    return rate;
}

std::int32_t CArmy::GetPersonalWord4() const {
    const auto* type = dynamic_cast<const CBattleUnitType*>(m_unitType);
    return type != nullptr ? type->GetPersonalValueA() : -1;
}

std::int32_t CArmy::GetAllyMonsterParam() const { return m_unitType != nullptr ? m_unitType->GetAllyMonsterParam() : -1; }

std::int32_t CArmy::GetMoveStat2() const {
    const auto* type = dynamic_cast<const CBattleUnitType*>(m_unitType);
    if (type == nullptr) return 0;
    const std::int64_t base = type->GetAltMoveStat();
    std::int64_t stat = base;
    // The special state quickens the unit by block 2 word 130 percent of its base.
    if (IsGaugeFullAndFlag30()) stat += static_cast<std::int64_t>((static_cast<double>(UnitRuleWord(2, 130)) / 100.0 - 1.0) * static_cast<double>(base));
    // Clamping before the bonus matters: a base of 9000 at 150 percent is 13500, held to 9999, so
    // a bonus of -100 gives 9899. The last clamp keeps a positive bonus from passing 9999.
    stat = stat < 0 ? 0 : (stat > 9999 ? 9999 : stat);
    // The army's move bonus word comes on top, as it does for the first move stat.
    stat += GetBonusWord(kBonusMove);
    return static_cast<std::int32_t>(stat < 0 ? 0 : (stat > 9999 ? 9999 : stat));
}
