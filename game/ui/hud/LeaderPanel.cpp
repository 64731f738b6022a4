/*
 * Lays out the leader's panel from one UnitStatusRecord: frame, face, special gauge or burst ring,
 * the two bars, name, level and status icons. LayoutLeaderPanel writes into the caller's
 * LeaderPanelPrims and hides the parts that do not apply, so nothing from an earlier call stays
 * visible. The order counts twice: the bars come before their labels and digits, which are placed
 * from the bar frames' rectangles, and the orb comes before the burst ring, which then only fades
 * it.
 */
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudNumbers.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/PointerEffects.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Offset of each ring segment from the panel position. Entry k belongs to HUD sprite 63 + k, so
// the two orders must match.
constexpr float kBurstSegmentOffsets[24][2] = {
    {100, 196}, {86, 192}, {76, 192}, {64, 184}, {52, 180}, {40, 172}, {36, 160}, {28, 152},
    {24, 144},  {20, 136}, {16, 128}, {16, 116}, {16, 108}, {20, 96},  {24, 84},  {28, 72},
    {32, 64},   {40, 56},  {48, 44},  {56, 36},  {60, 28},  {72, 20},  {84, 12},  {96, 8}};

// `large` indexes FaceIconSpriteTable; -1 means no face and must be tested before indexing.
struct FaceEntry {
    std::int8_t large, small;
};
// Characters 0..13 and 43; the rest have no face.
constexpr FaceEntry kFaces[14] = {{13, 0},  {-1, -1}, {14, 1},  {15, 2},  {16, 3},  {17, 4},  {18, 5},
                                  {19, 6},  {20, 7},  {21, 8},  {-1, -1}, {22, 9},  {23, 10}, {24, 11}};

FaceEntry FaceOf(std::int32_t characterId) {
    if (characterId == 43) return {25, 12};
    if (characterId >= 0 && characterId < 14) return kFaces[characterId];
    return {-1, -1};
}

// (max - 10) / 989 within 0..1: the gauge grows with the maximum up to 999.
float LengthFactor(std::uint32_t max) {
    // Widened to 64 bits so that a maximum below 10 goes negative and clamps to 0 instead of
    // wrapping to a huge unsigned number. A maximum of 505 gives 495 / 989, about 0.5.
    const std::int64_t over = std::clamp<std::int64_t>(static_cast<std::int64_t>(max) - 10, 0, 989);
    return static_cast<float>(over) / 989.0f;
}

// The lowest four digits, right-aligned to end at `right`, 18 apart.
void LayoutGaugeValue(CPrimSprt digits[4], std::uint32_t value, float right, float top, Rgba8 colour) {
    HideSprites(digits, 4);
    std::uint8_t split[8];
    const std::uint32_t n = SplitDecimalDigits(split, 4, value);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Places count back from the last digit: with n = 3 and right = 100 the cells start at 40,
        // 58 and 76, and the last ends at 100. Cells are 24 wide, so neighbours overlap by 6.
        const float x = right - 24.0f - 18.0f * static_cast<float>(n - 1 - i);
        SetDigitStripSprite(digits[i], 6, GetSmallDigitCell(split[i]), {x, top}, {24.0f, 36.0f}, colour);
    }
}

void HideOrb(SpecialOrbPrims& orb) {
    orb.empty.SetHidden(true);
    orb.filled.SetHidden(true);
    orb.blink.SetHidden(true);
    for (CPrimQuad& q : orb.fans.segments) q.SetHidden(true);
}

void HideBurstRing(BurstRingPrims& ring) {
    ring.base.SetHidden(true);
    HideSprites(ring.segments, 24);
    ring.star.SetHidden(true);
}

} // namespace

// For helpers that take signed values: a plain cast would make anything above 0x7FFFFFFF negative.
std::int32_t ClampToInt32(std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); }

std::int32_t GetLargeFace(std::int32_t characterId) { return FaceOf(characterId).large; }
std::int32_t GetSmallFace(std::int32_t characterId) { return FaceOf(characterId).small; }

// Each ring is a circular list of eight entries: a start of 6 reads 6, 7, 0 and on to 5, and the
// first id that is not negative wins. A negative start means an empty ring. Both that and eight
// unused entries give -1.
std::int32_t FirstStatusOfRing(const UnitStatusRecord& view, std::uint32_t ring) {
    const std::int32_t start = view.ringStart[ring];
    if (start < 0) return -1;
    for (std::int32_t k = 0; k < 8; ++k) {
        const std::int32_t id = view.statusRing[ring][(start + k) % 8];
        if (id >= 0) return id;
    }
    return -1;
}

// Cross-fades from the orb to the burst ring as burstFlash rises. It sets only the alpha and
// visibility of the orb's sprites, so the orb must be laid out before the call.
void LayoutBurstRing(BurstRingPrims& ring, SpecialOrbPrims& orb, PrimVec2 position, float burstRatio,
                     std::uint32_t burstFlash) {
    // The orb is opaque up to 8, then fades over 20 steps: 18 gives 127 and 28 gives 0. The ring
    // takes the remainder, so the two alphas add up to 255.
    const std::uint32_t a = burstFlash < 8 ? 255 : burstFlash < 28 ? (28 - burstFlash) * 255 / 20 : 0;
    const std::uint8_t shown = static_cast<std::uint8_t>(a), ringAlpha = static_cast<std::uint8_t>(255 - a);
    orb.empty.color.a = shown;
    orb.filled.color.a = shown;
    orb.empty.SetHidden(false);
    orb.filled.SetHidden(false);
    ring.base.SetSpriteAt(&GetHudSheetSprite(61), HudSheet, position);
    ring.base.color.a = ringAlpha;
    ring.base.SetHidden(false);
    // A NaN or negative ratio shows no segment; anything from 24/25 up shows all.
    const float r = std::isnan(burstRatio) ? 0.0f : std::clamp(burstRatio, 0.0f, 1.0f);
    // A ratio of 0.5 gives 12.5, cut to 12 segments. Scaling by 25 rather than 24 completes the
    // ring at 0.96 instead of only at exactly 1.0.
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(r * 25.0f), 24);
    for (std::uint32_t k = 0; k < 24; ++k) {
        CPrimSprt& s = ring.segments[k];
        if (k >= n) {
            s.SetHidden(true);
            continue;
        }
        s.SetSpriteAt(&GetHudSheetSprite(static_cast<std::int32_t>(63 + k)), HudSheet,
                      {position.x + kBurstSegmentOffsets[k][0], position.y + kBurstSegmentOffsets[k][1]});
        s.color.a = ringAlpha;
        s.SetHidden(false);
    }
    LayoutSpinningStar(ring.star, burstFlash, position);
}

void LayoutLeaderPanel(LeaderPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position, bool noGauge) {
    const float x = position.x, y = position.y;
    block.frame.SetSpriteAt(&HudGaugeSpriteDef(8), HudGaugeSheet, {x + 48.0f, y + 44.0f});
    block.frame.SetHidden(false);
    const std::int32_t face = GetLargeFace(view.characterId);
    if (face >= 0 && FaceIconSheet) {
        block.face.SetSpriteAt(&FaceIconSpriteTable()[face], FaceIconSheet, {x + 48.0f, y + 28.0f});
        block.face.SetHidden(false);
    } else {
        block.face.SetHidden(true);
    }

    // Clears the badge and the four sprites stored after it, so those five must stay adjacent.
    // Only the full-gauge case below lays the bonus out again.
    HideSprites(&block.bonus.badge, 5);
    // Three exclusive states: no gauge, a filling gauge, or a full one with its burst ring. The
    // burstRatio test is negated so that NaN, like a negative ratio, falls to the filling gauge.
    if (noGauge) {
        HideOrb(block.gauge.orb);
        block.gauge.fullGlow.SetHidden(true);
        HideBurstRing(block.ring);
    } else if (view.gaugeLevel < view.gaugeLevelMax || !(view.burstRatio >= 0.0f)) {
        LayoutSpecialGauge(block.gauge, position, view.gaugeProgress, view.frame, view.gaugeBlink, 135.0f);
        HideBurstRing(block.ring);
    } else {
        HideOrb(block.gauge.orb);
        block.gauge.fullGlow.SetHidden(true);
        // The level is floored at 0 before the cast, since a negative one would become a huge
        // unsigned number.
        LayoutBonusPop(block.bonus, {x + 144.0f, y + 192.0f},
                       static_cast<std::uint32_t>(std::max(view.gaugeLevel, 0)), view.burstFlash);
        LayoutSpecialOrb(block.gauge.orb, position, 135.0f, 1.0f, -1);
        LayoutBurstRing(block.ring, block.gauge.orb, position, view.burstRatio, view.burstFlash);
    }

    LayoutLargeGauge(block.hp, view.hpFill, ClampToInt32(view.hp), view.hpTrail, LengthFactor(view.hpMax),
                     {x + 188.0f, y + 128.0f}, view.frame);
    LayoutSecondGauge(block.mp, view.mpFill, view.mpTrail, LengthFactor(view.mpMax), {x + 168.0f, y + 172.0f});

    const std::int32_t c = GetHpTextColor(view.hpFill, ClampToInt32(view.hp));
    const Rgba8 textColour = GetTextColor(static_cast<std::uint32_t>(c));
    // Hidden before the drawer is asked for, so without a drawer the name is blank rather than
    // left from the last call.
    HideSprites(block.name, 10);
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float at[2] = {x + 216.0f, y + 68.0f}, glyph[2] = {32.0f, 32.0f};
        drawer->Begin(at, glyph, c, 15);
        drawer->outlineMode = 3;
        drawer->Draw(block.name, view.name ? view.name : "", 10, true);
    }

    SetCommonSpriteAt(block.levelLabel, 71, x + 212.0f, y + 100.0f);
    // Replaces the right and bottom edges, which makes the label 52 by 40 whatever its
    // definition's size.
    block.levelLabel.rect[2] = x + 264.0f;
    block.levelLabel.rect[3] = y + 140.0f;
    block.levelLabel.color = textColour;
    const float levelAt[2] = {x + 252.0f, y + 100.0f};
    const SDigitStyle levelStyle{{36.0f, 40.0f}, 20.0f, static_cast<std::uint32_t>(c), kUIPaletteSize, false};
    DrawDigitSprites(block.level, 2, ClampToInt32(view.level), levelAt, levelStyle);

    // Valid only after the bars are laid out above; label and digits then follow the right edge
    // wherever the bar's length puts it.
    const float hpRight = block.hp.frame.rect[2], hpTop = block.hp.frame.rect[1];
    SetDigitStripSprite(block.hpLabel, 6, GetSmallDigitCell(12), {hpRight - 68.0f, hpTop + 16.0f}, {48.0f, 36.0f}, textColour);
    // Keeps the lowest four digits, one for each sprite: 12345 shows as 2345.
    LayoutGaugeValue(block.hpDigits, view.hp % 10000, hpRight + 28.0f, hpTop + 16.0f, textColour);
    const float mpRight = block.mp.frame.rect[2], mpTop = block.mp.frame.rect[1];
    const Rgba8 white{255, 255, 255, 255};
    SetDigitStripSprite(block.mpLabel, 6, GetSmallDigitCell(14), {mpRight - 66.0f, mpTop + 8.0f}, {48.0f, 36.0f}, white);
    LayoutGaugeValue(block.mpDigits, view.mp % 10000, mpRight + 30.0f, mpTop + 8.0f, white);

    // Block order holds rings 1, 2 and 0; their places on screen run 0, 1, 2.
    constexpr std::uint32_t kRingOfSlot[3] = {1, 2, 0};
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        const std::uint32_t ring = kRingOfSlot[slot];
        const std::int32_t id = FirstStatusOfRing(view, ring);
        CPrimSprt& icon = block.status[slot];
        // Only ids 0 to 6 have an icon here, HUD sprites 17 to 23. The place follows the ring and
        // not the slot: slot 0 holds ring 1 and lands at x + 460.
        if (id < 0 || id > 6) {
            icon.SetHidden(true);
            continue;
        }
        icon.SetSpriteRect(&GetHudSheetSprite(17 + id), HudSheet, {x + 412.0f + 48.0f * static_cast<float>(ring), y + 88.0f},
                           {48.0f, 48.0f});
        icon.SetHidden(false);
    }
}
