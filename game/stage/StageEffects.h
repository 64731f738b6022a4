#pragma once
// The stage's seam to the effect system: the weather effects (rain particles and the
// ambient effects of regions and special areas) played and stopped per view. Until the
// effect system installs itself nothing plays, and the stage carries on as if it had.
#include <cstdint>

class IStageEffects {
public:
    virtual ~IStageEffects() = default;
    virtual void PlayWeatherEffect(std::uint32_t view, std::int32_t effect) = 0;
    virtual void StopWeatherEffect(std::uint32_t view, std::int32_t effect) = 0;
};

void SetStageEffects(IStageEffects* effects);
IStageEffects* GetStageEffects();
