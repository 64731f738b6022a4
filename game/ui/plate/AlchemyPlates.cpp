/*
 * Lays out the alchemy menus' rows and steps the numbers behind the shop's animation. Init and
 * BindData keep what a row needs, then Layout computes positions from the plate's origin, fills
 * primitives the plate itself owns and queues them; a plate whose Data() is null queues nothing.
 * The recipe row looks up its materials, rate and cost anew in each Layout, while the two bonus
 * rows work from the bag item handed to Init. The animation is independent of the plates: SetMode
 * picks a cycle, and Step writes offsets, scales and channels for its owner to read.
 */
#include "game/ui/plate/AlchemyPlates.h"

#include "engine/math/MathScalar.h"
#include "game/data/BonusValues.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "source/system/Formatter.h"
#include "source/system/Random.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kEmptySlotText = 3717;
constexpr std::uint32_t kSignText = 2872, kPointText = 2898, kPercentText = 2830;
constexpr float kTwoPi = 6.28318531f;

// The range test stands before the save lookup, so the -1 that the recipe row passes for a
// reference of another kind comes out as not known.
bool IsCurrentRecipeKnown(std::int32_t r) {
    const CGameSaveData* data = GetCurrentGameData();
    return data != nullptr && r >= 0 && r <= 199 && data->IsRecipeKnown(r);
}

// One bonus row at the origin: the name and value of a used slot, else the empty-slot
// text (or nothing) with the value emptied.
void LayoutBonusRow(SBonusLine& row, float X, float Y, const CBagBonusSlot* b, bool emptyText, std::int32_t colour,
                    bool wide) {
    // A null slot is allowed: the material row passes one for rows past the bag item's own slots.
    if (b == nullptr || !b->IsUsed()) {
        LayoutText(row.name, 135, emptyText ? GetGameText(kEmptySlotText) : "", X + 16.0f, Y + 8.0f,
                   PlateStyle(32, 32, colour), false, 0.0f);
        LayoutText(row.value, 72, "", X + 16.0f, Y + 8.0f, PlateStyle(32, 32, colour), false, 0.0f);
        return;
    }
    LayoutText(row.name, 135, GetBonusName(b->type), X + 16.0f, Y + 8.0f, PlateStyle(32, 32, colour), false, 384.0f);
    char text[96];
    FormatBonusSlotValue(text, sizeof text, *b, wide);
    if (IsLatinScriptLanguage()) {
        // In Latin scripts the value's x depends on its form: whole values sit 18 units left of
        // those that carry a decimal and the per-cent sign.
        const float x = IsBonusTypeWhole(b->type) ? X + 560.0f : X + 578.0f;
        LayoutText(row.value, 72, text, x, Y + 8.0f, PlateStyle(20, 28, colour, 2), false, 0.0f);
    } else {
        LayoutText(row.value, 72, text, X + 512.0f, Y + 8.0f, PlateStyle(32, 32, colour, 1), false, 0.0f);
    }
}

// The alpha is written after SetFrame and is zero here, unlike the recipe panel's cursor, which
// keeps what SetFrame gives it.
void LayoutCursorRow(CPrimStretch9& frame, float X, float Y) {
    const float at[2] = {X, Y}, size[2] = {868.0f, 48.0f};
    frame.SetFrame(at, size, 65, 9, 1.0f);
    frame.color.a = 0;
}

} // namespace

void FormatBonusSlotValue(char* out, std::uint32_t size, const CBagBonusSlot& b, bool wide) {
    // The value counts tenths: 125 splits into w = 12 and f = 5. The division truncates toward
    // zero, so a negative value leaves a negative remainder, which the clamp turns into 0.
    const std::int32_t v = b.value;
    const std::int32_t w = v / 10;
    const std::int32_t f = std::clamp(v - 10 * w, 0, 9);
    // The wide format takes unsigned numbers; the floor at 0 keeps a negative whole part from
    // wrapping to a huge one in the cast.
    const std::uint32_t uw = static_cast<std::uint32_t>(std::max(w, 0)), uf = static_cast<std::uint32_t>(f);
    const char* sign = GetGameText(kSignText);
    const char* point = GetGameText(kPointText);
    const char* percent = GetGameText(kPercentText);
    // Whole types drop the tenth, so 125 prints as 12 after the sign. For the others 999 still
    // gets the sign as 99.9, and 1000 becomes 100.0 without it.
    if (IsBonusTypeWhole(b.type)) {
        if (wide) FormatString(out, size, "%s%w", sign, uw);
        else FormatString(out, size, "%s%d", sign, w);
    } else if (w <= 99) {
        if (wide) FormatString(out, size, "%s%w%s%w%s", sign, uw, point, uf, percent);
        else FormatString(out, size, "%s%d%s%d%s", sign, w, point, f, percent);
    } else {
        if (wide) FormatString(out, size, "%w%s%w%s", uw, point, uf, percent);
        else FormatString(out, size, "%d%s%d%s", w, point, f, percent);
    }
}

// BindData can return before it touches isNew, so the mark is cleared here; otherwise a plate used
// again could show the badge of its former row.
void CAlchemistAccessoryPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    isNew = false;
}

void CAlchemistAccessoryPlate::BindData(const void* data, bool) {
    if (data == nullptr || GetCurrentGameData() == nullptr) return;
    const ItemRef& ref = *static_cast<const ItemRef*>(data);
    if (ref.kind != kItemRefAccessory) return;
    // The id is tested first, so the new-mark query runs only for ids 0 to 99.
    isNew = ref.id >= 0 && ref.id <= 99 && GetItemRefNewMark(&ref);
}

void CAlchemistAccessoryPlate::Layout() {
    if (Data() == nullptr || !isNew) return;
    const PlateOrigin o = OriginOf(*this);
    const float at[2] = {o.x + 384.0f, o.y + 9.0f};
    SetupNewBadge(newBadge, at, counter);
    QueueBlock(newBadge);
}

// The name is drawn for every row with data; only the mark depends on finding a wearer with an
// index from 0 to 99.
void CAlchemistAccessoryEquipPlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    DrawItemName();
    const std::int32_t wearer = FindEquippingCharacter(ref);
    if (wearer < 0 || wearer >= 100) return;
    const PlateOrigin o = OriginOf(*this);
    SetCommonSpriteAt(equippedMark, 32, o.x + 432.0f, o.y + 10.0f);
    QueueBlock(equippedMark);
}

// The panel is queued as one block whichever branch ran, so each branch has to lay out or hide
// every piece of it. A piece added to RecipePanelPrims needs handling in both, or it keeps the
// state of an earlier layout.
void CAlchemistRecipePlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    RecipePanelPrims& p = recipePanel;
    const std::int32_t r = ref->kind == kItemRefRecipe ? ref->id : -1;
    const std::uint32_t k = line->itemIndex;
    const float at[2] = {X, Y}, size[2] = {1072.0f, 172.0f};
    p.panel.SetFrame(at, size, 63, 11, 1.0f);
    if (isCursor) cursorFrame.SetFrame(at, size, 65, 9, 1.0f);
    // The sheet has slot cells for three rows (25..27): later rows have no icon.
    if (k < 3 && MenuPartsSheet != nullptr) {
        p.slotIcon.SetSpriteRect(&GetMenuPartsSprite(25 + k), MenuPartsSheet, {X + 22.0f, Y + 62.0f}, {96.0f, 60.0f});
        p.slotIcon.color = Rgba8{255, 255, 255, 255};
        // An earlier layout may have hidden this icon through the other branch, so it is shown
        // again explicitly.
        p.slotIcon.SetHidden(false);
    } else {
        p.slotIcon.SetHidden(true);
    }
    std::uint32_t poolCount = 0;
    CPrimSprt* poolGlyphs = nullptr;
    if (IsCurrentRecipeKnown(r)) {
        const float barAt[2] = {X + 664.0f, Y + 96.0f};
        p.knownBar.SetFrame(barAt, 392.0f, 28, 9, 1.0f);
        LayoutText(p.headings[0], 72, GetGameText(2863), X + 120.0f, Y + 16.0f, PlateStyle(28, 28, 25), false, 0.0f);
        LayoutText(p.headings[1], 72, GetGameText(2864), X + (IsLatinScriptLanguage() ? 468.0f : 500.0f), Y + 16.0f,
                   PlateStyle(28, 28, 25), false, FitLatin(196.0f));
        LayoutText(p.headings[2], 72, GetGameText(2868), X + 704.0f, Y + 108.0f, PlateStyle(32, 32, 25), false,
                   FitLatin(192.0f));
        LayoutText(p.headings[3], 72, GetGameText(2866), X + 704.0f, Y + 60.0f, PlateStyle(32, 32, 25), false,
                   FitLatin(192.0f));
        // Both items are initialised before the lookup, so the loop below never reads an unset
        // one.
        CBagItem materials[2];
        materials[0].Init();
        materials[1].Init();
        GetRecipeMaterials(r, &materials[0], &materials[1]);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const CBagItem& m = materials[i];
            // Item reference kinds run one above bag kinds: bag kinds 0 to 3 become 1 to 4, and
            // anything higher becomes kind 0 with id -1.
            const ItemRef mref = m.kind < 4 ? ItemRef{static_cast<std::uint32_t>(m.kind) + 1, m.id} : ItemRef{0, -1};
            // The held count is capped before the comparison as well as for display. With 3
            // required, holding 2 gives colour 24 and holding 3 gives colour 14.
            const std::int32_t held = std::clamp(GetItemRefHeldCount(&mref), 0, 99);
            const std::int32_t required = m.count;
            const std::int32_t c = held < required ? 24 : 14;
            // The step equals the box height: the boxes span 44 to 100 and 100 to 156 below the
            // panel's top, inside its 172.
            const float rowY = Y + 56.0f * static_cast<float>(i);
            const float boxAt[2] = {X + 112.0f, rowY + 44.0f}, boxSize[2] = {556.0f, 56.0f};
            p.materialBoxes[i].SetFrame(boxAt, boxSize, 64, 12, 1.0f);
            char text[192];
            FormatBagItemName(text, sizeof text, &m);
            LayoutText(p.materialNameGlyphs[i], 49, text, X + 128.0f, rowY + 56.0f, PlateStyle(32, 32, c), false,
                       FitLatin(320.0f));
            FormatString(text, sizeof text, "%s%2w", GetGameText(2891), static_cast<std::uint32_t>(std::max(required, 0)));
            LayoutText(p.requiredGlyphs[i], 27, text, X + 492.0f, rowY + 56.0f, PlateStyle(20, 32, c), false, 0.0f);
            FormatString(text, sizeof text, "%s%2w%s", GetGameText(2859), static_cast<std::uint32_t>(held), GetGameText(2860));
            LayoutText(p.heldGlyphs[i], 36, text, X + 572.0f, rowY + 56.0f, PlateStyle(20, 32, c), false, 0.0f);
        }
        const CAllHermeticRecipeFixData* recipes = CAllHermeticRecipeFixData::GetInstance();
        const CHermeticRecipeFixData* recipe = recipes != nullptr ? recipes->GetById(r) : nullptr;
        const std::int32_t rate = recipe != nullptr ? recipe->bonusChance : 0;
        // The stored chance is in hundredths of a per cent and is cut, not rounded: 7550 shows as
        // 75. The cap at 100 also keeps the number within the three rate glyphs.
        const std::int32_t n = std::clamp(rate / 100, 0, 100);
        char number[32];
        FormatPaddedWideNumber(number, sizeof number, static_cast<std::uint32_t>(n), 3, false);
        const STextStyle rateStyle = PlateStyle(20, 32, 14, 2);
        // The measured width goes to LayoutText below; without a drawer it stays 0.
        float e[2] = {0.0f, 0.0f};
        if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(number, rateStyle.size, 0.0f, e, 1920.0f);
        LayoutText(p.rateGlyphs, 3, number, X + 988.0f, Y + 60.0f, rateStyle, false, e[0]);
        const char* percent = GetGameText(kPercentText);
        const bool latin = IsLatinScriptLanguage();
        // The target is a single sprite, so the glyph count must not exceed 1, whatever the length
        // of the text.
        LayoutText(&p.percentGlyph, latin ? 1 : std::min<std::uint32_t>(UnitGlyphCount(percent), 1), percent,
                   X + 988.0f, Y + (latin ? 60.0f : 68.0f), latin ? PlateStyle(32, 32, 14) : PlateStyle(24, 24, 14),
                   false, 0.0f);
        const std::int32_t cost = recipe != nullptr ? static_cast<std::int32_t>(GetPriceTimesTen(*recipe)) : 0;
        // Gold is compared with the full cost, not the one capped at 999999 for display, so the
        // colour stays right beyond the cap. Gold equal to the cost counts as enough.
        const std::int32_t costColour = GetGold() < cost ? 24 : 14;
        PlateNumberWithUnit(p.costGlyphs, 21, std::clamp(cost, 0, 999999), p.costUnit, 2807, X + 988.0f, Y + 108.0f,
                            costColour, false);
    } else {
        STextStyle s = PlateStyle(32, 32, 24, 4);
        // These glyphs come from a pool and are not part of recipePanel, so they are queued
        // separately at the end. For a known recipe the pointer stays null and the count 0.
        poolGlyphs = LayoutPooledText(&poolCount, GetGameText(4114), X + 536.0f, Y + 86.0f, s, false, -1.0f);
        p.knownBar.SetHidden(true);
        for (CPrimStretch9& box : p.materialBoxes) box.SetHidden(true);
        p.percentGlyph.SetHidden(true);
        p.costUnit.SetHidden(true);
        for (auto& h : p.headings) HideSprites(h, 72);
        for (std::uint32_t i = 0; i < 2; ++i) {
            HideSprites(p.materialNameGlyphs[i], 49);
            HideSprites(p.requiredGlyphs[i], 27);
            HideSprites(p.heldGlyphs[i], 36);
        }
        HideSprites(p.rateGlyphs, 3);
        HideSprites(p.costGlyphs, 21);
    }
    QueueBlock(recipePanel);
    if (isCursor) QueueBlock(cursorFrame);
    QueueSprites(poolGlyphs, poolCount);
}

// Layout reads the bag item's kind, so it is initialised even before Init supplies a real one.
CAlchemistSelectMaterialPlate::CAlchemistSelectMaterialPlate() { bagItem.Init(); }

void CAlchemistSelectMaterialPlate::Init(const ItemPlateParams& params, const CBagItem& item) {
    CWeaponPlateBase::Init(params);
    // The plate holds its own item, so Layout shows it as it was at Init; a changed item needs
    // another Init.
    bagItem = item;
}

void CAlchemistSelectMaterialPlate::Layout() {
    if (Data() == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    // One plate is one row: the second word of the line's data selects the slot, and only that
    // entry of bonusRows is laid out.
    const std::uint32_t i = SecondWord(line->data);
    if (isCursor) LayoutCursorRow(cursorFrame, o.x, o.y);
    // Rows past the four draw nothing new; a bag item that is no accessory neither.
    if (bagItem.kind == CBagItem::kAccessory && i < 4) {
        const CBagBonusSlot* b = i < CBagItem::kSlots ? &bagItem.slots[i] : nullptr;
        // Only the row right after the used bonuses gets the empty-slot text: with two bonuses,
        // row 2 shows it and row 3 does not. This relies on used slots being packed from the
        // front.
        const bool emptyText = i == bagItem.CountBonuses();
        LayoutBonusRow(bonusRows[i], o.x, o.y, b, emptyText, 14, GetTextLanguage() == kLanguageTraditionalChinese);
    }
    if (isCursor) QueueBlock(cursorFrame);
    QueueBlock(bonusRows);
}

CAlchemistAccessoryBonusPlate::CAlchemistAccessoryBonusPlate() {
    bagItem.Init();
    // Layout can reach this slot for a row past the bag item's own, so it has a value before Init
    // runs.
    extraBonus = CBagBonusSlot{0, 0xFF, 0};
}

void CAlchemistAccessoryBonusPlate::Init(const ItemPlateParams& params, const CBagItem& item,
                                         const CBagBonusSlot& extra) {
    CWeaponPlateBase::Init(params);
    bagItem = item;
    extraBonus = extra;
}

void CAlchemistAccessoryBonusPlate::Layout() {
    if (Data() == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const std::uint32_t i = SecondWord(line->data);
    if (isCursor) LayoutCursorRow(cursorFrame, o.x, o.y);
    if (bagItem.kind == CBagItem::kAccessory && i < 4) {
        // Rows past the item's own slots show the extra bonus, so the pointer is never null here.
        // Every unused row gets the empty-slot text, unlike in the material plate.
        const CBagBonusSlot* b = i < CBagItem::kSlots ? &bagItem.slots[i] : &extraBonus;
        LayoutBonusRow(bonusRows[i], o.x, o.y, b, true, i < 3 ? 14 : 24, GetTextLanguage() != kLanguageKorean);
    }
    if (isCursor) QueueBlock(cursorFrame);
    QueueBlock(bonusRows);
}

AlchemyShopAnimation::AlchemyShopAnimation() { Reset(); }

void AlchemyShopAnimation::Reset() {
    for (std::uint32_t& c : channels) c = 0;
    spareWords[0] = spareWords[1] = 0;
    phase = 0.0f;
    partA.offset[0] = partA.offset[1] = 0.0f;
    // Step returns at once for -1, so nothing moves until SetMode is called.
    mode = -1;
    partA.scale[0] = partA.scale[1] = partB.scale[0] = partB.scale[1] = 1.0f;
    partB.offset[0] = 0.0f;
}

void AlchemyShopAnimation::SetMode(std::int32_t next) {
    mode = next;
    phase = 0.0f;
    // The number is drawn for every mode, even one that ignores it, so each call advances the
    // random source by one draw.
    const float r = static_cast<float>(RandomInt(100)) / 100.0f;
    if (next == 0 || next == 2 || next == 3) phase = r;
    // Mode 1 has a period of 0.3, so the start is scaled into it: 0.5 becomes 0.15.
    if (next == 1) phase = r * 0.3f;
    partA.offset[0] = 0.0f;
    // Only mode 2 writes the scales while stepping; without this reset its last squash would carry
    // over into the next mode.
    partA.scale[0] = partA.scale[1] = partB.scale[0] = partB.scale[1] = 1.0f;
    partB.offset[0] = 0.0f;
}

void AlchemyShopAnimation::Step() {
    const CMain* main = CMain::Instance();
    // Without a main instance the step is 0: the values are still computed, but the phase stands
    // still.
    Step(main != nullptr ? main->GetDeltaTime() : 0.0f);
}

// The values are computed from the current phase and the phase advances afterwards, so the first
// step after SetMode shows the starting phase itself.
void AlchemyShopAnimation::Step(float d) {
    if (mode < 0 || mode > 3) return;
    const float period = mode == 1 ? 0.3f : 1.0f;
    switch (mode) {
    case 0:
        partA.offset[0] = 36.0f;
        partA.offset[1] = 78.0f;
        // Modes 0 to 2 clear the channels, so no colour from mode 3 lingers.
        for (std::uint32_t& c : channels) c = 0;
        break;
    case 1: {
        const float q = phase / 0.3f;
        // The period falls into quarters 0 to 3: part B moves to -3 in quarter 1 and to 3 in
        // quarter 3, and rests at 0 in the others.
        const std::int32_t k = static_cast<std::int32_t>(std::trunc(4.0f * q));
        partB.offset[0] = k == 1 ? -3.0f : k == 3 ? 3.0f : 0.0f;
        // Part A runs one quarter ahead of B, so just one of them is displaced at a time. In
        // quarter 0, m is 1 and A is at -3; in quarter 2, m is 3 and A is at 3. Adding 4 before
        // the second remainder keeps m from being negative.
        const std::int32_t m = ((1 - static_cast<std::int32_t>(std::trunc(-4.0f * q))) % 4 + 4) % 4;
        partA.offset[0] = m == 1 ? -3.0f : m == 3 ? 3.0f : 0.0f;
        for (std::uint32_t& c : channels) c = 0;
        break;
    }
    case 2: {
        const float s = SinApprox(kTwoPi * phase);
        // Width and height move against each other: u = 0 gives 0.8 wide and 1.3 high, u = 1 gives
        // 1.0 wide and 0.6 high.
        const float u = (s + 1.0f) / 2.0f;
        const float sy = (1.0f - u) * 0.7f + 0.6f;
        partA.scale[0] = partB.scale[0] = u * 0.2f + 0.8f;
        partA.scale[1] = partB.scale[1] = sy;
        // The lift applies only while the height exceeds 1: at 1.3 it is -7.2 for part B and,
        // tripled, -21.6 for part A.
        const float lift = sy > 1.0f ? -((sy - 1.0f) * 24.0f) : 0.0f;
        partB.offset[1] = lift;
        partA.offset[1] = 3.0f * lift;
        // The tilt follows the same sine, up to 5 degrees (0.0873 radians) either way.
        partA.angle = s * 0.08726646f;
        for (std::uint32_t& c : channels) c = 0;
        break;
    }
    // The check at the top lets only mode 3 arrive here.
    default: {
        const float a = kTwoPi * phase;
        // Four waves share one phase: the second leads the first by 100 degrees, the third runs
        // backwards and the fourth leads by 30 degrees. Each sine is mapped from -1..1 to 0..255,
        // so channel 0 starts at 127 for phase 0.
        const float xs[4] = {a, a + 1.7453293f, kTwoPi * (1.0f - phase), a + 0.5235988f};
        for (std::uint32_t i = 0; i < 4; ++i)
            channels[i] = static_cast<std::uint32_t>(std::trunc((std::sin(xs[i]) + 1.0f) / 2.0f * 255.0f));
        break;
    }
    }
    // Wrapped by the remainder, not one subtraction: a step longer than the period
    // (a hitch) must still leave the phase inside it.
    phase = std::fmod(phase + d, period);
    // fmod keeps the sign of its first argument, so a negative step can leave a negative
    // remainder; adding one period brings it back into range.
    if (phase < 0.0f) phase += period;
}
