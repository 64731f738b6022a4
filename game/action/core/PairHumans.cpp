/*
 * Keeps a held human in step with whatever holds it: its motion, place, height, linked pose bits
 * and the moment of letting go. The base pair takes its driver from a virtual lookup, the first
 * actor's own action module, while the derived pair answers with the action module of the owner
 * behind the first actor, so the shared motion, finish and release code serves both. Early in the
 * frame a release request is honoured and the motion is copied; later steps settle the position,
 * and the finish test decides whether the hold goes on. Letting go lowers the driver's hold count,
 * clears the held actor's bits and gives it a place to stand.
 */
#include "game/action/core/PairHumanClasses.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"

#include <cmath>

namespace {

constexpr std::int32_t kHeldAttribute = 27;
constexpr std::uint32_t kHolderHolds = 8;
// Includes bit 27, the request BeginFrame tests, so a release also clears the request that caused
// it.
constexpr std::uint64_t kReleaseActionBits = 0x0C007880;
constexpr std::uint64_t kReleaseStatusBits = 0x29000;
constexpr std::uint64_t kHeldByObject = std::uint64_t{1} << 19;
constexpr std::uint64_t kPoseBits = 0x30;

float HumanPairClamp(float y) { return y < 0.0f ? 0.0f : (y > 30000.0f ? 30000.0f : y); }

// Row 3 of a joint matrix is its translation; the fallback serves a missing model or joint.
Vector4 JointTranslation(const CVeskModuleModelBase* model, std::int32_t joint, const Vector4& fallback) {
    const Matrix44* m = model != nullptr ? model->GetJointMatrix(joint) : nullptr;
    return m != nullptr ? m->Row(3) : fallback;
}

bool HasBothPoseBits(const CVeskDataBase* actor) {
    // Both bits must be set: a state with 0x10 alone fails, which a plain non-zero test would let
    // through.
    return (actor->GetStatusModule()->GetState() & kPoseBits) == kPoseBits;
}

} // namespace

// --- the hold ---

bool CVeskPairLv1PairHuman::IsSecondHeld() const {
    // A missing second actor counts as not held, so the base finish test ends the pair without
    // calling Release on it.
    return m_second != nullptr && m_second->GetActionModule()->QueryNodeAttribute(kHeldAttribute);
}

CVeskModuleActionBase* CVeskPairLv1PairHuman::GetFirstActionModule() const {
    return m_first != nullptr ? m_first->GetActionModule() : nullptr;
}

void CVeskPairLv1PairHuman::Term() {
    if (IsSecondHeld()) Release();
    m_record = nullptr;
}

void CVeskPairLv1PairHuman::SetRecordTable(const void* table, std::uint16_t index, std::int8_t /*option*/) {
    // The table is an array of record pointers and the index is not checked against its length.
    // Only the pointer is kept, so the record must outlive its use here; a null table clears it.
    m_record = table != nullptr ? static_cast<const std::uint8_t* const*>(table)[index] : nullptr;
}

bool CVeskPairLv1PairHuman::MatchesRecordValue(std::uint32_t value) const {
    // The byte is sign-extended before the comparison: 0xFF in the record matches 0xFFFFFFFF, not
    // 255.
    return m_record != nullptr && static_cast<std::int32_t>(static_cast<std::int8_t>(m_record[122])) ==
                                      static_cast<std::int32_t>(value);
}

void CVeskPairLv1PairHuman::BeginFrame() {
    if ((m_second->GetActionModule()->m_requestFlags & (std::uint64_t{1} << 27)) != 0) Release();
    const CVeskModuleActionBase* holder = GetFirstActionModule();
    // As written: the held actor's clock takes the holder's speed rate.
    if (holder != nullptr && holder->GetHeldMotion() != nullptr) {
        m_second->GetActionModule()->m_actionClock = holder->m_actionStep;
    }
}

void CVeskPairLv1PairHuman::UpdateAfterMotion() {
    const CVeskModuleActionBase* holder = GetFirstActionModule();
    const MotionHolder motion = holder != nullptr ? holder->GetHeldMotion() : nullptr;
    CVeskModuleMotionBase* played = m_second->GetMotionModule();
    if (motion != nullptr && played != nullptr) {
        // The held actor plays the motion its driver supplies at the driver's own action time,
        // which keeps the two in phase.
        played->SetMotion(motion, holder->GetActionTime(), false);
        played->SetRootHeightScaling(true);
    }
    const std::uint64_t state = m_second->GetStatusModule()->GetState();
    const CVeskModuleModelBase* model = m_second->GetModelModule();
    if ((state & (std::uint64_t{1} << 18)) == 0 && (state & kPoseBits) != kPoseBits &&
        (state & (std::uint64_t{1} << 7)) == 0 && model != nullptr && model->IsMotionApplied() && model->IsModelValid()) {
        OnHeldMotionApplied();
    }
}

void CVeskPairLv1PairHuman::UpdateCollision() {
    CVeskModulePositionBase* held = m_second->GetPositionModule();
    CVeskModulePositionBase* holder = m_first->GetPositionModule();
    const Matrix44* root = m_first->GetModelModule() != nullptr ? m_first->GetModelModule()->GetJointMatrix(-1) : nullptr;
    // The move target starts at the holder's root joint and is then corrected for the ground
    // below.
    if (root != nullptr) held->SetMoveTarget(root->Row(3));
    held->m_rotation = holder->m_rotation;
    if (CVeskModuleMotionBase* motion = m_second->GetMotionModule()) motion->ApplyToPosition(held);
    const float g = GetUnitGroundHeight(m_second->GetStatusModule()->GetId(), held->GetPosition(), nullptr, nullptr,
                                        100.0f);
    held->SetGroundHeight(g);
    // The target shifts by the difference in ground under the two actors: with 120 under the held
    // one and 100 under the holder it rises by 20.
    held->AddMoveTargetHeight(g - holder->GetGroundHeight());
}

void CVeskPairLv1PairHuman::UpdateModelPhaseEnd() {
    CVeskModulePositionBase* held = m_second->GetPositionModule();
    const CVeskModulePositionBase* holder = m_first->GetPositionModule();
    // The holder's movement since its previous position is passed on, so a holder going from x 10
    // to 14 carries the held actor 4 along x. The move target always takes it; x and z of the
    // position take it only while contact bit 0 is clear.
    const Vector4 d = {holder->m_position.x - holder->m_previousPosition.x,
                       holder->m_position.y - holder->m_previousPosition.y,
                       holder->m_position.z - holder->m_previousPosition.z,
                       holder->m_position.w - holder->m_previousPosition.w};
    held->AddMoveTarget(d);
    if ((held->m_contactFlags & 1u) == 0) {
        held->m_position.x += d.x;
        held->m_position.z += d.z;
    }
    held->m_position.y = HumanPairClamp(held->m_position.y + d.y);
    CVeskModuleModelBase* model = m_second->GetModelModule();
    if (model == nullptr) return;
    // The transform is refreshed from the moved position first, because the height below is read
    // from joint 1 of that model.
    model->UpdateTransform(held);
    if (model->IsMotionApplied()) held->m_position.y = HumanPairClamp(JointTranslation(model, 1, held->m_position).y);
}

void CVeskPairLv1PairHuman::UpdatePose() {
    // The linked bits go on only when both actors have both pose bits; one lacking them turns the
    // bits off for both.
    const bool both = HasBothPoseBits(m_first) && HasBothPoseBits(m_second);
    m_first->GetStatusModule()->SetLinkedStateBits(both, both);
    m_second->GetStatusModule()->SetLinkedStateBits(both, both);
    CVeskModuleStatusBase::CopyLinkedStateBits(*m_first->GetStatusModule(), *m_second->GetStatusModule());
}

bool CVeskPairLv1PairHuman::IsFinished() {
    // Nothing ends here before the frame-done flag is set. After that, a second actor no longer
    // held ends the pair without a release, while a driver that is gone or has dropped its hold
    // flag releases first.
    if ((m_flags & kFrameDone) == 0) return false;
    if (!IsSecondHeld()) return true;
    const CVeskModuleActionBase* holder = GetFirstActionModule();
    if (holder != nullptr && holder->TestNodeFlags(kHolderHolds)) return false;
    Release();
    return true;
}

void CVeskPairLv1PairHuman::Release() {
    if (CVeskModuleActionBase* holder = GetFirstActionModule()) {
        std::uint32_t& holds = holder->m_objectBook.holdCount;
        // The count is unsigned, so lowering it at zero would wrap to a huge value.
        if (holds != 0) --holds;
    }
    m_second->GetActionModule()->m_requestFlags &= ~kReleaseActionBits;
    m_second->GetStatusModule()->ClearState(kReleaseStatusBits);
    CVeskModulePositionBase* held = m_second->GetPositionModule();
    const CVeskModuleModelBase* model = m_second->GetModelModule();
    const Vector4 hip = JointTranslation(model, 1, held->m_position);
    const Vector4 root = JointTranslation(model, 0, held->m_position);
    // The target combines two joints: joint 1 at (100, 90, 40) and joint 0 at (95, 0, 38) give
    // (100, 0, 40), below the body but at root height.
    held->SetMoveTarget({hip.x, root.y, hip.z, 1.0f});
    if (m_first == nullptr) return;
    // Released through a wall: the held actor stays on its own side at the holder's height.
    Vector4 hit;
    Vector4 normal;
    if (GetActionStage().StageCollisionSweep(m_first->GetPositionModule()->GetPosition(), held->GetPosition(), 50.0f,
                                             &hit, &normal)) {
        held->m_position = {held->m_position.x, HumanPairClamp(m_first->GetPositionModule()->GetPosition().y),
                            held->m_position.z, 1.0f};
        held->SetMoveTarget(held->m_position);
    }
}

// --- the hold on an owner's object ---

CVeskDataBase* CVeskPairLv2AttachHuman::GetOwner() const {
    if (m_first == nullptr) return nullptr;
    const CVeskModuleStatusBase* status = m_first->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    // Only kinds 47 to 76 are treated as objects with an owner. The cast below is unchecked and
    // relies on this range.
    if (kind < 47 || kind > 76) return nullptr;
    return static_cast<const CVeskModuleStatusObject*>(status)->ResolveOwnerActor();
}

CVeskModuleActionBase* CVeskPairLv2AttachHuman::GetFirstActionModule() const {
    CVeskDataBase* owner = GetOwner();
    return owner != nullptr ? owner->GetActionModule() : nullptr;
}

void CVeskPairLv2AttachHuman::Init() { m_second->GetStatusModule()->SetState(kHeldByObject); }

void CVeskPairLv2AttachHuman::Term() {
    if (IsSecondHeld()) Release();
    CVeskPairLv1PairHuman::Term();
}

bool CVeskPairLv2AttachHuman::Involves(const CVeskDataBase* actor) const {
    if (CVeskPairBase::Involves(actor)) return true;
    const CVeskDataBase* owner = actor != nullptr ? GetOwner() : nullptr;
    // The owner counts as part of the pair too, compared by status id rather than by pointer.
    return owner != nullptr && owner->GetStatusModule()->GetId() == actor->GetStatusModule()->GetId();
}

void CVeskPairLv2AttachHuman::UpdateAfterModelTransform() {
    const bool attached = (m_flags & kModelAttached) != 0;
    // The flag carries the attached state from one call to the next, as the helper needs the
    // previous state to choose between attaching, keeping and detaching.
    if (pairs::FollowParentModel(m_first->GetModelModule(), m_second->GetModelModule(), 0, attached)) {
        m_flags |= kModelAttached;
    } else {
        m_flags &= ~kModelAttached;
    }
}

void CVeskPairLv2AttachHuman::UpdateModelPhaseEnd() {
    const CVeskDataBase* owner = GetOwner();
    if (owner == nullptr) return;
    CVeskModulePositionBase* held = m_second->GetPositionModule();
    // Owner plus offset in both states: adding the offset to last frame's place while
    // the model hangs on the object would walk the held human away.
    const Vector4& at = const_cast<CVeskDataBase*>(owner)->GetPositionModule()->GetPosition();
    held->m_position = {at.x, HumanPairClamp(at.y), at.z, 1.0f};
    if (m_positionNumber <= 1) return;
    // Numbers above 1 stand on a circle of radius 50 around the owner, 45 degrees apart. Number 3
    // gives 2 * 0.125 of a turn, 90 degrees, so x + 50 and z unchanged; number 9 wraps to angle 0,
    // z + 50. Number 1 or lower stays on the owner's spot.
    const float a = static_cast<float>((m_positionNumber - 1) % 8) * 0.125f * 6.2831855f;
    if ((held->m_contactFlags & 1u) == 0) {
        held->m_position.x += 50.0f * std::sin(a);
        held->m_position.z += 50.0f * std::cos(a);
    }
}

void CVeskPairLv2AttachHuman::UpdatePose() {
    const CVeskDataBase* owner = GetOwner();
    const bool both = owner != nullptr && HasBothPoseBits(owner);
    m_second->GetStatusModule()->SetLinkedStateBits(both, both);
}

bool CVeskPairLv2AttachHuman::IsFinished() {
    // Without an owner nothing drives the hold any more.
    if (GetOwner() == nullptr) {
        Release();
        return true;
    }
    return CVeskPairLv1PairHuman::IsFinished();
}

void CVeskPairLv2AttachHuman::Release() {
    // The base release runs first and reads the joints for the standing place while the model
    // still has its parent.
    CVeskPairLv1PairHuman::Release();
    if (CVeskModuleModelBase* model = m_second->GetModelModule()) model->ClearParent();
    m_second->GetStatusModule()->SetState(kHeldByObject);
}
