#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"

namespace {
const Vector4 kActionUnitScale = {1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

std::int32_t CVeskModuleActionBase::Term() {
    m_previousStep = 1.0f;
    m_actionStep = 1.0f;
    m_actionClock = -1.0f;
    m_secondClock = -1.0f;
    m_counter = 0;
    m_requestFlags = 0;
    m_stateFlags = 0;
    return 0;
}

const Vector4& CVeskModuleActionBase::GetScaleVector(std::uint32_t /*index*/) const { return kActionUnitScale; }

void CVeskModuleActionBase::GetCloneLink(Vector4* vector, float* a, float* b) const {
    *vector = {0.0f, 0.0f, 0.0f, 0.0f};
    *a = 0.0f;
    *b = 0.0f;
}

void CVeskModuleCollisionBase::ResolveCollision(CVeskModulePositionBase* position, std::int32_t /*value*/) {
    const Vector4 push = m_bodyPush;
    m_bodyPush = {0.0f, 0.0f, 0.0f, 0.0f};
    if (position == nullptr || (push.x == 0.0f && push.y == 0.0f && push.z == 0.0f)) return;
    // The move rule: a fixed module (contact bit 0) only moves in height; the height
    // stays within [0, 30000].
    Vector4& at = position->m_position;
    if ((position->m_contactFlags & 1u) == 0) {
        at.x += push.x;
        at.z += push.z;
    }
    const float y = at.y + push.y;
    at.y = y > 30000.0f ? 30000.0f : (y >= 0.0f ? y : 0.0f);
}
