// What the motion-node conditions ask of a unit's army: its charges, break, gauge,
// revivals and combo, the battle's highest gauge level, the stones' story mode, the
// marked dungeon, the unit's skill panel rows and its unit type's airborne height. A slot without an army
// answers as an army with nothing to show.
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BattleFixData.h"
#include "game/data/UnitType.h"

// Answers read-only questions by fetching the army, environment, service or data table anew on
// every call, so no pointer is kept between calls. The army queries go through GetArmyByIndex and
// test its result before use, while the others start from a singleton or the battle services. A
// failed lookup becomes a neutral value, which a caller cannot tell from a real answer of the same
// value; only GetUnitTypeValue30 reports failure apart from its result.
bool CBattleActionWorld::HasArmyUsableCharge(std::uint32_t armySlot) const {
    const CArmy* army = GetArmyByIndex(armySlot);
    return army != nullptr && army->HasUsableCharge();
}

bool CBattleActionWorld::IsArmyBroken(std::uint32_t armySlot) const {
    const CArmy* army = GetArmyByIndex(armySlot);
    return army != nullptr && army->IsBroken();
}

float CBattleActionWorld::GetArmyBreakRatio(std::uint32_t armySlot) const {
    const CArmy* army = GetArmyByIndex(armySlot);
    return army != nullptr ? army->GetBreakRatio() : 0.0f;
}

float CBattleActionWorld::GetArmyPreviousBreakRatio(std::uint32_t armySlot) const {
    const CArmy* army = GetArmyByIndex(armySlot);
    return army != nullptr ? army->GetPreviousBreakRatio() : 0.0f;
}

std::int32_t CBattleActionWorld::GetArmyFullGaugeLevel(std::uint32_t armySlot) const {
    const CArmy* army = GetArmyByIndex(armySlot);
    return army != nullptr ? army->GetFullGaugeLevel(false) : 0;
}

// Without an army the answer is kArmyCount, one past the last slot, because 0 would name a real
// one. Callers must test for it before using the result as an index.
std::uint32_t CBattleActionWorld::FindArmyRevivablePartyMember(std::uint32_t armySlot) const {
    const CArmy* army = GetArmyByIndex(armySlot);
    return army != nullptr ? army->FindRevivablePartyMember() : CBattle::kArmyCount;
}

std::int32_t CBattleActionWorld::GetArmyComboCount(std::uint32_t armySlot) const {
    const CArmy* army = GetArmyByIndex(armySlot);
    return army != nullptr ? army->GetComboCount() : 0;
}

std::int32_t CBattleActionWorld::GetMaxGaugeLevel() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetMaxGaugeLevel() : 0;
}

// The result is the number of filled columns less one, from -1 to 2. A row holding 12, -1 and 40
// has two filled and gives 1, wherever the gap lies. An empty row gives -1, the same as a slot or
// row out of range.
std::int32_t CBattleActionWorld::GetSkillPanelStage(std::uint32_t unitSlot, std::uint32_t row) const {
    if (unitSlot >= CBattle::kArmyCount || row > 3) return -1;
    const IBattleServices& services = GetBattleServices();
    std::int32_t set = 0;
    for (std::int32_t column = 0; column < 3; ++column) {
        const std::int32_t skill = services.GetSkillPanelValue(unitSlot, static_cast<std::int32_t>(row), column);
        if (skill >= 0 && skill < 250) ++set;
    }
    return set - 1;
}

bool CBattleActionWorld::IsStoryModeB() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsStoryModeB();
}

bool CBattleActionWorld::IsDungeonRecordMarked() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllDungeonFixData* dungeons = CAllDungeonFixData::GetInstance();
    if (env == nullptr || dungeons == nullptr) return false;
    const std::uint32_t word = env->GetScenarioSetupWord();
    // The word is unsigned, so this one test keeps the id passed to GetById within 0 to 49.
    if (word > 49) return false;
    const CDungeonFixData* record = dungeons->GetById(static_cast<std::int32_t>(word));
    return record != nullptr && record->id >= 0 && record->id <= 49 && record->flag6 == 1;
}

bool CBattleActionWorld::GetUnitTypeValue30(const CUnitKey& key, float* value) const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    // The cast gives null both for a missing type and for one that is not a CBattleUnitType, so
    // one test covers both.
    const auto* type = types != nullptr ? dynamic_cast<const CBattleUnitType*>(types->FindUnitType(key)) : nullptr;
    // On false, *value is left untouched, so the caller must not read it without checking the
    // result.
    if (type == nullptr) return false;
    *value = static_cast<float>(type->GetValueC());
    return true;
}
