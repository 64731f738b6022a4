#pragma once
// What the buttons do: in a battle a row of button hints at the lower left, elsewhere
// (and while a destination is chosen) a bar of up to eight guide texts at the lower
// right that the camp, the destination choice and the result screen set and clear.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// One hint of the battle row: a frame around one line of game text.
struct SGuideHint {
    static constexpr std::uint32_t kGlyphs = 48;
    CPrimStretch3 frame;
    CPrimSprt glyphs[kGlyphs];
    std::uint32_t glyphCount = 0;
    float at[2] = {0.0f, 0.0f};
    float width = 0.0f;
};

// The hint pieces, each laid out with its left end at the anchor and queued. The gauge
// hint lights while the gauge can be released.
void DrawMonsterCardHint(SGuideHint& hint, const float anchor[2]);
void DrawCommandCardHint(SGuideHint& hint, const float anchor[2]);
void DrawGaugeHint(SGuideHint& hint, const float anchor[2], bool gaugeFull);
void DrawArmsHint(SGuideHint& hint, const float anchor[2]);

class COperationGuide {
public:
    // What the battle row shows this frame; the HUD gathers it from the card strips,
    // player 0's unit and the arms display.
    struct SHintState {
        bool monsterCardsUsable = false;
        bool commandCardsUsable = false;
        bool gaugeFull = false;
        bool armsOperated = false;
    };
    // The card hints move the gauge hint this far right of the anchor.
    static constexpr float kGaugeHintOffset = 836.0f;

    static constexpr std::uint32_t kLines = 8;
    static constexpr std::uint32_t kLineGlyphs = 144;
    static constexpr std::uint32_t kComposedBytes = 64;
    static constexpr float kBarBase = 112.0f;
    static constexpr float kLineGap = 36.0f;

    void SetGuide(std::int32_t kind);
    void Clear();
    // The bar of guide texts, however many lines it holds; with none, no bar.
    void DrawBar();
    // The battle's row of button hints from the anchor; nothing while the game options
    // hide it (option 26).
    void DrawHintRow(const SHintState& state);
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
    // The hint row: the monster-card, command-card, gauge and arms hints.
    SGuideHint hints[4];
    std::uint32_t hintsDrawn = 0;

private:
    void Add(const char* text);
};
