// A unit's bonus values and what they change: skill costs, free casts and the action
// skill bonuses.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/BonusValues.h"
#include "game/data/SkillFixData.h"
#include "game/data/UnitType.h"

namespace {

// The bonus values of the unit's type at its party place; null for units without them.
const CBonusValues* UnitBonusValues(std::int32_t id) {
    // The unit's own key supplies the party slot. Callers must expect null, also from
    // GetBonusValues.
    const CUnitType* type = GetUnitTypeOfUnit(id);
    return type != nullptr ? type->GetBonusValues(type->GetKey().partySlot) : nullptr;
}

const CActionSkillBonusFixData* ActionSkillBonus(std::int32_t bonusId) {
    const CAllActionSkillBonusFixData* table = CAllActionSkillBonusFixData::GetInstance();
    return table != nullptr ? table->GetById(bonusId) : nullptr;
}

} // namespace

std::int32_t GetUnitBonusInt(std::int32_t id, std::uint32_t bonus) {
    // The index is checked before the unit is looked up. An unknown bonus or a unit without values
    // yields 0, which leaves sums and percentages unchanged: ApplyUnitAttack then scales by 100 /
    // 100.
    const CBonusValues* values = bonus < CBonusValues::kTypes ? UnitBonusValues(id) : nullptr;
    return values != nullptr ? values->GetInt(bonus) : 0;
}

float GetUnitBonusFloat(std::int32_t id, std::uint32_t bonus) {
    const CBonusValues* values = bonus < CBonusValues::kTypes ? UnitBonusValues(id) : nullptr;
    return values != nullptr ? values->GetFloat(bonus) : 0.0f;
}

std::int32_t GetSkillGaugeCost(std::int32_t id, std::int32_t skillId) {
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    if (table == nullptr || skillId < 0 || skillId >= 250) return 0;
    const CSkillFixData* record = table->GetById(skillId);
    // The record's own id is checked too, so an entry found under a valid skill id but holding an
    // id outside 0 to 249 costs nothing.
    if (record == nullptr || record->id < 0 || record->id > 249) return 0;
    // Only kind 0 reads the field as a cost, taken as a signed 16-bit number; other kinds start
    // from 0.
    const std::int32_t cost = record->kind != 0 ? 0 : static_cast<std::int16_t>(record->mpCostOrAmount);
    const std::int32_t reduced = cost - GetUnitBonusInt(id, 31);
    // Bonus 31 is subtracted as a flat amount: a cost of 50 with a bonus of 20 gives 30, and with
    // a bonus of 60 gives 0 rather than -10.
    return reduced > 0 ? reduced : 0;
}

bool IsActionSkillActive(const CVeskDataBase* actor, std::int32_t bonusId, std::uint32_t variant) {
    const CActionSkillBonusFixData* record = ActionSkillBonus(bonusId);
    if (record == nullptr || actor == nullptr || !record->MatchesKey(variant)) return false;
    const std::int32_t unit = actor->GetStatusModule()->GetId();
    // Ids outside 0 to 315 are rejected before the unsigned cast, which would turn -1 into a huge
    // index.
    return unit >= 0 && unit < 316 &&
           GetActionWorld().IsSkillLearnedByActor(record->skillId, static_cast<std::uint32_t>(unit));
}

// The actor is ignored, so a rate is returned whether or not the skill is learned;
// IsActionSkillActive answers that. Without a record the rate is a neutral 1.
float GetActionSkillBonusRate(const CVeskDataBase* /*actor*/, std::int32_t bonusId, std::uint32_t variant) {
    const CActionSkillBonusFixData* record = ActionSkillBonus(bonusId);
    return record != nullptr ? record->GetRate(variant) : 1.0f;
}
