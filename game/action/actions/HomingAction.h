#pragma once
// The homing shot: an attack object that flies to its linked target along one or two
// quadratic legs and strikes only that target, once. The leg times and heights come
// from the kind block of its record: words 0 and 1 the legs' times (tenths of a
// second), 2 the first leg's rise, 3 the second leg's bend above the target, 4 and 5
// the largest and smallest speed factor (percent), 6 non-zero for a single leg.
#include "game/action/ActorCurvePaths.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/core/ActorHandle.h"

class CVeskModuleActionHoming : public CVeskModuleActionAAD {
public:
    // A leg's end point: fixed, or following an actor's body point.
    struct SLegPoint {
        ActorHandle followHandle = kNoActorHandle;
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        std::int32_t word = -1;
        std::uint8_t used = 0;
    };
    static constexpr std::int32_t kMaxLegs = 2;

    void Init() override;
    std::int32_t Term() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    // The shot's target is its only victim: no collision groups of its own.
    void UpdateCollision(CVeskModuleCollisionBase* /*collision*/) override {}
    std::int32_t GetMaxHits() const override { return 1; }
    bool CanHit(std::int32_t unitSlot) const override;

    std::int32_t GetLegCount() const;
    std::int32_t GetCurrentLeg() const { return m_currentLeg; }
    const BezierPath& GetLeg(std::int32_t leg) const { return m_legs[leg]; }
    float GetSpeedFactor() const { return m_speedFactor; }

private:
    void StartLeg(std::int32_t leg);

    BezierPath m_legs[kMaxLegs] = {};
    // Start, end and control of each leg.
    SLegPoint m_legPoints[kMaxLegs][3];
    std::int32_t m_currentLeg = 0;
    float m_speedFactor = 0.0f;
};
