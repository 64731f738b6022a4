/*
 * Keeps an attack object in place and lets it strike only its linked target, at a fixed interval.
 * Init takes the strike count and mode from the spawn values and seeds the target's rehit counter,
 * which the base class's hit handling shares. Each early update drops the object once the target
 * is unusable, and the late position step places it afresh from the collision object and the
 * owner. Damage is scaled from the source attack's record whenever it is asked for.
 */
#include "game/action/actions/MultiAttackAction.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "source/system/MathUtil.h"

void CVeskModuleActionMultiAttack::Init() {
    CVeskModuleActionAAD::Init();
    m_strikeCount = m_kindValueA;
    m_strikeMode = m_kindValueB;
    // The first strike waits one interval too.
    const CVeskDataBase* target = LiveLinkedTarget();
    if (target != nullptr && !IsUnitAttrBit3(target->GetStatusModule()->GetId()))
        m_hits.Set(target->GetStatusModule()->GetId(), RehitCounter(GetRehitInterval()));
}

void CVeskModuleActionMultiAttack::UpdateEarlyC() {
    const CVeskDataBase* target = LiveLinkedTarget();
    if (target == nullptr || IsUnitAttrBit3(target->GetStatusModule()->GetId())) {
        RemoveAttackObject();
        // The base update is skipped once removal has been requested.
        return;
    }
    CVeskModuleActionAAD::UpdateEarlyC();
}

void CVeskModuleActionMultiAttack::UpdatePositionPost(CVeskModulePositionBase* position) {
    Vector4 o = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto* status = static_cast<const CVeskModuleStatusObject*>(m_status);
    // Ids from 1024 up name no collision object; the point then starts from the origin.
    if (status->m_collisionObjectId < 1024) GetActionWorld().GetCollisionObjectCentre(status->m_collisionObjectId, &o);
    if (const CVeskDataBase* owner = ResolveOwner()) {
        const Vector4 at = owner->GetPositionModule()->GetPosition();
        // MoveTowards writes into o, so the start point is passed as a separate copy.
        const Vector4 from = o;
        MoveTowards(&o, &from, &at, GetShapeHeight());
    }
    const Vector4 previous = position->GetPosition();
    position->m_previousPosition = previous;
    // Height is held within 0 to 30000. The velocity below uses the position read back afterwards,
    // so it reflects the clamped move.
    position->SetPosition({o.x, o.y < 0.0f ? 0.0f : (o.y > 30000.0f ? 30000.0f : o.y), o.z, 1.0f});
    const Vector4 now = position->GetPosition();
    position->SetLinearVelocity({now.x - previous.x, now.y - previous.y, now.z - previous.z, 0.0f});
}

std::int32_t CVeskModuleActionMultiAttack::ScaledDamage(std::int32_t value) const {
    // The common word is a percentage and the cast drops the fraction: 50 percent of 101 is 50.5
    // and returns 50.
    return static_cast<std::int32_t>(static_cast<float>(CommonParamWord(318)) / 100.0f * static_cast<float>(value));
}

std::int32_t CVeskModuleActionMultiAttack::GetDamageValueA() const {
    const SAttackRecordView* s = GetSourceRecord();
    return s != nullptr ? ScaledDamage(s->damageValueA) : 0;
}

std::int32_t CVeskModuleActionMultiAttack::GetDamageValueB() const {
    const SAttackRecordView* s = GetSourceRecord();
    return s != nullptr ? ScaledDamage(s->damageValueB) : 0;
}

std::int32_t CVeskModuleActionMultiAttack::GetDamageValueC() const {
    const SAttackRecordView* s = GetSourceRecord();
    // Only strike modes below 2 deal this value; higher modes return 0 even with a record.
    return s != nullptr && m_strikeMode < 2 ? ScaledDamage(s->damageValueC) : 0;
}

std::uint32_t CVeskModuleActionMultiAttack::GetHitSoundId() const {
    const SAttackRecordView* s = GetSourceRecord();
    return s != nullptr ? HitSoundIdOf(*s) : 0xFFFFFFFFu;
}

bool CVeskModuleActionMultiAttack::HasHitSound() const {
    const SAttackRecordView* s = GetSourceRecord();
    return s == nullptr || IsHitSoundValidOf(*s);
}

bool CVeskModuleActionMultiAttack::TestParamFlagA19() const {
    const SAttackRecordView* s = GetSourceRecord();
    // A missing record counts as the flag being set, while the damage getters fall back to 0.
    return s == nullptr || ((s->flagsA >> 19) & 1u) != 0;
}

// Other units inside the shape are refused even when the base class would accept them.
bool CVeskModuleActionMultiAttack::CanHit(std::int32_t unitSlot) const {
    const CVeskDataBase* target = LiveLinkedTarget();
    return CVeskModuleActionAAD::CanHit(unitSlot) && target != nullptr && target->GetStatusModule()->GetId() == unitSlot;
}
