/*
 * Null-tolerant lookups that the damage code uses to judge a hit. An actor pointer is first turned
 * into an id through its status module, with -1 for null, and the id is range-checked before the
 * action world, the unit queries or the personal table are asked. Failed lookups give a neutral
 * value such as 0, 100 percent or false, so callers can chain these functions without testing each
 * step. The functions keep no state of their own.
 */
#include "game/action/core/DamageHitRules.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/PersonalData.h"
#include "game/action/core/AttachPoints.h"

namespace hitrules {

namespace {
// Ids outside 0..199 never reach the table. This covers the 0xFFFF that ConditionOf gives without
// a record, which then ends as kind -1 in ConditionKind.
const CConditionData* ConditionRow(std::int32_t id) {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    return table != nullptr && id >= 0 && id <= 199 ? table->GetById(id) : nullptr;
}
}  // namespace

std::int32_t ConditionKind(std::int32_t conditionId) {
    const CConditionData* row = ConditionRow(conditionId);
    return row != nullptr ? row->typeId : -1;
}

// Follows the chain one step only. Kind 1 chained to kind 37 counts, but kind 1 chained to another
// kind 1 does not, even if that one leads to kind 37. A chained id outside the table has kind -1
// and so fails.
bool IsConditionOfKind37(std::int32_t conditionId) {
    const std::int32_t kind = ConditionKind(conditionId);
    if (kind == 37) return true;
    const CConditionData* row = ConditionRow(conditionId);
    return kind == 1 && row != nullptr && ConditionKind(row->GetChainedConditionId()) == 37;
}

std::int32_t ActorId(const CVeskDataBase* actor) { return actor != nullptr ? actor->GetStatusModule()->GetId() : -1; }
std::int32_t ActorKind(const CVeskDataBase* actor) {
    return actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
}
bool IsUnitIndex(std::int32_t id) { return id >= 0 && id <= 315; }
std::uint32_t SlotOf(const CVeskDataBase* actor) {
    const std::int32_t id = ActorId(actor);
    // The range test must come before the cast, because -1 would become 4294967295. CalcDamage
    // relies on 536 lying just past the slots it accepts.
    return IsUnitIndex(id) ? GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(id)) : 536u;
}

bool IsPlayerControlled(const CVeskDataBase* actor) {
    return actor != nullptr && actor->GetStatusModule()->TestState(0x3u);
}

std::int32_t Hp(const CVeskDataBase* actor) {
    const std::int32_t id = ActorId(actor);
    return IsUnitIndex(id) ? GetActionWorld().GetHpByActorIndex(static_cast<std::uint32_t>(id)) : 0;
}

std::int32_t Bonus(const CVeskDataBase* actor, std::uint32_t bonus) {
    const std::int32_t id = ActorId(actor);
    return IsUnitIndex(id) ? GetUnitBonusInt(id, bonus) : 0;
}

bool HasCondition(const CVeskDataBase* actor, std::int32_t conditionId) {
    const std::int32_t id = ActorId(actor);
    return IsUnitIndex(id) && HasUnitCondition(id, conditionId);
}

bool NodeAttribute(const CVeskModuleActionBase* action, std::int32_t code) {
    return action != nullptr && action->QueryNodeAttribute(code);
}

const CPersonalFixData* PersonalRow(const CVeskDataBase* actor) {
    const std::int32_t id = ActorId(actor);
    const std::int32_t personal = IsUnitIndex(id) ? GetPersonalIdOfUnit(id) : -1;
    const CAllPersonalFixData* table = CAllPersonalFixData::GetInstance();
    // A personal id of -1 covers both a non-unit and a unit without one, so a single test rejects
    // both before the table is read.
    return table != nullptr && personal >= 0 ? table->GetById(personal) : nullptr;
}

std::int32_t PersonalRank(const CVeskDataBase* actor) {
    const CPersonalFixData* row = PersonalRow(actor);
    return row != nullptr ? row->grade : 0;
}

std::int32_t Common(std::uint32_t n) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(2, n) : 0;
}

std::int32_t TouchedBodyPart(const CVeskDataBase* target, std::int32_t object) {
    const CVeskModuleCollisionBase* collision =
        target != nullptr ? const_cast<CVeskDataBase*>(target)->GetCollisionModule() : nullptr;
    return collision != nullptr ? collision->GetPrimitiveKind(object) : 255;
}

std::int32_t BodyPartRate(const CVeskDataBase* target, std::int32_t bodyPart) {
    const std::int32_t id = ActorId(target);
    // 100 percent is the neutral rate, used when no body part was touched (255) or the target is
    // no unit.
    if (bodyPart == 255 || !IsUnitIndex(id)) return 100;
    return GetBodyPartDamagePercent(id, bodyPart);
}

bool BodyPartTakesNoDamage(const CVeskDataBase* target, std::int32_t bodyPart) {
    const CPersonalData* data = GetUnitPersonalRecord(ActorId(target));
    if (data == nullptr || bodyPart < 0 || bodyPart == 255) return false;
    const SPersonalBodyPart* entry = data->bodyParts.At(bodyPart);
    // Tests bit 2 alone, so a level of 4 or 7 blocks damage while 3 does not.
    return entry != nullptr && (entry->level & 0x4u) != 0;
}

}  // namespace hitrules
