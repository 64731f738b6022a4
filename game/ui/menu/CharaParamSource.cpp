/*
 * Fills one set of character numbers from either the live battle unit or the save, choosing the
 * source anew at each call. ReadCharaParams clears the result, checks the id and asks
 * UsesSavedCharaParams; a false answer there means a living unit was found, so the unit reader can
 * take a reference. Nothing is kept between calls.
 */
#include "game/ui/menu/CharaParamSource.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/UnitTypes.h"
#include "game/data/CharacterRecord.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/query/PartyQueries.h"

namespace {

constexpr std::int32_t kMaxShownExp = 9999999;

// Takes 64 bits so that the limits apply before the value is narrowed: -5 gives 0 and 12000000
// gives 9999999.
std::int32_t HoldExp(std::int64_t v) { return static_cast<std::int32_t>(v < 0 ? 0 : (v > kMaxShownExp ? kMaxShownExp : v)); }

// The unit in the slot when the battle world has one there.
const CArmy* MenuUnitAt(std::uint32_t unitSlot) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && unitSlot < CArmy::kNoSlot ? battle->GetArmyOrNull(unitSlot) : nullptr;
}

void ReadUnitParams(std::int32_t familyId, const CArmy& unit, CharaParamValues* out) {
    out->fromUnit = true;
    out->level = unit.GetLevel();
    out->exp = HoldExp(unit.GetExp());
    // Level 98 is the last with a next level to look up. With a next start of 5000 and 4200 held
    // this gives 800; a unit already past the start goes negative and is held at 0.
    out->toNextLevel = out->level <= 98 ? HoldExp(static_cast<std::int64_t>(GetLevelStartExp(familyId, out->level + 1)) - out->exp) : 0;
    out->hp = unit.GetHp();
    out->maxHp = unit.GetMaxHp();
    out->mp = unit.GetMp();
    out->maxMp = unit.GetMaxMp();
    out->totals[0] = unit.GetAttackTotal();
    out->totals[1] = unit.GetDefenseTotal();
    out->totals[2] = unit.GetStat16Total();
    std::int16_t c = 0, d = 0;
    out->params[0] = unit.GetBaseStatA();
    out->params[1] = unit.GetBaseStatB();
    out->params[2] = *GetUnitParamC(&unit, &c);
    out->params[3] = *GetUnitParamD(&unit, &d);
}

bool ReadSavedParams(std::int32_t familyId, CharaParamValues* out) {
    // Built for this one reading and gone with it: the save may change between draws.
    CUnitTypeFamily type;
    const std::uint32_t id = static_cast<std::uint32_t>(familyId);
    const CCharacterRecord* record = GetCharacterRecordOfFamily(id);
    // A member without a usable saved record falls back to the plain family type, so this fails
    // only when both set-ups fail.
    if (!type.InitFromSavedRecord(id) && !type.Init(id, 0xFF)) return false;
    out->level = type.GetLevel();
    out->exp = record != nullptr ? HoldExp(record->experience) : 0;
    out->toNextLevel = GetExpToNextLevel(familyId);
    out->maxHp = static_cast<std::int32_t>(type.GetMaxHp().Get());
    out->maxMp = static_cast<std::int32_t>(type.GetMaxMp().Get());
    // This path has no current HP or MP to read, so both are shown full.
    out->hp = out->maxHp;
    out->mp = out->maxMp;
    // Plain sums of two 0..9999 values, as the save's totals have always been shown.
    out->totals[0] = type.GetAttack() + type.GetStatA();
    out->totals[1] = type.GetDefense() + type.GetStatB();
    out->totals[2] = type.GetStatCBonus() + type.GetStatC();
    out->params[0] = type.GetStatA();
    out->params[1] = type.GetStatB();
    out->params[2] = type.GetStatC();
    out->params[3] = type.GetStatD();
    return true;
}

} // namespace

bool UsesSavedCharaParams(std::uint32_t unitSlot) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Outside a combat scene the save wins even if a unit stands in the slot. Without a battle
    // environment the unit test below decides.
    if (env != nullptr && !env->IsCombatScene()) return true;
    const CArmy* unit = MenuUnitAt(unitSlot);
    return unit == nullptr || !unit->IsAlive();
}

bool ReadCharaParams(std::int32_t familyId, std::uint32_t unitSlot, CharaParamValues* out) {
    *out = CharaParamValues{};
    if (familyId < 0 || familyId > 99) return false;
    if (!UsesSavedCharaParams(unitSlot)) {
        // The second look-up is dereferenced without a test because UsesSavedCharaParams has just
        // found a unit in this slot.
        ReadUnitParams(familyId, *MenuUnitAt(unitSlot), out);
        return true;
    }
    return ReadSavedParams(familyId, out);
}
