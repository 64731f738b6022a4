/*
 * Publishes the installed stage through one atomic pointer and answers with a default-behaving
 * object while that pointer is null.
 */
#include "game/action/core/ActionStage.h"

#include <atomic>

namespace {
IActionStage g_notReadyStage;
std::atomic<IActionStage*> g_actionStage{nullptr};
} // namespace

void SetActionStage(IActionStage* stage) { g_actionStage.store(stage, std::memory_order_release); }

IActionStage& GetActionStage() {
    IActionStage* stage = g_actionStage.load(std::memory_order_acquire);
    return stage != nullptr ? *stage : g_notReadyStage;
}
