/*
 * Cuts digit cells out of the gauge sheet's strips, arranges them as a timer, and draws the gold
 * and medal counters. The cell functions give origin and size as fractions of the sheet, which the
 * sprite setters turn into left, top, right and bottom edges. TimerDisplay::Layout only fills its
 * sprites and leaves queuing to the owner, while the two boxes cap their value, lay themselves out
 * and queue themselves in Draw.
 */
#include "game/ui/hud/HudNumbers.h"

#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kTimerWhitePreset = 87;

// Both halves of a timer glyph: the plain sprite and its additive copy.
void SetTimerGlyph(CPrimSprt& sprite, CPrimSprt& glow, std::uint32_t cell, float x, float y,
                   std::uint32_t colourPreset) {
    sprite.SetSprite(&HudGaugeSpriteDef(9), HudGaugeSheet);
    const DigitCellUV c = GetBigDigitCell(cell);
    sprite.uv[0] = c.u;
    sprite.uv[1] = c.v;
    sprite.uv[2] = c.u + c.w;
    sprite.uv[3] = c.v + c.h;
    // A big cell at half size: neighbours 24 apart overlap by 12.
    sprite.rect[0] = x;
    sprite.rect[1] = y;
    sprite.rect[2] = x + 36.0f;
    sprite.rect[3] = y + 48.0f;
    sprite.SetHidden(false);
    const bool coloured = colourPreset <= kTimerWhitePreset;
    sprite.color = coloured ? GetUIColor(colourPreset) : Rgba8{255, 255, 255, 255};
    // The copy takes over the cell, rectangle and colour, so it must follow them; blend mode and
    // visibility are then changed on the copy alone.
    glow = sprite;
    glow.SetBlendMode(1);
    glow.SetHidden(!coloured);
}

// The value must stay below 100, because value / 10 is used directly as a cell number and 10 or 11
// would pick a separator.
void LayoutTwoDigits(TimerDisplay::Group& group, std::uint32_t value, float x, float y, std::uint32_t colourPreset) {
    SetTimerGlyph(group.tens, group.tensGlow, value / 10, x, y, colourPreset);
    SetTimerGlyph(group.ones, group.onesGlow, value % 10, x + 24.0f, y, colourPreset);
}

// Clamping comes before the conversion because a negative float below -1 has no defined unsigned
// value.
std::uint32_t ClampTimerPart(float value, float high) {
    return static_cast<std::uint32_t>(std::clamp(value, 0.0f, high));
}

} // namespace

DigitCellUV GetSmallDigitCell(std::uint32_t cell) {
    // Cells start on a 24-wide grid whatever their width, so cell 12 runs from 288 to 336, where
    // cell 14 begins.
    const float w = cell == 12 || cell == 14 ? 48.0f : 24.0f;
    return {24.0f * static_cast<float>(cell) / 512.0f, 0.0f, w / 512.0f, 36.0f / 128.0f};
}

DigitCellUV GetBigDigitCell(std::uint32_t cell) {
    return {72.0f * static_cast<float>(cell) / 1024.0f, 0.0f, 72.0f / 1024.0f, 96.0f / 512.0f};
}

void SetDigitStripSprite(CPrimSprt& sprite, std::uint32_t def, DigitCellUV c, PrimVec2 pos, PrimVec2 size,
                         Rgba8 colour) {
    sprite.SetSprite(&HudGaugeSpriteDef(def), HudGaugeSheet);
    sprite.uv[0] = c.u;
    sprite.uv[1] = c.v;
    sprite.uv[2] = c.u + c.w;
    sprite.uv[3] = c.v + c.h;
    sprite.rect[0] = pos.x;
    sprite.rect[1] = pos.y;
    sprite.rect[2] = pos.x + size.x;
    sprite.rect[3] = pos.y + size.y;
    sprite.color = colour;
    sprite.SetHidden(false);
}

// The loop handles the tens and above, and the units digit is written after it, so zero still
// yields one digit. With maxDigits 3, the value 12345 skips its two highest digits, writes 3, 4, 5
// and returns 3.
std::uint32_t SplitDecimalDigits(std::uint8_t out[8], std::uint32_t maxDigits, std::uint32_t value) {
    std::uint32_t n = 0;
    std::uint32_t divisor = 10000000;
    for (std::uint32_t position = 8; position >= 2; --position, divisor /= 10) {
        if (position <= maxDigits && divisor <= value) out[n++] = static_cast<std::uint8_t>(value / divisor % 10);
    }
    out[n++] = static_cast<std::uint8_t>(value % 10);
    return n;
}

void TimerDisplay::Layout(PrimVec2 position, float frames, std::uint32_t colourPreset, bool noIcon) {
    const float x = position.x, y = position.y;
    // Without the icon the digits move 32 left, which puts the first one exactly at x.
    const float o = noIcon ? -32.0f : 0.0f;
    icon.SetSpriteRect(&HudGaugeSpriteDef(3), HudGaugeSheet, {x, y + 4.0f}, {48.0f, 48.0f});
    icon.SetHidden(noIcon);
    // Work in whole frames first: a NaN or a huge count would make the conversions
    // below undefined.
    const float clampedFrames = std::isnan(frames) ? 0.0f : std::clamp(frames, -1.0f, 6000000.0f);
    // 5430 frames give 90.5 seconds: 1 whole minute, 90 - 60 = 30 seconds and 50 hundredths. A
    // count of -1 shows as all zeros through the clamps below.
    const float s = clampedFrames / 60.0f;
    const float wholeMinutes = std::trunc(s / 60.0f);
    const std::uint32_t minutes = ClampTimerPart(wholeMinutes, 99.0f);
    // Seconds come from the unclamped minute count, so they keep counting past 99 minutes.
    const std::uint32_t seconds = ClampTimerPart(std::trunc(s) - 60.0f * wholeMinutes, 59.0f);
    const std::uint32_t hundredths = ClampTimerPart(std::trunc((s - std::trunc(s)) * 100.0f), 99.0f);
    LayoutTwoDigits(groups[0], minutes, x + o + 32.0f, y, colourPreset);
    LayoutTwoDigits(groups[1], seconds, x + o + 92.0f, y, colourPreset);
    LayoutTwoDigits(groups[2], hundredths, x + o + 156.0f, y, colourPreset);
    SetTimerGlyph(separator1, separator1Glow, 10, x + o + 84.0f, y, colourPreset);
    SetTimerGlyph(separator2, separator2Glow, 11, x + o + 144.0f, y, colourPreset);
}

void GoldBox::Reset() {
    position[0] = position[1] = 0.0f;
    amount = 0;
}

void GoldBox::Draw() {
    // The cap is applied while the amount is still unsigned; cast first, a very large amount could
    // turn negative and slip under it.
    SetupGoldBox(prims, position, static_cast<std::int32_t>(std::min<std::uint32_t>(amount, 999999)));
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prims);
}

void MedalBox::Reset() {
    position[0] = position[1] = 0.0f;
    count = 0;
}

void MedalBox::Draw() {
    SetupMedalBox(prims, position, static_cast<std::int32_t>(std::min<std::uint32_t>(count, 999)));
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prims);
}
