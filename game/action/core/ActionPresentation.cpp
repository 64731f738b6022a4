/*
 * Publishes one shared presentation pointer with a release store and an acquire load, and falls
 * back to a static neutral object, so callers always get a usable reference.
 */
#include "game/action/core/ActionPresentation.h"

#include <atomic>

namespace {
IActionPresentation g_neutralPresentation;
std::atomic<IActionPresentation*> g_actionPresentation{nullptr};
} // namespace

void SetActionPresentation(IActionPresentation* presentation) {
    g_actionPresentation.store(presentation, std::memory_order_release);
}

IActionPresentation& GetActionPresentation() {
    IActionPresentation* presentation = g_actionPresentation.load(std::memory_order_acquire);
    return presentation != nullptr ? *presentation : g_neutralPresentation;
}
