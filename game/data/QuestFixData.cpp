#include "game/data/QuestFixData.h"

void CQuestFixData::Reset() {
    id = sortOrder = 0xFFFF;
    rewardTableId = rewardMailId = battleScenarioId = -1;
    byte10 = 1;
    requirementIds[0] = requirementIds[1] = 255;
    byte13 = 0;
}

void CQuestFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, sortOrder, rewardTableId, rewardMailId, battleScenarioId, byte10, requirementIds, byte13);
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
