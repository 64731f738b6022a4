/*
 * Holds the base action module's shared behaviour: leaving the action system, returning to idle
 * values, and default answers for turning, scale and clone links. Derived actions override the
 * virtual ones.
 */
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"

namespace {
const Vector4 kActionUnitScale = {1.0f, 1.0f, 1.0f, 1.0f};
// The pair kind that names every pair of an actor.
constexpr std::int32_t kReleaseEveryPairKind = 255;
} // namespace

void CVeskModuleActionBase::RemoveOwnActor() {
    CVeskActionSystem* system = GetActionSystem();
    CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    if (system == nullptr || actor == nullptr) return;
    // A negative job index falls back to list 0, since the request takes an unsigned index.
    const std::int32_t job = m_status->GetJobIndex();
    system->m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(m_status->GetId()), kReleaseEveryPairKind,
                                        static_cast<std::uint32_t>(job >= 0 ? job : 0));
    system->m_actors.MarkActorForRemoval(actor);
}

std::int32_t CVeskModuleActionBase::Term() {
    m_previousStep = 1.0f;
    m_actionStep = 1.0f;
    // -1 marks a clock with nothing running, as 0 is a node's first step. The module links and
    // spawn values are kept.
    m_actionClock = -1.0f;
    m_secondClock = -1.0f;
    m_counter = 0;
    m_requestFlags = 0;
    m_stateFlags = 0;
    m_hitFeedback = SVeskHitFeedback{};
    return 0;
}

void CVeskModuleActionBase::RequestTurn(float yaw) {
    // The yaw is recorded even when there is no position module to turn.
    m_hitFeedback.turnAngle = yaw;
    if (CVeskModulePositionBase* position = GetActivePositionModule()) position->m_rotation.y = yaw;
}

const Vector4& CVeskModuleActionBase::GetScaleVector(std::uint32_t /*index*/) const { return kActionUnitScale; }

void CVeskModuleActionBase::GetCloneLink(Vector4* vector, float* a, float* b) const {
    *vector = {0.0f, 0.0f, 0.0f, 0.0f};
    *a = 0.0f;
    *b = 0.0f;
}
