/*
 * Binds a motion set from the unit's key and one node from that set, then copies facing and centre
 * from the status into the position module. Init leaves the set null when a lookup is out of
 * range, and the later steps test for that instead of failing. Update compares what each member
 * plays with the wanted motion and flags a difference in the status, while ApplyMotion hands the
 * chosen node to the motion module.
 */
#include "game/action/actions/CrowdAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/RscLoader.h"

namespace {
constexpr std::uint32_t kCrowdPackLimit = 3072;
constexpr std::uint64_t kCrowdMotionChanged = std::uint64_t{1} << 19;
constexpr std::uint64_t kCrowdInputLocked = std::uint64_t{1} << 10;

// The cast is unchecked, so this action must only be attached to a status of this type.
const CVeskModuleStatusMob& CrowdStatus(const CVeskModuleStatusBase* status) {
    return *static_cast<const CVeskModuleStatusMob*>(status);
}
} // namespace

void CVeskModuleActionMotMobInstance::Init() {
    const CVeskModuleStatusMob& status = CrowdStatus(m_status);
    const std::int32_t type = status.GetCrowdTypeId();
    if (type >= kCrowdTypeLimit) return;
    const std::uint32_t pack = GetMotionPackIndex(status.m_unitKey);
    if (pack >= kCrowdPackLimit) return;
    // The set has to be bound before OnSpawned, because SelectNode looks its node up in it.
    m_nodeSet = GetMotionCartridgeList().Find(static_cast<std::int32_t>(pack));
    m_motionSetId = type;
    OnSpawned();
}

std::int32_t CVeskModuleActionMotMobInstance::Term() {
    m_motionSetId = -1;
    m_currentNode = nullptr;
    m_nodeSet = nullptr;
    return CVeskModuleActionBase::Term();
}

void CVeskModuleActionMotMobInstance::OnSpawned() {
    SelectNode(kCrowdNode);
    m_actionClock = 0.0f;
}

void CVeskModuleActionMotMobInstance::AdvanceTime(float step) {
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

void CVeskModuleActionMotMobInstance::SelectNode(std::int32_t id) {
    if (m_nodeSet != nullptr) {
        m_currentNode = m_nodeSet->GetMotion(id);
        // A set without the wanted node falls back to node 0. That may be null too, and
        // ApplyMotion then passes a null motion.
        if (m_currentNode == nullptr) m_currentNode = m_nodeSet->GetMotion(0);
    }
    m_actionClock = 0.0f;
}

void CVeskModuleActionMotMobInstance::Update(std::int32_t /*frame*/) {
    if (m_nodeSet == nullptr) return;
    const CVeskMotionEntry* node = m_nodeSet->GetMotion(kCrowdNode);
    // Looks up the wanted node itself, not m_currentNode, so a set playing its fallback node is
    // not compared at all.
    if (node == nullptr || m_model == nullptr) return;
    const std::int32_t members = CrowdStatus(m_status).m_jointCount;
    for (std::int32_t i = 0; i < members; ++i) {
        const fzgl::CMotionData2* playing = nullptr;
        // The lookup's result is tested first, so a member without an object motion is skipped and
        // not taken for a mismatch.
        if (m_model->GetObjectMotion(static_cast<std::uint32_t>(i), &playing) && playing != node->motionA) {
            SelectNode(kCrowdNode);
            m_status->SetState(kCrowdMotionChanged);
        }
    }
}

void CVeskModuleActionMotMobInstance::BeginFrame() { ServeShowHideMarks(m_status); }

void CVeskModuleActionMotMobInstance::UpdateEarlyC() {
    CVeskActionSystem* system = GetActionSystem();
    if (system != nullptr && m_status->TestState(kCrowdInputLocked))
        system->m_actors.AddToUnitActorList(m_status->GetActor());
}

void CVeskModuleActionMotMobInstance::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    const float next = m_secondClock + m_actionStep;
    m_secondClock = next >= kAccumulatedTimeCap ? kAccumulatedTimeCap : next;
}

void CVeskModuleActionMotMobInstance::UpdatePositionPre(CVeskModulePositionBase* position) {
    SetYawAngle(position, CrowdStatus(m_status).m_crowdValue);
}

void CVeskModuleActionMotMobInstance::UpdatePositionPost(CVeskModulePositionBase* position) {
    // The velocity call receives the unclamped centre and comes before SetPosition, while the
    // module still holds the old place. Only the stored position has its height clamped.
    const Vector4 centre = CrowdStatus(m_status).m_center;
    position->SetLinearVelocity(centre);
    position->SetPosition({centre.x, ClampFieldHeight(centre.y), centre.z, 1.0f});
}

void CVeskModuleActionMotMobInstance::ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) {
    if (frozen || m_nodeSet == nullptr || motion == nullptr) return;
    motion->SetMotion(m_currentNode != nullptr ? &m_currentNode->motionA : nullptr, GetAccumulatedTime(), true);
    // The actor's place comes from the status centre, so the motion must not move the root as
    // well.
    motion->SetFlagBit(motionflag::kRootInPlace, true);
}

void CVeskModuleActionMotMobInstance::UpdateModel(CVeskModuleModelBase* model) {
    const std::int32_t kind = m_status->GetKind();
    // Kinds 36, 37 and 38 scale by their crowd model; another kind gets 1.0.
    const bool crowdKind = kind >= 36 && kind <= 38;
    model->SetScale(crowdKind ? BodyModelScaleOf(CrowdStatus(m_status).GetCrowdModelId()) : 1.0f);
}
