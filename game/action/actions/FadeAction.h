#pragma once
// The after-image of an actor that ended: it does not move or animate, it only fades
// out over the common fade time and then removes itself. The alpha of both tint
// colours carries the fraction left.
#include "game/action/actions/ActionModuleBase.h"

class CVeskModuleActionFade : public CVeskModuleActionBase {
public:
    // The fade length in updates: common word 209 (milliseconds) at the frame step.
    static std::uint32_t FadeLength();

    void Init() override;
    std::int32_t Term() override;
    void AdvanceTime(float step) override;
    void Update(std::int32_t frame) override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    const Vector4& GetScaleVector(std::uint32_t index) const override;

    float GetRemaining() const { return m_remaining; }

private:
    Vector4 m_tint[2] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    float m_remaining = 0.0f;
};
