/*
 * Sound and effect requests from battle code are passed on to the sound manager or the action
 * effects, each looked up at the time of the call, so a missing one only makes the request fail.
 * The observer pointer is the only state kept here.
 */
#include "game/battle/BattleCues.h"

#include "game/action/effect/ActionEffects.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"

#include <atomic>

namespace {
// The release store pairs with the acquire load in PlayBattleSound, so a thread that sees the
// observer also sees what was written before it was installed.
std::atomic<void (*)(std::uint32_t, const Vector4*)> g_battleSoundObserver{nullptr};
} // namespace

void SetBattleSoundObserver(void (*observer)(std::uint32_t id, const Vector4* position)) {
    g_battleSoundObserver.store(observer, std::memory_order_release);
}

// *handle is zeroed before any return, and the observer runs before the manager lookup. An
// unplaced sound goes through PlaySE, which is given no handle, so *handle stays 0.
bool PlayBattleSound(std::uint32_t id, const Vector4* position, std::uint32_t* handle) {
    if (handle != nullptr) *handle = 0;
    if (auto* observer = g_battleSoundObserver.load(std::memory_order_acquire)) observer(id, position);
    CBattleSoundManager* sounds = GetBattleSoundManager();
    if (sounds == nullptr) return false;
    if (position == nullptr) return sounds->PlaySE(id, 1.0f, 1.0f);
    return sounds->PlaySEAtPosition(id, *position, 0, nullptr, handle, 1.0f, 1.0f);
}

void StopBattleSound(std::uint32_t handle) {
    if (handle != 0) (void)StopSE(handle);
}

Effect::EffectHandle* PlayBattleEffect(std::int32_t id, const Vector4& position) {
    IActionEffects* effects = GetActionEffects();
    if (effects == nullptr) return nullptr;
    Effect::SActionEffectParam request;
    // Row 3 holds the translation; w is set to 1 whatever the caller's position carries.
    request.placement.Row(3) = {position.x, position.y, position.z, 1.0f};
    return effects->Play(id, request, -1);
}

void StopBattleEffect(Effect::EffectHandle** handle, bool immediate) {
    if (handle == nullptr || *handle == nullptr) return;
    // The caller's handle is cleared even without an effect manager, so a second stop does
    // nothing.
    if (IActionEffects* effects = GetActionEffects()) effects->Stop(*handle, immediate);
    *handle = nullptr;
}
