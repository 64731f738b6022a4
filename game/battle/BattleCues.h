#pragma once
// The battle's sounds and effects at a place: sounds go to the battle sound manager
// (nothing without it), effects to the actors' effect manager (refused without it).
// Tests watch the sounds asked for with SetBattleSoundObserver, since without a sound
// device no sound is played to look at.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace Effect {
struct EffectHandle;
}

// At the position, or unplaced for a null one; *handle (when given) gets the sound's
// handle, 0 when none played.
bool PlayBattleSound(std::uint32_t id, const Vector4* position, std::uint32_t* handle);
void StopBattleSound(std::uint32_t handle);
// Null puts no observer; it sees every sound asked for, played or not.
void SetBattleSoundObserver(void (*observer)(std::uint32_t id, const Vector4* position));

// The started effect's handle, or null when refused.
Effect::EffectHandle* PlayBattleEffect(std::int32_t id, const Vector4& position);
// Stops a playing effect (with its fade-out unless immediate) and clears the handle.
void StopBattleEffect(Effect::EffectHandle** handle, bool immediate);
