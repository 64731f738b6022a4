#pragma once
// The stage's seam to the effect system: the weather effects (rain particles and the
// ambient effects of regions and special areas) played and stopped per view, and the
// effects placed on stage objects. Until the effect system installs itself nothing plays,
// and the stage carries on as if it had.
#include "engine/math/MathTypes.h"

#include <cstdint>

class IStageEffects {
public:
    virtual ~IStageEffects() = default;
    virtual void PlayWeatherEffect(std::uint32_t view, std::int32_t effect) = 0;
    virtual void StopWeatherEffect(std::uint32_t view, std::int32_t effect) = 0;
    // An effect (id below 512) of a stage object at a position and Euler rotation, in
    // the world, or in the model space of the owner object when `owner` is not -1. The
    // handle (0..254), or -1 when nothing plays: the answer of an effect side that plays
    // no object effects.
    virtual std::int32_t PlayObjectEffect(std::int32_t /*effect*/, const Vector4& /*position*/, const Vector4& /*rotation*/,
                                          std::int32_t /*owner*/) {
        return -1;
    }
    // Stops and frees an effect PlayObjectEffect started.
    virtual void StopObjectEffect(std::int32_t /*handle*/) {}
};

void SetStageEffects(IStageEffects* effects);
IStageEffects* GetStageEffects();
