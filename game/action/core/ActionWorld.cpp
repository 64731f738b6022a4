#include "game/action/core/ActionWorld.h"

#include <atomic>

namespace {
IActionWorld g_neutralWorld;
std::atomic<IActionWorld*> g_actionWorld{nullptr};
} // namespace

void SetActionWorld(IActionWorld* world) { g_actionWorld.store(world, std::memory_order_release); }

IActionWorld& GetActionWorld() {
    IActionWorld* world = g_actionWorld.load(std::memory_order_acquire);
    return world != nullptr ? *world : g_neutralWorld;
}

bool HasActionWorld() { return g_actionWorld.load(std::memory_order_acquire) != nullptr; }
