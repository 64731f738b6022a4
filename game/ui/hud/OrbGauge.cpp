/*
 * Lays out the sprites of an orb-shaped gauge and the short effects around it. Each function
 * computes its pieces entirely from the arguments, so callers supply the frame counters and
 * nothing is remembered here between calls. LayoutSpecialGauge builds on LayoutSpecialOrb, which
 * uses LayoutArcSegments to mask the unfilled part of the orb through depth. LayoutUseFlash builds
 * on LayoutFlashRing in the same way, while LayoutBonusPop stands by itself.
 */
#include "game/ui/hud/OrbGauge.h"

#include "engine/math/MathScalar.h"
#include "game/ui/hud/HudNumbers.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/UIColor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kOrbDepthAlways = 0;
constexpr std::uint32_t kOrbAdditive = 1, kOrbNoColour = 11;
constexpr float kOrbPi = 3.14159265358979f;
constexpr float kDegree = kOrbPi / 180.0f;

// std::clamp would pass a NaN through, and converting that to an integer later is undefined, so
// NaN counts as empty.
float OrbClamp01(float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); }
std::uint8_t OrbAlpha(float a) { return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f)); }

void PlaceHudSprite(CPrimSprt& sprite, std::int32_t def, PrimVec2 pos) {
    const SpriteDef& d = GetHudSheetSprite(def);
    sprite.SetSpriteRect(&d, HudSheet, pos, {static_cast<float>(d.w), static_cast<float>(d.h)});
    sprite.SetHidden(false);
}

void CentreHudSprite(CPrimSprt& sprite, std::int32_t def, PrimVec2 centre, float w, float h) {
    sprite.SetSpriteRect(&GetHudSheetSprite(def), HudSheet, {centre.x - w / 2.0f, centre.y - h / 2.0f}, {w, h});
    sprite.SetHidden(false);
}

} // namespace

// Covers the part of the arc that is not filled. The four segments run from 176 degrees, near the
// top, down the left side to 362, near the bottom. Higher segments disappear first, so the gauge
// fills from the bottom up.
void LayoutArcSegments(ArcFans& fans, PrimVec2 pos, float fill, float depth, float radius) {
    const float f = OrbClamp01(fill);
    const float cx = pos.x + 120.0f, cy = pos.y + 124.0f;
    // A fill of 0.6 leaves 4 - 2 = 2 segments; a fill of 1 leaves none.
    const std::int32_t shown = 4 - static_cast<std::int32_t>(4.0f * f);
    for (std::int32_t i = 0; i < 4; ++i) {
        CPrimQuad& q = fans.segments[i];
        if (i >= shown) {
            q.SetHidden(true);
            continue;
        }
        const float a = 176.0f + 46.5f * static_cast<float>(i);
        // Half the segment's angle, since the corners sit at a, a + d and a + 2d. With fill 0.6,
        // segment 1 gets (1 - 0.1 * 4) * 23.25 = 13.95 and so spans 27.9 degrees, while segment 0
        // clamps to its full 46.5.
        const float d = std::clamp(1.0f - (f - 0.25f * static_cast<float>(3 - i)) * 4.0f, 0.0f, 1.0f) * 23.25f;
        // 180 degrees is straight up, 270 straight left.
        const auto at = [&](float degrees, float* x, float* y) {
            *x = cx + radius * std::sin(degrees * kDegree);
            *y = cy + radius * std::cos(degrees * kDegree);
        };
        q.texture = nullptr;
        q.corners[0] = cx;
        q.corners[1] = cy;
        at(a, &q.corners[2], &q.corners[3]);
        at(a + d, &q.corners[4], &q.corners[5]);
        at(a + 2.0f * d, &q.corners[6], &q.corners[7]);
        q.SetPixelShader(kPixelShaderColor);
        // The segments leave no colour, only depth; they exist to hold back art drawn behind them.
        q.SetBlendMode(kOrbNoColour);
        q.SetDepthWrite(true);
        q.depth = depth;
        q.SetHidden(false);
    }
}

// The depths form the mask: the empty art lies at 1, the segments at 0 and the filled art at 0.01,
// just behind them. The filled art therefore shows only where no segment lies, which needs the
// segments drawn before it. A negative blinkFrame means no blink.
void LayoutSpecialOrb(SpecialOrbPrims& block, PrimVec2 pos, float radius, float fill, std::int32_t blinkFrame) {
    PlaceHudSprite(block.empty, 6, pos);
    block.empty.SetDepthFunc(kOrbDepthAlways);
    block.empty.depth = 1.0f;
    LayoutArcSegments(block.fans, pos, fill, 0.0f, radius);
    PlaceHudSprite(block.filled, 5, pos);
    block.filled.depth = 0.01f;
    if (blinkFrame < 0) {
        block.blink.SetHidden(true);
        return;
    }
    PlaceHudSprite(block.blink, 5, pos);
    block.blink.SetBlendMode(kOrbAdditive);
    block.blink.depth = 0.01f;
    const float phase = static_cast<float>(blinkFrame % 30) / 30.0f;
    // One pulse per 30 frames: about 0 at frame 0, peaking at frame 15. The pulse scales the
    // colour, not the alpha, because black adds nothing under additive blending.
    const float q = (SinApprox(2.0f * kOrbPi * phase - kOrbPi / 2.0f) + 1.0f) / 2.0f;
    const auto channel = [q](float c) {
        return GammaExpand(static_cast<std::uint8_t>(std::clamp(std::trunc(c * q), 0.0f, 255.0f)));
    };
    block.blink.color = {channel(255.0f), channel(248.0f), channel(192.0f), 255};
}

void LayoutSpecialGauge(SpecialGaugePrims& block, PrimVec2 pos, float fill, std::uint32_t frame,
                        std::int32_t blinkFrame, float radius) {
    block.fullGlow.SetHidden(true);
    LayoutSpecialOrb(block.orb, pos, radius, fill, blinkFrame);
    // Written as a negation so that a NaN fill also returns here, with the glow already hidden.
    if (!(fill >= 1.0f)) return;
    PlaceHudSprite(block.fullGlow, 60, pos);
    block.fullGlow.SetBlendMode(kOrbAdditive);
    // The cosine repeats about every 50 frames (8 * 2 pi), starting at full brightness on frame 0.
    block.fullGlow.color.a = OrbAlpha((CosApprox(static_cast<float>(frame) / 8.0f) * 0.5f + 0.5f) * 255.0f);
}

// Normally the ring grows from 20% to full size while fading out; with invert it shrinks to 20%
// while brightening. At elapsed 10 of 20 and scale 2.5, the side is 224 * 2.5 * 0.6 = 336 and the
// alpha 88.
void LayoutFlashRing(CPrimSprt& ring, PrimVec2 centre, std::uint32_t elapsed, std::uint32_t length, bool invert,
                     float scale) {
    if (elapsed > length) {
        ring.SetHidden(true);
        return;
    }
    // A zero length still passes the test above when elapsed is 0, so the division by zero is
    // avoided by treating the effect as finished.
    const float r = length == 0 ? 1.0f : static_cast<float>(elapsed) / static_cast<float>(length);
    const float k = invert ? 0.2f + 0.8f * (1.0f - r) : 0.2f + 0.8f * r;
    const float g = invert ? r : 1.0f - r;
    const float side = 224.0f * scale * k;
    CentreHudSprite(ring, 108, centre, side, side);
    ring.SetBlendMode(kOrbAdditive);
    ring.color = GetUIColor(38);
    ring.color.a = static_cast<std::uint8_t>(std::trunc(g * 255.0f) * 0.7f);
}

// The icon is placed at half its sheet size, and stays placed after the ring's time has run out.
void LayoutUseFlash(UseFlashPrims& block, std::int32_t hudDef, PrimVec2 centre, std::uint32_t elapsed,
                    std::uint32_t length, bool invert) {
    LayoutFlashRing(block.ring, centre, elapsed, length, invert, 2.5f);
    // Alpha 0 under additive blending: the ring alone shows the use.
    const SpriteDef& def = GetHudSheetSprite(hudDef);
    CentreHudSprite(block.icon, hudDef, centre, def.w / 2.0f, def.h / 2.0f);
    block.icon.SetBlendMode(kOrbAdditive);
    block.icon.color = GetUIColor(38);
    block.icon.color.a = 0;
}

void LayoutBonusPop(BonusPopPrims& block, PrimVec2 centre, std::uint32_t level, std::uint32_t frame) {
    static constexpr std::uint32_t kValues[5] = {0, 5, 20, 50, 100};
    // Levels above 4 take the value 0 instead of reading past the table.
    const std::uint32_t value = level <= 4 ? kValues[level] : 0;
    const float f = static_cast<float>(frame);
    // The pop starts at frame 25, swells to 1.75 at frame 28, peaks at 2 on frame 29 and is back
    // to 1 at frame 35. Badge and digits share this scale and the alpha below, which jumps from 0
    // to 127 at frame 25.
    const float p = frame < 25 ? 1.0f : frame <= 28 ? 1.0f + 0.25f * (f - 25.0f) : frame <= 34 ? 1.0f + (35.0f - f) / 6.0f : 1.0f;
    const std::uint8_t b = frame < 25    ? 0
                           : frame <= 34 ? static_cast<std::uint8_t>(((f - 25.0f) / 10.0f * 0.5f + 0.5f) * 255.0f)
                                         : 255;
    // Level 0 drops the badge and the digits, but the ring still plays.
    if (level == 0) {
        block.badge.SetHidden(true);
    } else {
        CentreHudSprite(block.badge, 139, centre, 96.0f * p, 72.0f * p);
        block.badge.color.a = b;
    }
    float s = 1.0f;
    if (frame < 29) {
        s = 0.1f;
    } else if (frame <= 43) {
        const float u = (f - 29.0f) / 15.0f;
        s = (1.0f - u) * 0.1f + u;
    }
    CentreHudSprite(block.ring, 108, centre, 224.0f * s, 224.0f * s);
    block.ring.SetBlendMode(kOrbAdditive);
    // The ring fades in over frames 29 to 33, holds 255 from frame 34 to 39 and is gone at frame
    // 44, just as it reaches full size.
    const float ringAlpha = frame < 29 ? 0.0f : frame <= 33 ? (f - 29.0f) / 5.0f * 255.0f : frame <= 38 ? 255.0f : frame <= 43 ? (44.0f - f) / 5.0f * 255.0f : 0.0f;
    block.ring.color = GammaColor(252, 120, 255, OrbAlpha(ringAlpha));
    std::uint8_t digits[8] = {};
    const std::uint32_t n = level == 0 ? 0 : SplitDecimalDigits(digits, 3, value);
    // Digits are 24 wide but advance by 16, so they overlap; three at scale 1 take 24 + 32 = 56
    // and start 28 left of the centre. The test on n keeps the unsigned n - 1 from wrapping when
    // there are no digits.
    const float left = centre.x - (24.0f * p + 16.0f * p * static_cast<float>(n > 0 ? n - 1 : 0)) / 2.0f;
    Rgba8 colour = GetUIColor(7);
    colour.a = b;
    for (std::uint32_t i = 0; i < 3; ++i) {
        CPrimSprt& d = block.digits[i];
        if (i >= n) {
            d.SetHidden(true);
            continue;
        }
        SetDigitStripSprite(d, 6, GetSmallDigitCell(digits[i]),
                            {left + 16.0f * p * static_cast<float>(i), centre.y - 15.0f * p}, {24.0f * p, 36.0f * p},
                            colour);
    }
}
