// The battle's items as the actor layer uses them: the item list, the pick among the
// armies of unit type 141 and the AI's notice of an item use.
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyPicks.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleItemList.h"

bool CBattleActionWorld::GetBattleItemRecord(std::uint32_t itemSlot, std::int32_t* kind,
                                             std::int32_t* conditionId) const {
    const CBattleItemList* list = CBattleItemList::GetInstance();
    const CBattleItemList::SRecord* record = list != nullptr ? list->GetRecord(itemSlot) : nullptr;
    if (record == nullptr) return false;
    *kind = record->kind;
    *conditionId = record->conditionId;
    return true;
}

std::uint32_t CBattleActionWorld::PickArmyOfUnitType141() { return ::PickArmyOfUnitType141(); }

void CBattleActionWorld::NotifyAlgItemUse(std::uint32_t armySlot) {
    CAlgManager* ai = CAlgManager::GetInstance();
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* army = battle != nullptr ? battle->GetArmyOrNull(armySlot) : nullptr;
    if (ai == nullptr || army == nullptr) return;
    ai->NotifyItemUse({army->GetSide(), army->GetPosition(), army->GetArmyIndex()});
}
