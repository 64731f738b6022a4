/*
 * Resets, serialises and searches the random-battle rows and the rows of the two challenge tables.
 * The candidate slots form one run that groupSizes cuts into five groups, so a group is found by
 * adding up the sizes before it. PickMonster spreads 100 points of weight over such a group,
 * adjusts them for monsters with a unit limit and draws once.
 */
#include "game/data/RandomBattleFixData.h"

#include "game/data/UnitKey.h"
#include "source/system/Random.h"

void CRandomBattleFixData::Reset() {
    id = -1;
    for (std::int16_t& c : candidates) c = -1;
    for (std::int16_t& r : rewardTables) r = -1;
    for (std::int8_t& g : groupSizes) g = 0;
    for (std::uint8_t& s : spotCounts) s = 0;
    byte49 = 0;
}

void CRandomBattleFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, candidates, rewardTables, groupSizes, spotCounts, byte49);
}

std::int32_t CRandomBattleFixData::GetCandidate(std::int32_t slot) const {
    return slot >= 0 && slot < kSlots ? candidates[slot] : -1;
}

std::int32_t CRandomBattleFixData::GetCandidateCount() const {
    std::int32_t n = 0;
    for (std::int8_t g : groupSizes) n += g;
    return n;
}

// Appending starts at *size, so the caller sets it beforehand and can gather several rows into one
// list. The result counts this row's candidates even when the list fills up early.
std::int32_t CRandomBattleFixData::CollectCandidates(std::int32_t* list, std::int32_t capacity, std::int32_t* size) const {
    const std::int32_t count = GetCandidateCount();
    for (std::int32_t i = 0; i < count && *size < capacity; ++i) list[(*size)++] = GetCandidate(i);
    return count;
}

std::int32_t CRandomBattleFixData::PickMonster(std::int32_t group) const {
    if (group < 0 || group >= kGroups) return -1;
    const std::int32_t n = groupSizes[group];
    if (n <= 0) return -1;
    std::int32_t start = 0;
    // Groups lie back to back: with sizes 3, 2 and 4, group 2 starts at slot 5.
    for (std::int32_t g = 0; g < group; ++g) start += groupSizes[g];

    std::int32_t w[128]; // n is at most 127
    // Equal shares of 100, with the remainder going one point each to the first members: three
    // members get 34, 33 and 33.
    for (std::int32_t k = 0; k < n; ++k) w[k] = 100 / n + (k < 100 - n * (100 / n) ? 1 : 0);

    for (std::int32_t k = 0; k < n; ++k) {
        // Slots are checked from both sides: negative group sizes can move the start below 0.
        const std::int32_t monster = GetCandidate(start + k);
        if (monster < 0 || monster > 199) continue;
        const std::int32_t limit = GetUnitClassLimit(CUnitKey::Make(static_cast<std::uint16_t>(monster), CUnitKey::kEnemyMonster));
        if (limit <= 0) continue;
        const std::int32_t old = w[k];
        // Integer steps from left to right: of four members at 25, one with limit 2 drops to 12 *
        // 3 / 2 = 18, and its 7 points go to the others as 3, 2 and 2.
        const std::int32_t reduced = old / limit * 3 / 2;
        w[k] = reduced;
        // A lone member has nobody to pass points to, and the division by n - 1 below would be by
        // zero. With limit 2 it keeps 75, so a draw of 75 or more answers -1.
        if (n == 1) continue;
        const std::int32_t d = old - reduced;
        const std::int32_t share = d / (n - 1);
        std::int32_t rest = d - (n - 1) * share;
        for (std::int32_t j = 0; j < n; ++j) {
            if (j == k) continue;
            w[j] += share;
            if (rest > 0) {
                ++w[j];
                --rest;
            }
        }
    }

    std::int32_t r = static_cast<std::int32_t>(RandomInt(100));
    for (std::int32_t i = 0; i < n; ++i) {
        if (r < w[i]) return GetCandidate(start + i);
        r -= w[i];
    }
    return -1;
}

void CChallengeFixData::Reset() {
    id = -1;
    word1 = 0;
    word2 = 0xFFFF;
    words3to4[0] = words3to4[1] = 0;
    for (std::int16_t& v : values) v = 0;
    byte16 = byte17 = 0xFF;
    for (std::int8_t& b : bytes) b = 0;
    byte21 = 0;
}

void CChallengeFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, word1, word2, words3to4, values, byte16, byte17, bytes, byte21);
}

void CChallengeSettingFixData::Reset() {
    rowId = -1;
    scenarioId = key2 = -1;
    for (std::uint16_t& w : words2to23) w = 0xFFFF;
    byte48 = 1;
    byte49 = 0;
}

void CChallengeSettingFixData::Serialize(CArchive& ar) { SerializeFields(ar, scenarioId, key2, words2to23, byte48, byte49); }

const CChallengeSettingFixData* CAllChallengeSettingFixData::FindSetting(std::int32_t scenarioId, std::int32_t key2) const {
    // The range test keeps a reset row, whose keys are both -1, from matching a search for -1 and
    // -1. The first matching row wins.
    for (const CChallengeSettingFixData& row : *this)
        if (row.scenarioId >= 0 && row.scenarioId <= 499 && row.scenarioId == scenarioId && row.key2 == key2) return &row;
    return nullptr;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CRandomBattleFixData, std::int32_t, 100, 100>;
template class IAllDataBase<CChallengeFixData, std::int32_t, 50, 500>;
template class IAllDataBase<CChallengeSettingFixData, std::int32_t, 800, 800>;
