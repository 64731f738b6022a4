#include "game/action/core/ActorNotifications.h"

#include "game/action/core/ActorHandle.h"

#include <atomic>

namespace {
// The loader raises them on the stepping thread; atomics keep a reader on another
// thread from tearing a word.
std::atomic<std::uint16_t> g_notifications[kNoUnitId] = {};
} // namespace

void RaiseActorNotification(std::uint32_t unitId, std::uint16_t bits) {
    if (unitId < kNoUnitId) g_notifications[unitId].fetch_or(bits, std::memory_order_acq_rel);
}

std::uint16_t TakeActorNotifications(std::uint32_t unitId) {
    return unitId < kNoUnitId ? g_notifications[unitId].exchange(0, std::memory_order_acq_rel) : 0;
}

void ClearActorNotifications() {
    for (std::atomic<std::uint16_t>& word : g_notifications) word.store(0, std::memory_order_release);
}
