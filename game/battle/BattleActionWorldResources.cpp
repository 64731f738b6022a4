// What the actor resource loader and the motion cartridges ask of a unit type: the
// slots its sub-resources resolve by, the costume the equipment shows, and the combo
// set its AI record names.
#include "game/action/model/RscInfos.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/UnitTypes.h"
#include "game/data/AlgoFixData.h"
#include "game/data/MonsterFixData.h"

namespace {

// Null stands for three cases alike: no type manager, no type under the key, or a type that is not
// a CBattleUnitType. The cast passes a null pointer through, so the lookup result needs no check
// of its own.
CBattleUnitType* BattleTypeOfKey(const CUnitKey& key) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    CUnitType* type = types != nullptr ? types->FindUnitType(key) : nullptr;
    return dynamic_cast<CBattleUnitType*>(type);
}

} // namespace

// The defaults are written before the lookup, so after a false return the caller holds those and
// not an earlier key's values. Ally, equipment and AI records are optional: a type without one
// still returns true and leaves that field at its default.
bool CBattleActionWorld::GetUnitTypeRscValues(const CUnitKey& key, SUnitTypeRscValues* values) const {
    *values = SUnitTypeRscValues{};
    const CBattleUnitType* type = BattleTypeOfKey(key);
    if (type == nullptr) return false;
    values->modelResourceId = type->GetCostumeValue();
    values->billboardModelId = type->GetMonsterWord();
    values->extraModelId = type->GetFamilyWord();
    values->sceneDirectorId = type->GetMotionCategory();
    values->weaponValue = type->GetWeaponValue();
    // An empty weapon slot (0xFFFF) is none.
    for (std::int32_t i = 0; i < 2; ++i) {
        const std::int32_t weapon = type->GetEquipmentPairEntry(i);
        // Ids 0 to 199 pass. An empty slot fails whichever way the entry is widened: 65535 breaks
        // the upper bound and -1 the lower.
        values->weaponIds[i] = weapon >= 0 && weapon < 200 ? weapon : -1;
    }
    values->variantNumber = type->GetPersonalValueB();
    values->soundBankId = type->GetPersonalValueA();
    if (const CAllyMonsterData* ally = type->GetAllyMonsterRecord()) values->carriedItemId = ally->itemId;
    // The costume is what the equipment shows of a unit.
    if (const CEquipmentIds* equipment = type->GetEquipment()) values->appearance = equipment->costume;
    if (const CAlgoFixData* algo = type->GetAlgoFixData()) values->comboSetId = algo->program;
    return true;
}

std::int32_t CBattleActionWorld::GetCostumeValue(const CUnitKey& key) const {
    SUnitTypeRscValues values;
    return GetRscUnitValues(key, &values) ? values.modelResourceId : -1;
}

// The output is written only on true, so a caller that ignores a false return reads whatever it
// had there before.
bool CBattleActionWorld::GetUnitWeaponModel(const CUnitKey& key, std::int32_t* model) const {
    const CBattleUnitType* type = BattleTypeOfKey(key);
    if (type == nullptr) return false;
    *model = type->GetFamilyWord();
    return true;
}

// Only the costume id changes hands; the rest of the equipment stays. Both types are resolved
// before anything is written, so a failed lookup on either side changes neither.
bool CBattleActionWorld::SwapEquipmentAppearance(const CUnitKey& a, const CUnitKey& b) {
    auto* first = dynamic_cast<CUnitTypeFamily*>(BattleTypeOfKey(a));
    auto* second = dynamic_cast<CUnitTypeFamily*>(BattleTypeOfKey(b));
    if (first == nullptr || second == nullptr) return false;
    const std::int16_t costume = first->Equipment().costume;
    first->Equipment().costume = second->Equipment().costume;
    second->Equipment().costume = costume;
    return true;
}

// Without an AI manager the answer is false and the view is left untouched.
bool CBattleActionWorld::GetAiComboSet(std::int32_t comboSetId, SAiComboSetView* view) const {
    const CAlgManager* ai = CAlgManager::GetInstance();
    return ai != nullptr && ai->FindComboSet(comboSetId, view);
}
