/*
 * Turns collision contacts into pushes that are added up on the actors' collision modules; the
 * code here sets no position itself. For two bodies, a pair of weights starts from the modules'
 * contact owner values and passes through the army rule, the stage push test and a list of further
 * rules. ContactShareOfB then turns the difference of the weights into a split of the contact,
 * with the heavier body moving less. Later rules overwrite earlier ones, so their order is their
 * priority. A body against a surface takes another path, where step height, ground material and
 * slope tests drop contacts that should not hold the actor back.
 */
#include "game/action/core/BodyContacts.h"

#include "engine/math/VectorOperators.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/AttachPoints.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/PersonalData.h"

#include <cmath>

namespace {

// Without the parameter blocks each value reads as 0. That is how a base of 0 can reach
// ContactShareOfB, which handles it separately.
float ContactCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(2, word)) : 0.0f;
}

// Also serves as the guard for the casts to CVeskModuleStatusUnitCommon in this code, so the range
// must stay within the kinds that have that status type.
bool IsContactUnit(const CVeskDataBase* actor) {
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    return kind >= 0 && kind <= 23;
}
bool IsContactPlayer(const CVeskDataBase* actor) {
    return actor->GetStatusModule()->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority);
}
std::int32_t ContactId(const CVeskDataBase* actor) { return actor->GetStatusModule()->GetId(); }

// A unit whose node answers attribute 14 stands in for its pair partner.
CVeskDataBase* ContactActor(std::int32_t id) {
    // Null comes back only when the id itself has no actor. A missing partner falls back to the
    // original actor.
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || !IsContactUnit(actor) || !actor->GetActionModule()->QueryNodeAttribute(14)) return actor;
    const CVeskActionSystem* system = GetActionSystem();
    const std::uint32_t partner = system != nullptr ? system->m_pairs.GetPairedActorIdB(id) : kNoUnitId;
    CVeskDataBase* replacement = partner < kNoUnitId ? GetActorById(static_cast<std::int32_t>(partner)) : nullptr;
    return replacement != nullptr ? replacement : actor;
}

// The -1 for non-units and unusable keys matches none of the personal ids that ApplyRuleWeights
// compares with.
std::int32_t ContactPersonalId(const CVeskDataBase* actor) {
    if (!IsContactUnit(actor)) return -1;
    const CUnitKey& key = static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule())->m_unitKey;
    return IsValidUnitKeyForQuery(key) ? GetActionWorld().GetUnitTypePersonalId(key) : -1;
}

// 0 also means "no goal", which is why ApplyArmyWeights tests the distances against 0.
float ContactGoalDistance(const CVeskDataBase* actor) {
    Vector4 goal;
    if (!GetAlgArmyGoalPoint(actor, &goal)) return 0.0f;
    const Vector4 d = goal - actor->GetPositionModule()->GetPosition();
    return std::sqrt(Dot3V(d, d));
}

// The army rule: when both unit types' base flag is 1 or 2, the one farther from its
// army's goal may gain the base weight.
void ApplyArmyWeights(const CVeskDataBase* a, const CVeskDataBase* b, float base, float* wA, float* wB) {
    if (!IsContactUnit(a) || !IsContactUnit(b)) return;
    const IActionWorld& world = GetActionWorld();
    const CUnitKey& keyA = static_cast<const CVeskModuleStatusUnitCommon*>(a->GetStatusModule())->m_unitKey;
    const CUnitKey& keyB = static_cast<const CVeskModuleStatusUnitCommon*>(b->GetStatusModule())->m_unitKey;
    const std::int32_t flagA = world.GetUnitTypeBaseFlag(keyA);
    const std::int32_t flagB = world.GetUnitTypeBaseFlag(keyB);
    if (flagA < 1 || flagA > 2 || flagB < 1 || flagB > 2) return;
    const float dA = ContactGoalDistance(a);
    const float dB = ContactGoalDistance(b);
    // Equal distances, including two armies without a goal, end the rule before engagement is even
    // considered.
    if (dA == dB) return;
    const std::int32_t pA = world.GetAlgoFixPriority(keyA);
    const std::int32_t pB = world.GetAlgoFixPriority(keyB);
    const bool engagedA = IsAlgArmyEngaged(a);
    const bool engagedB = IsAlgArmyEngaged(b);
    // When just one is engaged, that one gains the weight unless its priority is lower. Otherwise
    // the nearer one gains it, again unless its priority is lower: with distances 3 for a and 8
    // for b, wA grows if a's priority is at least b's. A distance of 0 on the nearer side changes
    // nothing.
    if (!engagedA && engagedB) {
        if (pA <= pB) *wB += base;
    } else if (engagedA && !engagedB) {
        if (pB <= pA) *wA += base;
    } else if (dB > dA && dA != 0.0f) {
        if (pB <= pA) *wA += base;
    } else if (dB < dA && dB != 0.0f && pA <= pB) {
        *wB += base;
    }
}

// Each rule sets one weight to the other plus base, discarding what was there. The difference is
// then exactly base, so the favoured body stays put and the other takes the full push, unless a
// later rule decides differently.
void ApplyRuleWeights(const CVeskDataBase* a, const CVeskDataBase* b, float base, float* wA, float* wB) {
    const bool playerA = IsContactPlayer(a);
    const bool playerB = IsContactPlayer(b);
    // In this mode the player rule is the only one, and two players or two non-players keep the
    // weights they came with.
    if (TestStateFlags(actionflags::kFlatScenario)) {
        if (playerA && !playerB) *wB = *wA + base;
        if (!playerA && playerB) *wA = *wB + base;
        return;
    }
    if (playerA && !IsActorHostileTo(a, b)) {
        *wA = *wB + base;
    } else if (playerB && !IsActorHostileTo(b, a)) {
        *wB = *wA + base;
    }
    const bool c16A = HasUnitCondition16(ContactId(a));
    const bool c16B = HasUnitCondition16(ContactId(b));
    if (c16A && !c16B) *wA = *wB + base;
    if (c16B && !c16A) *wB = *wA + base;
    const IActionWorld& world = GetActionWorld();
    // When both actors pass the player test, the second assignment wins and b ends up heavier.
    for (std::uint32_t view = 0; view < 2; ++view) {
        if (!world.IsMotionView(view)) continue;
        if (playerA) *wA = *wB + base;
        if (playerB) *wB = *wA + base;
    }
    const std::int32_t kindA = a->GetStatusModule()->GetKind();
    const std::int32_t kindB = b->GetStatusModule()->GetKind();
    const bool mountA = kindA == 9 || kindA == 10;
    const bool mountB = kindB == 9 || kindB == 10;
    if (mountA && !mountB) *wA = *wB + base;
    if (mountB && !mountA) *wB = *wA + base;
    auto lacksFlagBit1 = [&world](const CVeskDataBase* actor) {
        std::uint64_t flags = 0;
        const std::uint32_t slot = GetArmySlotOfUnit(ContactId(actor));
        // True as well when the actor has no army slot or its flags cannot be read, so an unknown
        // army counts as lacking the bit.
        return !(slot < kNoArmySlot && world.GetArmyFlags(slot, &flags)) || (flags & 2u) == 0;
    };
    if (IsUnitMarkedA(a) && lacksFlagBit1(b) && !playerA) *wA = *wB + base;
    if (IsUnitMarkedA(b) && lacksFlagBit1(a) && !playerB) *wB = *wA + base;
    const std::int32_t personalA = ContactPersonalId(a);
    const std::int32_t personalB = ContactPersonalId(b);
    // The loop order settles conflicts: if a has 50 and b has 140, b is handled last and wins. If
    // both have the same id, b wins too, because its line comes second.
    for (std::int32_t personal : {50, 137, 140}) {
        if (personalA == personal) *wA = *wB + base;
        if (personalB == personal) *wB = *wA + base;
    }
}

// Only x, y and z are scaled; w is carried over unchanged.
Vector4 ContactScaled(const Vector4& contact, float factor) {
    return {contact.x * factor, contact.y * factor, contact.z * factor, contact.w};
}

} // namespace

// Returns b's part of the push, from 0 to 1. With base 100 and weights 50 and 0, t is 0.5 and the
// share 0.75, so b takes three quarters. Equal weights give 0.5, and a lead of base or more gives
// 0 or 1.
float ContactShareOfB(float weightA, float weightB, float base) {
    float t = 0.0f;
    if (base != 0.0f) {
        t = (weightA - weightB) / base;
    } else if (weightA != weightB) {
        // A table base of 0 leaves only the order of the weights.
        t = weightA > weightB ? 1.0f : -1.0f;
    }
    t = t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
    return 0.5f * t + 0.5f;
}

bool IsGentleSlope(const Vector4& n) {
    // Level ground is not a slope, so a normal pointing straight up within rounding is excluded.
    if (n.y >= 0.9999881f && n.y <= 1.0000119f) return false;
    // The tilt is the angle between the normal and the vertical, and the upper limit is 40
    // degrees. A normal of (0.5, 0.866, 0) tilts by 30 degrees and passes. A zero normal comes out
    // at 90 degrees and fails, which ResolveBodyAgainstSurface relies on when it has not probed
    // the ground.
    float tilt = 1.5707964f - std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z));
    if (tilt > 3.1415927f) tilt -= 6.2831855f;
    return tilt > 0.0f && tilt < 0.6981317f;
}

namespace {

// A unit body whose personal record marks its primitive kind as pushing lets the
// other actor's action displace it, when that action is ready for it.
void ContactPushingPrimitiveStep(const CVeskDataBase* pusher, CVeskDataBase* other, std::int32_t primitiveKind) {
    const std::int32_t id = ContactId(pusher);
    if (!IsContactUnit(pusher) || id < 0 || id >= static_cast<std::int32_t>(kNoUnitId)) return;
    // The record is reached through the unit's battle army and its unit type.
    const CPersonalData* data = GetUnitPersonalRecord(id);
    const SPersonalPrimitive* primitive = data != nullptr ? data->primitives.At(primitiveKind) : nullptr;
    if (primitive == nullptr || (primitive->flags & 0x02u) == 0) return;
    CVeskModuleActionBase* action = other->GetActionModule();
    if (action->QueryNodeAttribute(72)) action->RunDisplacementStep();
}

} // namespace

void PushBodiesApart(std::int32_t actorA, std::int32_t actorB, std::int32_t primitiveA, std::int32_t primitiveB,
                     const Vector4& contact) {
    // Compares the ids as given, before ContactActor may replace either actor by its partner.
    if (actorA == actorB) return;
    CVeskDataBase* a = ContactActor(actorA);
    CVeskDataBase* b = ContactActor(actorB);
    if (a == nullptr || b == nullptr) return;
    CVeskModuleCollisionBase* collisionA = a->GetCollisionModule();
    CVeskModuleCollisionBase* collisionB = b->GetCollisionModule();
    if (collisionA->IsPrimitiveEnabled(primitiveA) && collisionB->IsPrimitiveEnabled(primitiveB)) return;
    const float base = ContactCommonWord(108);
    float wA = static_cast<float>(collisionA->GetContactOwner());
    float wB = static_cast<float>(collisionB->GetContactOwner());
    ApplyArmyWeights(a, b, base, &wA, &wB);
    const bool bodyA = collisionA->HasStagePush();
    const bool bodyB = collisionB->HasStagePush();
    // Overrides the army rule when only one body has a stage push, making that body the heavier
    // one. ApplyRuleWeights runs afterwards and can override this in turn.
    if (bodyA && !bodyB) wA = wB + base;
    if (bodyB && !bodyA) wB = wA + base;
    ApplyRuleWeights(a, b, base, &wA, &wB);
    const float j = ContactShareOfB(wA, wB, base);
    // The two pushes point in opposite directions and their sizes add up to the whole contact, so
    // the bodies separate by its full length whatever the split. At a share of 0.75, a moves by
    // 0.25 of the contact and b by 0.75 the other way.
    collisionA->AddPush(ContactScaled(contact, 1.0f - j));
    collisionB->AddPush(ContactScaled(contact, -j));
    // The mark goes on the body that touches a player, not on the player's own. If both are
    // players, only b's module gets it.
    if (IsContactPlayer(a)) {
        collisionB->m_flags |= 1u << 6;
    } else if (IsContactPlayer(b)) {
        collisionA->m_flags |= 1u << 6;
    }
    ContactPushingPrimitiveStep(a, b, collisionA->GetPrimitiveKind(primitiveA));
    ContactPushingPrimitiveStep(b, a, collisionB->GetPrimitiveKind(primitiveB));
}

void ResolveBodyAgainstSurface(std::int32_t actorId, std::int32_t surfaceKind, std::uint32_t surfaceObject,
                               std::uint32_t bodyObject, const Vector4& contact) {
    CVeskDataBase* actor = ContactActor(actorId);
    if (actor == nullptr) return;
    const IActionStage& stage = GetActionStage();
    CVeskModuleCollisionBase* collision = actor->GetCollisionModule();
    if (stage.IsSurfaceKindIgnored(surfaceKind)) return;
    // Special kinds are recorded at once and skip the step and slope tests below.
    if (stage.IsSurfaceKindSpecial(surfaceKind)) {
        collision->AddStageContact(surfaceKind, contact);
        return;
    }
    const IActionWorld& world = GetActionWorld();
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    const float stepTolerance = ContactCommonWord(14);
    const bool unit = IsContactUnit(actor);
    const std::int32_t id = ContactId(actor);
    if (unit && !TestActorActionAttr(id, 1)) {
        const float top = world.GetCollisionObjectPosition(surfaceObject).y + world.GetCollisionObjectExtent(surfaceObject).y;
        // With ground at 2.0 and a tolerance of 0.3, a surface whose top is at 2.2 is ignored,
        // while one at 2.5 goes on to the next tests. Units that answer action attribute 1 skip
        // this test.
        if (!(top > position->GetGroundHeight() + stepTolerance)) return; // stepped over
    }
    const bool atRest = contact.x == 0.0f && contact.y == 0.0f && contact.z == 0.0f && contact.w == 1.0f;
    if (!unit || atRest) {
        collision->AddStageContact(surfaceKind, contact);
        return;
    }
    // The contact pushes the actor out of the surface, so its reverse points into it. Only the
    // horizontal part is used.
    Vector4 d = {-contact.x, 0.0f, -contact.z, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    // A contact without a horizontal part has no direction to probe.
    if (!(length > 0.0f)) return;
    d = d * (1.0f / length);
    if (std::isnan(d.x) || std::isnan(d.z)) return;
    const float r = actor->GetStatusModule()->GetShapeHeight();
    const Vector4 current = position->GetPosition();
    const Vector4 probe = {current.x + d.x * r, current.y, current.z + d.z * r, current.w};
    const Vector4 up = position->GetUpVector();
    Vector4 probedNormal = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t probedKind = -1;
    // Without the probe the normal stays zero, which IsGentleSlope rejects, so flag remains false.
    // The probe starts 100 above the point to find ground that is higher than the actor.
    if (!UsesFlatGroundHeight(id)) {
        stage.GetGroundHeight({probe.x, probe.y + 100.0f, probe.z, probe.w}, &probedNormal, &probedKind);
    }
    const float h = ContactCommonWord(TestStateFlags(actionflags::kFlatScenario) ? 17 : 16);
    const std::int32_t ownKind = position->GetGroundMaterialId();
    if (ownKind == surfaceKind) return;
    bool flag = false;
    float stepHeight = h;
    // A gentle slope ahead keeps the regular step height only if its material matches the ground
    // underfoot; otherwise the ray below runs at the height of the step tolerance.
    if (IsGentleSlope(probedNormal)) {
        flag = true;
        stepHeight = probedKind == ownKind ? h : stepTolerance;
    }
    const Vector4 body = world.GetCollisionObjectPosition(bodyObject);
    const float y = position->GetGroundHeight() + stepHeight;
    IActionWorld::SCollisionHitInfo info;
    // A free path at step height drops the contact if the ground ahead or underfoot is a gentle
    // slope. A hit drops it if the material is the actor's own, or if the hit face is itself
    // gentle, which also sets bit 5. What remains is treated as a real obstacle.
    if (!CastRayWithCharaVisitor({body.x, y, body.z, 1.0f}, {probe.x, y, probe.z, 1.0f}, r, nullptr, &info, nullptr)) {
        if (flag || IsGentleSlope(up)) return;
    } else {
        if (info.surfaceKind == ownKind) return;
        if (IsGentleSlope(info.normal)) {
            collision->m_flags |= 1u << 5;
            return;
        }
    }
    collision->AddStageContact(surfaceKind, contact);
}

// Each actor is handled on its own: if one id no longer resolves, the other still receives its
// half and not the whole contact.
void SplitPushEvenly(std::int32_t actorA, std::int32_t actorB, const Vector4& contact) {
    CVeskDataBase* a = GetActorById(actorA);
    CVeskDataBase* b = GetActorById(actorB);
    if (a != nullptr) a->GetCollisionModule()->AddActorPush(ContactScaled(contact, 0.5f));
    if (b != nullptr) b->GetCollisionModule()->AddActorPush(ContactScaled(contact, -0.5f));
}

void PullTowardReference(std::int32_t actorId, std::int32_t contactKind) {
    CVeskDataBase* actor = GetActorById(actorId);
    if (actor == nullptr) return;
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    // The vector runs from the current position to the reference point, so its length is the full
    // distance still to be covered.
    actor->GetCollisionModule()->AddStageContact(contactKind, position->m_referencePoint - position->GetPosition());
}
