// The detail views' pictures: each frame the record is laid out again and every
// primitive of the view is set from those contents, relative to the record's position,
// then queued as one draw-list entry.
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/main/ExhibitionManager.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"

namespace {

constexpr std::int32_t kDetailFrameSprite = 41, kDetailIconBoxSprite = 42, kDetailTitleSprite = 144, kDetailTextBoxSprite = 5, kDetailBarSprite = 28;
constexpr std::uint32_t kDetailFrameBorder = 1, kDetailIconBoxBorder = 2, kDetailTitleBorder = 6, kDetailTextBoxBorder = 5, kDetailBarBorder = 9;
constexpr float kDetailTitleHeight = 60.0f;
constexpr std::uint32_t kDetailCurrencyRow = 2807;

struct SDetailLabelBar {
    // The offsets are relative to the view's own corner; SetDetailBars adds the record's position.
    float x, y, width;
};
// The ruled bars under the views' labels, by script: wider labels in the other scripts
// start a little further right.
constexpr SDetailLabelBar kEquipmentBarsLatin[SItemDetailPrims::kLabelBars] = {
    {312.0f, 188.0f, 216.0f}, {312.0f, 284.0f, 216.0f}, {32.0f, 396.0f, 488.0f}, {540.0f, 340.0f, 600.0f},
    {540.0f, 548.0f, 600.0f}};
// Only the first two bars differ from the Latin table: they start 8 further right and are 8
// shorter, so both tables end them at 528 (312 + 216 and 320 + 208). Change x and width together
// to keep that edge.
constexpr SDetailLabelBar kEquipmentBarsOther[SItemDetailPrims::kLabelBars] = {
    {320.0f, 188.0f, 208.0f}, {320.0f, 284.0f, 208.0f}, {32.0f, 396.0f, 488.0f}, {540.0f, 340.0f, 600.0f},
    {540.0f, 548.0f, 600.0f}};
constexpr SDetailLabelBar kMaterialBarsLatin[SMaterialDetailPrims::kLabelBars] = {
    {240.0f, 184.0f, 400.0f}, {240.0f, 232.0f, 400.0f}, {240.0f, 280.0f, 400.0f}, {240.0f, 316.0f, 400.0f},
    {48.0f, 540.0f, 576.0f}};
// The first four bars move as in the equipment table and keep their right edge at 640 (240 + 400
// and 248 + 392); the long bar at the bottom is the same in both.
constexpr SDetailLabelBar kMaterialBarsOther[SMaterialDetailPrims::kLabelBars] = {
    {248.0f, 184.0f, 392.0f}, {248.0f, 232.0f, 392.0f}, {248.0f, 280.0f, 392.0f}, {248.0f, 316.0f, 392.0f},
    {48.0f, 540.0f, 576.0f}};

void SetDetailBox(CPrimStretch9& box, float x, float y, float w, float h, std::int32_t sprite, std::uint32_t border) {
    const float at[2] = {x, y}, size[2] = {w, h};
    box.SetFrame(at, size, sprite, border, 1.0f);
}

// Reads n entries of the table and writes n bars, so neither may be shorter than n. Both views
// pass the kLabelBars constant that sizes their tables and their bar arrays.
void SetDetailBars(CPrimStretch3* bars, const SDetailLabelBar* table, std::uint32_t n, float x, float y) {
    for (std::uint32_t i = 0; i < n; ++i) {
        const float at[2] = {x + table[i].x, y + table[i].y};
        bars[i].SetFrame(at, table[i].width, kDetailBarSprite, kDetailBarBorder, 1.0f);
    }
}

// The script is asked for at each call, so no style is kept between frames. Callers that need
// wrapping set wrapWidth on their own copy.
STextStyle DetailLabelStyle() { return IsLatinScriptLanguage() ? PlateStyle(28.0f, 28.0f, 14) : PlateStyle(32.0f, 32.0f, 14); }

// N comes from the array itself, so the glyph limit cannot drift from the primitive's size.
// Callers pass "" for a text that is not to be shown instead of skipping the call, because the
// glyphs live in the panel from one frame to the next.
template <std::uint32_t N>
void DetailGlyphs(CPrimSprt (&glyphs)[N], const char* text, float x, float y, const STextStyle& style) {
    LayoutPaddedText(glyphs, N, text, x, y, style);
}

// A coloured number right-aligned at x, the currency word after it `unitDrop` lower.
void DrawDetailPrice(SDetailPriceGlyphs& glyphs, std::int32_t value, float x, float y, float unitDrop) {
    SNumberLayout layout{};
    layout.pos[0] = x;
    layout.pos[1] = y;
    layout.numberSize[0] = 24.0f;
    layout.numberSize[1] = 32.0f;
    layout.unitSize[0] = layout.unitSize[1] = 24.0f;
    layout.colour = 21;
    // The unit arguments stay empty here because the currency word is laid out separately below,
    // starting at the same x where the number ends. With a drop of 8, a price at y + 196 has its
    // word at y + 204.
    DrawNumberWithUnit(glyphs.number, 7, value, 1, nullptr, 0, nullptr, layout);
    DetailGlyphs(glyphs.unit, GetGameText(kDetailCurrencyRow), x, y + unitDrop, PlateStyle(24.0f, 24.0f, 21));
}

// Used in place of DrawDetailPrice when there is no price, so last frame's digits do not stay. The
// counts must match the arrays of SDetailPriceGlyphs.
void HideDetailPrice(SDetailPriceGlyphs& glyphs) {
    HideSprites(glyphs.number, 7);
    HideSprites(glyphs.unit, 4);
}

// The value's glyph size and right edge by its form and script.
void DetailValueStyle(const SDetailLine& line, float blockX, float* right, STextStyle* style) {
    const bool latin = IsLatinScriptLanguage();
    // Korean is tested only when the layout is not Latin, so the two flags are never both true.
    const bool korean = !latin && CurrentDetailScript() == DetailScript::kKorean;
    // Whole values end at blockX + 514 in every script. Tenths end 18 further right in Latin
    // layout and 24 further right otherwise. Korean narrows the whole values and heightens the
    // tenths.
    if (!line.tenths) {
        *right = blockX + 514.0f;
        *style = latin || korean ? PlateStyle(20.0f, 24.0f, 14, 2) : PlateStyle(24.0f, 24.0f, 14, 2);
    } else {
        *right = blockX + (latin ? 532.0f : 538.0f);
        *style = korean ? PlateStyle(24.0f, 32.0f, 14, 2) : PlateStyle(24.0f, 24.0f, 14, 2);
    }
}

// Lays out one row of either block, label and value on the same y. An empty line goes through the
// same path, which is how an unused row is blanked.
void DrawDetailLine(CPrimSprt* label, CPrimSprt* value, const SDetailLine& line, float blockX, float y) {
    STextStyle labelStyle = DetailLabelStyle();
    labelStyle.wrapWidth = 384.0f;
    LayoutPaddedText(label, SItemDetailPrims::kLabelGlyphs, line.label, blockX, y, labelStyle);
    float right = 0.0f;
    STextStyle valueStyle;
    DetailValueStyle(line, blockX, &right, &valueStyle);
    LayoutPaddedText(value, SItemDetailPrims::kValueGlyphs, line.value, right, y, valueStyle);
}

// Both views share this, and the array reference fixes the length: the two description arrays must
// both stay at 270 glyphs.
void DrawDetailDescription(CPrimSprt (&glyphs)[270], const char* text, float x, float y) {
    STextStyle style = DetailLabelStyle();
    style.wrapWidth = 321.0f;
    DetailGlyphs(glyphs, text, x, y, style);
}

// The goods' picture in its own size: a guard's by its kind, an accessory's by its id,
// a stored piece's by what it is a piece of. A weapon's picture is its model.
void SetEquipmentPicture(CPrimSprt& icon, const ItemRef& ref, float x, float y) {
    ItemRef base = ref;
    // A stored piece is replaced by the goods it resolves to, so the kind tests below see a guard,
    // an accessory or a weapon. Other references are used as they are.
    if (ref.kind == kItemRefStoredPiece) ResolveStoredEquipment(&base, &ref);
    // Both pointers stay null for a weapon or an unknown kind, and the icon is then set without a
    // sprite.
    const SpriteDef* def = nullptr;
    const TextureList* sheet = nullptr;
    if (base.kind == kItemRefGuard) {
        def = GetGuardPictureSprite(base.id);
        sheet = GetGuardPictureSheet();
    } else if (base.kind == kItemRefAccessory) {
        def = GetAccessoryPictureSprite(base.id);
        sheet = GetAccessoryPictureSheet();
    }
    // The size is read from the sprite only when there is one; without it the size is zero and the
    // null pointer is not followed.
    const PrimVec2 size = def != nullptr ? PrimVec2{static_cast<float>(def->w), static_cast<float>(def->h)} : PrimVec2{};
    SetGoodsPicture(icon, def, sheet, {x, y}, size);
}

} // namespace

// Layout must come first: the name, values, lines and faces used below are the ones it fills for
// this frame. The primitives are then set and queued together.
void CUIItemDetailPanel::Draw(const SItemDetailRecord& record) {
    Layout(record);
    SItemDetailPrims& p = prims;
    const float x = record.pos[0], y = record.pos[1];
    const bool latin = IsLatinScriptLanguage();
    SetDetailBox(p.frame, x, y, 1176.0f, 712.0f, kDetailFrameSprite, kDetailFrameBorder);
    SetDetailBox(p.iconBox, x + 32.0f, y + 144.0f, 256.0f, 240.0f, kDetailIconBoxSprite, kDetailIconBoxBorder);
    SetDetailBox(p.titleBar, x + 40.0f, y + 44.0f, 1120.0f, kDetailTitleHeight, kDetailTitleSprite, kDetailTitleBorder);
    SetDetailBox(p.textBox, x + 32.0f, y + 572.0f, 1112.0f, 100.0f, kDetailTextBoxSprite, kDetailTextBoxBorder);
    SetDetailBars(p.labelBars, latin ? kEquipmentBarsLatin : kEquipmentBarsOther, SItemDetailPrims::kLabelBars, x, y);
    // Each block bar lies 32 below its heading: 156 to 188 for the statistics, 360 to 392 for the
    // bonus slots.
    const float statBarAt[2] = {x + 540.0f, y + 188.0f}, slotBarAt[2] = {x + 540.0f, y + 392.0f};
    p.blockBars[0].SetFrame(statBarAt, 600.0f, kDetailBarSprite, kDetailBarBorder, 1.0f);
    p.blockBars[1].SetFrame(slotBarAt, 600.0f, kDetailBarSprite, kDetailBarBorder, 1.0f);
    SetEquipmentPicture(p.icon, record.ref, x + 40.0f, y + 144.0f);

    DetailGlyphs(p.name, name, x + 64.0f, y + 56.0f, PlateStyle(32.0f, 32.0f, 14));
    // The labels start 16 to the right of the first two ruled bars in either script (312 + 16 and
    // 320 + 16), so this must move along with the bar tables.
    const float labelX = x + (latin ? 328.0f : 336.0f);
    // A negative id means the record holds no item. The boxes and bars are still drawn, but the
    // labels come out empty.
    DetailGlyphs(p.priceLabels[0], record.ref.id >= 0 ? GetGameText(2992) : "", labelX, y + 156.0f, DetailLabelStyle());
    DetailGlyphs(p.priceLabels[1], record.ref.id >= 0 ? GetGameText(2991) : "", labelX, y + 252.0f, DetailLabelStyle());
    // Index 0 is the purchase and index 1 the sale in all the paired arrays here, including the
    // prices and notes of the primitives.
    const std::int32_t values[2] = {buyValue, saleValue};
    const std::uint32_t noteRows[2] = {2881, 3701};
    const float noteX[2] = {latin ? 488.0f : 396.0f, latin ? 488.0f : 364.0f}, priceY[2] = {196.0f, 292.0f};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const bool shown = record.ref.id >= 0;
        // The price and its note exclude each other, and without an item both are blank. With
        // buyValue 0, for example, the number is hidden and row 2881 appears at y + 196; with 500
        // the number is drawn and the note gets "".
        if (shown && values[i] > 0)
            DrawDetailPrice(p.prices[i], values[i], x + 472.0f, y + priceY[i], 8.0f);
        else
            HideDetailPrice(p.prices[i]);
        DetailGlyphs(p.priceNotes[i], shown && values[i] <= 0 ? GetGameText(noteRows[i]) : "", x + noteX[i], y + priceY[i],
             DetailLabelStyle());
    }
    DrawDetailDescription(p.description, description, x + 120.0f, y + 408.0f);

    const float blockX = x + 584.0f;
    DetailGlyphs(p.headings[0], record.ref.id >= 0 ? GetGameText(2879) : "", blockX, y + 156.0f, DetailLabelStyle());
    // Rows are 50 apart, so the three statistics lie at y + 196, 246 and 296. The slot rows below
    // use the same step from y + 400.
    for (std::uint32_t i = 0; i < kLines; ++i)
        DrawDetailLine(p.statLabels[i], p.statValues[i], stats[i], blockX, y + 196.0f + 50.0f * static_cast<float>(i));
    DetailGlyphs(p.headings[1], slotBlock ? GetGameText(2880) : "", blockX, y + 360.0f, DetailLabelStyle());
    // Set in both directions each frame, so the bar returns when an item with bonus slots follows
    // one without.
    p.blockBars[1].SetHidden(!slotBlock);
    for (std::uint32_t i = 0; i < kLines; ++i) {
        // Zeroed, so both texts are empty strings. It stands in for the slot lines when the block
        // is off, so whatever they hold is not shown.
        const SDetailLine empty{};
        DrawDetailLine(p.slotLabels[i], p.slotValues[i], slotBlock ? slots[i] : empty, blockX,
                   y + 400.0f + 50.0f * static_cast<float>(i));
    }

    // Those who can wear the goods at full brightness, the others at half.
    const SpriteDef* faceDefs = FaceIconSpriteTable();
    // Runs over all the face sprites and not just faceCount, so those left from a longer list are
    // hidden.
    for (std::uint32_t i = 0; i < SItemDetailPrims::kFaces; ++i) {
        CPrimSprt& face = p.faces[i];
        // The count is tested before faceIds is read, so entries past it are not used. An id
        // without a small face also ends up below zero and is hidden.
        const std::int32_t def = i < faceCount ? GetSmallFace(faceIds[i]) : -1;
        if (def < 0 || FaceIconSheet == nullptr || faceDefs == nullptr) {
            face.SetHidden(true);
            continue;
        }
        face.SetSpriteRect(&faceDefs[def], FaceIconSheet, {x + 48.0f + 82.0f * static_cast<float>(i), y + 584.0f},
                           {90.0f, 78.0f});
        face.color = faceCanEquip[i] ? GammaColor(255, 255, 255, 255) : GammaColor(128, 128, 128, 255);
        face.SetHidden(false);
    }
    QueueBlock(p);

    // The weapon model is not one of the primitives. A separate drawer is called after the block
    // is queued, and the call is skipped without an exhibition or a drawer.
    const CExhibitionManager* exhibition = CExhibitionManager::GetInstance();
    const ExhibitionViewDrawer drawer = GetExhibitionViewDrawer();
    // The mode compares unsigned: none (-1) shows no model.
    if (weaponModel && exhibition != nullptr && exhibition->GetMode() <= 2 && drawer != nullptr)
        drawer(x + 152.0f, y + 250.0f, 192.0f, 108.0f, 0);
}

void CUIMaterialDetailPanel::Draw(const SMaterialDetailRecord& record) {
    Layout(record);
    SMaterialDetailPrims& p = prims;
    const float x = record.pos[0], y = record.pos[1];
    const bool latin = IsLatinScriptLanguage();
    // Whether there is an item is judged by the name Layout has just filled, not by the record's
    // id as in the equipment view.
    const bool shown = name[0] != '\0';
    SetDetailBox(p.frame, x, y, 672.0f, 712.0f, kDetailFrameSprite, kDetailFrameBorder);
    SetDetailBox(p.iconBox, x + 32.0f, y + 144.0f, 176.0f, 160.0f, kDetailIconBoxSprite, kDetailIconBoxBorder);
    SetDetailBox(p.titleBar, x + 40.0f, y + 44.0f, 612.0f, kDetailTitleHeight, kDetailTitleSprite, kDetailTitleBorder);
    SetDetailBox(p.textBox, x + 32.0f, y + 548.0f, 608.0f, 124.0f, kDetailTextBoxSprite, kDetailTextBoxBorder);
    SetDetailBars(p.labelBars, latin ? kMaterialBarsLatin : kMaterialBarsOther, SMaterialDetailPrims::kLabelBars, x, y);
    // The 120-pixel picture of the item's own number; items past the sheet have none.
    const SpriteDef* picture = shown ? GetSmallPictureSprite(record.itemId) : nullptr;
    // The picture is centred in the 176 by 160 icon box: 32 + 28 = 60 across and 144 + 20 = 164
    // down.
    SetGoodsPicture(p.icon, picture, GetSmallPictureSheet(), {x + 60.0f, y + 164.0f}, {120.0f, 120.0f});

    DetailGlyphs(p.name, name, x + 64.0f, y + 56.0f, PlateStyle(32.0f, 32.0f, 14));
    if (shown)
        DrawDetailPrice(p.price, priceValue, x + 552.0f, y + 200.0f, 8.0f);
    else
        HideDetailPrice(p.price);
    // rankRow is itself a text row, so the negative test must come before the cast to unsigned.
    DetailGlyphs(p.rank, rankRow >= 0 ? GetGameText(static_cast<std::uint32_t>(rankRow)) : "", x + 544.0f, y + 152.0f,
         PlateStyle(28.0f, 28.0f, 14, 2));
    DetailGlyphs(p.labels[0], shown ? GetGameText(2993) : "", x + 256.0f, y + 152.0f, DetailLabelStyle());
    DetailGlyphs(p.labels[1], shown ? GetGameText(2991) : "", x + 256.0f, y + 200.0f, DetailLabelStyle());
    DetailGlyphs(p.labels[2], shown ? GetGameText(2989) : "", x + 64.0f, y + 512.0f, DetailLabelStyle());
    DrawDetailDescription(p.description, description, x + 256.0f, y + 328.0f);

    const SpriteDef* iconDefs = MonsterIconSpriteTable();
    for (std::uint32_t i = 0; i < SMaterialDetailPrims::kSources; ++i) {
        CPrimSprt& icon = p.sources[i];
        const std::int32_t def = i < sourceCount ? FindMonsterIcon(sourceMonsters[i]).icon : -1;
        // The sheet and table are checked each frame, so an icon hidden for want of them appears
        // once they are there.
        if (def < 0 || MonsterIconSheet == nullptr || iconDefs == nullptr) {
            icon.SetHidden(true);
            continue;
        }
        // Icons are placed 96 apart, from x + 112 to x + 496 for the fifth; the text for further
        // sources starts beyond that at x + 556.
        icon.SetSpriteAt(&iconDefs[def], MonsterIconSheet, {x + 112.0f + 96.0f * static_cast<float>(i), y + 610.0f});
        icon.SetHidden(false);
    }
    DetailGlyphs(p.moreSources, moreSources ? GetGameText(2812) : "", x + 556.0f, y + 628.0f, DetailLabelStyle());
    QueueBlock(p);
}
