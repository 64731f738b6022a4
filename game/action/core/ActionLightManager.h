#pragma once
// What the actors' drawing asks of the light manager, which sits above the actor layer:
// short-lived point lights from presets, moved with their actor and given back. The
// render side installs itself; without it no light is made.
#include "engine/math/MathTypes.h"

#include <cstdint>

class IActionLightManager {
public:
    // The pool's capacity: what an addition answers when no light was made.
    static constexpr std::uint32_t kNoPointLight = 512;

    virtual ~IActionLightManager() = default;
    virtual std::uint32_t AddPointLight(const Vector4& position, std::int32_t colourPreset, std::int32_t rangePreset,
                                        std::int32_t intensityPreset, std::uint32_t shadowFlag) = 0;
    // An index of the capacity or beyond is ignored.
    virtual void ReleaseLight(std::uint32_t index, bool fade) = 0;
    virtual void SetPointLightPosition(std::uint32_t index, const Vector4& position) = 0;
    // Rise + fall of the intensity preset in sixtieths of a second; 0 above preset 16.
    virtual float GetPresetCycleLength(std::int32_t intensityPreset) const = 0;
};

void SetActionLightManager(IActionLightManager* manager);
IActionLightManager* GetActionLightManager();
