/*
 * Turns unit records into positioned sprites, gauges and text for the member, guest and target
 * panels and the guest callout, and maps monster ids to icons. An id is resolved to its base
 * monster, looked up in one table per size class, and the resulting icon indexes the shared sprite
 * table. The layouts only write into the block the caller passes and queue nothing. Blocks are
 * reused between frames, so optional parts are hidden or shown explicitly. Text goes through the
 * shared drawer, where Begin and the style settings must come before Draw.
 */
#include "game/data/CharacterFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/PointerEffects.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The base monsters each size class has an icon for, in icon order.
constexpr std::uint8_t kSmallIconBases[] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 13, 18, 21, 23, 28, 30, 31, 39, 40, 42, 45, 46, 47, 48, 49, 50, 52, 54,
    56, 57, 58, 59, 60, 61, 62, 63, 67, 68, 71, 77, 78, 79, 80, 82, 83, 84, 86, 87, 88, 90, 91, 95, 97, 99, 100, 109};
constexpr std::uint8_t kMediumIconBases[] = {
    2,  4,  5,  6,  7,  8,  9,  11, 12, 13, 16, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 32, 33, 39, 44, 46, 49, 50,
    52, 55, 57, 58, 60, 62, 63, 67, 72, 74, 77, 78, 81, 82, 86, 89, 90, 91, 96, 97, 99, 100, 102, 108, 109, 110, 111, 112,
    114, 115, 116, 117, 118};
// The counts fix the icon numbering: small icons take 0..56, medium ones 57..119, and the large
// ones start at 120. Adding a base to either list would shift the numbers after it.
static_assert(std::size(kSmallIconBases) == 57 && std::size(kMediumIconBases) == 63);

struct IconPair {
    std::uint8_t base, icon;
};
// The large icons are not numbered in base order.
constexpr IconPair kLargeIcons[] = {{12, 120},  {17, 121},  {26, 122},  {41, 141},  {64, 123},  {69, 124},  {73, 125},
                                    {74, 126},  {75, 127},  {76, 128},  {78, 129},  {81, 130},  {89, 131},  {103, 132},
                                    {104, 133}, {105, 134}, {107, 135}, {108, 136}, {109, 137}, {110, 138}, {111, 139},
                                    {112, 140}, {139, 142}, {140, 143}, {141, 144}, {142, 145}};

template <std::size_t N>
using IconTable = std::array<std::int16_t, N>;

// Inverts a base list into a table indexed by base, with -1 where there is no icon. Small base 11
// is the eleventh entry and so gets icon 10. N must exceed the largest base; the tables are built
// at compile time, so a base outside would not compile.
template <std::size_t N, std::size_t M>
constexpr IconTable<N> SequentialTable(const std::uint8_t (&bases)[M], std::int16_t first) {
    IconTable<N> t{};
    for (auto& e : t) e = -1;
    for (std::size_t i = 0; i < M; ++i) t[bases[i]] = static_cast<std::int16_t>(first + i);
    return t;
}

constexpr IconTable<111> kSmallTable = SequentialTable<111>(kSmallIconBases, 0);
constexpr IconTable<119> kMediumTable = SequentialTable<119>(kMediumIconBases, 57);
constexpr IconTable<143> kLargeTable = [] {
    IconTable<143> t{};
    for (auto& e : t) e = -1;
    for (const IconPair& p : kLargeIcons) t[p.base] = p.icon;
    return t;
}();

template <std::size_t N>
bool LookUp(const IconTable<N>& table, std::uint32_t base, std::int32_t* icon) {
    // The tables differ in length, so a base past the end is an ordinary miss. The output is
    // written only on success, which lets callers keep their -1.
    if (base >= N) return false;
    const std::int16_t entry = table[base];
    if (entry < 0 || static_cast<std::uint32_t>(entry) >= kMonsterIconCount) return false;
    *icon = entry;
    return true;
}

CTextDrawer* BeginName(CPrimSprt* glyphs, std::uint32_t slots, PrimVec2 at, float glyph, std::int32_t colour,
                       std::uint32_t outlineMode) {
    // Clears all slots first, so a shorter name leaves no glyphs of a longer one, and the old text
    // goes even when there is no drawer.
    HideSprites(glyphs, slots);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) return nullptr;
    const float pos[2] = {at.x, at.y}, size[2] = {glyph, glyph};
    drawer->Begin(pos, size, colour, 15);
    drawer->outlineMode = outlineMode;
    return drawer;
}

void ShowSheetSprite(CPrimSprt& sprite, const TextureList* sheet, const SpriteDef* table, std::int32_t def,
                     PrimVec2 pos) {
    if (def < 0 || !sheet) {
        sprite.SetHidden(true);
        return;
    }
    sprite.SetSpriteAt(&table[def], sheet, pos);
    sprite.SetHidden(false);
}

} // namespace

// The largest size wins: base 78 has an icon in all three tables and returns icon 129 with class
// 2. A monster without any gives icon -1 and class 0.
MonsterIcon FindMonsterIcon(std::int32_t monsterId) {
    const std::uint32_t base = ResolveMonsterBaseId(static_cast<std::uint32_t>(monsterId));
    std::int32_t icon = -1;
    if (LookUp(kLargeTable, base, &icon)) return {icon, 2};
    if (LookUp(kMediumTable, base, &icon)) return {icon, 1};
    if (LookUp(kSmallTable, base, &icon)) return {icon, 0};
    return {-1, 0};
}

const SpriteDef* GetMonsterIconSpriteA(std::int32_t monsterId, std::int32_t tier) {
    const std::int32_t icon = tier >= 0 ? FindMonsterIconOfClass(monsterId, static_cast<std::uint32_t>(tier)) : -1;
    return icon < 0 ? nullptr : &MonsterIconSpriteTable()[icon];
}

// Looks in the one class asked for and does not fall back to another. Base 78 gives 41 for class
// 0, 98 for class 1 and 129 for class 2; a class above 2 gives -1.
std::int32_t FindMonsterIconOfClass(std::int32_t monsterId, std::uint32_t sizeClass) {
    const std::uint32_t base = ResolveMonsterBaseId(static_cast<std::uint32_t>(monsterId));
    std::int32_t icon = -1;
    const bool found = sizeClass == 0   ? LookUp(kSmallTable, base, &icon)
                       : sizeClass == 1 ? LookUp(kMediumTable, base, &icon)
                       : sizeClass == 2 ? LookUp(kLargeTable, base, &icon)
                                        : false;
    return found ? icon : -1;
}

void LayoutMemberPanel(MemberPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position) {
    const float x = position.x, y = position.y;
    ShowSheetSprite(block.face, FaceIconSheet, FaceIconSpriteTable(), GetSmallFace(view.characterId), {x, y});
    const std::int32_t hp = ClampToInt32(view.hp);
    LayoutCompactGauge(block.hp, view.hpFill, hp, view.hpTrail, {x + 72.0f, y + 68.0f}, 208.0f);
    // One colour index serves the name, the level label and the digits, so all three change
    // together as health falls.
    const std::int32_t c = GetHpTextColor(view.hpFill, hp);
    if (CTextDrawer* drawer = BeginName(block.name, 34, {x + 104.0f, y + 20.0f}, 24.0f, c, 3))
        drawer->Draw(block.name, view.name ? view.name : "", 10, true);
    SetCommonSpriteAt(block.levelLabel, 71, x + 100.0f, y + 44.0f);
    block.levelLabel.rect[2] = x + 142.0f;
    block.levelLabel.rect[3] = y + 76.0f;
    block.levelLabel.color = GetTextColor(static_cast<std::uint32_t>(c));
    const float levelAt[2] = {x + 139.0f, y + 44.0f};
    const SDigitStyle levelStyle{{28.0f, 32.0f}, 16.0f, static_cast<std::uint32_t>(c), kUIPaletteSize, false};
    DrawDigitSprites(block.level, 2, ClampToInt32(view.level), levelAt, levelStyle);

    // A member who is down shows the down mark whatever its ring holds.
    const std::int32_t status = FirstStatusOfRing(view, 0);
    // Statuses 0..6 map to sprites 17..23, so status 3 shows sprite 20; anything else hides the
    // icon.
    const std::int32_t def = view.hp < 1 ? 42 : status >= 0 && status <= 6 ? 17 + status : -1;
    if (def < 0) {
        block.status.SetHidden(true);
    } else {
        block.status.SetSpriteRect(&GetHudSheetSprite(def), HudSheet, {x + 248.0f, y + 36.0f}, {36.0f, 36.0f});
        block.status.SetHidden(false);
    }
}

void LayoutGuestPanel(GuestPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position) {
    const float x = position.x, y = position.y;
    block.base.SetSpriteAt(&GetHudSheetSprite(106), HudSheet, {x, y});
    block.base.SetHidden(false);
    // Ids are compared unsigned: -1 (none) is no character.
    const SpriteDef* icon =
        static_cast<std::uint32_t>(view.characterId) < 100 ? GetFamilyIconSprite(view.characterId) : nullptr;
    if (icon && GuestIconSheet) {
        block.icon.SetSpriteAt(icon, GuestIconSheet, {x + 16.0f, y + 16.0f});
        block.icon.SetHidden(false);
    } else {
        block.icon.SetHidden(true);
    }
    block.mark.SetSpriteAt(&GetHudSheetSprite(132), HudSheet, {x + 100.0f, y + 24.0f});
    block.mark.color = GetUIColor(29);
    block.mark.SetHidden(false);
    const std::int32_t hp = ClampToInt32(view.hp);
    LayoutCompactGauge(block.hp, view.hpFill, hp, view.hpTrail, {x + 68.0f, y + 60.0f}, 316.0f);
    if (CTextDrawer* drawer =
            BeginName(block.name, 81, {x + 140.0f, y + 36.0f}, 28.0f, GetHpTextColor(view.hpFill, hp), 3))
        drawer->Draw(block.name, view.name ? view.name : "", 81, false, 224.0f);
}

void LayoutGuestCallout(GuestCalloutPrims& block, PrimVec2 position, std::int32_t characterId, std::uint32_t frame,
                        bool secondLine) {
    const float x = position.x, y = position.y;
    const std::uint32_t t = frame;
    // The plate opens past its final width and settles: 50 to 588 by frame 20, then back to 458 by
    // frame 25. Frame 10 gives a width of 319 and alpha 127. It fades out from frame 193 and is
    // gone at 223.
    std::uint32_t alpha = 255, width = 458;
    if (t < 20) {
        alpha = t * 255 / 20;
        width = ((20 - t) * 50 + t * 588) / 20;
    } else if (t < 25) {
        width = ((25 - t) * 588 + (t - 20) * 458) / 5;
    }
    if (t >= 193) alpha = t < 223 ? (223 - t) * 255 / 30 : 0;
    const float w = static_cast<float>(width);
    // The right edge stays at x + 458 and the plate grows to the left; at its widest it begins 130
    // left of x.
    const PrimVec2 platePos{x + 458.0f - w, y}, plateSize{w, 120.0f};
    const SpriteDef& def = GetHudSheetSprite(135);
    block.plate.SetSpriteRect(&def, HudSheet, platePos, plateSize);
    ApplyThreeSliceStyle(block.plate, 37, def);
    block.plate.color.a = static_cast<std::uint8_t>(alpha);
    block.plate.SetHidden(false);

    // The flashes get the plate's own rectangle and slice style, so their ends match its shape as
    // they expand.
    const ThreeSliceStyle& s = GetThreeSliceStyle(37);
    const SliceStyle3 style{static_cast<float>(def.sheetWidth), static_cast<float>(def.sheetHeight), s.capA, s.middle,
                            s.capB, s.scale, s.horizontal};
    // Each flash runs 48 frames, from 1/48 up to 1; the second starts 28 frames later, so both run
    // during frames 54 to 73. -1 stands for not running.
    const float first = t >= 26 && t <= 73 ? (static_cast<float>(t) - 25.0f) / 48.0f : -1.0f;
    const float second = t >= 54 && t <= 101 ? (static_cast<float>(t) - 53.0f) / 48.0f : -1.0f;
    LayoutExpandingFlash(block.flashes[0], first, platePos, plateSize, style, 135);
    LayoutExpandingFlash(block.flashes[1], second, platePos, plateSize, style, 135);

    HideSprites(block.text, 180);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) return;
    const char* text = static_cast<std::uint32_t>(characterId) <= 99
                           ? GameTextSet().GetText4(static_cast<std::uint32_t>(characterId), secondLine)
                           : "";
    const bool latin = IsLatinScriptLanguage();
    const float glyph[2] = {28.0f, 28.0f};
    float extent[2] = {0.0f, 0.0f};
    // Measured with the same glyph size, line gap and Latin wrap width as the draw below, since
    // the height centres the text in a band of 60. A height of 28 puts it at y + 46.
    drawer->Measure(text, glyph, 4.0f, extent, latin ? 280.0f : 1920.0f);
    const float at[2] = {x + 48.0f, y + 30.0f + (60.0f - extent[1]) / 2.0f};
    drawer->Begin(at, glyph, 15, 15);
    drawer->outlineMode = 0;
    drawer->lineGap = 4.0f;
    if (latin) {
        drawer->wrapWidth = 280.0f;
        drawer->wrapGlyphs = 1;
    }
    drawer->Draw(block.text, text, 180);
    // The text switches in steps and does not follow the plate's fade: it appears at frame 25 when
    // the plate has settled, halves at 193 and is gone from 208, before the plate.
    const std::uint8_t textAlpha = t < 25 ? 0 : t < 193 ? 255 : t < 208 ? 128 : 0;
    for (CPrimSprt& sprite : block.text) sprite.color.a = textAlpha;
}

void LayoutTargetPanel(TargetPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position) {
    const float x = position.x, y = position.y;
    const MonsterIcon found = FindMonsterIcon(view.monsterId);
    // Frame and icon appear together or not at all, because the frame is chosen by the icon's size
    // class. The gauge and name below are laid out either way.
    if (found.icon < 0 || !MonsterIconSheet) {
        block.frame.SetHidden(true);
        block.icon.SetHidden(true);
    } else {
        block.frame.SetSpriteAt(&HudGaugeSpriteDef(SelectUnitFrameSprite(found.sizeClass, true)), HudGaugeSheet,
                                {x, y});
        block.frame.SetHidden(false);
        ShowSheetSprite(block.icon, MonsterIconSheet, MonsterIconSpriteTable(), found.icon, {x, y});
    }
    LayoutFixedGauge(block.hp, view.hpFill, view.hpTrail, {x + 72.0f, y + 48.0f});
    if (CTextDrawer* drawer = BeginName(block.name, 40, {x + 90.0f, y + 10.5f}, 36.0f, 35, 3))
        drawer->Draw(block.name, view.name ? view.name : "", 40, true);
}
