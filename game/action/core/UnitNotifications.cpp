// What actors tell the battle, the player manager and the AI about their units: links,
// entry marks, orders, targets, player flags, unit events and monster slot counts.
#include "engine/math/MathVector.h"
#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/CharacterFixData.h"

#include <cmath>

namespace {

// The shift is done in 64 bits because army flags go past bit 31.
constexpr std::uint64_t NoticeBit(unsigned n) { return std::uint64_t{1} << n; }

// 316 is one past the last unit id, so a null actor fails the same range test as an actor that is
// no unit.
std::int32_t NoticeId(const CVeskDataBase* actor) { return actor != nullptr ? actor->GetStatusModule()->GetId() : 316; }

// The army slot of the actor's unit; 536 when any link is missing.
std::uint32_t NoticeArmySlot(const CVeskDataBase* actor) {
    return actor != nullptr ? GetArmySlotOfUnit(NoticeId(actor)) : 536u;
}

// Any missing link, be it the personal id, the table or the record, counts as not ranked.
bool NoticeIsRanked(std::int32_t id) {
    const std::int32_t personal = GetPersonalIdOfUnit(id);
    const CAllPersonalFixData* table = CAllPersonalFixData::GetInstance();
    const CPersonalFixData* record = table != nullptr && personal >= 0 ? table->GetById(personal) : nullptr;
    return record != nullptr && record->grade >= 1;
}

} // namespace

// Yaw 0 points along +z and grows towards +x: with b straight along +x from a, atan2(1, 0) gives a
// quarter turn. Height plays no part.
float YawFromActorToActor(const CVeskDataBase* a, const CVeskDataBase* b) {
    if (a == nullptr || b == nullptr) return 0.0f;
    const Vector4& p = a->GetPositionModule()->GetPosition();
    const Vector4& q = b->GetPositionModule()->GetPosition();
    return WrapAngle(std::atan2(q.x - p.x, q.z - p.z));
}

void NotifyUnitLinked(const CVeskDataBase* actor, const CVeskDataBase* other, const void* /*data*/) {
    const std::int32_t otherId = NoticeId(other);
    if (other == nullptr || otherId >= 316) return;
    std::int32_t linked = NoticeId(actor);
    // An actor of kind 24 stands in for the actor it links to, so that one's id is reported.
    // Without a linked target the id becomes 316 and the notice is still sent, since only the id
    // of other is tested.
    if (actor != nullptr && actor->GetStatusModule()->GetKind() == 24) {
        linked = NoticeId(static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule())->GetLinkedTargetActor());
    }
    GetActionWorld().NotifyUnitEntryLinked(static_cast<std::uint32_t>(otherId), linked);
}

void MarkUnitEntryA(const CVeskDataBase* actor) {
    const std::uint32_t slot = NoticeArmySlot(actor);
    if (slot < 536) GetActionWorld().SetArmyFlags(slot, NoticeBit(9));
}

// Moves the army from flag 21 to flag 22; bits outside these two are not named in either call.
void MarkUnitEntryB(const CVeskDataBase* actor) {
    const std::uint32_t slot = NoticeArmySlot(actor);
    if (slot >= 536) return;
    GetActionWorld().ClearArmyFlags(slot, NoticeBit(21));
    GetActionWorld().SetArmyFlags(slot, NoticeBit(22));
}

void NotifyUnitOrder(std::int32_t id, std::int32_t order, std::int32_t flag) {
    IActionWorld& world = GetActionWorld();
    world.NotifyPlayerOrder(id, order, flag);
    // The actor is looked up only for the AI's two extra facts. Without one, kind is -1 and both
    // are false, but the player manager and the AI still hear of the order.
    const CVeskDataBase* actor = GetActorById(id);
    const std::int32_t kind = actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
    const bool attribute12 = actor != nullptr && actor->GetActionModule()->QueryNodeAttribute(12);
    world.NotifyAlgOrder(id, order, flag, kind == 9 || kind == 10, attribute12);
}

void NotifyUnitTarget(std::int32_t id, std::int32_t targetId) {
    if (id < 0 || id >= 316) return;
    // The AI is told before the tests below, so it also learns of targets that will not be turned.
    GetActionWorld().NotifyAlgTarget(id, targetId);
    if (NoticeIsRanked(targetId) || HasUnitCondition16(targetId)) return;
    const CVeskDataBase* unit = GetActorById(id);
    const CVeskDataBase* target = GetActorById(targetId);
    if (unit == nullptr || target == nullptr) return;
    // The arguments run from target to unit, because it is the target that turns. Swapping them
    // would make it face directly away.
    SetActorYaw(targetId, YawFromActorToActor(target, unit));
}

void SetPlayerFlagOfUnit(std::int32_t id) {
    if (!IsUnitArmyFlag37(id)) return;
    // The player index is -1 when no player controls the unit, so it is tested before the cast to
    // unsigned.
    const std::int32_t player = GetControllingPlayerOfUnit(id);
    if (player == 0 || player == 1) GetActionWorld().SetPlayerRecordFlag(static_cast<std::uint32_t>(player), 2);
}

void AddUnitEvent(std::int32_t id, std::int32_t kind, const Vector4& vector) {
    if (id < 0 || id >= 316 || kind >= 200) return;
    GetActionWorld().AddAlgUnitEvent(GetArmySlotOfUnit(id), vector, kind);
}

// A count is released only if all tests pass: a unit id in range, a unit type of class 1 or 2, a
// key that can be read, and key id 31 or 68. The class test is needed as well because the id alone
// does not tell the class.
void ReleaseUnitSlotCount(std::int32_t id) {
    if (id < 0 || id >= 316) return;
    const std::int32_t typeClass = GetUnitTypeClassOfUnit(id);
    if (typeClass != 1 && typeClass != 2) return;
    CUnitKey key;
    if (!GetActionWorld().GetUnitKeyOfUnit(static_cast<std::uint32_t>(id), &key)) return;
    if (key.id != 31 && key.id != 68) return;
    GetActionWorld().ReleaseMonsterSlotCount(static_cast<std::uint32_t>(id));
}

void NotifyUnitUi(const CVeskDataBase* actor) {
    // A null actor is reported too, as kNoArmySlot, so the 2D layer gets a call either way.
    GetActionWorld().NotifyBattle2DUnit(actor != nullptr ? GetArmyIndexOfActor(actor) : kNoArmySlot);
}
