#pragma once
// HUD numbers drawn from the gauge sheet's digit strips: the cell rule of both strips,
// the decimal split that feeds them, the battle timer and the gold and medal counters.
#include "game/ui/prim/Prim.h"
#include "game/ui/window/InfoPanels.h"

#include <cstdint>

struct DigitCellUV {
    float u, v, w, h;
};
// Small strip (definition 6): cells 0..15 of 24 x 36 (12 and 14 are 48 wide).
DigitCellUV GetSmallDigitCell(std::uint32_t cell);
// Big strip (definition 9): cells 0..11 of 72 x 96; 10 and 11 are the timer's separators.
DigitCellUV GetBigDigitCell(std::uint32_t cell);

// The multiplication sign's cell of the common sheet's digit strip.
constexpr std::int32_t kDigitStripTimesCell = 11;

// One cell of a gauge-sheet strip (definition `def`) over the rectangle, coloured; shown.
void SetDigitStripSprite(CPrimSprt& sprite, std::uint32_t def, DigitCellUV cell, PrimVec2 pos, PrimVec2 size,
                         Rgba8 colour);

// The decimal digits of `value`, most significant first and without leading zeros,
// into out[0..7]; at most maxDigits of them, the highest dropped. Zero is one digit 0.
std::uint32_t SplitDecimalDigits(std::uint8_t out[8], std::uint32_t maxDigits, std::uint32_t value);

// Minutes, seconds and hundredths in big digits, each digit and separator with a glow
// copy after it; one block the owner queues whole.
struct TimerDisplay {
    CPrimSprt icon;
    CPrimSprt separator1, separator1Glow;
    CPrimSprt separator2, separator2Glow;
    struct Group {
        CPrimSprt tens, ones, tensGlow, onesGlow;
    } groups[3]; // minutes, seconds, hundredths

    // colourPreset above 87 draws white without glows.
    void Layout(PrimVec2 position, float frames, std::uint32_t colourPreset, bool noIcon);
};
static_assert(sizeof(TimerDisplay) == 17 * sizeof(CPrimSprt), "the timer is one block");

// The counters own their primitives as one block, then where and what they show;
// owners set position and value and call Draw each frame they show it.
struct GoldBox {
    SAmountBox prims;
    float position[2];
    std::uint32_t amount;

    GoldBox() { Reset(); }
    void Reset();
    void Draw();
};
struct MedalBox {
    SAmountBox prims;
    float position[2];
    std::uint32_t count;

    MedalBox() { Reset(); }
    void Reset();
    void Draw();
};
