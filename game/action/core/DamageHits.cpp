/*
 * Decides whether an attack object's hit on a unit counts and works out its damage. Run drives one
 * hit: CanHit filters it, then judging, reaction, display, sound and feedback steps follow in a
 * fixed order. The base class measures from the attack object itself, while
 * CVeskCollideDamageObj2Unit also resolves the master behind the object and uses it for hostility
 * exceptions, angles and damage. Both work on pointers gathered once in the constructors.
 * CalcDamage reads the outcome already stored in the object, adjusts power and break power, and
 * adds what ApplyUnitAttack reports to the running totals.
 */
#include "game/action/core/DamageHits.h"

#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DamageHitRules.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"

#include <cmath>

namespace {

constexpr float kHitPi = 3.1415927f;
constexpr float kHitTwoPi = 6.2831855f;

// Brings an angle into the range above -pi up to pi with one turn at most, which is enough for the
// difference of two wrapped angles. For example 4.0 becomes about -2.283. Larger inputs would need
// more than one turn.
float HitWrapAngle(float a) {
    if (a > kHitPi) a -= kHitTwoPi;
    if (a <= -kHitPi) a += kHitTwoPi;
    return a;
}

// Yaw 0 points along +z, since x is the first argument of atan2. A point straight along +x from
// the start gives about 1.571.
float HitYawFromTo(const Vector4& from, const Vector4& to) { return HitWrapAngle(std::atan2(to.x - from.x, to.z - from.z)); }

bool HitRecordFlagA(const SAttackRecordView* r, std::uint32_t bit) { return r != nullptr && ((r->flagsA >> bit) & 1u) != 0; }
bool HitRecordFlagB(const SAttackRecordView* r, std::uint32_t bit) { return r != nullptr && ((r->flagsB >> bit) & 1u) != 0; }

std::int32_t HitActorId(const CVeskDataBase* actor) { return actor != nullptr ? actor->GetStatusModule()->GetId() : -1; }
std::int32_t HitActorKind(const CVeskDataBase* actor) { return actor != nullptr ? actor->GetStatusModule()->GetKind() : -1; }


// Only the attack objects' actions carry an attack record.
CVeskModuleActionAAD* HitAttackAction(CVeskDataBase* actor) {
    CVeskModuleActionBase* action = actor != nullptr ? actor->GetActionModule() : nullptr;
    return action != nullptr && action->GetAttackRecord() != nullptr ? static_cast<CVeskModuleActionAAD*>(action)
                                                                      : nullptr;
}

}  // namespace

// Finds the unit that answers for an attack object. The kind test guards the cast to the object
// status, and null actors fail it because their kind is -1. An owner of kind 25..33 is replaced by
// the actor of its source, so a hit by a clone counts as the source's. Null comes back when the
// object is of another kind or the owner or source can't be resolved.
CVeskDataBase* ResolveDamageMaster(const CVeskDataBase* attackObject) {
    const std::int32_t kind = HitActorKind(attackObject);
    if (kind < 47 || kind > 76) return nullptr;
    CVeskDataBase* owner = static_cast<const CVeskModuleStatusObject*>(attackObject->GetStatusModule())->ResolveOwnerActor();
    const std::int32_t ownerKind = HitActorKind(owner);
    if (ownerKind >= 25 && ownerKind <= 33) {
        const CVeskModuleStatusBase* source =
            static_cast<const CVeskModuleStatusCloneUnit*>(owner->GetStatusModule())->ResolveSource();
        return source != nullptr ? GetActorById(source->GetId()) : nullptr;
    }
    return owner;
}

CVeskCollideDamageBase::CVeskCollideDamageBase() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_hitTransform.m[r][c] = r == c ? 1.0f : 0.0f;
}

CVeskCollideDamageNoMasterObj2Unit::CVeskCollideDamageNoMasterObj2Unit(CVeskDataBase* attacker, CVeskDataBase* target,
                                                                       std::int32_t targetObject)
    : m_attacker(attacker),
      m_attackerAction(HitAttackAction(attacker)),
      m_target(target),
      m_targetAction(target != nullptr ? target->GetActionModule() : nullptr),
      m_targetObject(targetObject) {
    // The record is read from the action in the body, once m_attackerAction is certain to be set.
    // It stays null when the attacker has no attack action, and CanHit then refuses the hit.
    m_attackRecord = m_attackerAction != nullptr ? m_attackerAction->GetAttackRecord() : nullptr;
}

// Runs one hit from start to end. The later steps may use the attacker, target and record without
// testing them because CanHit has rejected nulls, so nothing that follows a pointer should move
// above it. A refused hit gets OnMissed and none of the other steps.
void CVeskCollideDamageNoMasterObj2Unit::Run() {
    if (!CanHit()) {
        OnMissed();
        return;
    }
    Judge();
    RequestHitVibration();
    ApplyReaction();
    UpdateHitTransform();
    OnHitReserved();
    ShowDamage();
    PlayHitSound();
    PlayHitVoice();
    ShakeOnHit();
    UpdateMasterTarget();
    ApplyMasterFeedback();
    OnGuardOutcome();
    PushTargetBody();
    CreateHitPair();
    if (m_result == 2) NotifyPlayerHit();
}

bool CVeskCollideDamageNoMasterObj2Unit::CanHit() {
    // A null attacker is caught here too, since HitAttackAction gives no action for it.
    if (m_attackerAction == nullptr || m_target == nullptr || m_attackRecord == nullptr) return false;
    if (!IsActorHostileTo(m_attacker, m_target)) return false;
    if (!m_attackerAction->HasHitsLeft()) return false;
    if (m_targetAction != nullptr && !m_targetAction->IsHittable()) return false;
    if (!m_attackerAction->CanHit(HitActorId(m_target))) return false;
    // The 64-bit literal is needed, as shifting a 32-bit 1 by 35 is undefined.
    if (m_target->GetStatusModule()->TestState(std::uint64_t{1} << 35)) return false;
    const CVeskModuleCollisionBase* collision = m_target->GetCollisionModule();
    if (collision != nullptr && (collision->m_flags & (1u << 8)) != 0) return false;
    return !hitrules::HasCondition(m_target, 19);
}

Vector4 CVeskCollideDamageNoMasterObj2Unit::GetAngleSource() const {
    return m_attacker->GetPositionModule()->GetPosition();
}

// The angle looks from the target towards the source of the hit, not along the flight of the
// attack. It follows both pointers, so it is valid only after CanHit has passed.
float CVeskCollideDamageNoMasterObj2Unit::GetAttackAngle() {
    return HitYawFromTo(m_target->GetPositionModule()->GetPosition(), GetAngleSource());
}

// Object kinds 0..5 and 34..38 give the world yaw from attacker to target and ignore the target's
// facing. Other kinds subtract the target's yaw from m_attackAngle, which must be set beforehand.
// With an attack angle of 3.0 and a target yaw of -3.0, the difference 6.0 wraps to about -0.283.
float CVeskCollideDamageNoMasterObj2Unit::GetRelativeAngle() {
    const std::int32_t kind = m_attackRecord != nullptr ? static_cast<std::int8_t>(m_attackRecord->objectKind) : -1;
    if ((kind >= 34 && kind <= 38) || (kind >= 0 && kind <= 5)) {
        return HitYawFromTo(m_attacker->GetPositionModule()->GetPosition(), m_target->GetPositionModule()->GetPosition());
    }
    return HitWrapAngle(m_attackAngle - m_target->GetPositionModule()->GetRotation().y);
}

CVeskCollideDamageObj2Unit::CVeskCollideDamageObj2Unit(CVeskDataBase* attacker, CVeskDataBase* target,
                                                       std::int32_t targetObject)
    : CVeskCollideDamageNoMasterObj2Unit(attacker, target, targetObject) {
    m_master = ResolveDamageMaster(attacker);
    m_masterAction = m_master != nullptr ? m_master->GetActionModule() : nullptr;
    const CVeskDataBase* owner =
        HitActorKind(attacker) >= 47 && HitActorKind(attacker) <= 76
            ? static_cast<const CVeskModuleStatusObject*>(attacker->GetStatusModule())->ResolveOwnerActor()
            : nullptr;
    // This position belongs to the direct owner, which can differ from m_master. If a clone fired
    // the object, m_master is the clone's source while this stays with the clone.
    m_masterPosition = owner != nullptr ? const_cast<CVeskDataBase*>(owner)->GetPositionModule() : nullptr;
}

bool CVeskCollideDamageObj2Unit::CanHit() {
    if (m_master == nullptr || m_attackerAction == nullptr || m_target == nullptr || m_attackRecord == nullptr) {
        return false;
    }
    const SAttackRecordView* r = m_attackRecord;
    const bool hostile = IsActorHostileTo(m_attacker, m_target);
    // Flag A 39 limits the attack to hostile targets that aren't player controlled, have personal
    // rank 0 and show neither node attribute 11 nor 34.
    if (HitRecordFlagA(r, 39)) {
        if (hitrules::IsPlayerControlled(m_target) || !hostile) return false;
        if (hitrules::NodeAttribute(m_targetAction, 11) || hitrules::NodeAttribute(m_targetAction, 34)) return false;
        if (hitrules::PersonalRank(m_target) != 0) return false;
    } else if (hostile) {
        if (HitRecordFlagB(r, 21)) return false;
    } else if (!HitRecordFlagB(r, 28) && hitrules::ConditionKind(hitrules::ConditionOf(r)) != 3) {
        return false;
    }
    if (m_masterAction != nullptr && (m_masterAction->m_requestFlags & 0x2u) != 0) return false;
    if (!m_attackerAction->HasHitsLeft()) return false;
    if (m_targetAction != nullptr && !m_targetAction->IsHittable()) return false;
    if (!m_attackerAction->CanHit(HitActorId(m_target))) return false;
    // Units standing in a held area (state 1 or 2), or in none, may be hit.
    IActionWorld& world = GetActionWorld();
    const std::uint32_t area = world.GetAreaIndexAt(m_target->GetPositionModule()->GetPosition());
    IActionWorld::SAreaRecord record;
    // Indexes from 160 up mean no area and pass. Below that, a failed GetArea also refuses the
    // hit, and the record is read only after it succeeded.
    if (area < 160 && !(world.GetArea(area, &record) && (record.state == 1 || record.state == 2))) return false;
    return !hitrules::HasCondition(m_target, 19);
}

bool CVeskCollideDamageObj2Unit::HasCounterBonus() { return GetUnitBonusInt(HitActorId(m_master), 63) != 0; }

// Angles are taken from where the master stands, so the place of the attack object at impact
// doesn't matter. The master must exist, which CanHit ensures.
Vector4 CVeskCollideDamageObj2Unit::GetAngleSource() const { return m_master->GetPositionModule()->GetPosition(); }

std::int32_t CVeskCollideDamageObj2Unit::GetConditionSource() const { return HitActorId(m_master); }

namespace {

// value x (percent / 100)^n in single precision, truncated, at least 1.
std::int32_t ScaleRepeated(std::int32_t value, std::int32_t percent, std::uint32_t n) {
    const float factor = static_cast<float>(percent) / 100.0f;
    float v = static_cast<float>(value);
    for (std::uint32_t i = 0; i < n; ++i) v *= factor;
    const std::int32_t t = std::isfinite(v) && v < 2147483520.0f ? static_cast<std::int32_t>(v) : 2147483520;
    return t < 1 ? 1 : t;
}

// Gets the factor from one pow call instead of a loop, with the same cap and floor as
// ScaleRepeated. A value of 0 also comes out as 1.
std::int32_t ScalePower(std::int32_t value, std::int32_t percent, std::int32_t n) {
    const float v = static_cast<float>(value) * std::pow(static_cast<float>(percent) / 100.0f, static_cast<float>(n));
    const std::int32_t t = std::isfinite(v) && v < 2147483520.0f ? static_cast<std::int32_t>(v) : 2147483520;
    return t < 1 ? 1 : t;
}

bool IsMountKind(std::int32_t kind) { return kind == 9 || kind == 10; }

}  // namespace

// Needs m_outcome to be set first. The early returns leave m_damage and m_shownDamage as they
// were.
void CVeskCollideDamageObj2Unit::CalcDamage() {
    const SAttackRecordView* r = m_attackRecord;
    const std::int32_t damageType = hitrules::DamageTypeOf(r);
    // A flag B 28 hit on a target that isn't hostile goes on to the damage step only with damage
    // type 2 or 3.
    if (HitRecordFlagB(r, 28) && !IsActorHostileTo(m_attacker, m_target) && damageType != 2 && damageType != 3) return;
    const std::int32_t masterId = HitActorId(m_master);
    const std::int32_t targetId = HitActorId(m_target);
    if (!hitrules::IsUnitIndex(masterId) || !hitrules::IsUnitIndex(targetId)) return;
    // A ridden mount's hit may fell its target unless its rider is a player's.
    const CVeskDataBase* rider = IsMountKind(HitActorKind(m_master)) ? GetRiderOfVehicle(m_master) : nullptr;
    bool cannotKill = HitRecordFlagA(r, 16);
    if (rider != nullptr) cannotKill = cannotKill && !hitrules::IsPlayerControlled(rider);
    // Targets of kind 9 or 10 lose the protection of flag A 16, whoever the attacker's rider is.
    if (IsMountKind(HitActorKind(m_target))) cannotKill = false;
    std::int32_t power = m_attackerAction->GetDamageValueA();
    std::int32_t breakPower = m_attackerAction->GetDamageValueB();
    const bool critical = m_outcome == 4;
    // Bit 20 lives on the attack object's action and so is shared by its hits. It must be read
    // before it is set: of two critical hits, the first sends both critical switches and the
    // second only switches[0].
    const bool firstCritical = critical && (m_attackerAction->m_requestFlags & (1u << 20)) == 0;
    if (critical) m_attackerAction->m_requestFlags |= 1u << 20;
    std::int16_t nodeSkill = -1;
    std::uint8_t nodeByte = 0;
    const bool hasNode = m_masterAction != nullptr && m_masterAction->GetNodeHeaderFields(&nodeByte, &nodeSkill);
    // The unsigned cast turns -1 into 65535, so one comparison rejects negative skills as well as
    // those above 249.
    const bool skillValid = hasNode && static_cast<std::uint16_t>(nodeSkill) <= 249;
    const std::int32_t skillRank =
        skillValid ? GetActionWorld().GetSelectedSkillRank(static_cast<std::uint32_t>(masterId)) : 0;
    const std::int32_t bodyPart = hitrules::TouchedBodyPart(m_target, m_targetObject);
    const std::int32_t bodyRate = hitrules::BodyPartRate(m_target, bodyPart);
    // Body parts that take no damage only tell the target they were struck.
    if (hitrules::BodyPartTakesNoDamage(m_target, bodyPart)) return;
    const std::uint32_t hitsMade = m_attackerAction->GetHitCount();
    // Attacks of kind 61 change with the hits already counted. If the percent were 50, a power of
    // 80 would be 40 at a count of 1 and 20 at a count of 2.
    if (HitActorKind(m_attacker) == 61) {
        power = ScaleRepeated(power, hitrules::Common(152), hitsMade);
        breakPower = ScaleRepeated(breakPower, hitrules::Common(153), hitsMade);
    }
    if (HitRecordFlagA(r, 53) && power > 0) {
        // ChainCount returns 0, so the factor is 1 and power keeps its size whatever the percent
        // is.
        power = ScalePower(power, hitrules::Common(58), hitrules::ChainCount(m_master));
    }
    if (HitRecordFlagA(r, 34)) {
        CVeskPairManager& pairs = GetActionSystem()->m_pairs;
        // The count is read before this hit is added. The first hit on a target only requests the
        // pair and keeps full power; with a percent of 50, a count of 1 would then halve it and a
        // count of 2 quarter it.
        const std::uint32_t n = pairs.GetConsecutiveHitCount(m_master, m_target);
        if (n < 1) {
            RequestConsecutiveHitPair(m_master, m_target);
        } else {
            power = ScalePower(power, hitrules::Common(68), static_cast<std::int32_t>(n));
            pairs.AddConsecutiveHit(m_master, m_target);
        }
    }
    // Replaces break power with the threshold of the target's army, dropping any scaling done
    // above. A unit without a valid slot gives 0.
    if (HitRecordFlagA(r, 62) && !hitrules::NodeAttribute(m_targetAction, 52)) {
        const std::uint32_t slot = GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(targetId));
        const std::int32_t threshold = slot < 536 ? GetActionWorld().GetArmyBreakThreshold(slot) : 0;
        breakPower = threshold > 0 ? threshold : 0;
    }
    // A flat bonus for a player rider who has learned skill 205. It comes after the percentage
    // steps, so they don't scale it, and a hit with no power gains nothing.
    if (rider != nullptr && hitrules::IsPlayerControlled(rider) && power > 0 &&
        GetActionWorld().IsSkillLearnedByActor(205, static_cast<std::uint32_t>(hitrules::ActorId(rider)))) {
        power += hitrules::Common(312);
    }
    SUnitAttack attack;
    attack.amount = power;
    attack.values[0] = damageType;
    attack.values[1] = skillRank;
    // The body part rate is handed over as a percent; power has not been multiplied by it here.
    attack.values[2] = bodyRate;
    attack.values[3] = static_cast<std::int32_t>(hitrules::U8(r, 179));
    attack.valueA = breakPower;
    attack.switches[0] = critical;
    attack.switches[1] = firstCritical;
    attack.switches[2] = IsGuardedOutcome();
    attack.switches[3] = m_outcome == 8;
    attack.switches[4] = cannotKill;
    attack.switches[5] = HitRecordFlagA(r, 54);
    attack.switches[6] = skillValid;
    std::int32_t damage = 0;
    std::int32_t shown = 0;
    (void)ApplyUnitAttack(masterId, targetId, attack, &damage, &shown);
    // Adds to the totals instead of overwriting them, so repeated calls on one object sum up. Both
    // locals start at 0, so a result left unwritten adds nothing.
    m_damage += damage;
    m_shownDamage += shown;
}
