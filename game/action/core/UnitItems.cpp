// A unit's rewards and its use of a battle item: the item's condition for the whole party, the
// answer of the armies of unit type 141, and the AI's notice.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/RewardFixData.h"
#include "game/data/RewardItem.h"

void UseUnitItem(std::int32_t id, std::uint32_t itemSlot) {
    IActionWorld& world = GetActionWorld();
    std::int32_t kind = 0;
    std::int32_t conditionId = 0;
    if (!world.GetBattleItemRecord(itemSlot, &kind, &conditionId) || kind > 9) return;
    if (conditionId < 0 || conditionId >= 200) return;
    // Every party member receives the condition, held by the unit.
    RequestPartyCondition(id, conditionId, 1.0f, GetUnitBonusInt(id, 38), -1);
    // The first pick only asks whether such an army exists; the second names the one
    // that answers the item.
    if (world.PickArmyOfUnitType141() < kNoArmySlot && itemSlot < 4) {
        const std::uint32_t receiver = world.PickArmyOfUnitType141();
        if (receiver < kNoArmySlot) {
            world.AddArmyCondition(receiver, 165 + static_cast<std::int32_t>(itemSlot), kNoArmySlot, 1.0f, 0);
        }
    }
    const std::uint32_t slot = GetArmySlotOfUnit(id);
    if (slot < kNoArmySlot) world.NotifyAlgItemUse(slot);
}

bool RecordUnitReward(std::int32_t id, std::int32_t rewardTableId) {
    const std::uint32_t slot = GetArmySlotOfUnit(id);
    const CAllRewardTableData* tables = CAllRewardTableData::GetInstance();
    if (slot >= kNoArmySlot || tables == nullptr || tables->GetById(rewardTableId) == nullptr) return false;
    CRewardItem items[kMaxRewardResults];
    const std::uint32_t count = RollRewardTable(rewardTableId, items, nullptr);
    // Each reward is recorded for the army that earned it.
    const std::uint32_t armyIndex = GetActionWorld().GetArmyIndexOfSlot(slot);
    for (std::uint32_t i = 0; i < count && i < kMaxRewardResults; ++i) {
        items[i].unitSlot = armyIndex;
        GrantRewardItem(items[i]);
    }
    return count > 0;
}
