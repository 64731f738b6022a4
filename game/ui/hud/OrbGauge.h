#pragma once
// The leader's special gauge: an orb filling from the bottom up along the left half of a
// circle, revealed by depth (four depth-only fans cover what is not yet filled), with a
// blink and a glow when full; the flash ring of a used skill and the bonus pop of a
// reached gauge level.
#include "game/ui/prim/Prim.h"

#include <cstdint>

struct ArcFans {
    CPrimQuad segments[4];
};
void LayoutArcSegments(ArcFans& fans, PrimVec2 pos, float fill, float depth, float radius);

// In draw order.
struct SpecialOrbPrims {
    CPrimSprt empty;
    ArcFans fans;
    CPrimSprt filled;
    CPrimSprt blink;
};
// A negative blink frame shows no blink.
void LayoutSpecialOrb(SpecialOrbPrims& block, PrimVec2 pos, float radius, float fill, std::int32_t blinkFrame);

struct SpecialGaugePrims {
    SpecialOrbPrims orb;
    CPrimSprt fullGlow;
};
void LayoutSpecialGauge(SpecialGaugePrims& block, PrimVec2 pos, float fill, std::uint32_t frame,
                        std::int32_t blinkFrame, float radius);

// Grows from a fifth of its size while fading (or the reverse with invert); hidden
// after its length. A length of 0 shows the ring's end.
void LayoutFlashRing(CPrimSprt& ring, PrimVec2 centre, std::uint32_t elapsed, std::uint32_t length, bool invert,
                     float scale);
struct UseFlashPrims {
    CPrimSprt icon;
    CPrimSprt ring;
};
void LayoutUseFlash(UseFlashPrims& block, std::int32_t hudDef, PrimVec2 centre, std::uint32_t elapsed,
                    std::uint32_t length, bool invert);

struct BonusPopPrims {
    CPrimSprt badge;
    CPrimSprt ring;
    CPrimSprt digits[3];
};
// Levels 1..4 pop 5, 20, 50 and 100.
void LayoutBonusPop(BonusPopPrims& block, PrimVec2 centre, std::uint32_t level, std::uint32_t frame);
