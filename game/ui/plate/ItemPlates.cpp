/*
 * Draws list rows for things, skills, quests and battle actions. Update follows the list line,
 * lets BindData refresh values and advances a counter used for the new badge; Draw then calls
 * Layout, which both places the sprites and queues them. Rows read their data from the list line
 * as an ItemRef, and without a line nothing is drawn. Names mostly go into glyphs taken from a
 * shared pool on each Layout, while numbers and marks use sprites kept in the plate. Callbacks and
 * mode flags are reset by Init, so they must be set after it.
 */
#include "game/ui/plate/ItemPlates.h"

#include "game/data/GameOptions.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/data/QuestFixData.h"
#include "game/data/SkillFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "source/system/FrameStep.h"
#include "source/system/Formatter.h"

#include <algorithm>

namespace {

constexpr std::int32_t kItemWornMark = 32;
constexpr std::uint32_t kGoldUnit = 2807, kMedalUnit = 2808, kPieceUnit = 2809;
constexpr std::uint32_t kNoSaleText = 3701, kNoExchangeText = 4113;
constexpr std::int32_t kItemDisabledColour = 24;

// The base reference of a stored piece, the reference itself otherwise.
ItemRef BaseOf(const ItemRef& ref) {
    if (ref.kind != kItemRefStoredPiece) return ref;
    ItemRef base{0, -1};
    ResolveStoredEquipment(&base, &ref);
    return base;
}

// A number formatted in `columns` right-aligned at x in 20 x 32, its one-glyph unit
// from x a little lower in 24 x 24, both colour 14.
void CountWithUnit(CPrimSprt* glyphs, std::uint32_t slots, std::int32_t value, std::int32_t columns, CPrimSprt& unit,
                   std::uint32_t unitRow, float x, float y) {
    char text[64];
    FormatPaddedWideNumber(text, sizeof text, static_cast<std::uint32_t>(std::max(value, 0)), columns, false);
    LayoutText(glyphs, slots, text, x, y, PlateStyle(20, 32, 14, 2), false, 0.0f);
    const char* unitText = GetGameText(unitRow);
    // The unit is a single sprite, so the glyph count is capped at 1; a longer text would be laid
    // out past it. An empty text gives 0.
    LayoutText(&unit, std::min<std::uint32_t>(UnitGlyphCount(unitText), 1), unitText, x, y + 8.0f,
               PlateStyle(24, 24, 14), false, 0.0f);
}

// The thing and its two counts from a row's source; none and zeros without one.
void BindItemSource(ItemSource source, void* context, const void* data, ItemRef* item, std::int32_t* first,
                    std::int32_t* second) {
    if (source == nullptr) {
        *item = {0, -1};
        *first = *second = 0;
        return;
    }
    // The source writes straight into the plate's fields and is called even with null data, so it
    // has to handle that itself.
    source(item, first, second, context, data);
}

// A reference's name in pooled glyphs, padded; null (and *n 0) when the pool gives none.
CPrimSprt* LayoutPooledName(std::uint32_t* n, const ItemRef& ref, float x, float y, const STextStyle& style, float fit) {
    char text[288];
    FormatItemRefName(text, sizeof text, &ref);
    return LayoutPooledText(n, text, x, y, style, true, fit);
}

} // namespace

// Forgets the pooled glyphs of the row's earlier use. A nameColour of -1 means no special colour,
// which EffectiveNameColour turns into 1.
void CWeaponPlateBase::Init(const ItemPlateParams& params) {
    CListLinePlate::Reset();
    offset[0] = params.offsetX;
    offset[1] = params.offsetY;
    nameGlyphs = nullptr;
    nameColour = -1;
}

void CWeaponPlateBase::Update(const void* data, bool enabled) {
    if (line != nullptr) {
        position[0] = line->x;
        position[1] = line->y;
    }
    BindData(data, enabled);
    // The counter advances by the frame step, not by 1, so the badge animation it feeds keeps pace
    // with elapsed frames.
    counter += GetFrameStep();
}

// A plate that is not attached to a list line draws nothing, so the Layout overrides can count on
// line being set.
void CWeaponPlateBase::Draw() {
    if (line != nullptr) Layout();
}

void CWeaponPlateBase::DrawOverlay() {
    if (line != nullptr) DrawExtras();
}

// The list's data pointer is taken to be an ItemRef without a check. Null comes back when there is
// no line or the line has no data, and callers here test for it before use.
const ItemRef* CWeaponPlateBase::Data() const {
    return line != nullptr ? static_cast<const ItemRef*>(line->data) : nullptr;
}

// The id is given out just for a weapon reference; for another kind, or for no data, the answer is
// -1.
std::int32_t CWeaponPlateBase::GetWeaponId() const {
    const ItemRef* ref = Data();
    return ref != nullptr && ref->kind == kItemRefWeapon ? ref->id : -1;
}

std::int32_t CWeaponPlateBase::GetGuardId() const {
    const ItemRef* ref = Data();
    return ref != nullptr && ref->kind == kItemRefGuard ? ref->id : -1;
}

// A disabled row is grey whatever its nameColour. The comparison is unsigned, so one test covers
// both ends: 0 to 56 pass, while -1 becomes 4294967295, fails and gives colour 1.
std::int32_t CWeaponPlateBase::EffectiveNameColour() const {
    if (!enabled) return kItemDisabledColour;
    return static_cast<std::uint32_t>(nameColour) <= 56 ? nameColour : 1;
}

// Lays the text out in pooled glyphs and queues them at once. The pool may give none, in which
// case the name is left out for this frame.
void CWeaponPlateBase::DrawNameText(const char* text, std::int32_t colour, float fit) {
    const PlateOrigin o = OriginOf(*this);
    std::uint32_t n = 0;
    nameGlyphs = LayoutPooledText(&n, text, o.x + textOffset[0], o.y + textOffset[1] + 16.0f,
                                  PlateStyle(32, 32, colour, 3), true, fit);
    if (nameGlyphs != nullptr) QueueSprites(nameGlyphs, n);
}

// Draws the name of the line's own reference in the effective colour, so a caller that wants
// another colour must set nameColour first.
void CWeaponPlateBase::DrawItemName() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    nameGlyphs = nullptr;
    char text[288];
    FormatItemRefName(text, sizeof text, ref);
    DrawNameText(text, EffectiveNameColour(), FitLatin(320.0f));
}

void CWeaponShopPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    sellMode = false;
}

// Serves both buying and selling. Buying shows the price and the new badge; selling shows the sell
// price or, when that is 0 or less, a text saying so, and marks a thing that someone wears.
void CWeaponShopPlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    const std::int32_t p = sellMode ? GetItemRefSellPrice(ref) : GetItemRefPrice(ref);
    const bool noSale = sellMode && p <= 0;
    if (sellMode) {
        // The colour has to be settled before DrawItemName, which reads it, and it is set in both
        // directions because rows are reused.
        nameColour = noSale ? kItemDisabledColour : -1;
    } else {
        // A thing priced 500 is grey with 499 gold and normal with 500. A reference with a
        // negative id is grey too.
        nameColour = ref->id >= 0 && GetGold() >= p ? -1 : kItemDisabledColour;
    }
    DrawItemName();
    PlateNumberWithUnit(priceGlyphs, 21, std::clamp(p, 0, 999999), priceUnit, kGoldUnit, X + 596.0f, Y + 8.0f,
                        nameColour, false);
    const bool badge = !sellMode && GetItemRefNewMark(ref);
    if (badge) {
        const float at[2] = {X + 388.0f, Y + 8.0f};
        SetupNewBadge(newBadge, at, counter);
    }
    if (noSale)
        LayoutText(messageGlyphs, 36, GetGameText(kNoSaleText), X + 524.0f, Y + 16.0f, PlateStyle(24, 24, 24), false,
                   FitLatin(96.0f));
    // The wearer is searched for when selling alone. Results from 0 to 99 count as a character;
    // anything else hides the mark, which is queued in either case.
    const std::int32_t wearer = sellMode ? FindEquippingCharacter(ref) : -1;
    if (wearer >= 0 && wearer <= 99) {
        SetCommonSpriteAt(equippedMark, kItemWornMark, X + 440.0f, Y + 16.0f);
    } else {
        equippedMark.SetHidden(true);
    }
    if (noSale) {
        QueueBlock(messageGlyphs);
    } else {
        // The run goes on from the 21 price sprites into priceUnit, so that field must directly
        // follow priceGlyphs.
        QueueSprites(priceGlyphs, 22); // the price and its unit
    }
    if (badge) QueueBlock(newBadge);
    QueueBlock(equippedMark);
}

// Here the row's id is a key into the medal exchange table, not a thing. The entry names the goods
// and the price, and a row without an entry draws nothing.
void CMedalShopPlate::Layout() {
    const ItemRef* ref = Data();
    const CAllMedalChangeFixData* table = CAllMedalChangeFixData::GetInstance();
    const CMedalChangeFixData* entry = ref != nullptr && table != nullptr ? table->GetById(ref->id) : nullptr;
    if (entry == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    char text[288];
    // A recipe has no bag item to build, so its name comes from a reference made on the spot;
    // other goods are turned into a bag item first.
    if (entry->goodsKind == CMedalChangeFixData::kRecipeGoods) {
        const ItemRef recipe{kItemRefRecipe, entry->goodsId};
        FormatItemRefName(text, sizeof text, &recipe);
    } else {
        const CBagItem goods = MakeBagItemFromShopEntry(*entry);
        FormatBagItemName(text, sizeof text, &goods);
    }
    // Being unable to pay comes before the once-only colour: with 20 medals, an entry costing 30
    // is colour 24 even if it can be taken once. When affordable, a once-only entry gets 56 and
    // the rest the default.
    nameColour = GetMedals() < entry->price || !enabled ? kItemDisabledColour : entry->onceOnly != 0 ? 56 : -1;
    const std::int32_t c = EffectiveNameColour();
    nameGlyphs = nullptr;
    DrawNameText(text, c, FitLatin(448.0f));
    // A disabled row shows a text in place of its cost. A row that is merely too expensive stays
    // enabled and keeps its cost, in grey.
    if (enabled) {
        PlateNumberWithUnit(costGlyphs, 3, std::clamp<std::int32_t>(entry->price, 0, 999), costUnit, kMedalUnit,
                            X + 596.0f, Y + 8.0f, c, false);
        QueueSprites(costGlyphs, 4);
    } else {
        std::uint32_t n = 0;
        CPrimSprt* glyphs = LayoutPooledText(&n, GetGameText(kNoExchangeText), X + 526.0f, Y + 12.0f,
                                             PlateStyle(24, 24, kItemDisabledColour), false, FitLatin(96.0f));
        QueueSprites(glyphs, n);
    }
}

void CWeaponEquipPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    wornSource = nullptr;
    wornSourceContext = nullptr;
    worn = false;
}

// Asked again at each Update, so the mark follows changes of equipment. Without a source the thing
// counts as not worn.
void CWeaponEquipPlate::BindData(const void* data, bool isEnabled) {
    worn = wornSource != nullptr && wornSource(wornSourceContext, data, isEnabled);
}

void CWeaponEquipPlate::Layout() {
    if (Data() == nullptr) return;
    DrawItemName();
    if (!worn) return;
    const PlateOrigin o = OriginOf(*this);
    SetCommonSpriteAt(equippedMark, kItemWornMark, o.x + 436.0f, o.y + 13.0f);
    QueueBlock(equippedMark);
}

void CBagItemPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    heldCount = 0;
    showCount = false;
}

// The held count is looked up just for rows that show it. A stored piece is counted by its base
// thing, and the clamp to 99 keeps the number within the two columns Layout prints. Null data
// leaves the last count.
void CBagItemPlate::BindData(const void* data, bool) {
    if (!showCount || data == nullptr) return;
    const ItemRef base = BaseOf(*static_cast<const ItemRef*>(data));
    const std::int32_t n = GetItemRefHeldCount(&base);
    heldCount = static_cast<std::uint32_t>(std::clamp(n, 0, 99));
}

void CBagItemPlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    nameGlyphs = nullptr;
    char text[288];
    FormatItemRefName(text, sizeof text, ref);
    // The name gets less width when a count is shown, because the two-digit number ends at X + 460
    // with its unit after it.
    DrawNameText(text, EffectiveNameColour(), FitLatin(showCount ? 352.0f : 432.0f));
    if (GetItemRefNewMark(ref)) {
        const float at[2] = {X + 488.0f, Y + 8.0f};
        SetupNewBadge(newBadge, at, counter);
        QueueBlock(newBadge);
    }
    if (!showCount) return;
    char count[64];
    FormatPaddedWideNumber(count, sizeof count, heldCount, 2, false);
    float extent[2] = {0.0f, 0.0f};
    std::uint32_t n = 0;
    // The number of glyphs comes from measuring, capped at 18. Without a text drawer it stays 0,
    // and then no digits are queued, just the unit.
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float size[2] = {20.0f, 32.0f};
        n = std::min<std::uint32_t>(drawer->Measure(count, size, 0.0f, extent, 1920.0f), 18);
    }
    LayoutText(countGlyphs, n, count, X + 460.0f, Y + 8.0f, PlateStyle(20, 32, 14, 2), false, extent[0]);
    LayoutText(countUnitGlyphs, 9, GetGameText(kPieceUnit), X + 460.0f, Y + 16.0f, PlateStyle(24, 24, 14), false, 0.0f);
    QueueSprites(countGlyphs, n);
    QueueBlock(countUnitGlyphs);
}

void CBtlBagItemPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    itemSource = nullptr;
    itemSourceContext = nullptr;
    // Passing no source is a short way to reset the thing to none and both counts to 0.
    BindItemSource(nullptr, nullptr, nullptr, &item, &carried, &stored);
}

void CBtlBagItemPlate::BindData(const void* data, bool) {
    BindItemSource(itemSource, itemSourceContext, data, &item, &carried, &stored);
}

// The line's data just tells whether there is a row; the thing and counts shown are those the
// source delivered in BindData. An update therefore has to come before the drawing.
void CBtlBagItemPlate::Layout() {
    if (Data() == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    std::uint32_t n = 0;
    nameGlyphs = LayoutPooledName(&n, item, X + textOffset[0], Y + textOffset[1], PlateStyle(32, 32, 1), FitLatin(512.0f));
    // The queued lengths below follow from these slots: 18 digits and a unit make 19 sprites, 4
    // digits and a unit make 5. Changing a slot count means changing both places.
    CountWithUnit(carriedGlyphs, 18, std::clamp(carried, 0, 99), 18, carriedUnit, kPieceUnit, X + 676.0f, Y + 8.0f);
    CountWithUnit(storedGlyphs, 4, std::clamp(stored, 0, 9999), 4, storedUnit, kPieceUnit, X + 868.0f, Y + 8.0f);
    QueueSprites(nameGlyphs, n);
    QueueSprites(carriedGlyphs, 19);
    QueueSprites(storedGlyphs, 5);
}

// The text offset is set after the base Init so that it is the value that lasts. The 64 leaves
// room for the stone icon, which is 48 wide and starts at 6.
void CChurchStonePlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    showPrice = true;
    textOffset[0] = 64.0f;
    textOffset[1] = 8.0f;
}

void CChurchStonePlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    DrawItemName();
    CountWithUnit(priceGlyphs, 21, std::clamp(GetItemRefPrice(ref), 0, 999999), 21, priceUnit, kGoldUnit, X + 492.0f,
                  Y + 8.0f);
    // A thing of another kind asks for the icon of stone -1, so that its own id is not mistaken
    // for a stone's.
    const std::int32_t stone = ref->kind == kItemRefRecoverStone ? ref->id : -1;
    stoneIcon.SetSpriteRect(&GetRecoverStoneIconDef(stone), CommonSheet, {X + 6.0f, Y - 1.0f}, {48.0f, 48.0f});
    stoneIcon.SetHidden(false);
    // The price is laid out in either case; showPrice decides just whether it is queued.
    if (showPrice) QueueSprites(priceGlyphs, 22);
    QueueBlock(stoneIcon);
}

// Treats the row's id as a skill id and draws nothing when the table has no such record. The name
// goes into the plate's own 56 sprites instead of the pool.
void CSkillPlate::Layout() {
    const ItemRef* ref = Data();
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    const CSkillFixData* skill = ref != nullptr && table != nullptr ? table->GetById(ref->id) : nullptr;
    if (skill == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    LayoutText(skillGlyphs, 56, GetSkillName(skill->id), o.x + textOffset[0], o.y + textOffset[1] + 16.0f,
               PlateStyle(32, 32, EffectiveNameColour(), 3), true, FitLatin(576.0f));
    QueueBlock(skillGlyphs);
}

std::uint32_t FormatQuestNumber(char* out, std::uint32_t size, std::int32_t questId) {
    const CAllQuestFixData* table = CAllQuestFixData::GetInstance();
    const CQuestFixData* quest = table != nullptr ? table->GetById(questId) : nullptr;
    // A quest without its record has no number (there is no second field to read).
    if (quest == nullptr) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    // The number shown is the record's sort order, not the quest id. It is read as a signed 16-bit
    // value and a negative one prints as 0, so 0xFFFF becomes -1 and then 0.
    const std::int32_t n = static_cast<std::int16_t>(quest->sortOrder);
    return FormatString(out, size, "%03w", static_cast<std::uint32_t>(std::max(n, 0)));
}

void CQuestPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    questMode = params.questMode;
}

void CQuestPlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float x = o.x + textOffset[0], y = o.y + textOffset[1];
    const std::int32_t c = EffectiveNameColour();
    std::int32_t q = -1;
    // The mode decides what the row's id means: in modes 0 and 4 it is the quest itself, in modes
    // 1 to 3 a progress slot that holds the quest. An unusable slot or another mode gives -1, for
    // which the row is still drawn with its icon.
    if (questMode == 0 || questMode == 4) {
        q = ref->id;
    } else if (questMode >= 1 && questMode <= 3) {
        const CQuestProgress* slot = GetQuestProgressSlot(ref->id);
        q = slot != nullptr && slot->IsValid() ? slot->questId : -1;
    }
    if (LetterSheet != nullptr) {
        questIcon.SetSpriteRect(&GetLetterSprite(3), LetterSheet, {x - 8.0f, y - 8.0f}, {60.0f, 60.0f});
        questIcon.SetHidden(false);
    } else {
        questIcon.SetHidden(true);
    }
    QueueBlock(questIcon);
    char number[32];
    FormatQuestNumber(number, sizeof number, q);
    LayoutText(numberGlyphs, 3, number, x + 56.0f, y, PlateStyle(20, 32, c), true, 0.0f);
    QueueBlock(numberGlyphs);
    LayoutText(questNameGlyphs, 117, GetNameText(NameKind::kQuest, q, kNameColumn), x + 126.0f, y,
               PlateStyle(32, 32, c), true, FitLatin(384.0f));
    QueueBlock(questNameGlyphs);
    const std::uint32_t mark = CMenuShopQuestAccept::GetQuestStatus(static_cast<std::uint32_t>(q), questMode);
    if (mark == 1) {
        const float at[2] = {x + 566.0f, y};
        SetupNewBadge(newBadge, at, counter);
    } else if (mark >= 2 && mark <= 4) {
        // Status 2, 3 and 4 map to common sprites 224, 223 and 222, counting downwards. This mark
        // needs one sprite where the new badge has two, so the second is hidden to remove a badge
        // left from before.
        SetCommonSpriteAt(newBadge[0], 226 - mark, x + 550.0f, y);
        newBadge[1].SetHidden(true);
    } else {
        // Rows are reused: a mark the last quest left must not stay on this one.
        HideSprites(newBadge, 2);
    }
    QueueBlock(newBadge);
}

void CGoodsResultPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    itemSource = nullptr;
    itemSourceContext = nullptr;
    BindItemSource(nullptr, nullptr, nullptr, &item, &gain, &total);
}

// Takes the thing, the gain and the total from the source together, so the row does not mix values
// of two things.
void CGoodsResultPlate::BindData(const void* data, bool) {
    BindItemSource(itemSource, itemSourceContext, data, &item, &gain, &total);
}

void CGoodsResultPlate::Layout() {
    if (Data() == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    std::uint32_t n = 0;
    nameGlyphs = LayoutPooledName(&n, item, X + 48.0f, Y + 4.0f, PlateStyle(32, 32, 47, 0, 0), FitLatin(448.0f));
    // The gain is clamped before the sign is placed, so one or two digits are the two possible
    // cases: 7 puts the sign before one digit, 150 becomes 99 and puts it before two.
    const std::int32_t g = std::clamp(gain, 0, 99);
    PlateNumberWithUnit(gainGlyphs, 18, g, gainUnit, kPieceUnit, X + 656.0f, Y + 8.0f, 47, true);
    PlatePlusSign(plusSign, X + 656.0f, Y + 8.0f, g < 10 ? 1 : 2);
    PlateNumberWithUnit(totalGlyphs, 4, std::clamp(total, 0, 9999), totalUnit, kPieceUnit, X + 824.0f, Y + 8.0f, 47,
                        true);
    const float at[2] = {X, Y + 40.0f};
    separator.SetFrame(at, 888.0f, 28, 9, 1.0f);
    // The rule is queued ahead of the name and numbers, which therefore follow it in the queue.
    QueueBlock(separator);
    QueueSprites(nameGlyphs, n);
    // The run covers plusSign, 18 digit sprites and gainUnit, 20 in all, so these fields have to
    // stay in that order without a gap.
    QueueSprites(&plusSign, 20); // the sign, the gain and its unit
    QueueSprites(totalGlyphs, 5);
}

void CBtlActionPlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    // Ids outside the action list (0..249) read the empty text.
    const std::uint32_t id = static_cast<std::uint32_t>(ref->id);
    const CGameOptions* options = GetOptionSettings();
    // Without option settings the pad icons are not swapped; otherwise they are when the button
    // assignment option is 1.
    const bool swap = options != nullptr && options->GetFlagOption(CGameOptions::kButtonAssignmentByte) == 1;
    STextStyle style = PlateStyle(32, 32, 14);
    std::uint32_t n = 0;
    style.swapPadIcons = swap;
    actionGlyphs = LayoutPooledText(&n, GameTextSet().GetText6(id), o.x + 16.0f, o.y + 8.0f, style, true,
                                    FitLatin(372.0f));
    // The swap is meant for the action text alone. The same style object is used again for the
    // name, so the flag is cleared in between.
    style.swapPadIcons = false;
    std::uint32_t m = 0;
    nameGlyphs = LayoutPooledText(&m, GameTextSet().GetText6Alt(id), o.x + 436.0f, o.y + 8.0f, style, true, 0.0f);
    QueueSprites(actionGlyphs, n);
    QueueSprites(nameGlyphs, m);
}
