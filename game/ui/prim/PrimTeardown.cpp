/*
 * Hands each reported primitive to one shared hook, and does nothing while none is set.
 */
#include "game/ui/prim/Prim.h"

namespace {

CPrim::TeardownHook g_primTeardownHook = nullptr;

} // namespace

void CPrim::SetTeardownHook(TeardownHook hook) { g_primTeardownHook = hook; }

void CPrim::ReportTeardown(const CPrim* prim) {
    if (g_primTeardownHook != nullptr) g_primTeardownHook(prim);
}
