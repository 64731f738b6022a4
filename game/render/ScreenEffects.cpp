/*
 * Forwards the renderer's effect queries and its per-view switch to the one object held in an
 * atomic pointer, with a fixed answer for each query when that pointer is null.
 */
#include "game/render/ScreenEffects.h"

#include <atomic>

namespace {

// Installed and removed on the main thread at start-up and shut-down; read by the
// scene director on the stepping thread in between.
std::atomic<IScreenEffects*> g_screenEffects{nullptr};

} // namespace

// Release pairs with the acquire load below, so a thread that sees the pointer also sees the
// object fully built. Nothing here owns it: storing null deletes nothing.
void SetScreenEffects(IScreenEffects* effects) { g_screenEffects.store(effects, std::memory_order_release); }
IScreenEffects* GetScreenEffects() { return g_screenEffects.load(std::memory_order_acquire); }

namespace ScreenEffects {

std::uint32_t GetReservedEffectSlot(std::int32_t id) {
    // Loaded once, so the null test and the call use the same pointer even if it is cleared in
    // between.
    const IScreenEffects* e = GetScreenEffects();
    return e != nullptr ? e->GetReservedEffectSlot(id) : 0xFFFFFFFFu;
}

std::int32_t GetScreenEffectGroupIndex(std::int32_t id) {
    const IScreenEffects* e = GetScreenEffects();
    // 0 would name a real group.
    return e != nullptr ? e->GetScreenEffectGroupIndex(id) : -1;
}

float GetScreenEffectFadeFrames(std::int32_t id) {
    const IScreenEffects* e = GetScreenEffects();
    return e != nullptr ? e->GetScreenEffectFadeFrames(id) : 0.0f;
}

float GetScreenEffectFactorA(std::int32_t id) {
    const IScreenEffects* e = GetScreenEffects();
    return e != nullptr ? e->GetScreenEffectFactorA(id) : 1.0f;
}

float GetScreenEffectFactorB(std::int32_t id) {
    const IScreenEffects* e = GetScreenEffects();
    return e != nullptr ? e->GetScreenEffectFactorB(id) : 1.0f;
}

bool IsEffectResourceLoaded(std::int32_t id) {
    const IScreenEffects* e = GetScreenEffects();
    return e != nullptr && e->IsEffectResourceLoaded(id);
}

void SetScreenEffectActive(std::uint32_t view, bool on) {
    // A switch made before installation is dropped, not replayed later.
    if (IScreenEffects* e = GetScreenEffects()) e->SetScreenEffectActive(view, on);
}

} // namespace ScreenEffects
