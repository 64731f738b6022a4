/*
 * Counts a fade time down and shows what is left as alpha. UpdateFromMotion takes off the step
 * stored by AdvanceTime, Update turns the rest into the tint, and UpdateEarlyC removes the actor
 * once nothing is left.
 */
#include "game/action/actions/FadeAction.h"

#include "game/data/GameParameterBlocks.h"
#include "source/system/FrameStep.h"

// Multiplies before dividing to keep whole-number precision: 500 ms gives 30 updates at step 1 and
// 15 at step 2. Without the word the length is 0 and the actor goes at its first UpdateEarlyC.
std::uint32_t CVeskModuleActionFade::FadeLength() {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::uint32_t ms =
        blocks != nullptr && 209 < GameParameterBlocks::GetBlockSize(2) ? static_cast<std::uint32_t>(blocks->Get(2, 209))
                                                                        : 0u;
    const std::uint32_t step = GetFrameStep();
    const std::uint32_t s = step >= 2 ? step : 1u;
    return ms * 60u / s / 1000u;
}

void CVeskModuleActionFade::Init() { m_remaining = static_cast<float>(FadeLength()); }

std::int32_t CVeskModuleActionFade::Term() {
    m_remaining = 0.0f;
    m_tint[0] = m_tint[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    return 0;
}

void CVeskModuleActionFade::AdvanceTime(float step) {
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

void CVeskModuleActionFade::Update(std::int32_t /*frame*/) {
    const std::uint32_t length = FadeLength();
    // The divisor is at least 1, so a zero length cannot divide by zero.
    const float alpha = m_remaining / static_cast<float>(length > 1u ? length : 1u);
    m_tint[0] = m_tint[1] = {1.0f, 1.0f, 1.0f, alpha};
}

void CVeskModuleActionFade::UpdateEarlyC() {
    if (!(m_remaining > 0.0f)) RemoveOwnActor();
}

void CVeskModuleActionFade::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    if (!(m_remaining > 0.0f)) return;
    m_remaining -= m_actionStep;
    if (m_remaining <= 1e-05f) m_remaining = 0.0f;
}

const Vector4& CVeskModuleActionFade::GetScaleVector(std::uint32_t index) const { return m_tint[index & 1u]; }
