#pragma once
// The head-up pieces of a player operating an arms unit (a siege weapon): the screen
// frame, the charge dial with the charges left, the arrow toward an off-screen enemy
// leader, the reticle with its recharge sweep, the guide bar, and the charge markers
// over other arms units. The HUD decides when they show and queues them; the reticle
// and the markers cut their overlays by depth under quarter fans as the skill palette
// does.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

void LayoutArmsScreenFrame(CPrimStretch9& frame);

struct ArmsChargeDialPrims {
    CPrimQuad dial;
    CPrimSprt fixed[2];
    CPrimSprt times;
    CPrimSprt digits[3];
};
// The dial turns 5 degrees a frame; the count shows up to 999.
void LayoutArmsChargeDial(ArmsChargeDialPrims& block, std::uint32_t count, std::uint32_t frame);

struct ArmsTargetArrowPrims {
    CPrimSprt arrow, rankFrame, icon;
};
// A monster id of 200 or more (or none, -1) hides the block.
void LayoutArmsTargetArrow(ArmsTargetArrowPrims& block, bool toLeft, std::int32_t monsterId, std::uint32_t frame);

struct ArmsReticlePrims {
    CPrimSprt reticle, ring;
    CPrimQuad sweep[4];
    CPrimSprt ringOverlay, centreGlow;
};
// charge: recharge ratio 0..1, negative for none.
void LayoutArmsReticle(ArmsReticlePrims& block, PrimVec2 centre, bool notReady, float charge);

struct ArmsGuideBarPrims {
    CPrimStretch3 bar;
    CPrimSprt label;
};
void LayoutArmsGuideBar(ArmsGuideBarPrims& block);

struct ArmsChargeMarkerPrims {
    CPrimSprt frame;
    CPrimQuad sweep[4];
    CPrimSprt overlay, spare, centre;
};
// At the unit's projected point and depth (never nearer than 0.01); a negative charge
// hides the block.
void LayoutArmsChargeMarker(ArmsChargeMarkerPrims& block, PrimVec2 centre, float depth, float charge);
