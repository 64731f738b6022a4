/*
 * Lays out gauges as stacks of sprites that cut a partial fill to length through the depth buffer.
 * A reset puts depth 0.001 over the gauge, a mask writes depth 0 beyond the filled part, and the
 * fill, at depth 0 itself, passes its less-than test only where the mask did not write. The mask
 * must therefore be drawn before its fill, although it is laid out after it. The gauge kinds
 * differ in sprites, sizes and colours but share these steps for a trail fill and a main fill.
 * Nothing is drawn here; the functions fill in the block they are given.
 */
#include "game/ui/hud/UnitGauges.h"

#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/Easing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kGaugeDepthAlways = 0, kGaugeDepthLess = 1;
constexpr std::uint32_t kGaugeAdditive = 1, kGaugeNoColour = 11;
constexpr std::uint32_t kGaugeCutOutShader = 7;
constexpr std::int32_t kCompactFrameSprite = 70, kCompactFillSprite = 69;

// std::clamp would let NaN through, since its comparisons with NaN are false, so NaN becomes 0
// first and reads as an empty gauge.
float GaugeClamp01(float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); }

// An invisible quad over the frame's area. It writes depth whatever is there already, so depth
// left by earlier drawing cannot cut into this gauge's fills.
void LayoutDepthReset(CPrimSprt& sprite, PrimVec2 pos, PrimVec2 size) {
    sprite.texture = nullptr;
    sprite.SetPixelShader(kPixelShaderColor);
    sprite.SetBlendMode(kGaugeNoColour);
    sprite.SetDepthFunc(kGaugeDepthAlways);
    sprite.SetDepthWrite(true);
    sprite.depth = 0.001f;
    sprite.rect[0] = pos.x;
    sprite.rect[1] = pos.y;
    sprite.rect[2] = pos.x + size.x;
    sprite.rect[3] = pos.y + size.y;
    sprite.SetHidden(false);
}

// A fill with its mask: the mask reads the fill's rectangle, so the fill goes first.
void LayoutMaskedFill(CPrimStretch3& fill, GaugeMask& mask, std::int32_t def, std::uint32_t style, PrimVec2 pos,
                      float length, float fraction, Rgba8 colour) {
    LayoutGaugeFill(fill, def, style, pos, length, fraction);
    fill.color = colour;
    LayoutGaugeMask(mask, fill, length, fraction);
}

// Healthy and warning take the palette's colour; danger blinks between presets 17 and
// 16 over 60 frames.
Rgba8 LargeGaugeColour(float ratio, std::int32_t value, std::uint32_t frame) {
    const std::int32_t preset = GetGaugeColor(ratio, value);
    if (preset != 16) return GetUIColor(static_cast<std::uint32_t>(preset));
    // Folds 60 frames into a rise and a fall: frames 15 and 45 both give phase 15. Phase 0 shows
    // preset 17, phase 30 nearly all preset 16.
    std::uint32_t phase = frame % 60;
    if (phase >= 30) phase = 60 - phase;
    const float f = EaseInOutCosine(0.0f, 0.99f, static_cast<float>(phase) / 30.0f);
    const Rgba8 a = GetUIColor(17), b = GetUIColor(16);
    const auto mix = [f](std::uint8_t ca, std::uint8_t cb) {
        return static_cast<std::uint8_t>(std::clamp(ca * (1.0f - f) + cb * f, 0.0f, 255.0f));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

// The HUD-sheet gauges share one shape: frame, reset, then trail and main fills.
struct HudGaugeShape {
    std::int32_t frameDef;
    std::uint32_t frameStyle;
    float frameHeight;
    std::int32_t fillDef;
    std::uint32_t fillStyle;
    PrimVec2 fillOffset;
    // How far the fill's length falls short of the frame's. With an x offset of 8, a value of 20
    // leaves 8 free on the left and 12 on the right.
    float fillShorter;
};

void LayoutHudGauge(GaugeBlock& block, const HudGaugeShape& shape, float length, PrimVec2 pos, float ratio,
                    float trailRatio, Rgba8 mainColour, Rgba8 trailColour) {
    const PrimVec2 size{length, shape.frameHeight};
    LayoutGaugeFrame(block.frame, shape.frameDef, shape.frameStyle, pos, size);
    LayoutDepthReset(block.depthReset, pos, size);
    // Trail and main share this place and length; their separate masks make them end at different
    // points.
    const PrimVec2 fillAt{pos.x + shape.fillOffset.x, pos.y + shape.fillOffset.y};
    const float fillLength = length - shape.fillShorter;
    LayoutMaskedFill(block.trail, block.trailMask, shape.fillDef, shape.fillStyle, fillAt, fillLength,
                     GaugeClamp01(trailRatio), trailColour);
    LayoutMaskedFill(block.main, block.mainMask, shape.fillDef, shape.fillStyle, fillAt, fillLength,
                     GaugeClamp01(ratio), mainColour);
}

} // namespace

void LayoutGaugeFrame(CPrimStretch3& bar, std::int32_t hudDef, std::uint32_t style, PrimVec2 pos, PrimVec2 size) {
    const SpriteDef& def = GetHudSheetSprite(hudDef);
    bar.SetSpriteRect(&def, HudSheet, pos, size);
    ApplyThreeSliceStyle(bar, style, def);
    bar.SetDepthFunc(kGaugeDepthAlways);
    bar.depth = 0.001f;
    bar.SetHidden(false);
}

void LayoutGaugeFill(CPrimStretch3& bar, std::int32_t hudDef, std::uint32_t style, PrimVec2 pos, float length,
                     float fraction) {
    // The negated test hides the bar for NaN too. A fraction above 0 gives the full length, as the
    // mask does the shortening.
    if (!(fraction > 0.0f)) {
        bar.SetHidden(true);
        return;
    }
    const SpriteDef& def = GetHudSheetSprite(hudDef);
    bar.SetSpriteRect(&def, HudSheet, pos, {length, static_cast<float>(def.h)});
    ApplyThreeSliceStyle(bar, style, def);
    bar.SetDepthFunc(kGaugeDepthLess);
    bar.depth = 0.0f;
    bar.SetHidden(false);
}

void LayoutGaugeMask(GaugeMask& mask, const CPrimStretch3& fill, float length, float fraction) {
    // A full fill has nothing to cut, so both mask parts go.
    if (fraction >= 1.0f) {
        mask.edge.SetHidden(true);
        mask.cover.SetHidden(true);
        return;
    }
    const float x0 = fill.rect[0], y0 = fill.rect[1], x1 = fill.rect[2], h = fill.rect[3] - fill.rect[1];
    const float e = std::trunc(std::clamp(h / 48.0f, 0.0f, 1.0f) * 48.0f);
    // The strip travels length - e, so its right end nears the fill's end as the fraction nears 1.
    // With length 400, height 24 and fraction 0.5, e is 24 and v is 188, and the strip runs from
    // x0 + 188 to x0 + 212. The minimum of 1 keeps it off the left edge.
    const float v = std::max(1.0f, (length - e) * fraction);
    const float edgeRight = x0 + std::trunc(v + e);
    // The last e texels of the 48-texel ramp: the cut-out at half alpha ends the fill.
    CPrimSprt& edge = mask.edge;
    edge.SetSprite(&HudGaugeSpriteDef(30), HudGaugeSheet);
    edge.rect[0] = edgeRight - e;
    edge.rect[1] = y0;
    edge.rect[2] = edgeRight;
    edge.rect[3] = y0 + h;
    // For e = 24, u runs from 0.375 to 0.75.
    edge.uv[0] = (48.0f - e) / 64.0f;
    edge.uv[1] = 0.0f;
    edge.uv[2] = 48.0f / 64.0f;
    edge.uv[3] = h / 64.0f;
    edge.SetPixelShader(kGaugeCutOutShader);
    edge.SetBlendMode(kGaugeAdditive);
    // Black under additive blending: the mask only writes depth.
    edge.color = {0, 0, 0, 255};
    edge.depth = 0.0f;
    edge.SetHidden(false);
    // Blocks the fill from the strip's right end onward; hidden when no width is left.
    CPrimSprt& cover = mask.cover;
    cover.texture = nullptr;
    cover.rect[0] = edgeRight;
    cover.rect[1] = y0;
    cover.rect[2] = x1;
    cover.rect[3] = y0 + h;
    cover.SetPixelShader(kPixelShaderColor);
    cover.SetBlendMode(kGaugeAdditive);
    cover.color = {0, 0, 0, 255};
    cover.depth = 0.0f;
    cover.SetHidden(!(x1 - edgeRight > 0.0f));
}

void LayoutLargeGauge(GaugeBlock& block, float ratio, std::int32_t value, float trailRatio, float lengthFactor,
                      PrimVec2 pos, std::uint32_t frame) {
    // Clamped here although LayoutHudGauge clamps too, because the colour choice needs the bounded
    // ratio.
    const float r = GaugeClamp01(ratio);
    static constexpr HudGaugeShape kShape{2, 21, 56.0f, 1, 23, {8.0f, 8.0f}, 16.0f};
    // The factor stretches the frame from 278 to 688; 0.5 gives 483, with a fill of 467.
    LayoutHudGauge(block, kShape, 278.0f + 410.0f * GaugeClamp01(lengthFactor), pos, r, trailRatio,
                   LargeGaugeColour(r, value, frame), GetUIColor(18));
}

void LayoutSecondGauge(GaugeBlock& block, float ratio, float trailRatio, float lengthFactor, PrimVec2 pos) {
    static constexpr HudGaugeShape kShape{4, 22, 48.0f, 3, 24, {8.0f, 4.0f}, 20.0f};
    // Same length rule as the large gauge, so equal factors give equal frames; at 0.5 the fill is
    // 463 long.
    LayoutHudGauge(block, kShape, 278.0f + 410.0f * GaugeClamp01(lengthFactor), pos, ratio, trailRatio,
                   GetUIColor(19), GetUIColor(20));
}

void LayoutFixedGauge(GaugeBlock& block, float ratio, float trailRatio, PrimVec2 pos) {
    static constexpr HudGaugeShape kShape{4, 22, 48.0f, 3, 24, {8.0f, 4.0f}, 20.0f};
    // Takes no length factor: the frame stays 480 long and the fill 460.
    LayoutHudGauge(block, kShape, 480.0f, pos, ratio, trailRatio, GetUIColor(39), GetUIColor(40));
}

// Here length is the fill's own and the frame is sized around it: 200 gives a frame 216 wide. The
// danger colour stays steady, as no frame count comes in to blink it.
void LayoutCompactGauge(GaugeBlock& block, float ratio, std::int32_t value, float trailRatio, PrimVec2 pos,
                        float length) {
    const float at[2] = {pos.x, pos.y};
    const float size[2] = {length + 16.0f, 40.0f};
    block.frame.SetFrameRect(kCompactFrameSprite, 11, at, size);
    block.frame.SetDepthFunc(kGaugeDepthAlways);
    LayoutDepthReset(block.depthReset, pos, {size[0], size[1]});
    const float fillAt[2] = {pos.x + 4.0f, pos.y + 8.0f};
    const float r = GaugeClamp01(ratio), t = GaugeClamp01(trailRatio);
    // The references let the loop write straight into the block.
    const struct {
        CPrimStretch3& fill;
        GaugeMask& mask;
        float fraction;
        Rgba8 colour;
    } fills[2] = {{block.trail, block.trailMask, t, GetUIColor(18)},
                  {block.main, block.mainMask, r, GetUIColor(static_cast<std::uint32_t>(GetGaugeColor(r, value)))}};
    for (const auto& f : fills) {
        // An empty fill is given width 0 here, where LayoutGaugeFill would set the hidden flag.
        f.fill.SetBarWidth(kCompactFillSprite, 12, fillAt, f.fraction > 0.0f ? length : 0.0f);
        f.fill.SetDepthFunc(kGaugeDepthLess);
        f.fill.color = f.colour;
        LayoutGaugeMask(f.mask, f.fill, length, f.fraction);
    }
}
