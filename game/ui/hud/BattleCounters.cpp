/*
 * Lays out small battle counters from plain values into sprites the caller owns, without adding
 * them to a draw list. Numbers are clamped to the places available, split with the leading digit
 * first, and the gold and combo digits are placed so that the last one stays put as the number
 * grows. Nothing is kept between calls.
 */
#include "game/ui/hud/BattleCounters.h"

#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/ui/hud/HudNumbers.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/NumberDisplays.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kGlowBlend = 1;
constexpr std::uint32_t kCaptionOptionByte = 26;

// Character 0..13 to its HUD definition; -1 for none.
constexpr std::int8_t kMapIcons[14] = {87, -1, 88, 89, 90, 91, 92, 93, 94, 95, -1, 96, 97, 98};

} // namespace

void LayoutGoldCounter(GoldCounterPrims& block, PrimVec2 position, std::uint32_t amount) {
    const float x = position.x, y = position.y;
    std::uint8_t split[8];
    const std::uint32_t n = SplitDecimalDigits(split, 6, std::min<std::uint32_t>(amount, 999999));
    const SpriteDef& bar = HudGaugeSpriteDef(13);
    block.bar.SetSpriteRect(&bar, HudGaugeSheet, {x + 4.0f, y + 21.0f}, {184.0f, 24.0f});
    ApplyThreeSliceStyle(block.bar, 32, bar);
    block.bar.SetHidden(false);
    block.icon.SetSpriteRect(&HudGaugeSpriteDef(12), HudGaugeSheet, {x, y}, {60.0f, 48.0f});
    block.icon.SetHidden(false);
    // Hidden first, as the loop below sets only n of the six and a shorter number would leave old
    // digits standing.
    HideSprites(block.digits, 6);
    const Rgba8 colour = GetUIColor(48);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Six places 18 apart start at x + 56, and the unused ones on the left are skipped: 1234
        // has n = 4, so its digits stand at x + 92, 110, 128 and 146, with the unit at x + 166.
        const float at = x + 56.0f + 18.0f * static_cast<float>(6 - n) + 18.0f * static_cast<float>(i);
        SetDigitStripSprite(block.digits[i], 6, GetSmallDigitCell(split[i]), {at, y + 8.0f}, {24.0f, 36.0f}, colour);
    }
    block.unit.SetSpriteRect(&HudGaugeSpriteDef(5), HudGaugeSheet,
                             {x + 166.0f + 18.0f * static_cast<float>(n > 6 ? n - 6 : 0), y + 8.0f}, {24.0f, 36.0f});
    block.unit.color = colour;
    block.unit.SetHidden(false);
}

void LayoutComboCounter(ComboCounterPrims& block, PrimVec2 position, std::uint32_t count, float pop,
                        std::uint32_t changedDigits) {
    const float x = position.x, y = position.y;
    const Rgba8 colour = GetUIColor(67);
    block.label.SetSpriteAt(&GetHudSheetSprite(168), HudSheet, {x, y});
    block.label.color = colour;
    block.label.SetHidden(false);
    // Copied once place and colour are set, so the glow covers the label exactly; only the blend
    // mode differs.
    block.labelGlow = block.label;
    block.labelGlow.SetBlendMode(kGlowBlend);

    std::uint8_t split[8];
    const std::uint32_t n = SplitDecimalDigits(split, 3, std::min<std::uint32_t>(count, 999));
    HideSprites(block.digits, 3);
    HideSprites(block.digitGlows, 3);
    // A pop outside 0..1 (or not a number) is no pop.
    const float p = std::isfinite(pop) ? std::clamp(pop, 0.0f, 1.0f) : 0.0f;
    // A pop of 1 gives a scale of 1.5 and alpha 127, a pop of 0.5 gives 1 and 191, and a pop of 0
    // gives 0.5 and 255.
    const float k = (2.0f * p + 1.0f) / 2.0f;
    const std::uint8_t popAlpha = static_cast<std::uint8_t>(std::trunc(255.0f - 128.0f * p));
    for (std::uint32_t i = 0; i < n; ++i) {
        CPrimSprt& d = block.digits[i];
        const float left = x - 112.0f + 36.0f * static_cast<float>(3 - n) + 36.0f * static_cast<float>(i);
        SetDigitStripSprite(d, 9, GetBigDigitCell(split[i]), {left, y - 20.0f}, {54.0f, 72.0f}, colour);
        // Counts from the right: with n = 3 and changedDigits = 1 only i = 2 passes, and with 0
        // none does.
        if (i + changedDigits >= n) {
            // The middle of the 54 by 72 cell, whose top is y - 20; moving both corners about it
            // keeps the digit in place while its size changes.
            const float cx = left + 27.0f, cy = y + 16.0f;
            for (int c = 0; c < 4; c += 2) {
                d.rect[c] = cx + (d.rect[c] - cx) * k;
                d.rect[c + 1] = cy + (d.rect[c + 1] - cy) * k;
            }
            d.color.a = popAlpha;
        }
        block.digitGlows[i] = d;
        block.digitGlows[i].SetBlendMode(kGlowBlend);
    }
}

void LayoutStockBadge(StockBadgePrims& block, std::uint32_t count, PrimVec2 position) {
    const float x = position.x, y = position.y;
    block.base.SetSpriteAt(&HudGaugeSpriteDef(21), HudGaugeSheet, {x, y + 12.0f});
    block.base.SetHidden(false);
    block.caption.SetSpriteAt(&GetHudSheetSprite(164), HudSheet, {x + 4.0f, y});
    const CGameOptions* options = GetOptionSettings();
    // Without option settings the caption stays visible.
    block.caption.SetHidden(options && options->GetFlagOption(kCaptionOptionByte) != 0);
    SetDigitCell(block.times, kDigitStripTimesCell, x + 76.0f, y + 52.0f, 36.0f, 40.0f);
    // The count's setters keep it within 0..9; a wider one shows 9 rather than reading
    // past the digit cells.
    SetDigitCell(block.digit, static_cast<std::int32_t>(std::min<std::uint32_t>(count, 9)), x + 100.0f, y + 52.0f,
                 36.0f, 40.0f);
}

void LayoutCharacterMapIcon(CPrimSprt& sprite, PrimVec2 centre, std::int32_t characterId, float scale,
                            std::uint8_t alpha) {
    // Character 43 lies outside the table and has its own definition. The range is tested before
    // the lookup, so a negative or larger id ends as -1 and hides the sprite.
    const std::int32_t def = characterId == 43                                       ? 99
                             : characterId >= 0 && characterId < 14 ? kMapIcons[characterId]
                                                                                      : -1;
    if (def < 0) {
        sprite.SetHidden(true);
        return;
    }
    const SpriteDef& d = GetHudSheetSprite(def);
    sprite.SetSprite(&d, HudSheet);
    // Half of the drawn size, which is itself half the definition's size times scale: a definition
    // 80 wide at scale 1 gives hw = 20, an icon 40 wide.
    const float hw = static_cast<float>(d.w) * 0.5f * scale / 2.0f, hh = static_cast<float>(d.h) * 0.5f * scale / 2.0f;
    sprite.rect[0] = centre.x - hw;
    sprite.rect[1] = centre.y - hh;
    sprite.rect[2] = centre.x + hw;
    sprite.rect[3] = centre.y + hh;
    sprite.color = {255, 255, 255, alpha};
    sprite.SetHidden(false);
}
