// The battle's answers to the ruler trip, to the models' display queries and to a node's
// entry: the map's dungeon record, the condition manager's display columns, the player
// records and the AI army records.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/ai/manager/AlgNotices.h"

// A marked dungeon map has no ruler stone to travel to: the trip rises and comes back
// down where it began. It is the same record test the node conditions make.
bool CBattleActionWorld::IsRulerMissMode() const { return IsDungeonRecordMarked(); }

std::int32_t CBattleActionWorld::GetArmyDisplayColumn(std::uint32_t armySlot) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr ? conditions->GetDisplayColumn(armySlot) : -1;
}

std::uint32_t CBattleActionWorld::GetPlayerArmySlot(std::uint32_t player) const {
    const CBattlePlayer* record = GetBattlePlayer(player);
    return record != nullptr ? record->GetUnitSlot() : 536u;
}

void CBattleActionWorld::FlagAlgArmyRecord(std::uint32_t armySlot) {
    if (armySlot >= 536) return;
    SAlgNotice notice;
    notice.kind = SAlgNotice::kRecordFlag;
    notice.targetActor = armySlot;
    PostAlgNotice(notice);
}
