// What a judged hit does to its target: the condition it brings, the defeat report and
// the master's gauge, the reaction and knock-back, and the reaction request.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DamageHitRules.h"
#include "game/action/core/DamageHits.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "source/system/Random.h"

#include <cmath>

using namespace hitrules;

namespace {

// The yaw is measured from the z axis towards x: a goal straight along +z gives 0, one along +x
// gives a quarter turn. Height plays no part, and two equal points give 0.
float YawFromTo(const Vector4& from, const Vector4& to) { return Wrap(std::atan2(to.x - from.x, to.z - from.z)); }

// The kind is checked before the cast, so actors outside 47 to 76 have no owner here.
const CVeskDataBase* AttackOwner(const CVeskDataBase* attacker) {
    const std::int32_t kind = ActorKind(attacker);
    if (kind < 47 || kind > 76) return nullptr;
    return static_cast<const CVeskModuleStatusObject*>(attacker->GetStatusModule())->ResolveOwnerActor();
}

}  // namespace

// Brings the condition named by the attack record onto the target. Each early return leaves
// damage, outcome and m_conditionApplied as they were. The later steps read m_conditionApplied to
// see whether a condition of kind 16 must change the reaction.
void CVeskCollideDamageNoMasterObj2Unit::ApplyConditions() {
    const SAttackRecordView* r = m_attackRecord;
    const std::int32_t type = DamageTypeOf(r);
    // With flag 28 of the B word, a non-hostile target is spared unless the damage type is 2 or 3.
    if (FlagB(r, 28) && !IsActorHostileTo(m_attacker, m_target) && type != 2 && type != 3) return;
    const std::int32_t condition = ConditionOf(r);
    const std::int32_t kind = ConditionKind(condition);
    if (condition > 199 || kind < 0 || kind == 2) return;
    const std::uint32_t target = SlotOf(m_target);
    if (target >= 536) return;
    const std::int32_t source = GetConditionSource();
    // Slot numbers end at 535, so 536 stands for no source; the condition is still added then.
    const std::uint32_t sourceSlot =
        IsUnitIndex(source) ? GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(source)) : 536u;
    SHitConditionAnswer answer;
    (void)GetActionWorld().AddHitCondition(target, condition, sourceSlot, 1.0f, IsGuardedOutcome(), m_outcome == 8,
                                           &answer);
    // The condition's own damage counts just when it has something to show, which keeps the dealt
    // and shown totals in step.
    if (answer.shown > 0) {
        m_damage += answer.damage;
        m_shownDamage += answer.shown;
    }
    m_conditionApplied = answer.conditionId;
    // This must follow AddHitCondition, because the outcome depends on whether the target holds
    // condition 37 afterwards: 7 if it does, 16 if not.
    if (IsConditionOfKind37(condition)) m_outcome = HasCondition(m_target, 37) ? 7 : 16;
}

// A null info reports the defeat with a default record. The masterless hit comes here with killer
// -1 and no info.
void CVeskCollideDamageNoMasterObj2Unit::FinishDamage(std::int32_t killer, const SDefeatInfo* info) {
    if (Hp(m_target) <= 0) {
        const SDefeatInfo none;
        GetActionWorld().ReportDefeat(killer, ActorId(m_target), info != nullptr ? *info : none);
    }
    // The range test keeps -1 and other odd ids away from ConditionKind. CalcReaction writes
    // m_reaction afresh, so the 32 set here lasts only if that has already run.
    if (m_conditionApplied >= 0 && m_conditionApplied <= 199 && ConditionKind(m_conditionApplied) == 16) m_reaction = 32;
    // The hit mark (byte 187) has no keeper on the status yet.
}

void CVeskCollideDamageNoMasterObj2Unit::OnDamageApplied() { FinishDamage(-1, nullptr); }

// Does the work of FinishDamage itself instead of calling it, since that would report the defeat a
// second time. It reads m_reaction further down, so the reaction must be worked out beforehand.
void CVeskCollideDamageObj2Unit::OnDamageApplied() {
    const SAttackRecordView* r = m_attackRecord;
    IActionWorld& world = GetActionWorld();
    const std::int32_t masterId = ActorId(m_master);
    const std::int32_t targetId = ActorId(m_target);
    SDefeatInfo info;
    // The details are gathered for a player-controlled master alone; for other masters the defeat
    // is still reported, with the default info.
    if (Hp(m_target) <= 0 && IsPlayerControlled(m_master)) {
        info.valid = 1;
        info.finisherNode = NodeAttribute(m_masterAction, 14) ? 1 : 0;
        // No action keeps a parameter object yet: the flag holds as for none.
        info.masterParamFlag = 1;
        info.masterLow = IsUnitIndex(masterId) && GetHpRatioOfUnit(masterId) <= 0.2f ? 1 : 0;
        const Vector4 a = m_master->GetPositionModule()->GetPosition();
        const Vector4 b = m_target->GetPositionModule()->GetPosition();
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The two marks overlap: at 450 the target counts for 600 but not for 300, and at exactly
        // 300 it counts for both.
        info.near300 = d <= 300.0f ? 1 : 0;
        info.near600 = d <= 600.0f ? 1 : 0;
    }
    if (Hp(m_target) <= 0) world.ReportDefeat(masterId, targetId, info);
    const std::uint32_t masterSlot = SlotOf(m_master);
    if (m_damage > 0 && masterSlot < 536) {
        std::int32_t gauge = m_attackerAction->GetDamageValueC();
        if (ActorKind(m_attacker) != 68) {
            const std::int32_t shrink = Common(136);
            // The gauge value shrinks once for each hit the attack already has, rounding down each
            // time. If Common(136) were 80, a value of 50 after two hits would go to 40 and then
            // 32. The 64-bit product avoids overflow, and the loop ends early at 0. Kind 68 is
            // exempt.
            for (std::uint32_t n = m_attackerAction->GetHitCount(); n > 0 && gauge != 0; --n) {
                gauge = static_cast<std::int32_t>(std::int64_t{shrink} * gauge / 100);
            }
        }
        if (gauge < 1) gauge = 0;
        const std::uint32_t targetSlot = SlotOf(m_target);
        // The two scalings exclude each other: a unit whose record word is 141 takes Common(138)
        // even if its role flag is also set.
        if (IsUnitIndex(targetId) && GetMonsterRecordWord(targetId) == 141) {
            gauge = static_cast<std::int32_t>(std::int64_t{gauge} * Common(138) / 100);
        } else if (targetSlot < 536 && (world.GetArmyRoleFlags(targetSlot) & 0x2u) != 0) {
            gauge = static_cast<std::int32_t>(std::int64_t{gauge} * Common(137) / 100);
        }
        world.AddGaugePoints(masterSlot, gauge);
        world.CountGaugeActivation(masterSlot);
    }
    const std::int32_t condition = ConditionOf(r);
    const std::int32_t type = DamageTypeOf(r);
    // A condition of kind 18 sends its own notice in place of the attack notice. Types 2 and 3
    // under flag 28 send neither.
    if (ConditionKind(condition) == 18) {
        world.NotifyConditionKind18(masterId, targetId);
    } else if (!(FlagB(r, 28) && (type == 2 || type == 3))) {
        const bool heavy = m_reaction == 1 || m_reaction == 5 || m_reaction == 7 || m_reaction == 8 || m_reaction == 9;
        world.NotifyUnitAttacked(masterId, targetId, heavy);
    }
    // The defeat was reported above with the master's record.
    if (m_conditionApplied >= 0 && m_conditionApplied <= 199 && ConditionKind(m_conditionApplied) == 16) m_reaction = 32;
}

void CVeskCollideDamageNoMasterObj2Unit::CalcReaction() {
    const SAttackRecordView* r = m_attackRecord;
    const CVeskModuleActionAAD* a = m_attackerAction;
    if (a == nullptr) return;
    const bool airborne = NodeAttribute(m_targetAction, 2);
    // Result 2, flag 23 or a target that is no enemy of the player takes the plain figures, picked
    // by whether the target's node is airborne. The other cases take the flight branch, which uses
    // the air figures even for a target on the ground.
    if (m_result == 2 || FlagA(r, 23) || !IsActorEnemyOfPlayer(m_target)) {
        if (airborne) {
            m_reaction = a->GetParamValueF();
            m_knockbackDistance = a->GetParamValueD();
            m_knockbackHeight = a->GetParamValueE();
        } else {
            m_reaction = a->GetParamValueC();
            m_knockbackDistance = a->GetParamValueA();
            m_knockbackHeight = a->GetParamValueB();
        }
        // Replaces the reaction alone; the distance and height just read stay.
        if (IsElementMatch()) m_reaction = 30;
    } else {
        // A corpse flies by the air figures, held between the common bounds.
        m_reaction = a->GetParamValueF();
        m_knockbackDistance = a->GetParamValueD();
        m_knockbackHeight = a->GetParamValueE();
        const float maxDistance = static_cast<float>(Common(258)) / 10.0f;
        const float maxHeight = static_cast<float>(Common(259)) / 10.0f;
        // The bounds are stored in tenths and the scale in percent. With bounds 2 and 10 and a
        // scale of 150, a distance of 4 becomes 6, 1 is raised to 2 and 8 is cut to 10. A distance
        // of 12 is already past the upper bound and stays 12.
        if (m_knockbackDistance < maxDistance) {
            const float scaled = m_knockbackDistance * static_cast<float>(Common(262)) / 100.0f;
            m_knockbackDistance = std::fmin(maxDistance, std::fmax(static_cast<float>(Common(260)) / 10.0f, scaled));
        }
        if (m_knockbackHeight < maxHeight) {
            const float scaled = m_knockbackHeight * static_cast<float>(Common(263)) / 100.0f;
            m_knockbackHeight = std::fmin(maxHeight, std::fmax(static_cast<float>(Common(261)) / 10.0f, scaled));
        }
    }
    m_knockbackAngle = GetKnockbackAngle();
    m_knockbackRate = GetKnockbackRate();
    if ((U8(r, 0) & 0x8u) != 0 && m_targetAction != nullptr) m_targetAction->m_requestFlags |= std::uint64_t{1} << 45;
    // A trap that holds the owner pulls the knock-back towards itself.
    const CVeskDataBase* owner = AttackOwner(m_attacker);
    CVeskActionSystem* system = GetActionSystem();
    if ((U8(r, 7) & 1u) != 0 && owner != nullptr && system != nullptr) {
        const Vector4 point = system->m_pairs.GetTrapPullPoint(owner);
        // The point 0, 0, 0, 1 means that no trap is pulling.
        if (point.x != 0.0f || point.y != 0.0f || point.z != 0.0f || point.w != 1.0f) {
            const Vector4 at = m_target->GetPositionModule()->GetPosition();
            m_knockbackAngle = YawFromTo(at, point);
            const float dx = point.x - at.x, dy = point.y - at.y, dz = point.z - at.z;
            // A scale of 0 or below leaves the distance as it is.
            const std::int32_t scale = Common(66);
            // The farther the target is from the trap, the harder the pull: with a scale of 200, a
            // target 300 away has its distance multiplied by 1.5. The height is left alone.
            if (scale > 0) m_knockbackDistance *= std::sqrt(dx * dx + dy * dy + dz * dz) / static_cast<float>(scale);
        }
    }
    const std::int32_t bonus58 = Bonus(m_target, 58);
    if (bonus58 != 0 && IsReaction1to5or20to23(m_reaction)) {
        // The bonus is a percentage taken off: 30 leaves 0.7 of both distance and height.
        const float keep = 1.0f - static_cast<float>(bonus58) / 100.0f;
        m_knockbackDistance *= keep;
        m_knockbackHeight *= keep;
    }
    if (Bonus(m_target, 67) != 0 && m_reaction == 12) {
        m_reaction = -1;
        m_knockbackDistance = 0.0f;
        m_knockbackHeight = 0.0f;
    }
    const std::int32_t bonus53 = Bonus(m_target, 53);
    // The chance is drawn last, so a random number is used up just when the bonus and the reaction
    // both apply.
    if (bonus53 != 0 && (m_reaction == 24 || m_reaction == 31) && RandomChance(bonus53)) {
        m_reaction = -1;
        m_knockbackDistance = 0.0f;
        m_knockbackHeight = 0.0f;
    }
}

// The first flag set wins: 31 pulls towards the attacker, 38 follows its flight and 24 pushes away
// from it. Without them the angle is the attack angle turned by half a circle. The record's extra
// turn is left out here so that callers can add it once.
float CVeskCollideDamageNoMasterObj2Unit::GetBaseKnockbackAngle() const {
    const SAttackRecordView* r = m_attackRecord;
    const Vector4 target = m_target->GetPositionModule()->GetPosition();
    const Vector4 attacker = m_attacker->GetPositionModule()->GetPosition();
    if (FlagA(r, 31)) return YawFromTo(target, attacker);
    if (FlagA(r, 38)) {
        const Vector4 v = m_attacker->GetPositionModule()->GetLinearVelocity();
        return Wrap(std::atan2(v.x, v.z));
    }
    if (FlagA(r, 24)) return YawFromTo(attacker, target);
    return Wrap(m_attackAngle + kPi);
}

float CVeskCollideDamageNoMasterObj2Unit::AddRecordTurn(float e) const {
    const std::int32_t degrees = S16(m_attackRecord, 114);
    return degrees != 0 ? Wrap(e + static_cast<float>(degrees) * (kPi / 180.0f)) : e;
}

float CVeskCollideDamageNoMasterObj2Unit::GetKnockbackAngle() { return AddRecordTurn(GetBaseKnockbackAngle()); }

// Without a master position the masterless rule decides alone. Otherwise flags 29, 32 and 30 are
// tried in that order, and the record's turn and narrowing are applied last to whichever angle
// came out.
float CVeskCollideDamageObj2Unit::GetKnockbackAngle() {
    const SAttackRecordView* r = m_attackRecord;
    if (m_masterPosition == nullptr) return CVeskCollideDamageNoMasterObj2Unit::GetKnockbackAngle();
    const Vector4 target = m_target->GetPositionModule()->GetPosition();
    const Vector4 owner = m_masterPosition->GetPosition();
    const float facing = m_masterPosition->GetRotation().y;
    const bool standing = m_result != 0;
    const auto ahead = [&](float d) {
        return Vector4{owner.x + std::sin(facing) * d, owner.y, owner.z + std::cos(facing) * d, 1.0f};
    };
    float e;
    if (FlagA(r, 29)) {
        e = Wrap(m_attackAngle + kPi);
        float m = facing;
        // Shifting the facing by a full turn makes the blend go the short way round. With e at 3.0
        // and the facing at -3.0, m becomes 3.28 and the result 3.34, the same heading as -2.94.
        // The factor 1.2 carries the angle a fifth past the facing.
        if (m - e > kPi) m -= kTwoPi;
        if (e - m > kPi) m += kTwoPi;
        e = Wrap(e + (m - e) * 1.2f);
    } else if (FlagA(r, 32) && standing) {
        // The target is driven towards a point 500 in front of the master. One already more than
        // 500 along that way would be thrown back, so it goes sideways instead, to the side its
        // angle leans to.
        e = YawFromTo(target, ahead(500.0f));
        const float dx = target.x - owner.x, dz = target.z - owner.z;
        const float along = std::sqrt(dx * dx + dz * dz) * std::cos(facing - Wrap(m_attackAngle + kPi));
        if (along > 500.0f) e = Wrap(Wrap(e - facing) > 0.0f ? facing + kPi / 2.0f : facing - kPi / 2.0f);
    } else if (FlagA(r, 30) && standing) {
        const std::int32_t d = S16(r, 80);
        // The record gives the distance of the gathering point, with -1 standing for 300.
        e = YawFromTo(target, ahead(d == -1 ? 300.0f : static_cast<float>(d)));
    } else {
        // GetKnockbackAngle would not do here: it adds the record's turn itself, and the line
        // below would add it again.
        e = GetBaseKnockbackAngle();
    }
    e = AddRecordTurn(e);
    // The record's byte 38 narrows the angle towards the owner's facing.
    const std::uint32_t narrow = U8(r, 38);
    // The offset from the facing is scaled so that half a circle becomes the given number of
    // degrees. With 90, an angle a quarter turn off the facing ends up 45 degrees off it.
    if (narrow != 0) e = Wrap(Wrap(e - facing) / kPi * (static_cast<float>(narrow) * (kPi / 180.0f)) + facing);
    return e;
}

// Each early return leaves m_reactionApplied false, which tells RunPass not to store a knock-back
// for the unit.
void CVeskCollideDamageNoMasterObj2Unit::ApplyTargetReaction() {
    m_reactionApplied = false;
    if (m_reaction > 34 || m_targetAction == nullptr) return;
    // Node attribute 27 holds every reaction off; a threshold of 34 or less those from it.
    if (NodeAttribute(m_targetAction, 27)) return;
    const std::int32_t threshold = m_targetAction->GetReactionThreshold();
    // A threshold of 20 lets reaction 19 through and stops 20 to 34; one above 34 stops none.
    if (threshold <= 34 && threshold <= m_reaction) return;
    m_reactionApplied = true;
    const CVeskDataBase* owner = AttackOwner(m_attacker);
    const std::int32_t ownerIndex = owner != nullptr ? ActorId(owner) : -1;
    // The largest float serves as a marker for no turn and is compared exactly, so it must not
    // pass through Wrap.
    constexpr float kNoTurn = 3.4028235e38f;
    const SAttackRecordView* r = m_attackRecord;
    float turn = kNoTurn;
    if ((U8(r, 6) & 1u) != 0) {
        turn = YawFromTo(m_target->GetPositionModule()->GetPosition(), m_attacker->GetPositionModule()->GetPosition());
    }
    if (FlagA(r, 50)) turn = m_attackAngle;
    // Later rules override earlier ones. With result 0 a player's unit does not turn at all,
    // whatever the record asks, but the node flag 57 below has the last word.
    if (m_result == 0 && IsUnitIndex(ActorId(m_target))) turn = IsPlayerControlled(m_target) ? kNoTurn : m_attackAngle;
    if (((m_targetAction->GetNodeFlags() >> 57) & 1u) != 0) turn = m_attackAngle;
    if (m_outcome >= 0 && m_outcome <= 8 && ActorKind(m_attacker) != 68) {
        SVeskHitFeedback& slide = m_targetAction->m_hitFeedback;
        // The rate is stored in hundredths, where -1 stays -1, and the time in tenths, where 10 is
        // the special value for -1. A rate of 50 and a time of 5 both come out as 0.5.
        slide.slideRate = S8(r, 82) == -1 ? -1.0f : static_cast<float>(S8(r, 82)) * 0.01f;
        slide.slideTime = U8(r, 18) == 10 ? -1.0f : static_cast<float>(U8(r, 18)) * 0.1f;
    }
    // The relative angle is renewed together with the turn, since it is measured against the new
    // heading. It must be set before the reaction record below is built from it.
    if (turn != kNoTurn && PersonalRank(m_target) < 4) {
        m_targetAction->RequestTurn(Wrap(turn));
        m_relativeAngle = Wrap(m_attackAngle - turn);
    }
    m_targetAction->ApplyReactionRecord(
        SVeskReactionRecord{m_reaction, m_relativeAngle, m_attackerHeight, ownerIndex, m_attackRecord});
}

void CVeskCollideDamageNoMasterObj2Unit::ApplyReaction() {
    ApplyTargetReaction();
    // The hit is registered even when the target's reaction was held off, and so are the flags
    // below.
    if (m_attackerAction != nullptr) m_attackerAction->RegisterHit(ActorId(m_target));
    if (m_targetAction == nullptr) return;
    if (m_damage > 0) m_targetAction->m_requestFlags |= std::uint64_t{1} << 36;
    if (m_outcome == 1 || m_outcome == 2) m_targetAction->m_stateFlags |= std::uint64_t{1} << 20;
}

// The shared part runs first; what follows adds the marks that need a master or the special's
// flag.
void CVeskCollideDamageObj2Unit::ApplyReaction() {
    CVeskCollideDamageNoMasterObj2Unit::ApplyReaction();
    const SAttackRecordView* r = m_attackRecord;
    if (m_masterAction != nullptr) m_masterAction->OnHitRecord(r);
    if (m_targetAction == nullptr) return;
    if ((U8(r, 0) & 0x20u) != 0) m_targetAction->m_requestFlags |= std::uint64_t{1} << 41;
    if (IsPlayerControlled(m_master)) m_targetAction->m_stateFlags |= std::uint64_t{1} << 21;
    if (FlagA(r, 54)) {
        m_targetAction->m_stateFlags |= std::uint64_t{1} << 23;
        const std::int32_t target = ActorId(m_target);
        // The id is tested before the cast, because -1 would turn into a huge unsigned index.
        if (target >= 0) GetActionWorld().MarkUnitHitByBit54(static_cast<std::uint32_t>(target));
    }
    if (m_attackerAction != nullptr && (m_attackerAction->m_requestFlags & (1u << 12)) != 0) {
        m_targetAction->m_stateFlags |= std::uint64_t{1} << 22;
    }
}
