#pragma once
// The falling arrow: an attack object held at a joint of its owner while the owner
// aims, its high arc to the aim point rebuilt every frame; once the owner's node
// releases it (node attribute 19) it flies the arc, leaves its hit successor where it
// comes down and ends. Kind word 2 of its record raises the arc's bend per unit of speed.
#include "game/action/ActorCurvePaths.h"
#include "game/action/actions/AttackObjectAction.h"

class CVeskModuleActionFallArrow : public CVeskModuleActionAAD {
public:
    static constexpr std::int32_t kHeld = 0;
    static constexpr std::int32_t kReleased = 1;

    ~CVeskModuleActionFallArrow() override { m_path.Stop(); }
    void Init() override;
    std::int32_t Term() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    std::int32_t GetSpecialId(std::uint32_t request, Vector4* position, Vector4* rotation,
                              const CVeskModuleModelBase** model, std::int32_t* joint, float* scale) const override;

    void BuildArc();
    std::int32_t GetPhase() const { return m_phase; }
    const BezierPath& GetPath() const { return m_path; }

private:
    float PathTime(bool capped) const;

    BezierPath m_path = {};
    std::int32_t m_phase = -1;
};
