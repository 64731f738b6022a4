/*
 * Answers what a carried condition's node can tell from its records, its owner and the clock: the
 * time left, whether a tick is due, and how it inherits another node's visuals. Nothing is counted
 * down; time left and due ticks are worked out anew from startTime on each call. The clock runs in
 * seconds, while the records hold durations and intervals in sixtieths. RunPeriodicEffect raises
 * tickCount after IsTickDue agrees, and that count keeps one tick from firing twice.
 */
#include "game/battle/ConditionNode.h"

#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/data/BonusValues.h"
#include "game/data/ConditionFixData.h"
#include "game/data/PersonalData.h"

#include <cmath>

namespace {

const CArmy* NodeArmy(std::int32_t slot) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && slot >= 0 ? battle->GetArmyOrNull(static_cast<std::uint32_t>(slot)) : nullptr;
}

// Byte 4 of a visual entry: bit 0 a one-shot effect, bit 1 a one-shot sound.
std::uint32_t VisualOneShotBits(const CAttachData* entry) { return entry != nullptr ? entry->word2 & 0xFFu : 0u; }

} // namespace

const CConditionData* CConditionNode::GetRecord() const {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    return table != nullptr && conditionId >= 0 ? table->GetById(conditionId) : nullptr;
}

const CConditionTypeData* CConditionNode::GetTypeRecord() const {
    const CConditionData* record = GetRecord();
    const CAllConditionTypeData* types = CAllConditionTypeData::GetInstance();
    return record != nullptr && types != nullptr ? types->GetById(record->typeId) : nullptr;
}

// Wakes this node first, even when there is no other node to take from. Without a type record the
// other node keeps its visuals and stays awake.
void CConditionNode::TakeOverFrom(CConditionNode* other, const CArmy* unit) {
    flags &= static_cast<std::uint8_t>(~kDormant);
    if (other == nullptr) return;
    const CConditionTypeData* type = GetTypeRecord();
    if (type == nullptr) return;
    for (std::uint32_t pos = 0; pos < 2; ++pos) {
        const CAttachData* entry = type->GetAttachData(unit, static_cast<std::int32_t>(pos));
        if (entry == nullptr) continue;
        const std::uint32_t oneShot = VisualOneShotBits(entry);
        // A one-shot effect or sound is not carried over; only lasting ones move.
        if ((oneShot & 1u) == 0) {
            effectHandles[pos] = other->effectHandles[pos];
            effectIds[pos] = other->effectIds[pos];
            effectStarted[pos] = other->effectStarted[pos];
        }
        if ((oneShot & 2u) == 0) {
            seHandles[pos] = other->seHandles[pos];
            soundStarted[pos] = other->soundStarted[pos];
        }
    }
    other->MakeDormant();
    // Cleared for both positions, taken or not, so that a running visual is never held by two
    // nodes.
    for (std::uint32_t pos = 0; pos < 2; ++pos) {
        other->effectHandles[pos] = kNoHandle;
        other->effectIds[pos] = -1;
        other->seHandles[pos] = kNoHandle;
    }
}

// A duration of 600 with resistance 25 and factor 1.5 lasts 75 * 600 / 100 * 150 / 100 / 60 =
// 11.25 seconds, so 7.25 remain after 4. The result turns negative once the time is over.
float CConditionNode::GetRemaining(float clock) const {
    const CConditionData* record = GetRecord();
    const CArmy* unit = NodeArmy(owner);
    if (record == nullptr || GetTypeRecord() == nullptr || unit == nullptr) return 0.0f;
    if (record->word2 == 0xFFFFu) return 3.4028235e38f;
    std::int32_t resist = record->GetFullResistance(unit);
    const CBonusValues* bonuses = unit->GetBonusValues();
    // Bonus 57 counts as extra resistance here, itself reduced by condition 52: 40 weakened by 25
    // percent adds 30.
    if (bonuses != nullptr && (record->byte29 & (1u << 4)) != 0) {
        std::int32_t b = bonuses->GetInt(57);
        const CArmyConditionMgr* manager = CArmyConditionMgr::GetInstance();
        const CConditionData* weakening = manager != nullptr ? manager->FindConditionData(unit, 52) : nullptr;
        if (weakening != nullptr) b -= b * static_cast<std::int32_t>(weakening->params[0]) / 100;
        resist += b;
    }
    // The request's factor as a whole percent, kept within what the sums can hold.
    const double percent = static_cast<double>(factor) * 100.0 - 100.0;
    std::int32_t lengthen = std::isnan(percent) ? 0 : static_cast<std::int32_t>(percent > 1.0e6 ? 1.0e6 : (percent < -1.0e6 ? -1.0e6 : percent));
    if (bonuses != nullptr && (record->byte29 & (1u << 2)) != 0) lengthen += bonuses->GetInt(80);
    const CArmy* from = NodeArmy(source);
    if (from != nullptr && from->IsAllyMonster()) lengthen += SumPartyBonus(89);
    const float total = static_cast<float>(100 - resist) * static_cast<float>(record->word2) / 100.0f *
                        static_cast<float>(lengthen + 100) / 100.0f / 60.0f;
    return total - (clock - startTime);
}

bool CConditionNode::IsTickDue(float clock) const {
    const CConditionData* record = GetRecord();
    if (record == nullptr) return false;
    const float interval = static_cast<float>(record->word3) / 60.0f;
    // A record without an interval never ticks, and the division below is spared a zero.
    if (interval <= 1.1920929e-05f) return false;
    // With an interval of 2 seconds and 5 elapsed, due is 1.5, so counts 0 and 1 pass: two ticks,
    // after 2 and 4 seconds. A parameter 2 of 1 adds a tick right at the start.
    float due = (clock - startTime) / interval - 1.0f;
    if (record->params[2] == 1) due += 1.0f;
    return static_cast<float>(tickCount) < due;
}
