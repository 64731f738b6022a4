// The family and monster rows behind a unit, reached through its army's unit-type key,
// and the body-model record's effect slots.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/UnitType.h"

namespace {

bool IsMonsterTypeClass(std::int32_t typeClass) { return typeClass == 1 || typeClass == 2; }

std::int32_t TypeClassOf(const CUnitType* type) { return type != nullptr ? type->GetKey().kind : -1; }

// The first word of a family unit type's row; -1 for other kinds or without the row.
std::int32_t FamilyWordOf(const CUnitType* type) {
    if (TypeClassOf(type) != 0) return -1;
    const CFamilyData* record = type->GetFamilyRecord();
    return record != nullptr ? record->id : -1;
}

const CMonsterData* MonsterRecordOf(const CUnitType* type) {
    return IsMonsterTypeClass(TypeClassOf(type)) ? type->GetMonsterRecord() : nullptr;
}

} // namespace

const CUnitType* GetUnitTypeOfUnit(std::int32_t id) {
    const std::uint32_t slot = GetArmySlotOfUnit(id);
    CUnitKey key;
    if (slot >= kNoArmySlot || !GetActionWorld().GetArmyUnitKey(slot, &key)) return nullptr;
    return GetUnitTypeOfKey(key);
}

std::int32_t GetFamilyRecordWord(std::int32_t id) { return FamilyWordOf(GetUnitTypeOfUnit(id)); }
bool IsFamilyRecordWordNot5(std::int32_t id) { return GetFamilyRecordWord(id) != 5; }
bool IsFamilyRecordWord3or12(std::int32_t id) {
    const std::int32_t word = GetFamilyRecordWord(id);
    return word == 3 || word == 12;
}
std::int32_t GetFamilyRecordWordOfKey(const CUnitKey& key) { return FamilyWordOf(GetUnitTypeOfKey(key)); }

std::int32_t GetMonsterRecordWord(std::int32_t id) {
    // Word 2 of the row, counting the 32-bit HP as words 0 and 1: the monster id.
    const CMonsterData* record = MonsterRecordOf(GetUnitTypeOfUnit(id));
    return record != nullptr ? record->id : -1;
}

const CMonsterData* GetMonsterRecordOfActor(const CVeskDataBase* actor) {
    if (actor == nullptr) return nullptr;
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    if (!status->TestState(std::uint64_t{1} << 37)) return nullptr;
    return MonsterRecordOf(GetUnitTypeOfUnit(status->GetId()));
}

bool HasBodyModelEffect(const CUnitKey& key) {
    const std::int32_t model = GetBodyModelIdOfKey(key);
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    if (table == nullptr || model < 0 || model > 299) return false;
    const CBodyModelResourceData* record = table->GetById(model);
    if (record == nullptr) return false;
    for (std::uint32_t slot = 0; slot < CBodyModelResourceData::kResourceSlots; ++slot) {
        if (record->HasResourceSlot(slot)) return true;
    }
    return false;
}

namespace {
// The allied-monster parameter of the army's unit type: -1 for other kinds; false
// without the army.
bool AllyParamOf(std::int32_t id, std::int32_t* param) {
    if (GetArmySlotOfUnit(id) >= kNoArmySlot) return false;
    const CUnitType* type = GetActionWorld().GetUnitTypeOfUnit(static_cast<std::uint32_t>(id));
    *param = type != nullptr ? type->GetAllyMonsterParam() : -1;
    return true;
}
} // namespace

bool IsUnitAllyParamZero(std::int32_t id) {
    std::int32_t param = -1;
    if (!AllyParamOf(id, &param) || param == 0) return true;
    // Three family members count as if they were allied monsters of parameter 0.
    const CUnitType* type = GetUnitTypeOfUnit(id);
    if (TypeClassOf(type) != 0) return false;
    const std::uint16_t typeId = type->GetKey().id;
    return typeId == 1 || typeId == 22 || typeId == 46;
}

bool IsUnitAllyParamOne(std::int32_t id) {
    std::int32_t param = -1;
    return AllyParamOf(id, &param) && param == 1;
}
