#pragma once
// One line of game text the battle scene shows centred near the bottom of the screen
// for 300 frames.
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CBattleCaption {
public:
    static constexpr std::uint32_t kGlyphs = 255;
    static constexpr std::uint32_t kLastRow = 4500;
    static constexpr std::int32_t kShownFrames = 300;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void Reset();
    // Refused above row 4500, keeping the caption shown.
    void Show(std::uint32_t row);
    void Update();
    void Draw();
    bool IsShown() const { return row <= kLastRow; }

    CPrimSprt glyphs[kGlyphs];
    std::uint32_t row = kNone;
    std::uint32_t glyphCount = 0;
    std::int32_t remaining = 0;
};
