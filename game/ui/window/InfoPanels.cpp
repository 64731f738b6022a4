/*
 * Lays out the panels that show amounts, counts, bonuses, rates, a slider and loading progress, in
 * structures the caller owns. A setup function places its bars and icons, limits or formats the
 * value, then writes the text into fixed glyph arrays through the shared text drawer. Each text
 * needs Begin first, then the alignment, then Draw. Without a drawer the glyphs that go through
 * BeginText are hidden while the bars still appear. Nothing is remembered here between calls, so a
 * changed value shows after the next setup call.
 */
#include "game/ui/window/InfoPanels.h"

#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/SpriteSheet.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/text/TextHelpers.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "source/system/Formatter.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Row numbers for GetGameText, so units, signs and the decimal mark come from the game's texts and
// are not fixed in the code.
constexpr std::uint32_t kGoldUnit = 2807, kMedalUnit = 2808, kPiecesUnit = 2809, kPercentUnit = 2830;
constexpr std::uint32_t kPlusText = 2872, kMinusText = 2873, kDecimalText = 2898;
constexpr float kTwoPi = 6.28318530718f;

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::min(std::max(v, lo), hi); }

// Begins a text at a position; false (the glyphs hidden) without a drawer.
CTextDrawer* BeginText(CPrimSprt* glyphs, std::uint32_t slots, float x, float y, float w, float h, std::int32_t colour,
                       std::int32_t outline = 15) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) {
        HideSprites(glyphs, slots);
        return nullptr;
    }
    const float at[2] = {x, y}, size[2] = {w, h};
    drawer->Begin(at, size, colour, outline);
    return drawer;
}

// The amount and its unit right-aligned at (x, y): numbers 20 x 32, units 24 x 24.
void DrawAmount(CPrimSprt* glyphs, std::uint32_t slots, std::int32_t value, CPrimSprt* unit, std::uint32_t unitRow,
                float x, float y, std::int32_t digits = 1) {
    const char* unitText = GetGameText(unitRow);
    const SNumberLayout layout{{x, y}, {20.0f, 32.0f}, {24.0f, 24.0f}, 14, false};
    // A unit text longer than the array is cut to its slots. The whole array is hidden first, so a
    // shorter unit leaves no glyphs of an earlier one behind.
    const std::uint32_t unitSlots = std::min(UnitGlyphCount(unitText), kUnitGlyphSlots);
    HideSprites(unit, kUnitGlyphSlots);
    DrawNumberWithUnit(glyphs, slots, value, digits, unit, unitSlots, unitText, layout);
}

// The icon sits at pos and the bar 16 lower. Amounts are limited to 0..most: -5 shows as 0, and
// 1200000 in the gold box as 999999.
void SetupAmountBox(SAmountBox& box, const float pos[2], std::int32_t amount, std::int32_t icon, std::int32_t most,
                    std::uint32_t slots, std::uint32_t unitRow) {
    const float barAt[2] = {pos[0], pos[1] + 16.0f};
    box.bar.SetFrame(barAt, 352.0f, 7, 2, 1.0f);
    SetCommonSpriteAt(box.icon, icon, pos[0] + 8.0f, pos[1]);
    // Hides the full array, because the medal box draws with 3 of its 21 slots and the rest would
    // otherwise keep their former state.
    HideSprites(box.amount, 21);
    DrawAmount(box.amount, slots, Clamp(amount, 0, most), box.unit, unitRow, pos[0] + 268.0f, pos[1] + 28.0f);
}

Rgba8 WithAlpha(Rgba8 c, std::uint8_t a) {
    c.a = a;
    return c;
}

} // namespace

void SetupGoldBox(SAmountBox& box, const float pos[2], std::int32_t amount) {
    SetupAmountBox(box, pos, amount, 156, 999999, 21, kGoldUnit);
}

void SetupMedalBox(SAmountBox& box, const float pos[2], std::int32_t amount) {
    SetupAmountBox(box, pos, amount, 189, 999, 3, kMedalUnit);
}

void SetupPercentBox(SPercentBox& box, const float pos[2], std::int32_t value) {
    const float barAt[2] = {pos[0], pos[1] + 16.0f};
    box.bar.SetFrame(barAt, 352.0f, 7, 2, 1.0f);
    if (CTextDrawer* drawer = BeginText(box.label, SPercentBox::kLabelGlyphs, pos[0] + 64.0f, pos[1] + 28.0f, 32.0f,
                                        32.0f, 25)) {
        drawer->Draw(box.label, GetGameText(3001), SPercentBox::kLabelGlyphs);
    }
    // The limit of 100 also keeps the number within its 3 slots.
    DrawAmount(box.value, 3, Clamp(value, 0, 100), box.unit, kPercentUnit, pos[0] + 268.0f, pos[1] + 28.0f);
}

// pos is the right end of the box here, unlike in SetupPercentBox. Latin-script languages get a
// bar as long as its text, with the number inside the label.
void SetupPercentLabelBox(SPercentBox& box, const float pos[2], std::int32_t value) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!IsLatinScriptLanguage() || !drawer) {
        // The ordinary box is 352 wide and starts at its left end, so it is moved left by that
        // much to finish at pos as well.
        const float at[2] = {pos[0] - 352.0f, pos[1]};
        SetupPercentBox(box, at, value);
        return;
    }
    char label[CTextDrawer::kWorkBytes];
    label[0] = '\0';
    AppendBoundedText(label, sizeof label, GetGameText(3001));
    TagParams params;
    params.Clear();
    // The value goes in as a tag parameter of the label text. Tags must be expanded before
    // measuring, or the bar would be sized for the text without its number.
    params.counts[1] = Clamp(value, 0, 100);
    drawer->PreprocessTags(label, sizeof label, &params);
    const float glyph[2] = {32.0f, 32.0f};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(label, glyph, 0.0f, extent, 1920.0f, true);
    // Leaves 64 on either side of the text. A label 272 wide gives a bar of 400 from pos - 400,
    // with the text running from pos - 336 to pos - 64.
    const float length = extent[0] + 128.0f;
    const float barAt[2] = {pos[0] - length, pos[1] + 16.0f};
    box.bar.SetFrame(barAt, length, 7, 2, 1.0f);
    const float at[2] = {pos[0] - length + 64.0f, pos[1] + 28.0f};
    drawer->Begin(at, glyph, 25, 15);
    drawer->Draw(box.label, label, SPercentBox::kLabelGlyphs, false, 0.0f, 0.0f, true);
    // The label already contains the number, so the separate value and unit are hidden in case an
    // earlier call used them.
    HideSprites(box.value, 3);
    HideSprites(box.unit, kUnitGlyphSlots);
}

void SetupHeldCountPanel(SHeldCountPanel& panel, const float pos[2], std::int32_t count) {
    panel.bar.SetFrame(pos, 436.0f, 7, 2, 1.0f);
    if (CTextDrawer* drawer = BeginText(panel.label, 27, pos[0] + 68.0f, pos[1] + 12.0f, 32.0f, 32.0f, 25)) {
        drawer->Draw(panel.label, GetGameText(2858), 27);
    }
    char text[64];
    const bool chinese = IsTraditionalChinese();
    // %w is given an unsigned value, so a negative count is raised to 0 first; -1 would otherwise
    // turn into 4294967295. The other branch passes the signed count as it is.
    if (chinese) FormatString(text, sizeof text, "%w%s", static_cast<std::uint32_t>(std::max(count, 0)), GetGameText(kPiecesUnit));
    else FormatString(text, sizeof text, "%d%s", count, GetGameText(kPiecesUnit));
    if (CTextDrawer* drawer = BeginText(panel.count, 13, pos[0] + 368.0f, pos[1] + 12.0f, 32.0f, 32.0f, 14)) {
        drawer->align = 2;
        drawer->Draw(panel.count, text, 13);
    }
}

void SetupCountPanel(SCountPanel& panel, const float pos[2], std::int32_t quantity, std::int32_t total,
                     std::int32_t editDigit, std::uint32_t counter) {
    const float x = pos[0], y = pos[1];
    const bool latin = IsLatinScriptLanguage();
    const bool chinese = IsTraditionalChinese();
    const float boxSize[2] = {320.0f, 224.0f};
    panel.box.SetFrame(pos, boxSize, 40, 0, 1.0f);
    const float upperBar[2] = {x, y + 48.0f}, lowerBar[2] = {x, y + 164.0f};
    panel.bars[0].SetFrame(upperBar, 320.0f, 29, 10, 1.0f);
    panel.bars[1].SetFrame(lowerBar, 320.0f, 29, 10, 1.0f);
    if (CTextDrawer* drawer = BeginText(panel.title, 36, x + 16.0f, y + 16.0f, 32.0f, 32.0f, 14)) {
        drawer->Draw(panel.title, GetGameText(3777), 36);
    }
    if (CTextDrawer* drawer =
            BeginText(panel.label, 18, latin ? x + 132.0f : x + 66.0f, y + 176.0f, 32.0f, 32.0f, 14)) {
        if (latin) drawer->align = 2;
        drawer->Draw(panel.label, GetGameText(2878), 18, false, latin ? 116.0f : 0.0f);
    }
    // The quantity as two digits, zero-padded, its unit after it.
    const float digitW = chinese ? 32.0f : 20.0f;
    const char* unitText = GetGameText(kPiecesUnit);
    const SNumberLayout quantityLayout{{latin ? x + 185.0f : x + 208.0f, y + 96.0f}, {digitW, 32.0f}, {24.0f, 24.0f},
                                       14, false};
    char digits[32];
    // The value is limited to 0..99 because the field has two digits: 7 is shown as 07 and 120 as
    // 99.
    FormatPaddedWideNumber(digits, sizeof digits, static_cast<std::uint32_t>(Clamp(quantity, 0, 99)), 2, true);
    HideSprites(panel.quantityUnit, kUnitGlyphSlots);
    if (CTextDrawer* drawer = BeginText(panel.quantity, 6, quantityLayout.pos[0], quantityLayout.pos[1], digitW, 32.0f,
                                        14)) {
        // The digits end at this x and the unit starts from the same x, so they meet there
        // whatever the digit width.
        drawer->align = 2;
        drawer->Draw(panel.quantity, digits, 6);
        // Moves the 24-high unit down by 8, so its bottom lines up with that of the 32-high
        // digits.
        const float unitAt[2] = {quantityLayout.pos[0], quantityLayout.pos[1] + 32.0f - 24.0f};
        const float unitSize[2] = {24.0f, 24.0f};
        drawer->Begin(unitAt, unitSize, 14, 15);
        drawer->Draw(panel.quantityUnit, unitText, std::min(UnitGlyphCount(unitText), kUnitGlyphSlots), true);
    }
    HideSprites(panel.total, 21);
    DrawAmount(panel.total, 21, Clamp(total, 0, 999999), panel.totalUnit, kGoldUnit, x + 272.0f, y + 176.0f);
    // Digit 0 is the units and 1 the tens: the arrows move left by one digit width, 20 or 32, for
    // the tens. Other values are brought to the nearer of the two.
    const float e = static_cast<float>(Clamp(editDigit, 0, 1));
    const float arrowX = !chinese ? x + 156.0f - 20.0f * e : x + 140.0f - 32.0f * e;
    const float upAt[2] = {arrowX, y + 68.0f}, downAt[2] = {arrowX, y + 128.0f};
    const float upward[2] = {0.0f, -9.0f}, downward[2] = {0.0f, 9.0f};
    SetupBobbingSprite(panel.arrows[0], upAt, counter, 3, upward);
    SetupBobbingSprite(panel.arrows[1], downAt, counter, 0, downward);
}

// Formats in two passes: the first builds a pattern such as %s%w from the chosen number code, the
// second fills it in. out must hold 32 bytes, the size given to the formatter.
void FormatBonusValue(char out[32], std::int32_t amount, float percent, bool isAmount) {
    // Korean bonus lines keep plain digits; the others take the full-width ones.
    const bool plain = IsKoreanLanguage();
    const char* number = plain ? "%d" : "%w";
    char format[32];
    if (isAmount) {
        // Widened to 64 bits before the sign is dropped, since the lowest 32-bit value has no
        // positive counterpart in 32 bits. Its magnitude, 2147483648, still fits the unsigned
        // argument.
        const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(amount));
        FormatString(format, sizeof format, "%%s%s", number);
        FormatString(out, 32, format, GetGameText(amount >= 0 ? kPlusText : kMinusText),
                     static_cast<std::uint32_t>(magnitude));
        return;
    }
    // Beyond any shown bonus (or not a number) the value would not convert.
    const float magnitude = std::isfinite(percent) ? std::fmin(std::fabs(percent), 999999.0f) : 0.0f;
    const std::int64_t whole = static_cast<std::int64_t>(magnitude);
    // Tenths are cut, not rounded: 12.59 gives 125 - 120 = 5 and shows as 12.5.
    const std::int64_t tenths = static_cast<std::int64_t>(10.0f * magnitude) - 10 * whole;
    // Zero, and values of 100 or more, get no sign; a negative one always gets the minus. A NaN
    // fails each comparison, so it shows as an unsigned 0.0.
    const char* sign = percent < 0.0f ? GetGameText(kMinusText) : percent > 0.0f && percent < 100.0f ? GetGameText(kPlusText) : "";
    FormatString(format, sizeof format, "%%s%s%%s%s%%s", number, number);
    FormatString(out, 32, format, sign, static_cast<std::uint32_t>(std::min<std::int64_t>(whole, 0xFFFFFFFF)),
                 GetGameText(kDecimalText), static_cast<std::uint32_t>(tenths), GetGameText(kPercentUnit));
}

// The two boxes meet at x + 424. A type outside 0..99 leaves both frames visible but empty,
// because the glyphs are hidden before the early return.
void SetupBonusLine(SBonusLine& line, const float pos[2], std::int32_t bonusType, std::int32_t amount, float percent,
                    bool isAmount) {
    const float x = pos[0], y = pos[1];
    const float nameBox[2] = {424.0f, 56.0f}, valueBox[2] = {210.0f, 56.0f}, valueAt[2] = {x + 424.0f, y};
    line.boxes[0].SetFrame(pos, nameBox, 64, 12, 1.0f);
    line.boxes[1].SetFrame(valueAt, valueBox, 64, 12, 1.0f);
    HideSprites(line.name, 135);
    HideSprites(line.value, 72);
    if (bonusType < 0 || bonusType > 99) return;
    if (CTextDrawer* drawer = BeginText(line.name, 135, x + 20.0f, y + 12.0f, 32.0f, 32.0f, 14)) {
        const char* name = GetBonusName(bonusType);
        drawer->Draw(line.name, name ? name : "", 135, false, 384.0f);
    }
    char value[32];
    FormatBonusValue(value, amount, percent, isAmount);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) return;
    const bool latin = IsLatinScriptLanguage();
    const float glyph[2] = {latin ? 20.0f : 28.0f, 28.0f};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(value, glyph, 0.0f, extent, 1920.0f);
    // x + 529 is the middle of the 210-wide value box, where the centred text goes. Latin text is
    // right-aligned instead, 18 further right for percentages than for amounts.
    const float at[2] = {latin ? (isAmount ? x + 561.0f : x + 579.0f) : x + 529.0f, y + 14.0f};
    drawer->Begin(at, glyph, 14, 15);
    drawer->align = latin ? 2 : 1;
    drawer->Draw(line.value, value, 72, false, extent[0]);
}

void SetupCollectionRate(SCollectionRate& display, const float pos[2], std::int32_t category, std::int32_t percent,
                         bool selected) {
    // Categories 0..5 take sprites 251..256; a category outside that range falls back to the
    // first.
    const std::int32_t icon = 251 + (category >= 0 && category <= 5 ? category : 0);
    SetCommonSpriteAt(display.icon, icon, pos[0], pos[1]);
    display.icon.SetPixelShader(selected ? 10 : 9);
    SetCommonSpriteAt(display.glow, icon, pos[0], pos[1]);
    display.glow.SetBlendMode(1);
    display.glow.SetPixelShader(10);
    display.glow.color = GetUIColor(47);
    // Must follow SetCommonSpriteAt, which makes the sprite visible each time.
    display.glow.SetHidden(!selected);
    const std::int32_t rate = Clamp(percent, 0, 100);
    const Rgba8 colour = rate == 100 ? GetUIColor(4) : Rgba8{255, 255, 255, 255};
    const std::int32_t n = rate >= 100 ? 3 : rate >= 10 ? 2 : 1;
    // Room for three digits and the terminator, which is enough because the rate has already been
    // limited to 100.
    char text[4];
    FormatString(text, sizeof text, "%d", rate);
    for (std::int32_t i = 0; i < 3; ++i) {
        CPrimSprt& digit = display.digits[i];
        if (i >= n) {
            digit.SetHidden(true);
            continue;
        }
        // Right-aligns the digits in three columns 20 apart: 7 goes to pos + 60, 42 to pos + 40
        // and + 60, and 100 starts at pos + 20.
        SetDigitCell(digit, text[i] - '0', pos[0] + 20.0f + 20.0f * static_cast<float>(3 - n + i), pos[1] + 114.0f, 36.0f,
                     40.0f);
        digit.color = colour;
    }
    SetDigitCell(display.percent, 12, pos[0] + 84.0f, pos[1] + 114.0f, 36.0f, 40.0f);
}

// current is not limited here, so the caller keeps it between the bounds; outside them the knob
// leaves the row of ticks and no tick is picked out.
void SetupSlider(SSlider& slider, const float pos[2], float width, std::int32_t minimum, std::int32_t maximum,
                 std::int32_t current, bool alternateKnob) {
    const float x = pos[0], y = pos[1];
    slider.bar.SetFrame(pos, width, 30, 8, 1.0f);
    // Equal bounds (or reversed ones) leave one tick and no spacing to divide by.
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    // Cut to whole pixels: a width of 216 with bounds 0 and 10 gives 200 / 10 = 20 between ticks,
    // while a width of 220 also gives 20 and leaves the remainder at the right.
    const float spacing = span > 0 ? std::trunc((width - 16.0f) / static_cast<float>(span)) : 0.0f;
    const std::int64_t ticks = std::min<std::int64_t>(span > 0 ? span + 1 : 1, SSlider::kTicks);
    const SpriteDef& row = GetCommonSpriteDef(143);
    const float cellW = static_cast<float>(row.w) / 11.0f;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(SSlider::kTicks); ++i) {
        CPrimSprt& tick = slider.ticks[i];
        if (i >= ticks) {
            tick.SetHidden(true);
            continue;
        }
        const std::int64_t n = minimum + i;
        // The sprite is a row of 11 cells, and the second remainder keeps negative numbers inside
        // it: -1 takes cell 10, 12 takes cell 1.
        const std::int64_t cell = ((n % 11) + 11) % 11;
        tick.SetSprite(&row, CommonSheet);
        const Ui::STexRect cellUv = Ui::SubRect(row, {cellW * static_cast<float>(cell), 0.0f}, {cellW, static_cast<float>(row.h)});
        // Narrows the sprite to one cell horizontally; the vertical coordinates stay as SetSprite
        // left them.
        tick.uv[0] = cellUv.u0;
        tick.uv[2] = cellUv.u1;
        tick.rect[0] = x + static_cast<float>(i) * spacing;
        tick.rect[1] = y - 28.0f;
        tick.rect[2] = tick.rect[0] + cellW;
        tick.rect[3] = tick.rect[1] + row.h;
        if (n == current) {
            tick.SetOutlineMode(2);
            tick.color = GetTextColor(21);
            tick.outlineColor = GetTextColor(22);
        } else {
            // Outline and colour are put back because this tick may have been the current one in
            // an earlier call.
            tick.SetOutlineMode(0);
            tick.color = Rgba8{255, 255, 255, 255};
        }
        tick.SetHidden(false);
    }
    const float offset = static_cast<float>(static_cast<std::int64_t>(current) - minimum) * spacing;
    SetCommonSpriteAt(slider.knob, alternateKnob ? 39 : 38, x - 8.0f + offset, y - 12.0f);
}

void SetupLoadingBar(SLoadingBar& bar, const float pos[2], float progress, float seconds, float alpha) {
    const float x = pos[0], y = pos[1];
    // fmax takes a number over NaN: a NaN progress or alpha counts as 0.
    const float p = std::fmin(1.0f, std::fmax(0.0f, progress));
    const std::uint8_t a = static_cast<std::uint8_t>(std::fmin(1.0f, std::fmax(0.0f, alpha)) * 255.0f);
    // Bounded before the conversion to an integer, which is undefined for infinities, NaN and
    // values out of range.
    const float time = std::isfinite(seconds) ? std::fmin(std::fmax(seconds, 0.0f), 1.0e9f) : 0.0f;
    const std::int64_t frame = static_cast<std::int64_t>(time * 60.0f);
    const Rgba8 white{255, 255, 255, a};

    const float frameSize[2] = {888.0f, 120.0f}, fillAt[2] = {x + 106.0f, y + 42.0f}, fillSize[2] = {746.0f, 28.0f};
    bar.frame.SetFrameRect(141, 14, pos, frameSize);
    bar.frame.color = white;
    bar.fill.SetFrameRect(140, 13, fillAt, fillSize);
    bar.fill.color = white;

    // The first mask ends at x + 110, just inside the fill's left end. The second begins where the
    // progress stops: x + 106 when empty, x + 479 at half and x + 852 when full.
    const float maskLeft[2] = {x - 1810.0f, x + 106.0f + 746.0f * p};
    for (int i = 0; i < 2; ++i) {
        CPrimQuad& mask = bar.masks[i];
        mask.texture = nullptr;
        mask.SetPixelShader(kPixelShaderColor);
        mask.SetBlendMode(11);
        const float l = maskLeft[i], t = y + 42.0f, r = l + 1920.0f, b = t + 120.0f;
        // Corner order is upper left, upper right, lower left, lower right.
        const float corners[8] = {l, t, r, t, l, b, r, b};
        for (int k = 0; k < 8; ++k) mask.corners[k] = corners[k];
        for (Rgba8& c : mask.colors) c = white;
        mask.SetHidden(false);
    }

    // The light sweeps across once a second, bright for the first half.
    const std::int64_t sweep = frame % 60;
    // The fade takes the second half: frame 45 gives 0.5 and frame 59 about 0.03. The light moves
    // 32 pixels a frame.
    const float lightAlpha = sweep < 30 ? 1.0f : 1.0f - static_cast<float>(sweep - 30) / 30.0f;
    SetCommonSpriteAt(bar.light, 131, x + 1920.0f * static_cast<float>(sweep) / 60.0f, y);
    bar.light.color = WithAlpha(white, static_cast<std::uint8_t>(static_cast<float>(a) * lightAlpha));
    // Frame 0 is the jump back to the left end, where the light is hidden. This has to come after
    // SetCommonSpriteAt, which shows the sprite.
    bar.light.SetHidden(sweep == 0);

    static constexpr std::int32_t kCogs[3] = {128, 129, 130};
    static constexpr float kCogAt[3][2] = {{8.0f, 8.0f}, {68.0f, 64.0f}, {92.0f, 52.0f}};
    static constexpr float kTurnFrames[3] = {360.0f, 225.0f, 180.0f};
    static constexpr float kDirection[3] = {-1.0f, 1.0f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        CPrimQuad& cog = bar.cogs[i];
        const SpriteDef& def = GetCommonSpriteDef(kCogs[i]);
        cog.SetSpriteRect(&def, CommonSheet, {x + kCogAt[i][0], y + kCogAt[i][1]},
                          {static_cast<float>(def.w) * 0.5f, static_cast<float>(def.h) * 0.5f});
        // The angle is worked out afresh from the time and applied to an upright sprite, so no
        // error builds up from call to call. At frame 90 the first cog has made a quarter turn, in
        // the negative direction.
        const float turns = std::fmod(static_cast<float>(frame), kTurnFrames[i]) / kTurnFrames[i];
        cog.RotateAboutCentre(kDirection[i] * kTwoPi * turns);
        for (Rgba8& c : cog.colors) c = white;
        cog.SetHidden(false);
    }

    // Eight pictures a second, each for 7.5 frames: frame 20 gives picture 2, so sprite 134, and
    // frame 59 gives picture 7.
    const std::int32_t picture = static_cast<std::int32_t>(static_cast<float>(frame % 60) / 7.5f) % 8;
    SetCommonSpriteAt(bar.animation, 132 + picture, x + 26.0f, y + 26.0f);
    bar.animation.color = white;
}
