/*
 * Turns a frame count or a progress value into sizes, alphas and angles written straight into the
 * caller's primitives. Nothing is kept between calls, so the same arguments give the same picture.
 * The layouts share the centring helpers, which also unhide the primitive, and pass computed
 * alphas through one clamp. Most are drawn additively, and where a quad turns, the rotation
 * follows the placing of its rectangle.
 */
#include "game/ui/hud/PointerEffects.h"

#include "engine/math/MathScalar.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/text/CommonSheet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kPointerShader = 7;
constexpr std::uint32_t kPointerAdditive = 1;
constexpr float kPointerPi = 3.14159265358979f;

void CentreSprite(CPrimSprt& sprite, const SpriteDef& def, const TextureList* sheet, PrimVec2 centre, float w,
                  float h) {
    sprite.SetSpriteRect(&def, sheet, {centre.x - w / 2.0f, centre.y - h / 2.0f}, {w, h});
    sprite.SetHidden(false);
}

void CentreQuad(CPrimQuad& quad, const SpriteDef& def, const TextureList* sheet, PrimVec2 centre, float w, float h) {
    quad.SetSpriteRect(&def, sheet, {centre.x - w / 2.0f, centre.y - h / 2.0f}, {w, h});
    quad.SetHidden(false);
}

void SetQuadColour(CPrimQuad& quad, Rgba8 colour) {
    for (Rgba8& c : quad.colors) c = colour;
}

// The clamp comes before the cast because converting a float outside the byte's range is
// undefined, and a caller's alpha factor can push the value past 255. The fraction is dropped.
std::uint8_t AlphaByte(float a) { return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f)); }

} // namespace

void LayoutTargetPointer(TargetPointerPrims& block, PrimVec2 pos, float depth, std::uint32_t frame,
                         bool alternateKind) {
    // Frames 0 to 19 show picture 19, or 17 for the alternate kind; frames 20 to 39 show 20 or 18.
    const bool phaseB = (frame / 20) % 2 != 0;
    const std::uint32_t head = alternateKind ? (phaseB ? 18 : 17) : (phaseB ? 20 : 19);
    // The position is the bottom edge of the base: the base covers the 48 pixels above it, and the
    // head reaches from 22 to 118 above it.
    CentreSprite(block.head, HudGaugeSpriteDef(head), HudGaugeSheet, {pos.x, pos.y - 70.0f}, 96.0f, 96.0f);
    CentreSprite(block.base, HudGaugeSpriteDef(16), HudGaugeSheet, {pos.x, pos.y - 24.0f}, 48.0f, 48.0f);
    for (CPrimSprt* s : {&block.head, &block.base}) {
        s->SetPixelShader(kPointerShader);
        s->depth = depth;
    }
}

void LayoutPulseRing(PulseRingPrims& block, PrimVec2 centre, std::uint32_t frame, std::uint32_t period,
                     float alphaFactor, float scale) {
    // The halves divide by h and r: a period of 0 would divide by zero.
    const std::int32_t p = static_cast<std::int32_t>(std::min<std::uint32_t>(std::max<std::uint32_t>(period, 1), 1u << 20));
    const std::int32_t t = static_cast<std::int32_t>(frame % static_cast<std::uint32_t>(p));
    // An odd period gives its extra frame to the falling half: 5 splits into 2 and 3. With a
    // period of 1, h is 0, but t < h is then false, so the division by h is not reached.
    const std::int32_t h = p / 2, r = p - h;
    const bool rising = t < h;
    // The outer ring swells from 1 to 1.25 and back while it dims from 255 to 76, and the inner
    // ring brightens from 64 to 255 at a fixed size. With a period of 40 at frame 10, k is 1.125,
    // the outer alpha 165 and the inner 159. The period's upper limit keeps the integer products
    // within 32 bits.
    const float k = rising ? ((h - t) + 1.25f * t) / h : (1.25f * (r - (t - h)) + (t - h)) / r;
    const std::int32_t outerAlpha = rising ? (255 * h - 179 * t) / h : (76 * r + 179 * (t - h)) / r;
    const std::int32_t innerAlpha = rising ? (191 * t + 64 * h) / h : (255 * r - 191 * (t - h)) / r;
    const float turn = static_cast<float>(t) / static_cast<float>(p);
    const SpriteDef& def = HudGaugeSpriteDef(4);
    const float outerSide = 72.0f * k * scale, innerSide = 43.2f * scale;
    CentreQuad(block.outer, def, HudGaugeSheet, centre, outerSide, outerSide);
    CentreQuad(block.inner, def, HudGaugeSheet, centre, innerSide, innerSide);
    SetQuadColour(block.outer, {255, 255, 255, AlphaByte(static_cast<float>(outerAlpha) * alphaFactor)});
    SetQuadColour(block.inner, {255, 255, 255, AlphaByte(static_cast<float>(innerAlpha) * alphaFactor)});
    // In one period the outer ring makes one and a half turns, the inner one two turns the other
    // way.
    block.outer.RotateAboutCentre(turn * 3.0f * kPointerPi);
    block.inner.RotateAboutCentre(turn * -4.0f * kPointerPi);
    block.outer.SetBlendMode(kPointerAdditive);
    block.inner.SetBlendMode(kPointerAdditive);
}

void LayoutGlowIcon(GlowIconPrims& block, PrimVec2 centre, std::uint32_t framesShown, float alphaFactor, float state,
                    float scale) {
    const SpriteDef& def = GetHudSheetSprite(state >= 1.0f ? 28 : 27);
    CentreQuad(block.icon, def, HudSheet, centre, def.w * scale, def.h * scale);
    // The icon fades in over its first 10 frames; frame 4 gives 0.4 of the full alpha.
    const float fade = std::clamp(static_cast<float>(framesShown) / 10.0f, 0.0f, 1.0f);
    SetQuadColour(block.icon, {255, 255, 255, AlphaByte(fade * alphaFactor * 255.0f)});
    // Copied after the rectangle and colour are set, so the glow matches the icon exactly; the
    // blend mode is changed afterwards and affects the copy alone.
    block.glow = block.icon;
    block.glow.SetBlendMode(kPointerAdditive);
}

void LayoutSparkle(CPrimSprt& sprite, PrimVec2 centre, std::uint32_t frame) {
    // Eight pictures share 30 frames, so each lasts three or four: frame 3 gives step 0, frame 4
    // step 1 and frame 29 step 7. The cap keeps the sprite within 52 to 59.
    const std::int32_t step =
        std::min(static_cast<std::int32_t>(static_cast<float>(frame % 30) / 30.0f * 8.0f), 7);
    CentreSprite(sprite, GetHudSheetSprite(52 + step), HudSheet, centre, 48.0f, 48.0f);
    sprite.SetBlendMode(kPointerAdditive);
}

void LayoutSpinningStar(CPrimQuad& quad, std::uint32_t frame, PrimVec2 topLeft) {
    quad.SetSpriteRect(&GetHudSheetSprite(111), HudSheet, topLeft, {256.0f, 256.0f});
    quad.SetHidden(false);
    quad.SetBlendMode(kPointerAdditive);
    const float f = static_cast<float>(frame);
    // Fades in over 5 frames, holds for 10 and fades out over 5: frame 17 gives 3 / 5 * 255 = 153.
    // From frame 20 on, the quad is invisible through its alpha, not hidden.
    const float alpha = frame < 5 ? f / 5.0f * 255.0f : frame < 15 ? 255.0f : frame < 20 ? (20.0f - f) / 5.0f * 255.0f : 0.0f;
    SetQuadColour(quad, {255, 255, 255, AlphaByte(alpha)});
    if (frame < 20) quad.RotateAboutCentre(f / 20.0f * -2.0f * kPointerPi);
}

void LayoutExpandingFlash(CPrimStretch3& bar, float progress, PrimVec2 pos, PrimVec2 size, const SliceStyle3& style,
                          std::int32_t hudDef) {
    bar.SetSprite(&GetHudSheetSprite(hudDef), HudSheet);
    bar.sheetWidth = style.sheetWidth;
    bar.sheetHeight = style.sheetHeight;
    bar.capA = style.capA;
    bar.middle = style.middle;
    bar.capB = style.capB;
    bar.capScale = style.capScale;
    bar.horizontal = style.horizontal;
    bar.SetBlendMode(kPointerAdditive);
    bar.SetHidden(false);
    // Progress outside 0..1, or not a number, gives alpha 0 at the starting size; the bar itself
    // stays unhidden.
    const bool running = progress >= 0.0f && progress <= 1.0f;
    const float p = running ? progress : 0.0f;
    // Growth is split evenly around the centre of the given rectangle. A 100 by 40 bar at progress
    // 0.5 becomes 253 by 121, with alpha 80.
    const float w = size.x + 306.0f * p, h = size.y + 162.0f * p;
    const float cx = pos.x + size.x / 2.0f, cy = pos.y + size.y / 2.0f;
    bar.rect[0] = cx - w / 2.0f;
    bar.rect[1] = cy - h / 2.0f;
    bar.rect[2] = cx + w / 2.0f;
    bar.rect[3] = cy + h / 2.0f;
    bar.color.a = running ? static_cast<std::uint8_t>((1.0f - p) * 160.0f) : 0;
}

void LayoutRingFlash(CPrimQuad& ring, PrimVec2 centre, float progress, float scale) {
    const float t = std::clamp(progress, 0.0f, 1.0f);
    const SpriteDef& def = HudGaugeSpriteDef(4);
    // At scale 1 the side goes from 72 down to 14.4; progress 0.25 gives 57.6 with alpha 44.
    const float side = 72.0f * scale * (0.2f + 0.8f * (1.0f - t));
    CentreQuad(ring, def, HudGaugeSheet, centre, side, side);
    SetQuadColour(ring, {255, 255, 255, AlphaByte(0.7f * 255.0f * t)});
    ring.SetBlendMode(kPointerAdditive);
}

void LayoutObjectiveMarker(CPrimStretch3& strip, PrimVec2 centre, std::int32_t kind, float halfTurns,
                           std::uint32_t frame) {
    constexpr std::int32_t kMarkerStrip = 14;
    constexpr std::uint32_t kCycle = 60;
    const float phase = static_cast<float>(frame % kCycle) / static_cast<float>(kCycle);
    // Frame 15 gives a wave of 0.5: width 132, 4 pixels up, alpha 207. Frame 30 is the peak, with
    // 144, 8 and 255.
    const float wave = 0.5f - 0.5f * std::cos(phase * 2.0f * kPointerPi); // 0 .. 1 .. 0
    const SpriteDef& def = HudGaugeSpriteDef(kMarkerStrip);
    const float w = 120.0f + 24.0f * wave, h = 40.0f;
    const float y = centre.y - 8.0f * wave;
    strip.SetSpriteRect(&def, HudGaugeSheet, {centre.x - w / 2.0f, y - h / 2.0f}, {w, h});
    ApplyThreeSliceStyle(strip, kDestinationPlateStyle, def);
    // Written after the style is applied, so these two sheet sizes are the ones that stand.
    strip.sheetWidth = 1024.0f;
    strip.sheetHeight = 512.0f;
    const Rgba8 tint = kind == 0 ? Rgba8{255, 224, 120, 255} : kind == 1 ? Rgba8{255, 120, 104, 255} : Rgba8{168, 216, 255, 255};
    strip.color = {tint.r, tint.g, tint.b, AlphaByte(160.0f + 95.0f * wave)};
    strip.rotation = halfTurns * kPointerPi;
    strip.depth = 0.0f;
    strip.SetBlendMode(kPointerAdditive);
    strip.SetHidden(false);
}
