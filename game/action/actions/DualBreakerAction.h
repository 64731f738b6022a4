#pragma once
// A thrown weapon that circles its thrower's launch place in laps of eight points,
// each point and each lap a little lower, and comes back once a ring has reached the
// ground and the lap limit (common words 155..158) is met.
#include "game/action/actions/BoomerangAction.h"

class CVeskModuleActionDualBreaker : public CVeskModuleActionBoomerang {
public:
    ~CVeskModuleActionDualBreaker() override { m_path.Stop(); }
    void Init() override;
    void Update(std::int32_t frame) override;
    void BuildFlightPath() override;
    void BuildTargetPath() override;
    void BuildFreePath() override;
    void UpdateTargetPath() override {}
    void UpdateFreePath() override {}
    void RecordLastSegmentRatio() override;
    bool IsCaught() const override;

    void PlaceRing(float radius);
    void NextLap();

    const Vector4& GetRingCentre() const { return m_ringCentre; }
    std::int32_t GetLapCount() const { return m_lapCount; }
    bool HasTouchedGround() const { return m_touchedGround != 0; }

protected:
    Vector4 m_ringCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_lapCount = 0;
    std::uint8_t m_touchedGround = 0;
};
