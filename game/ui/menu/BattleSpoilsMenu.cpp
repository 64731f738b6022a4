/*
 * Shows what the party has gained so far beside what the save data holds. BuildItems takes a fresh
 * summary from player 0 into spoils and turns it into list records that carry only a kind and an
 * id. When a row needs its numbers, its plate calls GetPlateValues, which looks the record up in
 * that same spoils, so list and spoils have to be refilled together. The gold amounts follow
 * another path: DrawMain works them out from spoils and the save data on each call.
 */
#include "game/ui/menu/BattleSpoilsMenu.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kSpoilsCampTitleRow = 2936, kSpoilsBattleTitleRow = 2965;
constexpr std::uint32_t kSpoilsOutingHeaderRow = 2929, kSpoilsGainedHeaderRow = 2930, kSpoilsHeldHeaderRow = 2878;
constexpr std::uint32_t kSpoilsCurrencyRow = 2807;
constexpr std::int32_t kSpoilsMaxShownCount = 99, kSpoilsMaxMedals = 999;

// With no battle environment the answer is false, so the page falls back to the camp title and the
// outing header.
bool IsSpoilsInBattle() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsCombatScene();
}

// The list a reference kind reads and the bag kind its entries carry.
const CBagItem* SpoilsListOf(const SBattleResultSummary& spoils, std::int32_t refKind, std::uint8_t* bagKind) {
    // An unlisted kind, such as a recipe or the medals, returns null and leaves bagKind untouched,
    // so the caller has to preset it.
    switch (refKind) {
    case kItemRefWeapon: *bagKind = CBagItem::kWeapon; return spoils.weapons;
    case kItemRefGuard: *bagKind = CBagItem::kGuard; return spoils.guards;
    case kItemRefAccessory: *bagKind = CBagItem::kAccessory; return spoils.accessories;
    case kItemRefItem: *bagKind = CBagItem::kItem; return spoils.items;
    default: return nullptr;
    }
}

// A bag kind as the reference kind its row names.
std::uint32_t RefKindOfSpoil(std::uint8_t bagKind) {
    // BuildItems stops a list at the first kind of 4 or more, so the default case never receives
    // such an entry from it.
    switch (bagKind) {
    case CBagItem::kWeapon: return kItemRefWeapon;
    case CBagItem::kGuard: return kItemRefGuard;
    case CBagItem::kAccessory: return kItemRefAccessory;
    default: return kItemRefItem;
    }
}

// Ids 0 to 199 count as recipes. Any other value, such as -1 or 200, ends the recipe list for the
// loops below.
bool IsSpoilsRecipe(std::int32_t id) { return id >= 0 && id < 200; }

// A number right-aligned at x in 24 x 24 glyphs with the currency 8 pixels lower after it.
void LayoutSpoilsGold(CPrimSprt* glyphs, CPrimSprt& unit, std::int32_t value, float x, float y) {
    char text[96];
    // The clamp comes before the unsigned cast: without it -1 would be printed as 4294967295.
    FormatPaddedWideNumber(text, sizeof text, static_cast<std::uint32_t>(std::max(value, 0)), 21, false);
    LayoutPaddedText(glyphs, 21, text, x, y, PlateStyle(24.0f, 24.0f, 14, 2));
    const char* currency = GetGameText(kSpoilsCurrencyRow);
    // unit is one sprite, not an array, so at most one glyph may be laid out into it however long
    // the currency text is.
    LayoutPaddedText(&unit, std::min<std::uint32_t>(UnitGlyphCount(currency), 1), currency, x, y + 8.0f,
                     PlateStyle(24.0f, 24.0f, 14));
}

} // namespace

void CMenuBtlBag::Setup() {
    CMenuWindow::Setup();
    SetSounds(false, true);
    spoils.Clear();
    // The position has to be set before the frame and SetupLayout, which both measure from it.
    position[0] = 408.0f;
    position[1] = 164.0f;
    const float frameSize[2] = {1020.0f, 684.0f};
    frame.SetFrame(position, frameSize, 41, 1, 1.0f);
    if (IsLatinScriptLanguage()) {
        size[0] = frameSize[0];
        size[1] = frameSize[1];
    }
    SetupLayout();
    for (CBtlBagItemPlate& plate : plates) {
        // Plates keep a plain pointer to this menu as their context, so the menu must not move or
        // die while they are in use.
        plate.Init({});
        plate.itemSource = GetPlateValues;
        plate.itemSourceContext = this;
    }
    // This fixed bar is centred on the title: 294 + 432 / 2 = 510, the x offset DrawMain uses for
    // it. For Latin scripts the bar depends on the title text, so DrawMain sets it up instead.
    if (!IsLatinScriptLanguage()) {
        const float at[2] = {position[0] + 294.0f, position[1] - 20.0f};
        titleBar.SetFrame(at, 432.0f, 57, 5, 1.0f);
    }
    BindLines();
}

void CMenuBtlBag::SetupLayout() {
    const float x = position[0], y = position[1];
    const float listAt[2] = {x + 36.0f, y + 76.0f}, listSize[2] = {948.0f, 564.0f};
    // The last four values run from y + 148 to y + 628, which is 480 high, or ten lines at the 48
    // pitch; kRows is one more than that. The top edge leaves room for the gold line at y + 100
    // and its bar at y + 136.
    SetListLayout(3, listAt, listSize, static_cast<std::int32_t>(x + 44.0f), static_cast<std::int32_t>(y + 148.0f),
                  static_cast<std::int32_t>(x + 960.0f), static_cast<std::int32_t>(y + 628.0f));
    SetLinePitch(48.0f);
    const float helpAt[2] = {0.0f, 0.0f}, helpSize[2] = {926.0f, 76.0f};
    helpBoard.SetRect(helpAt, helpSize, 0.0f, 0);
}

void CMenuBtlBag::BindLines() {
    // Both limits matter: kRows bounds the plates array, LineObjects the window's lines.
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
}

void CMenuBtlBag::BuildItems() {
    // Both are emptied first, so without a player manager the page comes out empty and shows no
    // rows from an earlier build.
    list.ClearItems();
    spoils.Clear();
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->GetPlayer(0)->BuildResultSummary(&spoils);
    // A full list drops the rest silently: AddRecordItem refuses past the capacity.
    if (spoils.secondCurrency > 0) {
        // The id is 0 because GetPlateValues rejects negative ids; the amount itself stays in
        // spoils.
        const ItemRef medals{kItemRefMedals, 0};
        list.AddRecordItem(&medals, sizeof medals);
    }
    // Rows follow this list order. The first entry of kind 4 or more ends its list, so entries
    // must be packed from the front; GetSpoilsCount stops by the same rule.
    for (const CBagItem* entries : {spoils.weapons, spoils.guards, spoils.accessories, spoils.items}) {
        for (std::uint32_t i = 0; i < SBattleResultSummary::kEntries && entries[i].kind < 4; ++i) {
            const ItemRef ref{RefKindOfSpoil(entries[i].kind), entries[i].id};
            list.AddRecordItem(&ref, sizeof ref);
        }
    }
    for (std::uint32_t i = 0; i < SBattleResultSummary::kEntries && IsSpoilsRecipe(spoils.recipes[i]); ++i) {
        const ItemRef ref{kItemRefRecipe, spoils.recipes[i]};
        list.AddRecordItem(&ref, sizeof ref);
    }
}

std::int32_t CMenuBtlBag::GetSpoilsCount(const SBattleResultSummary& spoils, const ItemRef& ref) {
    if (ref.kind == kItemRefRecipe) {
        for (std::uint32_t i = 0; i < SBattleResultSummary::kEntries && IsSpoilsRecipe(spoils.recipes[i]); ++i)
            if (spoils.recipes[i] == ref.id) return 1;
        return 0;
    }
    // Preset because SpoilsListOf may not write it. In that case entries is null as well, the loop
    // never runs and the count is 0.
    std::uint8_t bagKind = CBagItem::kEmpty;
    const CBagItem* entries = SpoilsListOf(spoils, ref.kind, &bagKind);
    for (std::uint32_t i = 0; entries != nullptr && i < SBattleResultSummary::kEntries && entries[i].kind < 4; ++i) {
        if (entries[i].id == ref.id && entries[i].kind == bagKind) return entries[i].count;
    }
    return 0;
}

void CMenuBtlBag::GetPlateValues(ItemRef* ref, std::int32_t* gained, std::int32_t* held, void* menu,
                                 const void* item) {
    *ref = {kItemRefNone, -1};
    *gained = *held = 0;
    // The outputs already hold the empty row here, so an early return leaves nothing unset.
    if (menu == nullptr || item == nullptr) return;
    ItemRef row;
    // The record arrives as untyped bytes, so it is copied out rather than read through a cast
    // pointer.
    std::memcpy(&row, item, sizeof row);
    if (row.id < 0) return;
    *ref = row;
    const auto& self = *static_cast<const CMenuBtlBag*>(menu);
    // Medals are handled before the general lookup, which has no list for them and would return 0.
    // Their cap is applied as unsigned before the cast, so 4000000000 shows as 999 and not as a
    // negative number.
    if (row.kind == kItemRefMedals) {
        const CGameSaveData* save = GetCurrentGameData();
        *gained = static_cast<std::int32_t>(std::min<std::uint32_t>(self.spoils.secondCurrency, kSpoilsMaxMedals));
        *held = save != nullptr ? static_cast<std::int32_t>(std::min<std::uint32_t>(save->GetMedals(), kSpoilsMaxMedals)) : 0;
        return;
    }
    *gained = std::min(GetSpoilsCount(self.spoils, row), kSpoilsMaxShownCount);
    *held = std::clamp(GetItemRefHeldCountResolved(&row), 0, kSpoilsMaxShownCount);
}

std::int32_t CMenuBtlBag::GainedGold() const {
    // The first amount is signed: a battle can take gold away.
    const std::int64_t sum = static_cast<std::int64_t>(static_cast<std::int32_t>(spoils.ownGold)) + spoils.money;
    // The 64-bit sum cannot overflow before it is clamped. With a first amount of -500 and 300 in
    // money the sum is -200, shown as 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxGold));
}

std::int32_t CMenuBtlBag::GoldAfter() const {
    const CGameSaveData* save = GetCurrentGameData();
    const std::int64_t held = save != nullptr ? save->GetGold() : 0;
    // Adds the gain already clamped by GainedGold: 999900 held and 500 gained shows 999999.
    // Without save data the held gold counts as 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(held + GainedGold(), 0, kMaxGold));
}

void CMenuBtlBag::DrawMain() {
    const float x = position[0], y = position[1];
    const bool battle = IsSpoilsInBattle();
    QueueBlock(frame);
    const char* title = GetGameText(battle ? kSpoilsBattleTitleRow : kSpoilsCampTitleRow);
    if (IsLatinScriptLanguage()) {
        // Sizes the bar for this title and returns the x the title is centred on, so it has to run
        // before the title is laid out.
        const float middle = SetupHeadingBar(titleBar, title, x, size[0], y);
        LayoutPaddedText(titleGlyphs, 45, title, middle, y - 4.0f, PlateStyle(32.0f, 32.0f, 25, 1));
    } else {
        LayoutPaddedText(titleGlyphs, 45, title, x + 510.0f, y - 4.0f, PlateStyle(32.0f, 32.0f, 25, 1));
    }
    QueueBlock(titleBar);
    QueueSprites(titleGlyphs, 45);
    // The column headers over the name, the gained count and the held count.
    const char* headers[3] = {battle ? "" : GetGameText(kSpoilsOutingHeaderRow), GetGameText(kSpoilsGainedHeaderRow),
                              GetGameText(kSpoilsHeldHeaderRow)};
    // The first header starts at its x, while the two count headers are aligned to theirs like the
    // numbers below; in battle the first one is blank.
    const float headerX[3] = {x + 108.0f, x + 720.0f, x + 912.0f};
    const std::uint32_t headerAlign[3] = {0, 2, 2};
    for (std::uint32_t i = 0; i < 3; ++i) {
        LayoutPaddedText(headerGlyphs[i], 72, headers[i], headerX[i], y + 40.0f, PlateStyle(28.0f, 28.0f, 25, headerAlign[i]));
        QueueSprites(headerGlyphs[i], 72);
    }
    list.Draw();
    char label[160];
    FormatIconText2884(label, sizeof label);
    LayoutPaddedText(goldLabelGlyphs, 72, label, x + 60.0f, y + 100.0f, PlateStyle(32.0f, 32.0f, 1));
    LayoutSpoilsGold(gainedGoldGlyphs, gainedGoldUnit, GainedGold(), x + 600.0f, y + 104.0f);
    LayoutSpoilsGold(goldAfterGlyphs, goldAfterUnit, GoldAfter(), x + 936.0f, y + 104.0f);
    // The bar sits 12 above the list's top edge of y + 148, dividing the gold line from the rows.
    const float barAt[2] = {x + 48.0f, y + 136.0f};
    goldBar.SetFrame(barAt, 924.0f, 29, 10, 1.0f);
    QueueBlock(goldBar);
    QueueSprites(goldLabelGlyphs, 72);
    QueueSprites(gainedGoldGlyphs, 21);
    QueueBlock(gainedGoldUnit);
    QueueSprites(goldAfterGlyphs, 21);
    QueueBlock(goldAfterUnit);
}
