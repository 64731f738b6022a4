/*
 * Turns reported contacts between actors, or between an attack object and the stage, into flags
 * and calls on the modules of the actors involved. Each handler first filters by actor kind, state
 * or ownership and returns without effect when a test fails, so it can be called for pairs it does
 * not care about. Little is decided on the spot: a pick-up or a stage stop is left as a bit in the
 * action module's request flags, and the two category contacts leave bits in its state flags.
 * Attack objects are reached through two small helpers, one for the action module and one for the
 * living owner.
 */
#include "game/action/core/TouchEvents.h"

#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ItemAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DamageHitRules.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"

#include <cmath>

using namespace hitrules;

namespace {

// Kinds 0 to 23 count as units here; kind 24, which two handlers below accept, falls outside.
bool IsUnitKind(std::int32_t kind) { return kind >= 0 && kind <= 23; }

// The attack record doubles as the type test: the downcast is made only when the module has one. A
// non-null result therefore lets callers read the record without another check.
CVeskModuleActionAAD* AttackAction(CVeskDataBase* actor) {
    CVeskModuleActionBase* action = actor != nullptr ? actor->GetActionModule() : nullptr;
    return action != nullptr && action->GetAttackRecord() != nullptr ? static_cast<CVeskModuleActionAAD*>(action)
                                                                      : nullptr;
}

// Casts the status module unchecked, so pass only attack objects; both callers have gone through
// AttackAction first. An owner that was freed or marked for removal comes back as null.
const CVeskDataBase* OwnerOf(const CVeskDataBase* attackObject) {
    return static_cast<const CVeskModuleStatusObject*>(attackObject->GetStatusModule())->ResolveOwnerActor();
}

// A slope between 0 and 40 degrees, not level.
bool IsWalkableSlope(const Vector4& n) {
    // A zero normal passes this level test, but atan2(0, 0) then gives a tilt of 90 degrees, so it
    // is not walkable. A normal of (0.5, 0.866, 0) tilts 30 degrees and is.
    if (n.y >= 0.9999881f && n.y <= 1.0000119f) return false;
    const float tilt = Wrap(1.5707964f - std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)));
    return tilt > 0.0f && tilt < 0.6981317f;
}

}  // namespace

void PickUpItem(CVeskDataBase* unit, CVeskDataBase* item) {
    CVeskModuleActionBase* action = item->GetActionModule();
    auto* itemAction = static_cast<CVeskModuleActionItem*>(action);
    // A drop whose index names no reward item is nothing to take.
    if (itemAction->GetRewardItem() == nullptr) return;
    // Too young to take, or already taken.
    if (itemAction->GetElapsed() < static_cast<float>(Common(238)) ||
        (action->m_requestFlags & CVeskModuleActionItem::kRemove) != 0) {
        return;
    }
    const CVeskModuleStatusBase* status = unit->GetStatusModule();
    // These early exits leave the drop untouched and do not count as a refusal; only a failed
    // TryPickUpItem reaches NoteRefusedTouch.
    if (status->TestState(std::uint64_t{1} << 10) || Hp(unit) <= 0 || status->TestState(std::uint64_t{1} << 35)) return;
    IActionWorld& world = GetActionWorld();
    if (world.IsEventCameraActive(0)) return;
    if (world.TryPickUpItem(static_cast<std::uint32_t>(ActorId(item)), static_cast<std::uint32_t>(ActorId(unit)))) {
        if (CVeskModuleEffectBase* effect = unit->GetEffectModule()) effect->PlayPickUpEffect(0, 0);
        // Set at once, so another touch on the same drop stops at the flag test above and cannot
        // take it twice.
        action->m_requestFlags |= CVeskModuleActionItem::kRemove;
        return;
    }
    itemAction->NoteRefusedTouch();
}

void TouchSpecialActor(CVeskDataBase* unit, CVeskDataBase* other) {
    const std::int32_t kind = ActorKind(other);
    if (kind != 74 && kind != 24) return;
    if (CVeskModuleBehaviorBase* behavior = unit->GetBehaviorModule()) {
        behavior->SetMarkerRequest(ActorId(other), static_cast<std::uint32_t>(ActorId(other)));
    }
}

void TouchMount(CVeskDataBase* unit, CVeskDataBase* other) {
    const std::int32_t kind = ActorKind(other);
    // Kind 24 is also accepted by TouchSpecialActor, but here the unit must be player controlled
    // as well.
    if ((kind != 10 && kind != 24) || !IsPlayerControlled(unit)) return;
    if (CVeskModuleBehaviorBase* behavior = unit->GetBehaviorModule()) behavior->SetRideTarget(ActorId(other));
}

void ClashAttackObjects(CVeskDataBase* a, CVeskDataBase* b) {
    CVeskModuleActionAAD* actionA = AttackAction(a);
    CVeskModuleActionAAD* actionB = AttackAction(b);
    if (actionA == nullptr || actionB == nullptr) return;
    const SAttackRecordView* ra = actionA->GetAttackRecord();
    const SAttackRecordView* rb = actionB->GetAttackRecord();
    // Owners that both fail to resolve count as the same owner.
    const bool bothOpen = FlagB(ra, 30) && FlagB(rb, 30);
    // Objects of different owners clash only if both records have flag 30; one flag alone is not
    // enough.
    if (!bothOpen && OwnerOf(a) != OwnerOf(b)) return;
    // Each side receives the other's object group and actor id, so the result does not depend on
    // which object is passed as a.
    actionA->OnReactionCode(static_cast<std::int32_t>(rb->objectGroup), ActorId(b));
    actionB->OnReactionCode(static_cast<std::int32_t>(ra->objectGroup), ActorId(a));
}

void TouchStage(CVeskDataBase* attackObject, std::uint32_t stageValue, std::int32_t collisionObject,
                const Vector4& contact) {
    CVeskModuleActionAAD* action = AttackAction(attackObject);
    if (action == nullptr) return;
    CVeskModulePositionBase* position = attackObject->GetPositionModule();
    // Its own ground never stops it, nor anything lower than a step above that ground.
    if (stageValue == position->GetGroundMaterialId()) return;
    IActionWorld& world = GetActionWorld();
    // A negative collision object has no height to compare, so it goes straight on to the tests
    // below.
    if (collisionObject >= 0) {
        const std::uint32_t object = static_cast<std::uint32_t>(collisionObject);
        const float top = world.GetCollisionObjectPosition(object).y + world.GetCollisionObjectExtent(object).y;
        if (top <= position->GetGroundHeight() + static_cast<float>(Common(15))) return;
    }
    const SAttackRecordView* r = action->GetAttackRecord();
    const CVeskDataBase* owner = OwnerOf(attackObject);
    if (IsPlayerControlled(owner) || (U8(r, 0) & 1u) != 0) {
        // A slope-following object rolls over gentle slopes.
        const Vector4 p = position->GetPosition();
        // The shape height serves as a radius: it is both the distance to the probe point and the
        // size of the sweep.
        const float radius = action->GetShapeHeight();
        const float length = std::sqrt(contact.x * contact.x + contact.z * contact.z);
        const Vector4 d{-contact.x / length, 0.0f, -contact.z / length, 0.0f};
        // A purely vertical contact has length 0, and 0 / 0 gives NaN. With no horizontal
        // direction to probe, the touch is dropped.
        if (std::isnan(d.x) || std::isnan(d.z)) return;
        const Vector4 probe{p.x + d.x * radius, p.y, p.z + d.z * radius, 1.0f};
        Vector4 normal{0.0f, 0.0f, 0.0f, 0.0f};
        // For flat-ground actors the normal stays zero, which counts as not walkable, so a sweep
        // that misses falls through to the up vector.
        if (!UsesFlatGroundHeight(ActorId(attackObject))) {
            std::int32_t surface = 0;
            (void)GetActionStage().GetGroundHeight({probe.x, probe.y + 100.0f, probe.z, 1.0f}, &normal, &surface);
        }
        const bool walkable = IsWalkableSlope(normal);
        // The sweep starts above the ground by common word 16, not at the object's own height, and
        // ends at the probe point.
        const Vector4 from{p.x, position->GetGroundHeight() + static_cast<float>(Common(16)), p.z, 1.0f};
        Vector4 hit, hitNormal;
        std::uint32_t hitObject = 0xFFFFFFFFu;
        Vector4 facing;
        if (!world.SweepWorld(from, probe, radius, 0x18u, &hit, &hitNormal, &hitObject)) {
            if (walkable) return;
            facing = position->GetUpVector();
        } else {
            if (hitObject == position->GetGroundMaterialId()) return;
            facing = hitNormal;
        }
        if (IsWalkableSlope(facing)) return;
    }
    GetActionStage().MarkModelGimmickHit(stageValue);
    // Bit 13 is requested only while bit 0 is clear, whereas the gimmick hit above is marked in
    // either case.
    if ((action->m_requestFlags & 1u) == 0) action->m_requestFlags |= std::uint64_t{1} << 13;
}

void HandleCategory13Contact(std::uint32_t bodyActor, std::uint32_t other) {
    CVeskDataBase* body = GetActorById(static_cast<std::int32_t>(bodyActor));
    CVeskDataBase* second = GetActorById(static_cast<std::int32_t>(other));
    if (body == nullptr || second == nullptr || !IsUnitKind(ActorKind(body)) || !IsUnitKind(ActorKind(second))) return;
    CVeskModuleActionBase* action = body->GetActionModule();
    // The test is one-way: the second actor must be hostile to the body, and both node attributes
    // are read from the body's action. Only the body is flagged.
    if (!IsActorHostileTo(second, body) || !NodeAttribute(action, 1) || !NodeAttribute(action, 8)) return;
    action->m_stateFlags |= std::uint64_t{1} << 18;
}

void HandleCategory14Contact(std::uint32_t a, std::uint32_t b) {
    if (a == b) return;
    CVeskDataBase* first = GetActorById(static_cast<std::int32_t>(a));
    CVeskDataBase* second = GetActorById(static_cast<std::int32_t>(b));
    if (first == nullptr || second == nullptr || !IsUnitKind(ActorKind(first)) || !IsUnitKind(ActorKind(second))) return;
    const std::int32_t pa = GetPersonalIdOfUnit(ActorId(first));
    const std::int32_t pb = GetPersonalIdOfUnit(ActorId(second));
    // The pair matches in either order, 23 with 50 or 50 with 23, and both units get the flag.
    if (!((pa == 23 && pb == 50) || (pa == 50 && pb == 23))) return;
    first->GetActionModule()->m_stateFlags |= std::uint64_t{1} << 19;
    second->GetActionModule()->m_stateFlags |= std::uint64_t{1} << 19;
}
