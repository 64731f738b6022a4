#pragma once
// The cursor marker: it glides after the target point its status holds by a share of
// the remaining way each frame (common word 210 percent per frame step; above 100 it
// overshoots), turns towards its facing point or to a given yaw, bobs with the common
// period and height, and takes its scale from the status.
#include "game/action/actions/ActionModuleBase.h"

class CVeskModuleActionCursor : public CVeskModuleActionBase {
public:
    static constexpr std::int32_t kMarkerEffect = 2589;

    void Init() override;
    std::int32_t Term() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void UpdateModel(CVeskModuleModelBase* model) override;
    const Vector4& GetScaleVector(std::uint32_t index) const override;
    std::int32_t GetSpecialId(std::uint32_t request, Vector4* position, Vector4* rotation,
                              const CVeskModuleModelBase** model, std::int32_t* joint, float* scale) const override;

    float GetBobPeriod() const { return m_bobPeriod; }
    float GetBobPhase() const { return m_bobPhase; }

private:
    float m_bobPeriod = 0.0f;
    float m_bobPhase = 0.0f;
    Vector4 m_scale = {1.0f, 1.0f, 1.0f, 1.0f};
};
