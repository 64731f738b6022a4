/*
 * Builds the animated title screen from a handful of timers. AdvanceTitleTimers moves them on by
 * the elapsed seconds, and SetupTitlePicture turns them into positions, opacities and cells,
 * rebuilding each sprite from scratch so that only the timers carry state between frames.
 * Background, twinkles, logo and prompt are cut from one sheet through a cell table chosen by
 * language; the drift, pulse and cross layers each show a whole texture from a list of their own.
 */
#include "game/ui/flow/TitleScreenArt.h"

#include "source/system/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint16_t kTs = static_cast<std::uint16_t>(kTitleSheetSize);

constexpr SpriteDef TitleCell(std::uint16_t cell, std::uint16_t x, std::uint16_t y, std::uint16_t w,
                              std::uint16_t h) {
    return SpriteDef{0, cell, x, y, w, h, kTs, kTs};
}

// Both tables: the background a 512 x 288 picture stretched over the screen, the logo
// and the prompt under it, then two rows of sixteen 32 x 32 twinkle cells (cells
// 22..37 above 6..21). The Korean and Traditional Chinese logo and prompt are
// narrower and taller, in their own places.
struct TitleCellTableData {
    SpriteDef cells[kTitleCellCount];
};

constexpr TitleCellTableData MakeTitleCells(SpriteDef logo, SpriteDef prompt) {
    TitleCellTableData t{};
    // Gives each cell its own index and a zero size first, so a cell not filled below has width 0
    // and TitleCellAt hides it.
    for (std::uint16_t i = 0; i < kTitleCellCount; ++i) t.cells[i] = TitleCell(i, 0, 0, 0, 0);
    t.cells[kTitleLogoCell] = logo;
    t.cells[kTitleBackgroundCell] = TitleCell(kTitleBackgroundCell, 0, 0, 512, 288);
    t.cells[kTitlePromptCell] = prompt;
    for (std::uint16_t i = 0; i < kTitleTwinkleFrames; ++i) {
        // Cells of 32 pixels sit 40 apart, leaving 8 between neighbours; the last one, i = 15,
        // starts at x = 600.
        const auto x = static_cast<std::uint16_t>(40 * i);
        t.cells[kTitleSecondTwinkleCell + i] = TitleCell(static_cast<std::uint16_t>(kTitleSecondTwinkleCell + i), x, 616, 32, 32);
        t.cells[kTitleFirstTwinkleCell + i] = TitleCell(static_cast<std::uint16_t>(kTitleFirstTwinkleCell + i), x, 576, 32, 32);
    }
    return t;
}

constexpr TitleCellTableData kTitleLatinCells =
    MakeTitleCells(TitleCell(kTitleLogoCell, 0, 296, 960, 200), TitleCell(kTitlePromptCell, 0, 504, 640, 64));
// This logo ends at y = 536, too close to the twinkle row at 576 for a prompt 80 high, so the
// prompt lies below both rows, which end at 648.
constexpr TitleCellTableData kTitleAsianCells =
    MakeTitleCells(TitleCell(kTitleLogoCell, 0, 296, 720, 240), TitleCell(kTitlePromptCell, 0, 656, 480, 80));

constexpr float kTitleScreenW = 1920.0f;
constexpr float kTitleScreenH = 1080.0f;

// fmod keeps the sign of its first argument, so a negative time is folded back: -1 in a cycle of
// 28 becomes 27.
float TitleWrap(float t, float cycle) {
    t = std::fmod(t, cycle);
    return t < 0.0f ? t + cycle : t;
}

// Clamped before the cast, because converting a float outside the byte's range is undefined.
std::uint8_t TitleAlpha(float a) {
    return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
}

// Stretches the first texture of the list over the rectangle, and hides the sprite when that
// texture is missing or the layer is fully faded.
void TitleLayer(CPrimSprt& s, const TextureList* textures, float x0, float y0, float x1, float y1, float alpha) {
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float rect[4] = {x0, y0, x1, y1};
    s = CPrimSprt{};
    s.SetPicture(TextureOfList(textures, 0), rect, uv, TitleAlpha(alpha));
    s.SetHidden(s.texture == nullptr || alpha <= 0.0f);
}

// Draws the cell at its own pixel size, with (x, y) passed as its position.
void TitleCellAt(CPrimSprt& s, const SpriteDef& def, const TextureList* sheet, float x, float y) {
    s = CPrimSprt{};
    s.SetSpriteRect(&def, sheet, {x, y}, {static_cast<float>(def.w), static_cast<float>(def.h)});
    s.SetHidden(s.texture == nullptr || def.w == 0);
}

} // namespace

const SpriteDef* TitleCellTable(bool latin) { return latin ? kTitleLatinCells.cells : kTitleAsianCells.cells; }

// A period in seconds, in steps of a hundredth: a draw of 450 gives 5.5. The added second keeps a
// period longer than the 0.8 seconds a twinkle plays, for any draw from 0 up.
float NewTwinklePeriod() { return static_cast<float>(RandomInt(900)) / 100.0f + 1.0f; }

void AdvanceTitleTimers(TitleTimers& timers, float seconds) {
    // The wrap lengths must match the cycles that SetupTitlePicture draws, or a layer would jump
    // where its timer wraps.
    timers.driftTime = TitleWrap(timers.driftTime + seconds, 28.0f);
    timers.pulseTime = TitleWrap(timers.pulseTime + seconds, 10.0f);
    for (float& t : timers.crossTime) t = TitleWrap(t + seconds, 4.0f);
    for (int i = 0; i < 2; ++i) {
        timers.twinkleTime[i] += seconds;
        // Each twinkle restarts from 0 with a newly drawn period, so the two do not keep a fixed
        // rhythm.
        if (timers.twinkleTime[i] >= timers.twinklePeriod[i]) {
            timers.twinkleTime[i] = 0.0f;
            timers.twinklePeriod[i] = NewTwinklePeriod();
        }
    }
}

// Sixteen frames of three sixtieths each: 0.5 seconds is sixtieth 30, which gives frame 10. From
// 0.8 seconds on, frame 0 is held until the timer restarts.
std::int32_t TitleTwinkleFrame(float seconds) {
    const float t = seconds >= 0.8f ? 0.0f : seconds;
    const std::int32_t sixtieths = static_cast<std::int32_t>(std::floor(t * 60.0f)) % 48;
    const auto frame = static_cast<std::int32_t>(std::floor(static_cast<float>(sixtieths) / 48.0f * 16.0f));
    return std::min(frame, 15);
}

void SetupTitlePicture(TitlePicture& picture, const TitleTimers& timers, const TextureList* sheet,
                       const TextureList* const pictures[kTitlePictures], bool latin) {
    const SpriteDef* cells = TitleCellTable(latin);

    const SpriteDef& back = cells[kTitleBackgroundCell];
    picture.background = CPrimSprt{};
    // 512 x 288 grows by 3.75 both ways, so the picture keeps its proportions.
    picture.background.SetSpriteRect(&back, sheet, {0.0f, 0.0f}, {kTitleScreenW, kTitleScreenH});
    picture.background.SetHidden(picture.background.texture == nullptr);

    // The drift layer glides right and swells in and out over 20 of its 28 seconds.
    const float d = timers.driftTime;
    // Moves 23 pixels a second from -386 to 74, passing -156 at full opacity after 10 seconds.
    // From 20 seconds on the alpha is 0, so the jump back to the start at the wrap is not seen.
    const float driftX = -386.0f + 460.0f * std::min(d, 20.0f) / 20.0f;
    const float driftAlpha = d < 20.0f ? (d < 10.0f ? d / 10.0f : (20.0f - d) / 10.0f) : 0.0f;
    TitleLayer(picture.drift, pictures[0], driftX, -158.0f, driftX + 2054.0f, 442.0f, driftAlpha);

    const float p = timers.pulseTime;
    // Full for 5 seconds, down to 64 of 255 within one, held for three, and back up in the last.
    // At 5.5 seconds it is 159.5 of 255, and it reaches 255 at 10, where the timer wraps without a
    // jump.
    float pulseAlpha = 1.0f;
    if (p >= 5.0f && p < 6.0f) pulseAlpha = (255.0f - 191.0f * (p - 5.0f)) / 255.0f;
    else if (p >= 6.0f && p < 9.0f) pulseAlpha = 64.0f / 255.0f;
    else if (p >= 9.0f) pulseAlpha = (64.0f + 191.0f * (p - 9.0f)) / 255.0f;
    TitleLayer(picture.pulse, pictures[1], 0.0f, 0.0f, kTitleScreenW, kTitleScreenH, pulseAlpha);

    for (int i = 0; i < 2; ++i) {
        const float t = timers.crossTime[i];
        // Rises for 2 seconds and falls for 2. The second layer takes the complement, so with
        // equal timers one fades in as the other fades out: at 1 second both are at 0.5, at 2
        // seconds only the first shows.
        const float a = std::clamp(t < 2.0f ? t / 2.0f : 1.0f - (t - 2.0f) / 2.0f, 0.0f, 1.0f);
        TitleLayer(picture.cross[i], pictures[2 + i], 0.0f, 160.0f, 1024.0f, 672.0f, i == 0 ? a : 1.0f - a);
    }

    const float twinkleX[2] = {1672.0f, 1632.0f};
    const float twinkleY[2] = {612.0f, 603.0f};
    const std::int32_t firstCell[2] = {kTitleFirstTwinkleCell, kTitleSecondTwinkleCell};
    for (int i = 0; i < 2; ++i) {
        // The frame stays within 0..15, so the index cannot run out of its row of sixteen cells.
        const SpriteDef& def = cells[firstCell[i] + TitleTwinkleFrame(timers.twinkleTime[i])];
        TitleCellAt(picture.twinkle[i], def, sheet, twinkleX[i], twinkleY[i]);
    }

    const SpriteDef& logo = cells[kTitleLogoCell];
    // Centred by the cell's own width, which lets one formula serve both tables: a 960 wide logo
    // starts at x = 480, a 720 wide one at 600.
    TitleCellAt(picture.logo, logo, sheet, (kTitleScreenW - logo.w) / 2.0f, 96.0f);
    const SpriteDef& prompt = cells[kTitlePromptCell];
    TitleCellAt(picture.prompt, prompt, sheet, (kTitleScreenW - prompt.w) / 2.0f, 918.0f);
}
