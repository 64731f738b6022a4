#pragma once
// The renderer's seam to the effect system, which sits above this layer: the screen
// effects' ids (770-778) the renderer draws itself, their slots, fades and factors, the
// loaded test of an effect id, and each view's screen-effect switch (the effects of a
// view drawn after the screen's blur while it is on). Until the effect system installs
// itself every answer is neutral (no slot, no fade, factors 1, nothing loaded) and the
// switch changes nothing.
#include <cstdint>

class IScreenEffects {
public:
    virtual ~IScreenEffects() = default;
    // Slot 0..4, or all ones for an id that has none.
    virtual std::uint32_t GetReservedEffectSlot(std::int32_t id) const = 0;
    // Shake group 0..2, or -1.
    virtual std::int32_t GetScreenEffectGroupIndex(std::int32_t id) const = 0;
    virtual float GetScreenEffectFadeFrames(std::int32_t id) const = 0;
    virtual float GetScreenEffectFactorA(std::int32_t id) const = 0;
    virtual float GetScreenEffectFactorB(std::int32_t id) const = 0;
    virtual bool IsEffectResourceLoaded(std::int32_t id) const = 0;
    virtual void SetScreenEffectActive(std::uint32_t view, bool on) = 0;
};

void SetScreenEffects(IScreenEffects* effects);
IScreenEffects* GetScreenEffects();

// The seam's answers, neutral while nothing is installed.
namespace ScreenEffects {

std::uint32_t GetReservedEffectSlot(std::int32_t id);
std::int32_t GetScreenEffectGroupIndex(std::int32_t id);
float GetScreenEffectFadeFrames(std::int32_t id);
float GetScreenEffectFactorA(std::int32_t id);
float GetScreenEffectFactorB(std::int32_t id);
bool IsEffectResourceLoaded(std::int32_t id);
void SetScreenEffectActive(std::uint32_t view, bool on);

} // namespace ScreenEffects
