// The battle's items and attacks as the actor layer uses them: the item list, the pick
// among the armies of unit type 141, the AI's notice of an item use, the received
// values and the damage.
#include "game/battle/AlgArmy.h"
#include "game/battle/ai/manager/AlgNotices.h"
#include "game/battle/ai/manager/AlgServices.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ArmyPicks.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/DamageCalc.h"
#include "game/battle/BattleItemList.h"
#include "game/battle/BattleRewards.h"
#include "game/action/actions/ItemAction.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/data/RewardItem.h"

bool CBattleActionWorld::GetBattleItemRecord(std::uint32_t itemSlot, std::int32_t* kind,
                                             std::int32_t* conditionId) const {
    const CBattleItemList* list = CBattleItemList::GetInstance();
    const CBattleItemList::SRecord* record = list != nullptr ? list->GetRecord(itemSlot) : nullptr;
    if (record == nullptr) return false;
    *kind = record->kind;
    *conditionId = record->conditionId;
    return true;
}

// Each touch takes one of the drop's pieces; the unit has it once the last is taken
// and the reward manager lets the drop go.
bool CBattleActionWorld::TryPickUpItem(std::uint32_t itemActor, std::uint32_t /*unitIndex*/) {
    CVeskDataBase* item = GetActorById(static_cast<std::int32_t>(itemActor));
    const auto* action = item != nullptr ? dynamic_cast<const CVeskModuleActionItem*>(item->GetActionModule()) : nullptr;
    const CRewardItem* entry = action != nullptr ? action->GetRewardItem() : nullptr;
    return entry != nullptr && CollectRewardDrop(const_cast<CRewardItem*>(entry), 1);
}

std::uint32_t CBattleActionWorld::PickArmyOfUnitType141() { return ::PickArmyOfUnitType141(); }

void CBattleActionWorld::NotifyAlgItemUse(std::uint32_t armySlot) {
    CAlgManager* ai = CAlgManager::GetInstance();
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* army = battle != nullptr ? battle->GetArmyOrNull(armySlot) : nullptr;
    if (ai == nullptr || army == nullptr) return;
    ai->NotifyItemUse({army->GetSide(), army->GetPosition(), army->GetArmyIndex()});
    // The user's side near it hears the call.
    SignalNearbyArmies(army->GetSide(), army->GetPosition(), armySlot);
}

namespace {
// A unit's actor index; 316 for anything else.
std::uint32_t NoticeActor(std::int32_t id) { return id >= 0 && id < 316 ? static_cast<std::uint32_t>(id) : 316u; }
} // namespace

void CBattleActionWorld::NotifyUnitAttacked(std::int32_t master, std::int32_t target, bool heavy) {
    SAlgNotice notice;
    notice.kind = SAlgNotice::kAttack;
    notice.sourceActor = NoticeActor(master);
    notice.targetActor = NoticeActor(target);
    notice.strong = heavy ? 1 : 0;
    PostAlgNotice(notice);
}

void CBattleActionWorld::NotifyConditionKind18(std::int32_t master, std::int32_t target) {
    SAlgNotice notice;
    notice.kind = SAlgNotice::kBreakOff;
    notice.sourceActor = NoticeActor(master);
    notice.targetActor = NoticeActor(target);
    PostAlgNotice(notice);
}

void CBattleActionWorld::NotifyAiCue(std::uint32_t actorIndex, std::int32_t cueType) {
    if (cueType < 0 || cueType > 8) return;
    SAlgNotice notice;
    notice.kind = SAlgNotice::kAlert;
    notice.sourceActor = NoticeActor(static_cast<std::int32_t>(actorIndex < 316 ? actorIndex : 316));
    notice.alertKind = static_cast<std::int8_t>(cueType);
    PostAlgNotice(notice);
}

namespace {
CArmy* ItemsWorldArmy(std::uint32_t slot) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
}
} // namespace

void CBattleActionWorld::SetArmyReceivedValueA(std::uint32_t armySlot, std::int32_t value) {
    if (CArmy* army = ItemsWorldArmy(armySlot)) army->SetReceivedValueA(value);
}
void CBattleActionWorld::FillArmyReceivedValueA(std::uint32_t armySlot) {
    if (CArmy* army = ItemsWorldArmy(armySlot)) army->FillReceivedValueA();
}
void CBattleActionWorld::SetArmyReceivedValueB(std::uint32_t armySlot, std::int32_t value) {
    if (CArmy* army = ItemsWorldArmy(armySlot)) army->SetReceivedValueB(value);
}

std::int32_t CBattleActionWorld::CalculateUnitDamage(std::uint32_t attackerSlot, std::uint32_t targetSlot,
                                                     const SUnitAttack& attack, std::int32_t* extra) {
    CArmy* attacker = ItemsWorldArmy(attackerSlot);
    CArmy* target = ItemsWorldArmy(targetSlot);
    if (extra != nullptr) *extra = 0;
    if (attacker == nullptr || target == nullptr || attack.amount == 0) return 0;
    // The hit's values: damage type, spell rank, body rate and recovery; its switches
    // 8..14: critical, first critical, guarded, guard failed, cannot kill, special and
    // bonus 90 allowed. A hit of the actors never takes MP.
    SDamageHit hit;
    hit.power = attack.amount;
    hit.type = attack.values[0];
    hit.spellRank = attack.values[1];
    hit.bodyRate = attack.values[2];
    hit.recovery = attack.values[3];
    hit.critical = attack.Switch(8);
    hit.firstCritical = attack.Switch(9);
    hit.guarded = attack.Switch(10);
    hit.guardFailed = attack.Switch(11);
    hit.cannotKill = attack.Switch(12);
    hit.special = attack.Switch(13);
    hit.bonus90Allowed = attack.Switch(14);
    const std::int32_t removed = ApplyDamage(attacker, target, hit, extra);
    if (target->GetHp() < 1) {
        // A unit with an actor is defeated through its actor entry, which credits the
        // player who controls the killer.
        CBattle* battle = CBattle::GetInstance();
        const std::int32_t actor = target->GetActorId();
        CBattleActorEntry* entry = actor >= 0 ? battle->GetActorEntry(static_cast<std::uint32_t>(actor)) : nullptr;
        if (entry != nullptr && battle->GetActorArmySlot(static_cast<std::uint32_t>(actor)) == targetSlot) {
            const std::int32_t killer = attacker->GetActorId();
            entry->OnDefeated(killer >= 0 ? static_cast<std::uint32_t>(killer) : CBattle::kActorCount, 0);
        } else {
            target->OnDefeated(attacker);
        }
    }
    return removed;
}

bool CBattleActionWorld::GetArmyTimer(std::uint32_t armySlot, SArmyTimer* timer) const {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* army = battle != nullptr ? battle->GetArmyOrNull(armySlot) : nullptr;
    if (army == nullptr) return false;
    timer->seconds = army->GetTimer();
    timer->set = army->GetTimerSet();
    timer->groupSlot = army->GetGroupSlot();
    timer->groupState = battle->GetGroupState(army->GetGroupSlot());
    timer->secondGroupIndex = army->GetSecondGroupIndex();
    return true;
}

std::int32_t CBattleActionWorld::GetArmyStateColumn(std::uint32_t armySlot, std::uint32_t which,
                                                    std::int32_t column) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr ? conditions->GetStateColumn(armySlot, which, column) : -1;
}

bool CBattleActionWorld::IsArmyGaugeFull(std::uint32_t armySlot) const {
    const CArmy* army = ItemsWorldArmy(armySlot);
    return army != nullptr && army->IsGaugeFull();
}
