/*
 * Lays out the sprites of small menu pieces into blocks the caller owns, picking definitions by
 * index from the common, menu parts, HUD gauge, face and portrait sheets. The helpers in the
 * unnamed namespace set one part each, and the two character cards call them with their own
 * offsets and sizes, so a card is mostly a table of numbers relative to its position. Nothing is
 * remembered between calls: each layout sets positions, colours and hidden flags again from its
 * arguments. Several parts are hidden while their sheet pointer is null, so those sheets should be
 * loaded before a layout is expected to show them.
 */
#include "game/ui/hud/MenuCards.h"

#include "game/data/CharacterFixData.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

namespace {

constexpr std::int32_t kLevelLabel = 71;
constexpr std::int32_t kStar = 189;
constexpr std::int32_t kStarOverlay = 192;
constexpr std::int32_t kDigitStrip = 72;

// Serves both cards, which pass whatever GetLargeFace or GetSmallFace returned. A negative index
// or an unloaded sheet hides the sprite before the table is indexed, and the rest of the card is
// still laid out.
void SetFace(CPrimSprt& face, std::int32_t def, float x, float y, float w, float h) {
    if (def < 0 || FaceIconSheet == nullptr) {
        face.SetHidden(true);
        return;
    }
    face.SetSpriteRect(&FaceIconSpriteTable()[def], FaceIconSheet, {x, y}, {w, h});
    face.SetHidden(false);
}

// Takes two corners rather than a position and a size, and converts them. The large card's corners
// (112, 96) and (164, 136) give a 52 x 40 label.
void SetLevelLabel(CPrimSprt& label, float x0, float y0, float x1, float y1) {
    label.SetSpriteRect(&GetCommonSpriteDef(kLevelLabel), CommonSheet, {x0, y0}, {x1 - x0, y1 - y0});
    label.color = GetTextColor(14);
    label.SetHidden(false);
}

// The 18 passed on is the length of the level array in both card blocks, so the three must change
// together.
void SetLevel(CPrimSprt* level, std::int32_t value, float x, float y, float w, float h, float advance) {
    const float pos[2] = {x, y};
    SDigitStyle style{{w, h}, advance, 14, 88, true};
    DrawDigitSprites(level, 18, value, pos, style);
}

// The 10 is the length of the name array in both card blocks. One size serves for glyph width and
// height.
void SetName(CPrimSprt* name, std::int32_t characterId, float x, float y, float size) {
    STextStyle style;
    style.size[0] = style.size[1] = size;
    style.outlineMode = 2;
    LayoutText(name, 10, GetFamilyName(characterId), x, y, style, true, 0.0f);
}

} // namespace

// Scans the family table in order and returns the position of the first record whose id matches,
// not the id itself. Null records are stepped over. A missing table, or an id outside 0..99, gives
// -1 before any record is read.
std::int32_t FamilyRecordIndex(std::int32_t characterId) {
    const CAllFamilyData* table = CAllFamilyData::GetInstance();
    if (table == nullptr || characterId < 0 || characterId > 99) return -1;
    for (std::int32_t i = 0; i < table->GetCount(); ++i) {
        const CFamilyData* f = table->GetByIndex(i);
        if (f != nullptr && f->Id() == characterId) return i;
    }
    return -1;
}


// Only the face depends on a loaded sheet here; when it is hidden, the frame, name and level keep
// their places. The name and level begin inside the 144-wide face area and run out past its right
// edge.
void LayoutLargeCharacterCard(LargeCharacterCardPrims& block, std::int32_t characterId, std::int32_t level,
                              PrimVec2 position) {
    const float x = position.x, y = position.y;
    block.frame.SetSpriteRect(&HudGaugeSpriteDef(8), HudGaugeSheet, {x, y + 12.0f}, {144.0f, 138.0f});
    block.frame.SetHidden(false);
    SetFace(block.face, GetLargeFace(characterId), x, y, 144.0f, 144.0f);
    SetName(block.name, characterId, x + 116.0f, y + 66.0f, 32.0f);
    SetLevelLabel(block.levelLabel, x + 112.0f, y + 96.0f, x + 164.0f, y + 136.0f);
    SetLevel(block.level, level, x + 160.0f, y + 96.0f, 36.0f, 40.0f, 20.0f);
}

// The large card's arrangement on a smaller scale and without a frame. The label ends at x + 114
// while the digits' position is x + 111, so the two are placed with a slight overlap.
void LayoutSmallCharacterCard(SmallCharacterCardPrims& block, std::int32_t characterId, std::int32_t level,
                              PrimVec2 position) {
    const float x = position.x, y = position.y;
    SetFace(block.face, GetSmallFace(characterId), x, y, 96.0f, 84.0f);
    SetName(block.name, characterId, x + 76.0f, y + 20.0f, 24.0f);
    SetLevelLabel(block.levelLabel, x + 72.0f, y + 44.0f, x + 114.0f, y + 76.0f);
    SetLevel(block.level, level, x + 111.0f, y + 44.0f, 28.0f, 32.0f, 16.0f);
}

// Queues as it goes, in the order portrait, balloon, glyphs. The balloon's left edge at x + 230
// lies inside the 288-wide portrait, so the two overlap and changing the order would change how
// they are submitted.
void LayoutPartyEditComment(PartyEditCommentPrims& block, std::int32_t characterId, const char* commentText,
                            PrimVec2 position) {
    const float x = position.x, y = position.y;
    // The portrait is looked up by the character's position in the family table, not by the
    // character id. A character without a record yields -1, which GetActorFaceSprite answers with
    // null, and the portrait is then hidden.
    const SpriteDef* portrait = GetActorFaceSprite(FamilyRecordIndex(characterId));
    if (portrait != nullptr && PortraitSheet != nullptr) {
        block.portrait.SetSpriteRect(portrait, PortraitSheet, {x, y}, {288.0f, 288.0f});
        block.portrait.SetHidden(false);
    } else {
        block.portrait.SetHidden(true);
    }
    QueueBlock(block.portrait);
    const SpriteDef& balloon = GetMenuPartsSprite(20);
    block.balloon.SetSpriteRect(&balloon, MenuPartsSheet, {x + 230.0f, y + 46.0f}, {664.0f, 160.0f});
    ApplyNineSliceStyle(block.balloon, 21, balloon);
    block.balloon.scale = 1.0f;
    block.balloon.SetHidden(MenuPartsSheet == nullptr);
    QueueBlock(block.balloon);
    STextStyle style;
    style.colour = 15;
    style.outlineMode = 0;
    style.lineGap = 8.0f;
    style.wrapWidth = 480.0f;
    // Measured without wrapping, as the comment's slots are counted.
    STextStyle measure = style;
    measure.wrapWidth = 0.0f;
    measure.lineGap = 0.0f;
    std::uint32_t n = 0;
    CPrimSprt* glyphs = LayoutPooledText(&n, commentText, x + 330.0f, y + 66.0f, measure, false, 0.0f);
    // The portrait and balloon are already queued by now, so a failed reservation leaves the
    // balloon without text.
    if (glyphs == nullptr) return;
    // Second pass over the same glyphs: the first one obtained n slots, this one places them with
    // wrapping at 480 and a line gap of 8. Queuing waits until after it, so that the wrapped
    // positions are the ones in place.
    LayoutText(glyphs, n, commentText, x + 330.0f, y + 66.0f, style, false, 0.0f);
    QueueSprites(glyphs, n);
}

void LayoutMailRowIcon(CPrimSprt& icon, CPrimSprt mark[2], bool opened, std::uint32_t state, bool hasMark,
                       PrimVec2 position, std::uint32_t lineState) {
    (void)lineState; // the mark pulses on its own counter; the line's state does not change it
    const float x = position.x, y = position.y;
    // States 1 and 2 take precedence over `opened`: both draw definition 2 and differ only in
    // tint.
    if (state == 1 || state == 2) {
        icon.SetSpriteAt(&GetMenuPartsSprite(2), MenuPartsSheet, {x + 8.0f, y});
        icon.color = GetUIColor(state == 1 ? 60 : 59);
    } else {
        icon.SetSpriteRect(&GetMenuPartsSprite(opened ? 4 : 3), MenuPartsSheet, {x + 12.0f, y + 4.0f}, {40.0f, 40.0f});
        // The icon block may have been tinted by an earlier call with state 1 or 2, so the colour
        // is put back to white.
        icon.color = Rgba8{255, 255, 255, 255};
    }
    icon.SetHidden(MenuPartsSheet == nullptr);
    if (hasMark) {
        const float at[2] = {x + 396.0f, y + 8.0f};
        SetupNewBadge(mark, at, lineState);
    } else {
        HideSprites(mark, 2);
    }
}

// Stars fall into three groups from left to right: filled, pending, empty. With filled 2 and
// pending 1, stars 0 and 1 are tinted and get an overlay, star 2 is the same sprite in white, and
// stars 3 and 4 use the empty cell. Totals above 5 are cut off by the loop.
void LayoutCommendationStars(CommendationStarPrims& block, PrimVec2 position, std::int32_t filled,
                             std::int32_t pending) {
    for (std::int32_t i = 0; i < 5; ++i) {
        // The step of 60 is less than the star's width of 72, so neighbours overlap by 12.
        const float sx = position.x + 60.0f * static_cast<float>(i), sy = position.y;
        CPrimSprt& star = block.stars[i];
        CPrimSprt& overlay = block.overlays[i];
        // Hidden first for every star, so an overlay left from a call with more filled stars does
        // not stay visible.
        overlay.SetHidden(true);
        // The first test looks redundant but keeps filled stars drawn if `pending` is negative.
        if (i < filled || i < filled + pending) {
            star.SetSpriteRect(&GetCommonSpriteDef(kStar), CommonSheet, {sx, sy}, {72.0f, 60.0f});
            star.color = i < filled ? GetUIColor(6) : Rgba8{255, 255, 255, 255};
            star.SetHidden(false);
            if (i < filled) {
                overlay.SetSpriteRect(&GetCommonSpriteDef(kStarOverlay), CommonSheet, {sx + 4.0f, sy + 18.0f},
                                      {60.0f, 32.0f});
                overlay.SetHidden(false);
            }
        } else {
            star.SetSpriteRect(&GetMenuPartsSprite(11), MenuPartsSheet, {sx, sy}, {72.0f, 60.0f});
            star.color = Rgba8{255, 255, 255, 255};
            star.SetHidden(MenuPartsSheet == nullptr);
        }
    }
}

// The bar's width also carries the number and the counter word, which are placed from its right
// end. With count 250 and goal 500 the ratio is 0.5, the bar is 401 wide, and the number's
// position is x + 361.
void LayoutCommendationBar(CommendationBarPrims& block, PrimVec2 position, std::int32_t count, std::int32_t goal) {
    const float x = position.x, y = position.y;
    // In floats: an integer quotient would leap from empty to full.
    const float r = goal == 0 ? 1.0f
                              : std::clamp(static_cast<float>(count) / static_cast<float>(goal), 0.0f, 1.0f);
    const float w = 802.0f * r;
    if (count > 0) {
        const SpriteDef& def = GetMenuPartsSprite(18);
        block.bar.SetSpriteRect(&def, MenuPartsSheet, {x, y}, {w, 48.0f});
        ApplyThreeSliceStyle(block.bar, 40, def);
        block.bar.scale = 1.0f;
        block.bar.SetBlendMode(1);
        // The colour changes at a fixed count of 500, whatever the goal is.
        block.bar.color = count < 500 ? GammaColor(52, 184, 172, 230) : GammaColor(240, 176, 80, 230);
        block.bar.SetHidden(false);
    } else {
        block.bar.SetHidden(true);
    }
    const float at[2] = {x + w - 40.0f, y - 32.0f};
    SDigitStyle style{{36.0f, 40.0f}, 20.0f, 57, 83, false};
    // The block has three digit sprites, so the printed value is held to 0..999. The bar's ratio
    // above uses the unclamped count.
    DrawDigitSprites(block.count, 3, std::min(std::max(count, 0), 999), at, style);
    const std::uint32_t language = GetLoadTextLanguage();
    if (!IsLatinScriptLanguage() && (language == 4 || language == 6)) {
        // The counter word is the 36 x 40 cell 468 pixels into the digit strip.
        const SpriteDef& strip = GetCommonSpriteDef(kDigitStrip);
        // A copy is edited because the strip's definition is a const entry of the common sheet.
        SpriteDef word = strip;
        word.x = static_cast<std::uint16_t>(strip.x + 468);
        word.w = 36;
        word.h = 40;
        block.counterWord.SetSpriteRect(&word, CommonSheet, {x + w + 20.0f, y - 32.0f}, {36.0f, 40.0f});
        block.counterWord.color = GetUIColor(83);
        block.counterWord.SetHidden(false);
    } else {
        block.counterWord.SetHidden(true);
    }
}

// The result is an index for GetMenuPartsSprite, which takes an unsigned number, so -1 has to be
// tested for before the lookup.
std::int32_t GetMenuBadgeSprite(std::int32_t kind) {
    if (kind == 0) return 5;
    if (kind == 1) return 6;
    return -1;
}
