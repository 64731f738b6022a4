/*
 * Fills sprite blocks owned by the caller with the cells, places, colours, blend modes and depths
 * of the arms pieces, in 1920 by 1080 screen units. Each layout function works from its arguments
 * and the loaded sheets and keeps nothing between calls, so a block can be laid out afresh each
 * frame. Nothing is queued here: pieces that do not apply are hidden, because the owner queues the
 * block as a whole. In the reticle and the charge marker the depths matter as much as the places,
 * since the quarter fans mask the overlay through the depth test.
 */
#include "game/ui/hud/ArmsHud.h"

#include "game/ui/hud/HudNumbers.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/SkillPalette.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/NumberDisplays.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kArmsPi = 3.14159265358979f;
constexpr std::uint32_t kArmsAdditive = 1, kArmsAlways = 0, kArmsGlowShader = 7;

// Centred at half its definition's size.
void SetHalfSize(CPrimSprt& sprite, std::int32_t def, PrimVec2 centre) { SetHudSpriteCentred(sprite, def, centre, 0.5f); }

// A sprite of any sheet centred at half its definition's size.
void SetHalfSizeOf(CPrimSprt& sprite, const SpriteDef& def, const TextureList* sheet, PrimVec2 centre) {
    sprite.SetSprite(&def, sheet);
    // A quarter of the size on each side of the centre makes half the size in total: a cell 128
    // wide centred at x 960 spans 928 to 992.
    sprite.rect[0] = centre.x - def.w / 4.0f;
    sprite.rect[1] = centre.y - def.h / 4.0f;
    sprite.rect[2] = centre.x + def.w / 4.0f;
    sprite.rect[3] = centre.y + def.h / 4.0f;
    // The target arrow hides its icon for some monsters, so a sprite that is laid out again has to
    // be shown explicitly.
    sprite.SetHidden(false);
}

} // namespace

void LayoutArmsScreenFrame(CPrimStretch9& frame) {
    const SpriteDef& def = GetHudSheetSprite(140);
    frame.SetSpriteRect(&def, HudSheet, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    ApplyNineSliceStyle(frame, 19, def);
    frame.SetHidden(false);
}

void LayoutArmsChargeDial(ArmsChargeDialPrims& block, std::uint32_t count, std::uint32_t frame) {
    const SpriteDef& dial = GetHudSheetSprite(147);
    const PrimVec2 pivot{1102.0f, 600.0f};
    const float w = dial.w / 2.0f, h = dial.h / 2.0f;
    // The pivot is the dial's own centre, so the turn below spins it in place.
    block.dial.SetSpriteRect(&dial, HudSheet, {pivot.x - w / 2.0f, pivot.y - h / 2.0f}, {w, h});
    // The angle falls from 359 degrees and repeats after 72 frames: frame 0 gives 359, frame 1
    // gives 354, frame 71 gives 4 and frame 72 is back at 359.
    block.dial.RotateAbout(static_cast<float>(359 - (frame % 72) * 5) * kArmsPi / 180.0f, pivot);
    block.dial.SetHidden(false);
    block.fixed[0].SetSpriteAt(&GetHudSheetSprite(141), HudSheet, {1038.0f, 536.0f});
    block.fixed[0].SetHidden(false);
    block.fixed[1].SetSpriteAt(&GetHudSheetSprite(150), HudSheet, {1086.0f, 560.0f});
    block.fixed[1].SetHidden(false);

    std::uint8_t split[8];
    // The clamp keeps the count within the three digit sprites. The unsigned n - 1 below relies on
    // at least one digit, also for a count of 0.
    const std::uint32_t n = SplitDecimalDigits(split, 3, std::min<std::uint32_t>(count, 999));
    // Centres the times sign and the digits in 85 units. Sign and first digit take 49 and each
    // further digit 18, so one digit leaves 18 on the left and three digits leave 0.
    const float left = (85.0f - (49.0f + 18.0f * static_cast<float>(n - 1))) / 2.0f;
    const Rgba8 colour = GetUIColor(count > 0 ? 82 : 3);
    SetDigitCell(block.times, kDigitStripTimesCell, left + 1059.0f, 598.0f, 36.0f, 40.0f);
    block.times.color = colour;
    // Hidden first so that no digit of a longer count stays behind, as when 10 drops to 9.
    HideSprites(block.digits, 3);
    for (std::uint32_t i = 0; i < n; ++i)
        SetDigitStripSprite(block.digits[i], 6, GetSmallDigitCell(split[i]),
                            {left + 1084.0f + 18.0f * static_cast<float>(i), 598.0f}, {24.0f, 36.0f}, colour);
}

void LayoutArmsTargetArrow(ArmsTargetArrowPrims& block, bool toLeft, std::int32_t monsterId, std::uint32_t frame) {
    // Compared unsigned: -1 is no monster.
    if (static_cast<std::uint32_t>(monsterId) >= 200) {
        // Covers arrow, rankFrame and icon, which must stay declared side by side in this order.
        HideSprites(&block.arrow, 3);
        return;
    }
    // Slides outward, slowing down, and jumps back after 30 frames: frame 0 gives 0, frame 10
    // gives 0.5 and frame 29 almost 1, which puts the right arrow at 1800, 1818 and about 1836.
    const float s = std::sin(static_cast<float>(frame % 30) / 30.0f * kArmsPi / 2.0f);
    const float x = toLeft ? 1920.0f - (1800.0f + 36.0f * s) : 1800.0f + 36.0f * s;
    SetHalfSize(block.arrow, 165, {x, 444.0f});
    block.arrow.SetBlendMode(kArmsAdditive);
    // Mirrors the cell for the left side. This relies on SetHalfSize having just restored the
    // cell's own uv; a second swap would turn the arrow back.
    if (toLeft) std::swap(block.arrow.uv[0], block.arrow.uv[2]);

    const MonsterIcon found = FindMonsterIcon(monsterId);
    const PrimVec2 at{toLeft ? 184.0f : 1736.0f, 444.0f};
    SetHalfSizeOf(block.rankFrame, HudGaugeSpriteDef(SelectUnitFrameSprite(found.sizeClass, true)), HudGaugeSheet, at);
    // The rank frame stays visible here; only the picture inside it is dropped.
    if (found.icon < 0 || !MonsterIconSheet) {
        block.icon.SetHidden(true);
        return;
    }
    SetHalfSizeOf(block.icon, MonsterIconSpriteTable()[found.icon], MonsterIconSheet, at);
}

void LayoutArmsReticle(ArmsReticlePrims& block, PrimVec2 centre, bool notReady, float charge) {
    SetHalfSize(block.reticle, notReady ? 142 : 143, centre);
    block.reticle.SetBlendMode(kArmsAdditive);
    // The negated comparison also treats a NaN charge as none.
    if (notReady || !(charge >= 0.0f)) {
        block.ring.SetHidden(true);
        for (CPrimQuad& q : block.sweep) q.SetHidden(true);
        block.ringOverlay.SetHidden(true);
    } else {
        // The ring sets its square to 0.01 whatever lay there, the sweep brings the part
        // still charging nearer, and the overlay behind it shows only over the charged part.
        SetHalfSize(block.ring, 153, centre);
        block.ring.SetDepthFunc(kArmsAlways);
        block.ring.depth = 0.01f;
        LayoutQuarterFans(block.sweep, centre, 186.0f, charge, 0.009f);
        SetHalfSize(block.ringOverlay, 152, centre);
        block.ringOverlay.SetBlendMode(kArmsAdditive);
        // Lies between the fans at 0.009 and the ring at 0.01, so it is covered where a fan stands
        // and visible over the ring elsewhere.
        block.ringOverlay.depth = 0.0095f;
    }
    SetHalfSize(block.centreGlow, 144, centre);
    block.centreGlow.SetPixelShader(kArmsGlowShader);
    block.centreGlow.SetBlendMode(kArmsAdditive);
    // Set last because SetHalfSize shows the sprite again.
    block.centreGlow.SetHidden(notReady);
}

void LayoutArmsGuideBar(ArmsGuideBarPrims& block) {
    const SpriteDef& def = GetHudSheetSprite(101);
    block.bar.SetSpriteRect(&def, HudSheet, {164.0f, 980.0f}, {572.0f, 64.0f});
    ApplyThreeSliceStyle(block.bar, 29, def);
    block.bar.SetHidden(false);
    block.label.SetSpriteAt(&GetHudSheetSprite(155), HudSheet, {276.0f, 996.0f});
    block.label.SetHidden(false);
}

void LayoutArmsChargeMarker(ArmsChargeMarkerPrims& block, PrimVec2 centre, float depth, float charge) {
    if (!(charge >= 0.0f)) {
        // The fans lie between frame and overlay in the struct, hence two calls; the second covers
        // overlay, spare and centre by their declared order.
        HideSprites(&block.frame, 1);
        for (CPrimQuad& q : block.sweep) q.SetHidden(true);
        HideSprites(&block.overlay, 3);
        return;
    }
    // The floor leaves room for the nearer layers. At 0.01 the frame has 0.01, the overlay 0.0095,
    // the fans 0.009 and the centre 0.0089.
    const float d = depth >= 0.01f ? depth : 0.01f, d1 = d - 0.001f;
    SetHalfSize(block.frame, 149, centre);
    block.frame.depth = d;
    LayoutQuarterFans(block.sweep, centre, 54.0f, charge, d1);
    SetHalfSize(block.overlay, 148, centre);
    block.overlay.depth = d1 + 0.0005f;
    block.spare.SetHidden(true);
    SetHalfSize(block.centre, 154, centre);
    block.centre.depth = d1 - 0.0001f;
}
