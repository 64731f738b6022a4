#pragma once
// Small counters of the battle HUD: the gold held, the combo count with a pop on the
// digits that just changed, the stock badge beside the leader panel, and a party
// character's icon on the HUD's map. Each rewrites its caller-owned block.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct GoldCounterPrims {
    CPrimStretch3 bar;
    CPrimSprt icon;
    CPrimSprt digits[6];
    CPrimSprt unit;
};
// Up to 999999, right-aligned on six places.
void LayoutGoldCounter(GoldCounterPrims& block, PrimVec2 position, std::uint32_t amount);

struct ComboCounterPrims {
    CPrimSprt label, labelGlow;
    CPrimSprt digits[3];
    CPrimSprt digitGlows[3];
};
// pop: 1 right after a change, falling to 0; changedDigits: how many of the lowest
// digits changed.
void LayoutComboCounter(ComboCounterPrims& block, PrimVec2 position, std::uint32_t count, float pop,
                        std::uint32_t changedDigits);

struct StockBadgePrims {
    CPrimSprt base, caption, times, digit;
};
void LayoutStockBadge(StockBadgePrims& block, std::uint32_t count, PrimVec2 position);

// Hidden for a character without a map icon.
void LayoutCharacterMapIcon(CPrimSprt& sprite, PrimVec2 centre, std::int32_t characterId, float scale,
                            std::uint8_t alpha);
