/*
 * Builds the text style, reads the id out of a row's record, and lays out a number with its unit
 * or a plus sign in glyphs the caller owns.
 */
#include "game/ui/plate/PlateCommon.h"

#include "game/data/GameTextSet.h"
#include "game/ui/window/NumberDisplays.h"

#include <cstring>

// The record is untyped, so memcpy avoids alignment and aliasing trouble; data must be non-null
// with at least 8 readable bytes.
std::uint32_t SecondWord(const void* data) {
    std::uint32_t word;
    std::memcpy(&word, static_cast<const std::uint8_t*>(data) + 4, sizeof word);
    return word;
}

STextStyle PlateStyle(float w, float h, std::int32_t colour, std::uint32_t align, std::int32_t outlineMode) {
    STextStyle s;
    s.size[0] = w;
    s.size[1] = h;
    s.colour = colour;
    s.align = align;
    s.outlineMode = outlineMode;
    return s;
}

void PlateNumberWithUnit(CPrimSprt* glyphs, std::uint32_t slots, std::int32_t value, CPrimSprt& unit,
                         std::uint32_t unitRow, float x, float y, std::int32_t colour, bool noOutline) {
    const SNumberLayout layout{{x, y}, {20.0f, 32.0f}, {24.0f, 24.0f}, colour, noOutline};
    DrawNumberWithUnit(glyphs, slots, value, 1, &unit, 1, GetGameText(unitRow), layout);
}

// With x 500 and d 2 the digits start at 460 and the sign goes at 440.
void PlatePlusSign(CPrimSprt& plus, float x, float y, std::uint32_t d) {
    LayoutText(&plus, 1, GetGameText(2872), x - static_cast<float>(d + 1) * 20.0f, y, PlateStyle(20, 32, 47, 0, 0),
               false, 0.0f);
}
