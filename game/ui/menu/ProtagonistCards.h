#pragma once
// The adventure diary's protagonist card and name label. The card art is not painted
// yet: a card is its framed box, brighter while highlighted, with the twin's default
// name; a label is a bar with its heading (the chosen twin's or the other twin's) and
// the name.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct CProtagonistCard {
    static constexpr std::uint32_t kGlyphs = 30;
    // The cards' place on the 1920 x 1080 screen, one above the other on the left: the
    // chosen twin stands right of the middle of its picture, and the cards end left of
    // its outstretched hand (x 510 in the standing pose), which the picture draws over.
    static constexpr float kX = 40.0f, kY[2] = {360.0f, 560.0f}, kWidth = 440.0f, kHeight = 160.0f;
    // The box is a dark plate (common sprite 41, a nine-slice frame) as light words
    // need: the highlighted card shows it whole with the name in light tan, the other
    // dimmed with the name in grey. On a light plate the tan name hardly read, and a
    // dark name would not read on the dimmed dark one.
    static constexpr std::int32_t kSprite = 41;
    static constexpr std::uint8_t kShade[2] = {128, 255};    // by highlighted
    static constexpr std::int32_t kTextColour[2] = {31, 25}; // by highlighted
    CPrimStretch9 frame;
    CPrimSprt glyphs[kGlyphs];
    std::uint32_t glyphCount = 0;
    std::int32_t index = -1;
    std::uint8_t highlighted = 0;
};

struct CProtagonistNameLabel {
    static constexpr std::uint32_t kGlyphs = 40;
    CPrimStretch3 bar;
    CPrimSprt heading[kGlyphs];
    CPrimSprt name[kGlyphs];
    std::uint32_t headingCount = 0, nameCount = 0;
    std::uint32_t headingRow = 0;
};

// Card `index` (0: family member 0, 1: family member 11) in its place, added to the
// draw list; first: the first card drawn this step.
void SetupProtagonistCard(CProtagonistCard& card, std::int32_t index, bool highlighted, bool first);
// The label at its place for the twin (0 left, 1 right), its heading row 3095, or 3087
// for the other twin, added to the draw list.
void SetupProtagonistNameLabel(CProtagonistNameLabel& label, const char* name, bool otherProtagonist,
                               std::int32_t place);
