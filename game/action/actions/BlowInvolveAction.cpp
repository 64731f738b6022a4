/*
 * Keeps an attack object on the unit it is linked to and derives its motion, collision and
 * strength from that unit's flight. UpdatePositionPost copies the carrier's place and stores the
 * step between two updates as the velocity; the two speed methods read that velocity, and the
 * collision switch and the four value getters build on them. The getters take their ceiling from
 * the source record but their fading from the object's own record. Most methods look the carrier
 * up afresh and fall back to a plain answer when it is gone.
 */
#include "game/action/actions/BlowInvolveAction.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/model/ModelModuleBases.h"

#include <cmath>

void CVeskModuleActionBlowInvolve::UpdateEarlyC() {
    CVeskModuleActionAAD::UpdateEarlyC();
    const CVeskDataBase* carrier = LiveLinkedTarget();
    const CVeskModuleActionBase* action = carrier != nullptr ? const_cast<CVeskDataBase*>(carrier)->GetActionModule() : nullptr;
    // A lost carrier, a carrier without an action module and a node without the attribute all end
    // the object in the same way.
    if (action == nullptr || !action->QueryNodeAttribute(11)) RemoveAttackObject();
}

void CVeskModuleActionBlowInvolve::UpdatePositionPost(CVeskModulePositionBase* position) {
    CVeskDataBase* carrier = LiveLinkedTarget();
    if (carrier == nullptr) return;
    const CVeskModuleModelBase* model = carrier->GetModelModule();
    // The drawn position is taken only from a carrier whose model is valid. Otherwise the position
    // module's point is used, raised by 100; the drawn point gets no such raise.
    const Vector4* drawn = model != nullptr && model->IsModelValid()
                               ? GetActorDrawPosition(carrier->GetStatusModule()->GetId())
                               : nullptr;
    Vector4 d = carrier->GetPositionModule()->GetPosition();
    if (drawn != nullptr) {
        d = *drawn;
    } else {
        d.y += 100.0f;
    }
    // Must be read before SetPosition, because both the stored previous position and the velocity
    // are measured from it.
    const Vector4 previous = position->GetPosition();
    position->m_previousPosition = previous;
    // Height is held between 0 and 30000; x and z are passed on unchanged.
    position->SetPosition({d.x, d.y < 0.0f ? 0.0f : (d.y > 30000.0f ? 30000.0f : d.y), d.z, 1.0f});
    // Read back rather than reusing d, so the velocity matches the position the module really
    // holds, height limit included.
    const Vector4 now = position->GetPosition();
    // This is the distance covered in one update, not per second: a step of 3 in x and 4 in z
    // makes HorizontalSpeed return 5.
    position->SetLinearVelocity({now.x - previous.x, now.y - previous.y, now.z - previous.z, 1.0f});
}

float CVeskModuleActionBlowInvolve::HorizontalSpeed() const {
    const Vector4 v = GetActivePositionModule()->GetLinearVelocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// A falling carrier counts as 0, so values B and E are zero on the way down.
float CVeskModuleActionBlowInvolve::VerticalSpeed() const {
    const float y = GetActivePositionModule()->GetLinearVelocity().y;
    return y > 0.0f ? y : 0.0f;
}

void CVeskModuleActionBlowInvolve::UpdateCollision(CVeskModuleCollisionBase* collision) {
    CVeskDataBase* carrier = LiveLinkedTarget();
    if (carrier == nullptr || collision == nullptr) return;
    CVeskModuleActionAAD::UpdateCollision(collision);
    const CVeskModuleActionBase* action = carrier->GetActionModule();
    const bool slow = HorizontalSpeed() <= static_cast<float>(CommonParamWord(195)) / 10.0f;
    // The group becomes 0 only when the object is slow and the carrier's node lacks the attribute;
    // a missing action module counts as lacking it.
    const std::uint64_t group = slow && (action == nullptr || !action->QueryNodeAttribute(51)) ? 0u : 2u;
    // Compares with the old mask, so it has to stand before the assignment. The flag is raised
    // only on a change.
    if (group != collision->m_groupMask) collision->m_flags |= 0x80u;
    collision->m_groupMask = group;
}

float CVeskModuleActionBlowInvolve::GetShapeHeight() const {
    const CVeskDataBase* carrier = LiveLinkedTarget();
    if (carrier == nullptr) return 0.0f;
    const std::int32_t kind = carrier->GetStatusModule()->GetKind();
    // The range test guards the cast below: a carrier of another kind is not treated as a common
    // unit and yields height 0.
    if (kind < 0 || kind > 23) return 0.0f;
    return static_cast<float>(
        static_cast<const CVeskModuleStatusUnitCommon*>(const_cast<CVeskDataBase*>(carrier)->GetStatusModule())
            ->GetBodyCollisionHeight());
}

// With speed 40, value 60, life 30 and clock 10 the smaller number, 40, is scaled by 20/30 to
// about 26.7.
float CVeskModuleActionBlowInvolve::KnockBack(float speed, float value) const {
    const float x = speed > value ? value : speed;
    const SAttackRecordView* r = GetParam();
    const float life = r != nullptr ? static_cast<float>(r->lifeLength) : 0.0f;
    // A record without a life limit hands the value on whole.
    if (life == 0.0f) return x;
    return x * (life - m_secondClock) / life;
}

float CVeskModuleActionBlowInvolve::GetParamValueA() const {
    const SAttackRecordView* s = GetSourceRecord();
    return KnockBack(HorizontalSpeed(), s != nullptr ? static_cast<float>(s->valueA) : 0.0f);
}

float CVeskModuleActionBlowInvolve::GetParamValueB() const {
    const SAttackRecordView* s = GetSourceRecord();
    return KnockBack(VerticalSpeed(), s != nullptr ? static_cast<float>(s->valueB) : 0.0f);
}

float CVeskModuleActionBlowInvolve::GetParamValueD() const {
    const SAttackRecordView* s = GetSourceRecord();
    return KnockBack(HorizontalSpeed(), s != nullptr ? static_cast<float>(s->valueD) : 0.0f);
}

float CVeskModuleActionBlowInvolve::GetParamValueE() const {
    const SAttackRecordView* s = GetSourceRecord();
    return KnockBack(VerticalSpeed(), s != nullptr ? static_cast<float>(s->valueE) : 0.0f);
}

// The base test and the start flag come first. Without a carrier there is no ground height to
// compare with, so the height test is skipped and the hit allowed.
bool CVeskModuleActionBlowInvolve::CanHit(std::int32_t unitSlot) const {
    if (!CVeskModuleActionAAD::CanHit(unitSlot) || (m_requestFlags & kNotStarted) != 0) return false;
    const CVeskDataBase* carrier = LiveLinkedTarget();
    if (carrier == nullptr) return true;
    const SAttackRecordView* r = GetParam();
    const float size = r != nullptr ? static_cast<float>(r->size) / 10.0f : 0.0f;
    // The record's size is in tenths, so a size of 50 asks for at least 5.0 above the carrier's
    // ground height; exactly 5.0 passes.
    return GetActivePositionModule()->GetPosition().y - carrier->GetPositionModule()->GetGroundHeight() >= size;
}
