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
