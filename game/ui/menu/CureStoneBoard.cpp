/*
 * Runs a row of recovery stones: the player moves a cursor and picks a slot, and timed animations
 * show a stone being set or removed. Update handles the input and advances one counter, and Draw
 * derives every alpha and scale from that counter, so the animation has no other clock. An
 * animation does not change the slots; the caller loads them anew with LoadSlots or
 * ReloadFromSave. A choice stays in chosenSlot and blocks further input until it is cleared, as
 * Reset does.
 */
#include "game/ui/menu/CureStoneBoard.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/SkillEditWnd.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kStoneLeft = 0x80u, kStoneRight = 0x20u;
constexpr std::uint32_t kStoneTitleText = 3784;
constexpr std::uint32_t kStoneSetSound = 44;
constexpr std::uint32_t kStoneSetSoundWord = 60;

} // namespace

// The value -1 means none for stones, sprites, the kind and the choice, since 0 is a valid slot. A
// counter of 0 means that no animation runs.
void CChurchStoneBoard::Reset() {
    std::fill(std::begin(slots), std::end(slots), -1);
    slotCount = 0;
    cursorSlot = 0;
    input = 0;
    chosenSlot = -1;
    animationCounter = 0;
    effectSprite = -1;
    animatedStone = -1;
    animationKind = -1;
    removedStone = -1;
    soundPlayed = 0;
    backdropShown = false;
    backdropAlpha = 0;
    position[0] = position[1] = 0.0f;
}

// All slots are emptied first, so a shorter list leaves -1 behind its last stone;
// StartSetAnimation looks for that value to find a free slot. A null pointer or a negative count
// gives an empty board, and a count above kSlots is cut.
void CChurchStoneBoard::LoadSlots(const std::int32_t* values, std::int32_t count) {
    std::fill(std::begin(slots), std::end(slots), -1);
    const std::int32_t n = values != nullptr ? std::clamp(count, 0, kSlots) : 0;
    for (std::int32_t i = 0; i < n; ++i) slots[i] = values[i];
    slotCount = n;
}

// The save's list is sorted before it is read, so the board shows the sorted order. Without save
// data n stays 0 and the unfilled values are never read. The cursor goes back to the first slot
// because the old index may no longer fit.
void CChurchStoneBoard::ReloadFromSave() {
    std::int32_t values[kSlots];
    std::int32_t n = 0;
    if (CGameSaveData* data = GetCurrentGameData()) {
        data->SortSlotList();
        n = ListStoneShelf(values, kSlots);
    }
    LoadSlots(values, n);
    cursorSlot = 0;
}

void CChurchStoneBoard::Update() {
    if (input != 0 && chosenSlot < 0) {
        if (IsDecideTriggered()) {
            chosenSlot = cursorSlot;
            PlayDecideSE();
        } else if (slotCount >= 2) {
            // A held button stops at the ends; a fresh press wraps round.
            const std::int32_t before = cursorSlot;
            if ((IsPadRepeated(kStoneLeft) && cursorSlot > 0) || IsPadPressed(kStoneLeft)) {
                // Adding slotCount before the remainder keeps the result from going negative: with
                // 3 stones, slot 0 goes to (0 - 1 + 3) % 3 = 2.
                cursorSlot = (cursorSlot - 1 + slotCount) % slotCount;
            } else if ((IsPadRepeated(kStoneRight) && cursorSlot < slotCount - 1) || IsPadPressed(kStoneRight)) {
                cursorSlot = (cursorSlot + 1) % slotCount;
            }
            if (cursorSlot != before) PlaySystemSE0();
        }
    }
    // Runs whether or not input is on. The end is tested before the counter advances, so the
    // update that passes the last frame leaves the counter above it, and the next one clears the
    // state.
    if (animationCounter > 0) {
        const std::int32_t end = animationKind == kKindSet ? kSetFrames : kRemoveFrames;
        if (animationCounter > end) {
            animationCounter = 0;
            effectSprite = -1;
            animatedStone = -1;
            animationKind = -1;
        } else {
            animationCounter += static_cast<std::int32_t>(GetFrameStep());
        }
    }
}

// The backdrop stays at full strength until a set animation takes over its alpha in Draw.
void CChurchStoneBoard::ShowPurchaseBackdrop() {
    backdropShown = true;
    backdropAlpha = 255;
}

// Aims at the first empty slot, which is where the new stone will appear, but leaves slots
// untouched. On a full board no animation starts. Stone ids 1, 2 and 3 have their own effect
// pictures; any other id uses 16.
void CChurchStoneBoard::StartSetAnimation(std::int32_t stoneId) {
    soundPlayed = 0;
    std::int32_t slot = -1;
    for (std::int32_t i = 0; i < kSlots && slot < 0; ++i)
        if (slots[i] == -1) slot = i;
    if (slot < 0) return;
    animatedSlot = slot;
    animatedStone = stoneId;
    effectSprite = stoneId == 1 ? 14 : stoneId == 2 ? 15 : stoneId == 3 ? 17 : 16;
    animationCounter = 1;
    animationKind = kKindSet;
}

void CChurchStoneBoard::StartRemoveAnimation(std::int32_t slot) {
    if (slot < 0 || slot >= kSlots) return;
    // The id is copied because Draw shows the fading icon from removedStone, so the slots can be
    // reloaded while the animation runs.
    removedStone = slots[slot];
    animationCounter = 1;
    animatedSlot = slot;
    animationKind = kKindRemove;
}

// Gives the top left corner of a slot's icon; slot 2 lies at x + 36 + 128 = x + 164. The slot
// frames are 72 wide on a step of 64, so neighbours overlap by 8.
void CChurchStoneBoard::GetSlotCorner(std::int32_t slot, float out[2]) const {
    out[0] = position[0] + 36.0f + 64.0f * static_cast<float>(slot);
    out[1] = position[1] + 82.0f;
}

namespace {

// The offsets count from the slot's corner, and start and end are values of the animation counter.
struct StoneSparkle {
    float dx, dy, scale;
    std::int32_t start, end, cell;
};
constexpr StoneSparkle kStoneSparkles[3] = {{41.0f, 8.0f, 0.8f, 86, 122, 66}, {4.0f, 5.0f, 1.0f, 95, 131, 67},
                                  {35.0f, 32.0f, 0.5f, 104, 140, 68}};
constexpr std::int32_t kStoneSlotFrameCell = 29, kStoneCursorCell = 7, kStoneBackdropCell = 13, kStoneRingCell = 172;

// In linearly from the start to the middle frame, out to the end.
std::int32_t StoneSparkleAlpha(const StoneSparkle& s, std::int32_t t) {
    // For the sparkle from 86 to 122 the middle is 104; at 95 the alpha is 9 * 255 / 18 = 127. The
    // end must lie at least 2 after the start, or the division would be by zero.
    const std::int32_t mid = (s.start + s.end) / 2;
    if (t < s.start || t > s.end) return 0;
    return t <= mid ? (t - s.start) * 255 / (mid - s.start) : (s.end - t) * 255 / (s.end - mid);
}

// A negative alpha hides the sprite, while 0 leaves it shown but fully transparent. The clamp
// comes before the narrowing cast, which would otherwise wrap. A sheet that is not loaded hides
// the sprite too.
void PlaceStoneSprite(CPrimSprt& sprite, const SpriteDef& def, const TextureList* sheet, float x, float y, float w, float h,
                 std::int32_t alpha) {
    sprite.SetSpriteRect(&def, sheet, {x, y}, {w, h});
    sprite.color.a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
    sprite.SetHidden(alpha < 0 || sheet == nullptr);
}

void PlaceStoneSpriteCentred(CPrimSprt& sprite, const SpriteDef& def, const TextureList* sheet, float cx, float cy, float w, float h,
                  std::int32_t alpha) {
    PlaceStoneSprite(sprite, def, sheet, cx - w / 2.0f, cy - h / 2.0f, w, h, alpha);
}

} // namespace

// Turns the counter into the alphas and scales of the set animation, without touching the board.
// The effect appears and holds, the glow and the shrinking ring play over it, and then the flash
// gives way to the stone's icon. For glow and ring, -1 means hidden.
StoneSetFrame ComputeStoneSetFrame(std::int32_t t) {
    StoneSetFrame f{};
    // Full up to 78, then a fall over 45 frames: 79 still gives 45 * 255 / 45 = 255, and 123 gives
    // 5.
    f.backdrop = t <= 78 ? 255 : t <= 123 ? (124 - t) * 255 / 45 : 0;
    f.effect = t < 1 ? 0 : t <= 40 ? (t - 1) * 255 / 40 : t <= 78 ? 255 : t <= 123 ? (124 - t) * 255 / 45 : 0;
    if (t >= 31 && t < 69) {
        // The glow grows from half size towards full size as it fades: at 50 the scale is 0.75 and
        // the alpha 19 * 200 / 38 = 100.
        f.glowScale = 0.5f * (1.0f + static_cast<float>(t - 31) / 38.0f);
        f.glow = (69 - t) * 200 / 38;
    } else {
        f.glowScale = 0.0f;
        f.glow = -1;
    }
    if (t >= 57 && t < 77) {
        const float u = static_cast<float>(t - 57) / 20.0f;
        f.ringScale = 2.0f * (1.0f - u) + 0.1f * u;
        // The ring shrinks from 2.0 towards 0.1 while its alpha climbs in two steps and falls
        // again: 0 at 57, 64 at 58, 128 at 59, 255 at 63 to 65, and 21 at 76.
        f.ring = t <= 58 ? (t - 57) * 64 : t <= 63 ? 128 + (t - 59) * 127 / 4 : t == 64 ? 255 : (77 - t) * 255 / 12;
    } else {
        f.ringScale = 0.0f;
        f.ring = -1;
    }
    f.flash = t < 67 ? 0 : t <= 81 ? (t - 67) * 255 / 15 : t == 82 ? 255 : t <= 94 ? (95 - t) * 255 / 12 : 0;
    // From 83 to 94 the icon's alpha is 255 minus the flash's, so the two cross over: at 89 the
    // flash has 127 and the icon 128.
    f.icon = t < 83 ? 0 : t <= 94 ? 255 - (95 - t) * 255 / 12 : 255;
    for (std::int32_t i = 0; i < 3; ++i) f.sparkles[i] = StoneSparkleAlpha(kStoneSparkles[i], t);
    return f;
}

// Holds for the first frames, then fades over 30: 20 gives 15 * 255 / 30 = 127, 34 gives 8, and
// from 35 on -1 hides the icon.
std::int32_t ComputeStoneRemoveAlpha(std::int32_t t) { return t < 5 ? 255 : t <= 34 ? (35 - t) * 255 / 30 : -1; }

// Places every sprite first and queues them at the end, so the order of the queue calls is
// separate from the order of the calculations. Nothing here advances the counter; drawing twice
// without an update gives the same picture.
void CChurchStoneBoard::Draw() {
    const float x = position[0], y = position[1];
    const float boxSize[2] = {648.0f, 172.0f};
    box.SetFrame(position, boxSize, 42, 2, 1.0f);
    const float dividerAt[2] = {x, y + 64.0f};
    divider.SetFrame(dividerAt, 648.0f, 29, 10, 1.0f);
    LayoutText(titleGlyphs, kTitleGlyphs, GetGameText(kStoneTitleText), x + 324.0f, y + 24.0f, PlateStyle(32, 32, 25, 4),
               false, 0.0f);
    for (std::int32_t i = 0; i < kSlots; ++i) {
        float at[2];
        GetSlotCorner(i, at);
        PlaceStoneSprite(slotFrames[i], HudGaugeSpriteDef(kStoneSlotFrameCell), HudGaugeSheet, at[0], at[1], 72.0f, 72.0f, 255);
        // An id outside the known stones becomes -1 before the icon lookup.
        const std::int32_t stone = slots[i] >= 0 && slots[i] < kStoneIds ? slots[i] : -1;
        PlaceStoneSprite(slotIcons[i], GetRecoverStoneIconDef(stone), CommonSheet, at[0], at[1], 64.0f, 64.0f,
                    i < slotCount ? 255 : -1);
    }
    // The purchase backdrop shows only once the church has put it up.
    const std::int32_t t = animationCounter;
    const bool setting = t > 0 && animationKind == kKindSet;
    const StoneSetFrame f = ComputeStoneSetFrame(t);
    // The alpha is stored in the member, so after the animation the backdrop keeps its last value
    // until ShowPurchaseBackdrop sets it to 255 again.
    if (setting && backdropShown) backdropAlpha = f.backdrop;
    const std::int32_t backdropShownAlpha = backdropShown ? backdropAlpha : -1;
    // The backdrop, its frame and the effect have fixed screen places and do not follow position.
    // The glow's centre, 960 and 600, is the middle of this rectangle: 852 + 108 and 472 + 128.
    PlaceStoneSprite(backdrop, GetMenuPartsSprite(kStoneBackdropCell), MenuPartsSheet, 852.0f, 472.0f, 216.0f, 256.0f,
                backdropShownAlpha);
    const float frameAt[2] = {576.0f, 420.0f}, frameSize[2] = {672.0f, 396.0f};
    backdropFrame.SetFrame(frameAt, frameSize, 42, 2, 1.0f);
    // A hidden backdrop has alpha -1, which the cast alone would turn into 255.
    backdropFrame.color.a = static_cast<std::uint8_t>(std::max(backdropShownAlpha, 0));
    backdropFrame.SetHidden(backdropShownAlpha < 0);
    float slotAt[2];
    GetSlotCorner(animatedSlot, slotAt);
    const float centre[2] = {slotAt[0] + 32.0f, slotAt[1] + 32.0f};
    if (setting) {
        // The fallback keeps an effect sprite of -1 from becoming a huge index.
        const SpriteDef& fx = GetMenuPartsSprite(static_cast<std::uint32_t>(effectSprite >= 14 ? effectSprite : 16));
        PlaceStoneSprite(effect, fx, MenuPartsSheet, 852.0f, 472.0f, 216.0f, 256.0f, f.effect);
        PlaceStoneSprite(effectCopy, fx, MenuPartsSheet, 852.0f, 472.0f, 216.0f, 256.0f, f.effect);
        effectCopy.SetBlendMode(1);
        PlaceStoneSpriteCentred(glow, fx, MenuPartsSheet, 960.0f, 600.0f, 216.0f * f.glowScale, 256.0f * f.glowScale, f.glow);
        glow.SetBlendMode(1);
        const SpriteDef* ringTable = SkillSheetSpriteTable();
        PlaceStoneSpriteCentred(ring, ringTable[kStoneRingCell], SkillSheet, centre[0], centre[1], 292.0f * f.ringScale,
                     292.0f * f.ringScale, f.ring);
        const SpriteDef& icon = GetRecoverStoneIconDef(animatedStone);
        PlaceStoneSprite(stoneFlashCopy, icon, CommonSheet, slotAt[0], slotAt[1], 64.0f, 64.0f, f.flash);
        stoneFlashCopy.SetBlendMode(1);
        PlaceStoneSprite(stoneIconCopy, icon, CommonSheet, slotAt[0], slotAt[1], 64.0f, 64.0f, f.icon);
        for (std::int32_t i = 0; i < 3; ++i) {
            const StoneSparkle& s = kStoneSparkles[i];
            const SpriteDef& def = GetCommonSpriteDef(s.cell);
            PlaceStoneSprite(sparkles[i], def, CommonSheet, slotAt[0] + s.dx, slotAt[1] + s.dy,
                        static_cast<float>(def.w) * s.scale, static_cast<float>(def.h) * s.scale, f.sparkles[i]);
        }
        // The sound starts as the icon begins to appear. A range is tested because the counter can
        // step over 83 when a frame step is larger than 1, and the flag keeps the later frames of
        // the range from playing it again.
        if (soundPlayed == 0 && t >= 83 && t <= 94) {
            soundPlayed = 1;
            PlaySE(kStoneSetSound, kStoneSetSoundWord, nullptr, 1.0f, 0.0f, 0, 1.0f);
        }
    } else if (t > 0 && animationKind == kKindRemove) {
        PlaceStoneSprite(stoneIconCopy, GetRecoverStoneIconDef(removedStone), CommonSheet, slotAt[0], slotAt[1], 64.0f, 64.0f,
                    ComputeStoneRemoveAlpha(t));
    }
    // The cursor begins 16 left of and 16 above the slot's corner; its width of 96 leaves 16 on
    // both sides of the 64 wide icon.
    const float cursorAt[2] = {x + 20.0f + 64.0f * static_cast<float>(cursorSlot), y + 66.0f};
    const float cursorSize[2] = {96.0f, 104.0f};
    cursor.SetSpriteRect(&HudGaugeSpriteDef(kStoneCursorCell), HudGaugeSheet, {cursorAt[0], cursorAt[1]},
                         {cursorSize[0], cursorSize[1]});
    cursor.left = cursor.right = 40.0f;
    cursor.top = 16.0f;
    cursor.bottom = 48.0f;
    // The cursor dims once a slot has been chosen.
    cursor.color.a = chosenSlot < 0 ? 255 : 160;
    cursor.SetHidden(HudGaugeSheet == nullptr);

    QueueBlock(box);
    QueueBlock(divider);
    QueueSprites(titleGlyphs, kTitleGlyphs);
    QueueSprites(slotFrames, kSlots);
    QueueSprites(slotIcons, kSlots);
    QueueBlock(backdropFrame);
    QueueBlock(backdrop);
    // The animation sprites keep their last placement, so they are queued only while their own
    // kind of animation runs. Removal reuses stoneIconCopy, which works because one kind runs at a
    // time.
    if (setting) {
        QueueBlock(effect);
        QueueBlock(effectCopy);
        QueueBlock(glow);
        QueueBlock(ring);
        QueueBlock(stoneFlashCopy);
        QueueBlock(stoneIconCopy);
        QueueSprites(sparkles, 3);
    } else if (t > 0 && animationKind == kKindRemove) {
        QueueBlock(stoneIconCopy);
    }
    if (input != 0) QueueBlock(cursor);
}
