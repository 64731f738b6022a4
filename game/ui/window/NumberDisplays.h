#pragma once
// Numbers on screen: a number right-aligned with its unit after it, fractions, and
// numbers made of the common sheet's digit strip. The text forms lay out through the
// text drawer into the caller's glyph sprites; nothing is queued here.
#include "game/ui/prim/Prim.h"

#include <cstdint>

// Glyphs a unit text takes: one in the Latin-script languages, half its bytes (two-byte
// characters) in Korean and Traditional Chinese.
std::uint32_t UnitGlyphCount(const char* unit);

struct SNumberLayout {
    float pos[2];        // where the number ends (right edge) and its top
    float numberSize[2]; // glyph size of the number
    float unitSize[2];   // glyph size of the unit
    std::int32_t colour; // text colour; 57 or more means 14
    bool noOutline;
};

// The value (negative shown as 0) in full-width digits padded to `digits`, ending at
// pos.x; the unit follows from pos.x with its bottom on the number's, its unused slots
// padded.
void DrawNumberWithUnit(CPrimSprt* numberGlyphs, std::uint32_t numberSlots, std::int32_t value, std::int32_t digits,
                        CPrimSprt* unitGlyphs, std::uint32_t unitSlots, const char* unitText,
                        const SNumberLayout& layout);

// "a / b" (the separator is game text 2832): a in colour 20 when highlighted and above b.
struct SFractionGlyphs {
    static constexpr std::uint32_t kSlots = 45;
    CPrimSprt a[kSlots];
    CPrimSprt separator;
    CPrimSprt b[kSlots];
};
struct SFractionStyle {
    float glyphSize[2];
    std::int32_t digits;
    bool zeroPad;
    bool highlight;
};
// Left to right from the position.
void DrawFraction(SFractionGlyphs& glyphs, const float pos[2], std::int32_t a, std::int32_t b,
                  const SFractionStyle& style);
// b, the separator and a leftward from the position (the right edge).
void DrawFractionRightToLeft(SFractionGlyphs& glyphs, const float pos[2], std::int32_t a, std::int32_t b,
                             const SFractionStyle& style);

// One cell of the digit strip (common sprite 72: 36 x 40 cells, 0..9, the per-cent
// sign at 12) over the rectangle.
void SetDigitCell(CPrimSprt& sprite, std::int32_t cell, float x, float y, float w, float h);

struct SDigitStyle {
    float digitSize[2];
    float spacing;
    std::uint32_t textColour; // used when below 57
    std::uint32_t uiColour;   // else used when below 88; else white
    bool packLeft;            // else right-aligned in the slots
};
// At most min(slots, 8) digits, the highest left out; every slot is hidden first.
// Answers the digits drawn.
std::uint32_t DrawDigitSprites(CPrimSprt* digitSprites, std::uint32_t slots, std::int32_t value, const float pos[2],
                               const SDigitStyle& style);
