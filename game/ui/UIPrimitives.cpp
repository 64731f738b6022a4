#include "game/ui/UIPrimitives.h"

namespace {

CPrim::TeardownHook g_primTeardownHook = nullptr;

} // namespace

void CPrim::SetTeardownHook(TeardownHook hook) { g_primTeardownHook = hook; }

CPrim::~CPrim() {
    if (g_primTeardownHook != nullptr) g_primTeardownHook(this);
}
