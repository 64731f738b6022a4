#pragma once
// Small animated markers of the battle HUD: the pointer over a unit, the pulsing double
// ring, a glowing button icon, an eight-frame sparkle, a spinning star, an expanding
// flash, a shrinking ring flash and the objective marker's strip. Each is a pure function of a frame counter or a 0..1 progress over primitives
// its caller owns and queues.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct TargetPointerPrims {
    CPrimSprt base;
    CPrimSprt head;
};
// The head flips between its two pictures every 20 frames.
void LayoutTargetPointer(TargetPointerPrims& block, PrimVec2 pos, float depth, std::uint32_t frame,
                         bool alternateKind);

struct PulseRingPrims {
    CPrimQuad outer;
    CPrimQuad inner;
};
// A period of 0 counts as 1.
void LayoutPulseRing(PulseRingPrims& block, PrimVec2 centre, std::uint32_t frame, std::uint32_t period,
                     float alphaFactor, float scale);

struct GlowIconPrims {
    CPrimQuad icon;
    CPrimQuad glow; // an additive copy
};
void LayoutGlowIcon(GlowIconPrims& block, PrimVec2 centre, std::uint32_t framesShown, float alphaFactor, float state,
                    float scale);

void LayoutSparkle(CPrimSprt& sprite, PrimVec2 centre, std::uint32_t frame);
void LayoutSpinningStar(CPrimQuad& quad, std::uint32_t frame, PrimVec2 topLeft);

// What a three-slice bar takes from its style: texture size and the slice values.
struct SliceStyle3 {
    float sheetWidth, sheetHeight;
    float capA, middle, capB, capScale;
    std::uint32_t horizontal;
};
void LayoutExpandingFlash(CPrimStretch3& bar, float progress, PrimVec2 pos, PrimVec2 size, const SliceStyle3& style,
                          std::int32_t hudDef);

// A ring flash in its shrinking mode: `scale` times the ring's size closing in to a fifth
// of that while it brightens to 0.7 as progress runs 0..1, drawn additively.
void LayoutRingFlash(CPrimQuad& ring, PrimVec2 centre, float progress, float scale);

// The objective marker: a strip centred on the point's screen position, turned by its
// heading (in half turns: degrees / 180), tinted by the point's kind (0 gold, 1 red,
// any other pale blue), bobbing 8 pixels up and breathing in width and alpha over a
// 60-frame cycle of the animation counter.
void LayoutObjectiveMarker(CPrimStretch3& strip, PrimVec2 centre, std::int32_t kind, float halfTurns,
                           std::uint32_t frame);
