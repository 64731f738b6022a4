#pragma once
// Horizontal unit gauges: a frame, a trailing fill showing the value of a moment ago and
// the main fill. Fills are laid out at full length and cut by depth: the frame writes a
// far depth, a mask writes depth 0 beyond the value with a soft edge, and the fill draws
// with the less-than test, so it shows only where no mask lies. A depth reset between
// the two fills clears the trail's mask.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct GaugeMask {
    CPrimSprt edge;  // the soft edge at the value
    CPrimSprt cover; // the rest of the fill beyond it
};

// In draw order.
struct GaugeBlock {
    CPrimStretch3 frame;
    GaugeMask trailMask;
    CPrimStretch3 trail;
    CPrimSprt depthReset;
    GaugeMask mainMask;
    CPrimStretch3 main;
};

void LayoutGaugeFrame(CPrimStretch3& bar, std::int32_t hudDef, std::uint32_t style, PrimVec2 pos, PrimVec2 size);
// Hidden for a fraction of 0 or less.
void LayoutGaugeFill(CPrimStretch3& bar, std::int32_t hudDef, std::uint32_t style, PrimVec2 pos, float length,
                     float fraction);
// Masks `fill` (laid out first) beyond `fraction` of `length`.
void LayoutGaugeMask(GaugeMask& mask, const CPrimStretch3& fill, float length, float fraction);

// The player's gauge, 278 + 410 x lengthFactor long, blinking in danger.
void LayoutLargeGauge(GaugeBlock& block, float ratio, std::int32_t value, float trailRatio, float lengthFactor,
                      PrimVec2 pos, std::uint32_t frame);
void LayoutSecondGauge(GaugeBlock& block, float ratio, float trailRatio, float lengthFactor, PrimVec2 pos);
// On the common sheet, `length` long.
void LayoutCompactGauge(GaugeBlock& block, float ratio, std::int32_t value, float trailRatio, PrimVec2 pos,
                        float length);
void LayoutFixedGauge(GaugeBlock& block, float ratio, float trailRatio, PrimVec2 pos);
