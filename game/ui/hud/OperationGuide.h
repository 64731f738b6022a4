#pragma once
// What the buttons do: in a battle a row of button hints at the lower left, elsewhere
// (and while a destination is chosen) a bar of up to eight guide texts at the lower
// right that the camp, the destination choice and the result screen set and clear.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class COperationGuide {
public:
    static constexpr std::uint32_t kLines = 8;
    static constexpr std::uint32_t kLineGlyphs = 144;
    static constexpr std::uint32_t kComposedBytes = 64;
    static constexpr float kBarBase = 112.0f;
    static constexpr float kLineGap = 36.0f;

    void SetGuide(std::int32_t kind);
    void Clear();
    // The bar of guide texts, however many lines it holds (none: an empty bar).
    void DrawBar();
    // The hint row's anchor, renewed by every HUD update.
    void SetAnchor(float x, float y) {
        anchor[0] = x;
        anchor[1] = y;
    }

    const char* lines[kLines] = {};
    std::uint32_t lineCount = 0;
    std::int32_t index = -1;
    // Kinds 5-13 join two rows into this line, whole characters only, terminated.
    char composed[kComposedBytes] = {};
    float anchor[2] = {60.0f, 980.0f};
    CPrimSprt glyphs[kLines][kLineGlyphs];
    std::uint32_t glyphCounts[kLines] = {};
    CPrimStretch3 bar;
    float barWidth = 0.0f;

private:
    void Add(const char* text);
};
