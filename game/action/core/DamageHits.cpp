#include "game/action/core/DamageHits.h"

#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"

#include <cmath>

namespace {

constexpr float kHitPi = 3.1415927f;
constexpr float kHitTwoPi = 6.2831855f;

float HitWrapAngle(float a) {
    if (a > kHitPi) a -= kHitTwoPi;
    if (a <= -kHitPi) a += kHitTwoPi;
    return a;
}

float HitYawFromTo(const Vector4& from, const Vector4& to) { return HitWrapAngle(std::atan2(to.x - from.x, to.z - from.z)); }

bool HitRecordFlagA(const SAttackRecordView* r, std::uint32_t bit) { return r != nullptr && ((r->flagsA >> bit) & 1u) != 0; }
bool HitRecordFlagB(const SAttackRecordView* r, std::uint32_t bit) { return r != nullptr && ((r->flagsB >> bit) & 1u) != 0; }

std::int32_t HitActorId(const CVeskDataBase* actor) { return actor != nullptr ? actor->GetStatusModule()->GetId() : -1; }
std::int32_t HitActorKind(const CVeskDataBase* actor) { return actor != nullptr ? actor->GetStatusModule()->GetKind() : -1; }

std::int32_t HitActorHp(const CVeskDataBase* actor) {
    const std::int32_t id = HitActorId(actor);
    return id >= 0 && id <= 315 ? GetActionWorld().GetHpByActorIndex(static_cast<std::uint32_t>(id)) : 0;
}

// Only the attack objects' actions carry an attack record.
CVeskModuleActionAAD* HitAttackAction(CVeskDataBase* actor) {
    CVeskModuleActionBase* action = actor != nullptr ? actor->GetActionModule() : nullptr;
    return action != nullptr && action->GetAttackRecord() != nullptr ? static_cast<CVeskModuleActionAAD*>(action)
                                                                      : nullptr;
}

}  // namespace

CVeskDataBase* ResolveDamageMaster(const CVeskDataBase* attackObject) {
    const std::int32_t kind = HitActorKind(attackObject);
    if (kind < 47 || kind > 76) return nullptr;
    CVeskDataBase* owner = static_cast<const CVeskModuleStatusObject*>(attackObject->GetStatusModule())->ResolveOwner();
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
    m_attackRecord = m_attackerAction != nullptr ? m_attackerAction->GetAttackRecord() : nullptr;
}

void CVeskCollideDamageNoMasterObj2Unit::Run() {
    if (!CanHit()) {
        OnMissed();
        return;
    }
    Judge();
    RequestHitVibration();
    // A hit that counted uses up one of the attack's hits on this unit.
    if (m_result != 1 && m_attackerAction != nullptr) m_attackerAction->RegisterHit(HitActorId(m_target));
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
    if (m_attackerAction == nullptr || m_target == nullptr || m_attackRecord == nullptr) return false;
    if (!IsActorHostileTo(m_attacker, m_target)) return false;
    if (!m_attackerAction->HasHitsLeft()) return false;
    if (!m_attackerAction->CanHit(HitActorId(m_target))) return false;
    const CVeskModuleCollisionBase* collision = m_target->GetCollisionModule();
    return collision == nullptr || (collision->m_flags & (1u << 8)) == 0;
}

std::int32_t CVeskCollideDamageNoMasterObj2Unit::GetPoiseLevel() {
    // A defeated unit reacts to every hit; until the target's node answers its poise,
    // every unit does.
    return 0;
}

Vector4 CVeskCollideDamageNoMasterObj2Unit::GetAngleSource() const {
    return m_attacker->GetPositionModule()->GetPosition();
}

float CVeskCollideDamageNoMasterObj2Unit::GetAttackAngle() {
    return HitYawFromTo(m_target->GetPositionModule()->GetPosition(), GetAngleSource());
}

float CVeskCollideDamageNoMasterObj2Unit::GetRelativeAngle() {
    const std::int32_t kind = m_attackRecord != nullptr ? static_cast<std::int8_t>(m_attackRecord->objectKind) : -1;
    if ((kind >= 34 && kind <= 38) || (kind >= 0 && kind <= 5)) {
        return HitYawFromTo(m_attacker->GetPositionModule()->GetPosition(), m_target->GetPositionModule()->GetPosition());
    }
    return HitWrapAngle(m_attackAngle - m_target->GetPositionModule()->GetRotation().y);
}

float CVeskCollideDamageNoMasterObj2Unit::GetKnockbackAngle() { return HitWrapAngle(m_attackAngle + kHitPi); }

void CVeskCollideDamageNoMasterObj2Unit::UpdateHitTransform() {
    m_hitTransform.Row(3) = m_target->GetPositionModule()->GetPosition();
    m_hitTransform.m[3][3] = 1.0f;
}

void CVeskCollideDamageNoMasterObj2Unit::Judge() {
    m_damage = 0;
    m_shownDamage = 0;
    m_attackAngle = GetAttackAngle();
    m_relativeAngle = HitWrapAngle(GetRelativeAngle());
    m_attackerHeight = m_attacker->GetPositionModule()->GetPosition().y;
    m_poiseLevel = GetPoiseLevel();
    m_outcome = -1;
    m_popupHeightOffset = 0.0f;
    m_popupValue = 0.0f;
    m_conditionApplied = -1;
    m_critical = IsCritical();
    if (HitActorHp(m_target) <= 0 && !HitRecordFlagA(m_attackRecord, 23)) {
        m_result = 1;
        m_outcome = 0;
        CalcReaction();
        return;
    }
    m_knockbackAngle = GetKnockbackAngle();
    m_result = 2;
    if (IsSpecialBlock()) {
        m_outcome = 13;
        m_reaction = -1;
        m_knockbackDistance = static_cast<float>(static_cast<std::uint8_t>(m_attackRecord->valueF));
        m_knockbackHeight = 0.0f;
        return;
    }
    // A plain hit: the guard, evade and body-part cases wait on the target's node.
    m_outcome = m_critical ? 4 : 0;
    CalcDamage();
    ApplyConditions();
    m_result = HitActorHp(m_target) <= 0 ? 0 : 2;
    if (m_damage < 1 && m_outcome != 2 && m_outcome != 7 && m_outcome != 15 && m_outcome != 16) m_outcome = 0;
    CalcReaction();
    OnDamageApplied();
}

void CVeskCollideDamageNoMasterObj2Unit::RequestHitVibration() {
    std::uint32_t kind = 0;
    if ((m_outcome >= 0 && m_outcome <= 5) || m_outcome == 7 || m_outcome == 8) {
        if (m_reaction <= 34) kind = 5;
    } else if (m_outcome == 6 || (m_outcome >= 9 && m_outcome <= 11)) {
        kind = 4;
    }
    if (kind != 0 && m_target->GetInputModule() != nullptr) m_target->GetInputModule()->RequestVibration(kind);
}

CVeskCollideDamageObj2Unit::CVeskCollideDamageObj2Unit(CVeskDataBase* attacker, CVeskDataBase* target,
                                                       std::int32_t targetObject)
    : CVeskCollideDamageNoMasterObj2Unit(attacker, target, targetObject) {
    m_master = ResolveDamageMaster(attacker);
    m_masterAction = m_master != nullptr ? m_master->GetActionModule() : nullptr;
    const CVeskDataBase* owner =
        HitActorKind(attacker) >= 47 && HitActorKind(attacker) <= 76
            ? static_cast<const CVeskModuleStatusObject*>(attacker->GetStatusModule())->ResolveOwner()
            : nullptr;
    m_masterPosition = owner != nullptr ? const_cast<CVeskDataBase*>(owner)->GetPositionModule() : nullptr;
}

bool CVeskCollideDamageObj2Unit::CanHit() {
    if (m_master == nullptr || m_attackerAction == nullptr || m_target == nullptr || m_attackRecord == nullptr) {
        return false;
    }
    const bool hostile = IsActorHostileTo(m_attacker, m_target);
    if (HitRecordFlagA(m_attackRecord, 39)) {
        if (m_target->GetStatusModule()->TestState(0x3u) || !hostile) return false;
    } else if (hostile ? HitRecordFlagB(m_attackRecord, 21) : !HitRecordFlagB(m_attackRecord, 28)) {
        return false;
    }
    if (!m_attackerAction->HasHitsLeft()) return false;
    return m_attackerAction->CanHit(HitActorId(m_target));
}

bool CVeskCollideDamageObj2Unit::HasCounterBonus() { return GetUnitBonusInt(HitActorId(m_master), 63) != 0; }

Vector4 CVeskCollideDamageObj2Unit::GetAngleSource() const { return m_master->GetPositionModule()->GetPosition(); }

void CVeskCollideDamageObj2Unit::CalcDamage() {
    const SAttackRecordView* r = m_attackRecord;
    const std::uint8_t damageType = r->ownerLinkMode;
    if (HitRecordFlagB(r, 28) && !IsActorHostileTo(m_attacker, m_target) && damageType != 2 && damageType != 3) return;
    const std::int32_t masterId = HitActorId(m_master);
    const std::int32_t targetId = HitActorId(m_target);
    if (masterId < 0 || masterId > 315 || targetId < 0 || targetId > 315) return;
    const std::int32_t targetKind = HitActorKind(m_target);
    SUnitAttack attack;
    attack.amount = m_attackerAction->GetDamageValueA();
    attack.values[0] = static_cast<std::int8_t>(damageType);
    attack.values[1] = 0;
    attack.values[2] = 100;
    attack.values[3] = r->shakeMode;
    attack.valueA = m_attackerAction->GetDamageValueB();
    attack.switches[0] = m_outcome == 4;
    attack.switches[1] = m_outcome == 4;
    attack.switches[2] = m_outcome == 6 || (m_outcome >= 9 && m_outcome <= 11);
    attack.switches[3] = m_outcome == 8;
    attack.switches[4] = HitRecordFlagA(r, 16) && targetKind != 9 && targetKind != 10;
    attack.switches[5] = HitRecordFlagA(r, 54);
    std::int32_t damage = 0;
    std::int32_t shown = 0;
    (void)ApplyUnitAttack(masterId, targetId, attack, &damage, &shown);
    m_damage += damage;
    m_shownDamage += shown;
}
