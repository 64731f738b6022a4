/*
 * Gives the quest, requirement, mail, trophy and monster catalogue records their empty state and
 * stored layout, and turns a requirement record into something a quest slot can count. Reset marks
 * absent fields with values such as -1, 255 or 0xFFFF, and Serialize passes the fields to the
 * archive in declaration order. GetTargetAndNeeded picks a target and an amount by the record's
 * kind, drawing through RollParameter where the kind leaves a value open. The monster catalogue
 * adds a search and a count over its loaded entries.
 */
#include "game/data/QuestFixData.h"

#include "game/data/IdExclusion.h"
#include "source/system/Random.h"

void CQuestFixData::Reset() {
    id = sortOrder = 0xFFFF;
    rewardTableId = rewardMailId = battleScenarioId = -1;
    recommendedLevel = 1;
    // 255 is past the last requirement id, 127, so a reset record fails IsAccepted until real data
    // is loaded.
    requirementIds[0] = requirementIds[1] = 255;
    byte13 = 0;
}

void CQuestFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, sortOrder, rewardTableId, rewardMailId, battleScenarioId, recommendedLevel, requirementIds, byte13);
}

std::int16_t* CQuestFixData::GetRecommendedLevel(std::int16_t* out) const {
    // A stored 120 answers 99 and a stored -3 answers 1; the record keeps its own byte.
    const std::int16_t level = recommendedLevel;
    *out = level < 1 ? 1 : level > 99 ? 99 : level;
    return out;
}

void CRequirementFixData::Reset() {
    for (std::int16_t& p : parameters) p = -1;
    id = kind = 255;
}

void CRequirementFixData::Serialize(CArchive& ar) { SerializeFields(ar, parameters, id, kind); }

void CRequirementPatternFixData::Reset() {
    id = 255;
    for (std::uint8_t& b : bytes) b = 255;
    byte9 = 0;
}

void CRequirementPatternFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, bytes, byte9); }

void CMailFixData::Reset() {
    id = 0xFFFF;
    word1 = 0;
    attachmentRewardId = -1;
    senderPersonalId = -1;
    byte7 = 0;
}

void CMailFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, word1, attachmentRewardId, senderPersonalId, byte7); }

void CTrophyFixData::Reset() {
    id = 255;
    boardPosition = 0;
    secret = 0;
    commendation = 0;
}

void CTrophyFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, boardPosition, secret, commendation); }

void CMonsterMemoFixData::Reset() {
    monsterId = -1;
    word1 = 0xFFFF;
    for (std::uint16_t& w : words2to4) w = 0;
    for (std::int16_t& m : moreMonsterIds) m = -1;
    counted = 0;
    byte17 = 0;
}

void CMonsterMemoFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, monsterId, word1, words2to4, moreMonsterIds, counted, byte17);
}

std::int32_t CRequirementFixData::RollParameter(std::int32_t i) const {
    // The unsigned comparison rejects negative indexes as well. RollParameter(6) therefore reads
    // p[6], p[7] and then -1 as its step.
    const auto at = [this](std::int32_t k) -> std::int32_t {
        return static_cast<std::uint32_t>(k) < kParameterCount ? parameters[k] : -1;
    };
    const std::int32_t lo = at(i);
    const std::int32_t hi = at(i + 1);
    const std::int32_t step = at(i + 2);
    if (step == 0) return lo;
    // With lo 10, hi 30 and step 5, n is 4, and a RandomInt result of 2 gives 20. A step of 0 has
    // to return earlier because it would divide by zero here.
    const std::int32_t n = (hi - lo) / step;
    return static_cast<std::int32_t>(RandomInt(n)) * step + lo;
}

bool CRequirementFixData::GetTargetAndNeeded(std::uint32_t* target, std::uint32_t* needed) const {
    *target = 0;
    *needed = 0;
    // A parameter widened from 16 bits and read unsigned: negative ones fail.
    const auto p0Within = [this](std::uint32_t max) { return static_cast<std::uint32_t>(std::int32_t{parameters[0]}) <= max; };
    // Returns true so that it can follow a range check with &&. When the check fails, take does
    // not run and both outputs keep their 0.
    const auto take = [&](std::int32_t t, std::int32_t n) {
        *target = static_cast<std::uint32_t>(t);
        *needed = static_cast<std::uint32_t>(n);
        return true;
    };
    switch (kind) {
    // The amount is drawn from p[1] on, since p[0] names the target: parameters 12, 3, 9, 2 give
    // target 12 and an amount of 3 or more in steps of 2.
    case 0: return p0Within(199) && take(parameters[0], RollParameter(1));
    case 2:
    case 5: return take(0, 1);
    case 3:
    case 6:
    // For these kinds the target itself is drawn and the needed count is fixed at 1.
    case 7: return take(RollParameter(0), 1);
    case 4: return p0Within(4) && take(parameters[0], 1);
    case 8:
    case 15: return p0Within(99) && take(parameters[0], 1);
    case 9: return p0Within(4) && take(parameters[0], RollParameter(1));
    case 10: return take(0, RollParameter(0));
    case 11: return p0Within(149) && take(parameters[0], parameters[1]);
    case 12: return p0Within(199) && take(parameters[0], parameters[1]);
    case 13: return p0Within(49) && take(parameters[0], parameters[1]);
    case 14: return p0Within(99) && take(parameters[0], parameters[1]);
    case 16: return p0Within(499) && take(parameters[0], 1);
    default: return false; // kind 1 and unknown kinds
    }
}

// Free slots hold -1, so callers should pass a real monster id; -1 would match the first entry
// with a free slot.
std::int32_t CAllMonsterMemoFixData::FindMonsterEntry(std::int32_t monsterId) const {
    for (std::int32_t i = 0; i < m_count; ++i) {
        const CMonsterMemoFixData& r = m_records[i];
        if (r.monsterId == monsterId || r.moreMonsterIds[0] == monsterId || r.moreMonsterIds[1] == monsterId ||
            r.moreMonsterIds[2] == monsterId)
            return i;
    }
    return -1;
}

void CAllMonsterMemoFixData::CountCollectableEntries() {
    m_collectableCount = 0;
    for (std::int32_t i = 0; i < m_count; ++i) {
        const std::int32_t monster = m_records[i].monsterId;
        // The range test comes first so that IsMonsterExcluded is asked about ids 0..199 only. An
        // entry with monster -1 becomes a huge unsigned value and is counted.
        if (static_cast<std::uint32_t>(monster) >= 200 || !IsMonsterExcluded(monster)) ++m_collectableCount;
    }
}

// The instances of the tables declared in the header.
template class IAllDataBase<CQuestFixData, std::int32_t, 150, 150>;
template class IAllDataBase<CRequirementFixData, std::int32_t, 128, 128>;
template class IAllDataBase<CRequirementPatternFixData, std::int32_t, 17, 17>;
template class IAllDataBase<CMailFixData, std::int32_t, 200, 200>;
template class IAllDataBase<CTrophyFixData, std::int32_t, 50, 50>;
// Matches the extern template declaration in the header, which keeps other sources from
// instantiating this table implicitly.
template class IAllDataBase<CMonsterMemoFixData, std::int32_t, 128, 128>;
