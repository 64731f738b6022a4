/*
 * Holds the one installed showcase, without owning it, behind functions that also answer when none
 * is installed.
 */
#include "game/ui/menu/CharaShowcase.h"

namespace {
ICharaShowcase* g_charaShowcase = nullptr;
} // namespace

void SetCharaShowcase(ICharaShowcase* showcase) { g_charaShowcase = showcase; }
ICharaShowcase* GetCharaShowcase() { return g_charaShowcase; }

bool IsCharaShowcaseActive() {
    const std::int32_t mode = g_charaShowcase != nullptr ? g_charaShowcase->GetMode() : -1;
    return mode >= 0 && mode <= 2;
}

// The pointer is read only after the active test, which is false for a null showcase.
bool IsCharaShowcaseFree() { return !IsCharaShowcaseActive() || g_charaShowcase->GetState() == 3; }

bool IsCharaShowcaseBusy() { return g_charaShowcase != nullptr && g_charaShowcase->IsBusy(); }

void EndCharaShowcaseIfActive() {
    if (IsCharaShowcaseActive()) g_charaShowcase->End();
}
