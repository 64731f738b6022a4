#pragma once
// Panels whole screens share: the gold and medal boxes, the completion-rate box, the
// held-count panel, the shop's count panel, an item's bonus line, a collection-grid
// entry, the volume slider and the loading screen's bar. Each is one plain block of
// primitives its owner embeds and queues as one draw-list entry; setting one makes its
// parts visible as their values ask.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

constexpr std::uint32_t kUnitGlyphSlots = 4;

// The gold box (amount up to 999999) and the medal box (up to 999, the first 3 slots).
struct SAmountBox {
    CPrimStretch3 bar;
    CPrimSprt icon;
    CPrimSprt amount[21];
    CPrimSprt unit[kUnitGlyphSlots];
};
void SetupGoldBox(SAmountBox& box, const float pos[2], std::int32_t amount);
void SetupMedalBox(SAmountBox& box, const float pos[2], std::int32_t amount);

// The completion rate: label game text 3001, a value 0..100 and the per-cent unit.
struct SPercentBox {
    static constexpr std::uint32_t kLabelGlyphs = 36;
    CPrimStretch3 bar;
    CPrimSprt label[kLabelGlyphs];
    CPrimSprt value[3];
    CPrimSprt unit[kUnitGlyphSlots];
};
void SetupPercentBox(SPercentBox& box, const float pos[2], std::int32_t value);
// The Latin-script form ends at pos.x and is as wide as its label, whose number tag
// carries the value; in Korean and Traditional Chinese the plain box ends there.
void SetupPercentLabelBox(SPercentBox& box, const float pos[2], std::int32_t value);

struct SHeldCountPanel {
    CPrimStretch3 bar;
    CPrimSprt label[27];
    CPrimSprt count[13];
};
void SetupHeldCountPanel(SHeldCountPanel& panel, const float pos[2], std::int32_t count);

// The shop's count window: the quantity (0..99, the digit being edited between two
// bobbing arrows) and the total price.
struct SCountPanel {
    CPrimStretch9 box;
    CPrimStretch3 bars[2];
    CPrimSprt title[36];
    CPrimSprt label[18];
    CPrimSprt quantity[6];
    CPrimSprt quantityUnit[kUnitGlyphSlots];
    CPrimSprt total[21];
    CPrimSprt totalUnit[kUnitGlyphSlots];
    CPrimSprt arrows[2];
};
void SetupCountPanel(SCountPanel& panel, const float pos[2], std::int32_t quantity, std::int32_t total,
                     std::int32_t editDigit, std::uint32_t counter);

// One line of an item's bonus list; a bonus type outside 0..99 (-1 for an empty line)
// shows the two boxes empty.
struct SBonusLine {
    CPrimStretch9 boxes[2];
    CPrimSprt name[135];
    CPrimSprt value[72];
};
void SetupBonusLine(SBonusLine& line, const float pos[2], std::int32_t bonusType, std::int32_t amount, float percent,
                    bool isAmount);
// The value text of a bonus line, bounded by its 32 bytes.
void FormatBonusValue(char out[32], std::int32_t amount, float percent, bool isAmount);

// One entry of the collection screen's completion grid.
struct SCollectionRate {
    CPrimSprt icon;
    CPrimSprt glow;
    CPrimSprt digits[3];
    CPrimSprt percent;
};
void SetupCollectionRate(SCollectionRate& display, const float pos[2], std::int32_t category, std::int32_t percent,
                         bool selected);

// The volume slider: bar, at most 11 numbered ticks and the knob.
struct SSlider {
    static constexpr std::uint32_t kTicks = 11;
    CPrimStretch3 bar;
    CPrimSprt ticks[kTicks];
    CPrimSprt knob;
};
void SetupSlider(SSlider& slider, const float pos[2], float width, std::int32_t minimum, std::int32_t maximum,
                 std::int32_t current, bool alternateKnob);

// The loading screen's bar. The masks write no colour: they keep the fill from
// showing past the progress.
struct SLoadingBar {
    CPrimStretch3 frame;
    CPrimQuad masks[2];
    CPrimStretch3 fill;
    CPrimSprt light;
    CPrimQuad cogs[3];
    CPrimSprt animation;
};
void SetupLoadingBar(SLoadingBar& bar, const float pos[2], float progress, float seconds, float alpha);
