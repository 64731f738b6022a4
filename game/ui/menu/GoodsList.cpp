/*
 * Fills, filters, sorts and selects the rows of one shop list that serves five modes. One walker,
 * ForEachGood, yields a mode's goods both for counting and for filling, so a filter tab is made
 * from the same tests that later produce its rows. BuildMode sets the mode, builds tabs, takes the
 * selected tab's filter and rebuilds; after that UpdateMain repeats the last two steps whenever
 * the filter changes. Rows are ItemRef values copied into list records, except that exchange rows
 * carry a table id which has to be resolved before use. The remembered position ties mode, tab,
 * cursor and top together and is dropped when mode or tab no longer match.
 */
#include "game/ui/menu/GoodsList.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/query/ShopServices.h"

#include <algorithm>
#include <cstring>

namespace {

// The table scans run from id 0 up to these bounds, so a record with id 200 in the weapon table
// would never be listed. kExchangeEntries is also the range check in ExchangeEntry.
constexpr std::int32_t kWeaponIds = 200;
constexpr std::int32_t kGuardIds = 50;
constexpr std::int32_t kExchangeEntries = 150;
// The tab bar stands above the list's frame (604, 200), not at the screen's corner.
constexpr float kTabsAt[2] = {604.0f, 140.0f};
// Added to the list's origin: with (604, 200) the first row's corner lands at (636, 292).
constexpr float kRowsOffset[2] = {32.0f, 92.0f};
// The weapon categories in the order their tabs appear; 12 is never offered.
constexpr std::int32_t kCategoryOrder[] = {1, 10, 11, 9, 4, 6, 3, 8, 7, 5, 2, 0, 13};

// Null covers a table that is not there, an id outside 0-149 and an id without a record, so
// callers can pass the id of a list record unchecked and test only the result.
const CMedalChangeFixData* ExchangeEntry(std::int32_t id) {
    const CAllMedalChangeFixData* table = CAllMedalChangeFixData::GetInstance();
    return table != nullptr && id >= 0 && id < kExchangeEntries ? table->GetById(id) : nullptr;
}

// What an exchange entry gives, as a reference: a recipe, or the bag item's kind 0-3 as
// reference kinds 1-4; {0, -1} for an entry that makes nothing.
ItemRef ExchangeGoods(const CMedalChangeFixData& entry) {
    // Recipes leave first because they have no bag item kind; the arithmetic on item.kind below
    // holds only for bag items.
    if (entry.goodsKind == CMedalChangeFixData::kRecipeGoods) return {kItemRefRecipe, entry.goodsId};
    const CBagItem item = MakeBagItemFromShopEntry(entry);
    if (!item.IsValid() || item.id < 0) return {kItemRefNone, -1};
    return {static_cast<std::uint32_t>(item.kind) + kItemRefWeapon, item.id};
}

// The goods kind (2-6) an exchange entry is listed under, 0 for none.
std::uint32_t ExchangeKind(const CMedalChangeFixData& entry) {
    const ItemRef goods = ExchangeGoods(entry);
    if (goods.id < 0) return CMenuShopWeapon::kNoGoods;
    // Goods kinds run one above reference kinds: a weapon is reference kind 1 and goods kind 2.
    // Recipes do not follow that step and are mapped by hand.
    return goods.kind == kItemRefRecipe ? CMenuShopWeapon::kRecipeGoods : goods.kind + 1;
}

// A filter of one kind lists that kind only; every other value lists all.
bool KindPasses(std::uint32_t filter, std::uint32_t kind) {
    // Filter 3 passes guards only, while 0, 1 and anything above 6 pass every kind.
    return filter < CMenuShopWeapon::kWeaponGoods || filter > CMenuShopWeapon::kRecipeGoods || filter == kind;
}

// The mode's goods for a filter, in table or bag order, each handed to `take`.
template <class Take>
void ForEachGood(std::int32_t mode, std::int32_t category, std::uint32_t goods, Take take) {
    // Only the two sell modes need the save data; without it they list nothing, while the modes
    // that read fixed tables still work.
    const CGameSaveData* data = GetCurrentGameData();
    switch (mode) {
    case CMenuShopWeapon::kWeaponsForSale:
        for (std::int32_t id = 0; id < kWeaponIds; ++id) {
            const CWeaponFixData* r = FindWeaponRecord(id);
            const ItemRef ref{kItemRefWeapon, id};
            if (r == nullptr || !IsShopGoodAvailable(&ref)) continue;
            // Unsigned, so the -1 of the all tab shows every category.
            if (static_cast<std::uint32_t>(category) < 20 && r->weaponType != category) continue;
            take(ref);
        }
        break;
    case CMenuShopWeapon::kGuardsForSale:
        for (std::int32_t id = 0; id < kGuardIds; ++id) {
            const ItemRef ref{kItemRefGuard, id};
            if (IsShopGoodAvailable(&ref)) take(ref);
        }
        break;
    case CMenuShopWeapon::kExchange:
        for (std::int32_t id = 0; id < kExchangeEntries; ++id) {
            const CMedalChangeFixData* entry = ExchangeEntry(id);
            if (entry == nullptr) continue;
            // The row is handed on with kind kItemRefNone and the entry's own id, not the goods'
            // id, since price and once-only rule belong to the entry. Code reading such a row must
            // go through ExchangeEntry and ExchangeGoods first.
            const std::uint32_t kind = ExchangeKind(*entry);
            if (kind == CMenuShopWeapon::kNoGoods) continue;
            // Recipes only under their own tab and the all tab.
            if (goods == CMenuShopWeapon::kAllGoods || goods == kind) take(ItemRef{kItemRefNone, id});
        }
        break;
    case CMenuShopWeapon::kEquipmentToSell:
        if (data == nullptr) break;
        for (std::uint32_t i = 0; i < data->equipmentBag.GetCapacity(); ++i) {
            const CBagEntry* e = data->equipmentBag.GetEntry(static_cast<std::int32_t>(i));
            if (e == nullptr || e->item.kind > CBagItem::kAccessory) continue;
            // The bag's kind plus kWeaponGoods gives the goods kind, so bag kind 1 becomes 3 and
            // passes filter 3 or a filter that names no single kind.
            if (!KindPasses(goods, static_cast<std::uint32_t>(e->item.kind) + CMenuShopWeapon::kWeaponGoods)) continue;
            // The reference names the bag slot rather than the weapon or guard in it, so two equal
            // pieces get two rows. Slot 5 is listed as kStoredPieceIdsPerBag + 5.
            take(ItemRef{kItemRefStoredPiece, kStoredPieceIdsPerBag + static_cast<std::int32_t>(i)});
        }
        break;
    case CMenuShopWeapon::kItemsToSell: {
        if (data == nullptr) break;
        // One row per item: a count above 99 lies in more than one stack.
        bool listed[1024] = {};
        for (std::uint32_t i = 0; i < data->materialBag.GetCapacity(); ++i) {
            const CBagEntry* e = data->materialBag.GetEntry(static_cast<std::int32_t>(i));
            if (e == nullptr || e->item.kind != CBagItem::kItem || e->item.id < 0) continue;
            // The bound keeps the lookup and the write inside the 1024 flags.
            if (e->item.id < 1024) {
                if (listed[e->item.id]) continue;
                listed[e->item.id] = true;
            }
            take(ItemRef{kItemRefItem, e->item.id});
        }
        break;
    }
    default: break;
    }
}

// A list record as the reference it holds (records and references share their layout).
ItemRef RefOf(const void* item) {
    // Copying the bytes avoids reading the record through a pointer of another type.
    ItemRef ref;
    std::memcpy(&ref, item, sizeof(ref));
    return ref;
}
// Fill stores a whole ItemRef and RefOf reads one back; if either struct grows alone, the build
// stops here instead of rows being cut short.
static_assert(sizeof(ItemRef) == sizeof(MenuValueRecord), "list records hold one reference");

CListBase::SortCallback ComparatorOf(std::int32_t order) {
    switch (order) {
    case CMenuShopWeapon::kByName: return CompareItemsByName;
    case CMenuShopWeapon::kByPriceUp: return CompareRefsByPriceGroup;
    case CMenuShopWeapon::kByPriceDown: return CompareRefsByPrice;
    case CMenuShopWeapon::kByMedalCost: return CompareExchangeByPrice;
    case CMenuShopWeapon::kByExchangeName: return CompareExchangeByName;
    // kByTable ends here, the same comparator Setup installs.
    default: return CompareEquipmentBySortNumber;
    }
}

bool HeldNone(const ItemRef& goods) { return GetItemRefHeldCountResolved(&goods) <= 0; }

} // namespace

CMenuShopWeapon::CMenuShopWeapon() : CMenuWindow(kCapacity, kRows) {}

void CMenuShopWeapon::Setup() {
    CMenuWindow::Setup();
    // With no mode the walker yields nothing, so the list stays empty until BuildMode is called.
    mode = kNoMode;
    categoryFilter = -1;
    guardFilter = -1;
    goodsFilter = kNoGoods;
    // BuildTabs selects tab 0, which -1 cannot match, so the next Rebuild discards the rest of an
    // old position too.
    remembered.tab = -1;
    sortIndex = -1;
    sortOrder = kByTable;
    heldCount = 0;
    modelView = 0;
    origin[0] = 604.0f;
    origin[1] = 200.0f;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = 632.0f;
        line.height = 48.0f;
        line.pitch = 48.0f;
    }
    // Ten rows between the scroll arrows (origin + 68 and + 564), centred on them;
    // unplaced, the rows would stand at the screen's corner.
    list.frameX = origin[0] + kRowsOffset[0];
    list.frameY = origin[1] + kRowsOffset[1];
    list.frameWidth = 632.0f;
    list.frameHeight = 48.0f * static_cast<float>(kVisibleRows);
    // The integer rectangle repeats the float frame: 636, 292, 1268 and 772. Both must move
    // together if the origin or the row size changes.
    list.rectLeft = static_cast<std::int32_t>(list.frameX);
    list.rectTop = static_cast<std::int32_t>(list.frameY);
    list.rectRight = static_cast<std::int32_t>(list.frameX + list.frameWidth);
    list.rectBottom = static_cast<std::int32_t>(list.frameY + list.frameHeight);
    list.layoutPending = true;
    list.SetSortCallback(CompareEquipmentBySortNumber);
    for (CWeaponShopPlate& plate : shopPlates) plate.Init({});
    // The qualified name calls the base class's Init, even if the medal plate has one of its own.
    for (CMedalShopPlate& plate : medalPlates) plate.CWeaponPlateBase::Init({});
    tabs.Init(CategoryTabParams{{kTabsAt[0], kTabsAt[1]}, 0, {}, {}});
}

std::uint32_t CMenuShopWeapon::CountGoods(std::int32_t m, std::int32_t category, std::uint32_t goods) {
    std::uint32_t n = 0;
    ForEachGood(m, category, goods, [&n](const ItemRef&) { ++n; });
    return n;
}

std::uint32_t CMenuShopWeapon::SelectedTabKind() const {
    // The range check matters because BuildTabs can leave no tabs at all while current is 0; the
    // selection then reads as kNoKind here and as -1 in SelectedTabValue.
    return tabs.current >= 0 && static_cast<std::uint32_t>(tabs.current) < tabs.tabCount ? tabs.tabKinds[tabs.current]
                                                                                         : CategoryTabBar::kNoKind;
}

std::int32_t CMenuShopWeapon::SelectedTabValue() const {
    return tabs.current >= 0 && static_cast<std::uint32_t>(tabs.current) < tabs.tabCount ? tabs.tabIds[tabs.current] : -1;
}

void CMenuShopWeapon::AddTab(std::uint32_t kind, std::int32_t value) {
    // A tab beyond the bar's capacity is dropped, which keeps the three parallel arrays in bounds.
    if (tabs.tabCount >= CategoryTabBar::kMaxTabs) return;
    tabs.tabKinds[tabs.tabCount] = kind;
    tabs.tabIds[tabs.tabCount] = value;
    tabs.tabTimers[tabs.tabCount] = 0;
    ++tabs.tabCount;
}

void CMenuShopWeapon::BuildTabs() {
    tabs.SetTabs(CategoryTabParams{{0.0f, 0.0f}, 0, {}, {}});
    tabs.current = 0;
    switch (mode) {
    case kWeaponsForSale:
        // An empty shop gets no tab, not even the one for all goods.
        if (CountGoods(mode, -1, kNoGoods) == 0) break;
        AddTab(CategoryTabBar::kNoKind, CategoryTabBar::kWholeFamily);
        for (std::int32_t category : kCategoryOrder)
            if (CountGoods(mode, category, kNoGoods) > 0) AddTab(kCategoryTab, category);
        break;
    case kGuardsForSale:
    case kItemsToSell:
        if (CountGoods(mode, -1, kAllGoods) > 0) AddTab(CategoryTabBar::kNoKind, -1);
        break;
    case kExchange:
        if (CountGoods(mode, -1, kAllGoods) == 0) break;
        AddTab(CategoryTabBar::kNoKind, CategoryTabBar::kWholeFamily);
        for (std::uint32_t kind = kWeaponGoods; kind <= kRecipeGoods; ++kind)
            if (CountGoods(mode, -1, kind) > 0) AddTab(kGoodsKindTab, static_cast<std::int32_t>(kind));
        break;
    case kEquipmentToSell:
        // There is no tab for everything here, so the first kind in stock is selected: with only
        // guards stored, the single tab is kind 3 and TakeFilter takes that as the filter.
        for (std::uint32_t kind = kWeaponGoods; kind <= kAccessoryGoods; ++kind)
            if (CountGoods(mode, -1, kind) > 0) AddTab(kGoodsKindTab, static_cast<std::int32_t>(kind));
        break;
    default: break;
    }
}

// The order matters: BuildTabs reads the mode, TakeFilter reads the tabs, and Rebuild fills
// through the filters. TakeFilter's answer is ignored because the rebuild happens in any case.
void CMenuShopWeapon::BuildMode(std::int32_t m) {
    mode = m;
    // The sell modes price the goods at what the shop pays.
    for (CWeaponShopPlate& plate : shopPlates) plate.sellMode = m == kEquipmentToSell || m == kItemsToSell;
    BuildTabs();
    categoryFilter = -1;
    guardFilter = -1;
    goodsFilter = kNoGoods;
    TakeFilter();
    Rebuild();
}

bool CMenuShopWeapon::TakeFilter() {
    const std::uint32_t kind = SelectedTabKind();
    const std::int32_t value = SelectedTabValue();
    bool changed = false;
    switch (mode) {
    case kWeaponsForSale: {
        // The tab for all weapons is of kind kNoKind, so its value is not taken and the category
        // becomes -1, which the walker treats as no filter.
        const std::int32_t category = kind == kCategoryTab ? value : -1;
        changed = category != categoryFilter;
        categoryFilter = category;
        break;
    }
    case kGuardsForSale:
        changed = value != guardFilter;
        guardFilter = value;
        break;
    case kExchange:
    case kEquipmentToSell: {
        // The selected tab's own kind, whichever of the sixteen it is.
        const std::uint32_t goods = kind == kGoodsKindTab && value >= static_cast<std::int32_t>(kWeaponGoods) &&
                                            value <= static_cast<std::int32_t>(kRecipeGoods)
                                        ? static_cast<std::uint32_t>(value)
                                        : kAllGoods;
        changed = goods != goodsFilter;
        goodsFilter = goods;
        break;
    }
    default: break;
    }
    return changed;
}

std::uint32_t CMenuShopWeapon::Fill(bool add) {
    std::uint32_t n = 0;
    ForEachGood(mode, categoryFilter, goodsFilter, [&](const ItemRef& ref) {
        // With add false the list is not touched and goods are only counted. A row the list
        // refuses is left out of the count, and the walk goes on.
        if (add && !list.AddRecordItem(&ref, sizeof(ref))) return;
        ++n;
    });
    return n;
}

void CMenuShopWeapon::BuildItems() { Fill(true); }

std::int32_t CMenuShopWeapon::OrderOf(std::int32_t index) const {
    // Modes that leave both entries at kByTable, such as guards, have nothing to toggle between,
    // and DrawMain then shows no sort hint.
    std::int32_t pair[2] = {kByTable, kByTable};
    switch (mode) {
    case kWeaponsForSale:
        // Price is offered as second order only while all categories are shown together; under a
        // single category both orders are the table's.
        if (SelectedTabKind() != kCategoryTab) pair[1] = kByPriceUp;
        break;
    case kExchange: pair[0] = kByMedalCost, pair[1] = kByExchangeName; break;
    case kEquipmentToSell: pair[1] = kByName; break;
    case kItemsToSell: pair[0] = kByPriceDown, pair[1] = kByName; break;
    default: break;
    }
    // An index of -1, meaning not chosen yet, reads as the first order.
    return pair[index == 1 ? 1 : 0];
}

std::int32_t CMenuShopWeapon::ToggleSort(bool apply) {
    // Not chosen yet shows the first order, so a press always brings the second.
    const std::int32_t next = sortIndex == 1 ? 0 : 1;
    // Without apply this only tells which index comes next, as DrawMain needs for its hint. With
    // apply, presses run from -1 to 1, 0, 1; ApplySort must follow for the rows to change.
    if (apply) sortIndex = next;
    return next;
}

void CMenuShopWeapon::ApplySort() {
    // The resolved order is kept because the title and the hint compare against it; it depends on
    // mode and selected tab, so both must be final by now.
    sortOrder = OrderOf(sortIndex);
    list.SetSortCallback(ComparatorOf(sortOrder));
    list.sortPending = true;
}

void CMenuShopWeapon::Rebuild() {
    // This test is what sends the cursor back to the top on a tab change, while a rebuild on the
    // same tab, for instance after a sale, keeps its place.
    if (remembered.mode != mode || remembered.tab != static_cast<std::int32_t>(tabs.current)) ForgetPosition();
    const Position keep = remembered;
    // A new tab or filter starts on the first order of its pair.
    sortIndex = -1;
    ApplySort();
    CMenuWindow::Rebuild();
    const std::int32_t count = static_cast<std::int32_t>(list.count);
    if (count > 0 && keep.cursor >= 0) {
        // Clamped because the list may have shrunk. With cursor 14 and top 8 kept and 14 goods
        // left, the cursor becomes 13 and top 4, so the last row stays in view. With six goods
        // count - kVisibleRows is -4, and the max with 0 stops that from wrapping when cast to
        // unsigned.
        list.cursor = static_cast<std::uint32_t>(std::min(keep.cursor, count - 1));
        list.top = static_cast<std::uint32_t>(std::max(0, std::min(keep.top, count - kVisibleRows)));
    } else {
        list.cursor = 0;
        list.top = 0;
    }
    list.LayoutLines(list.top);
    remembered = keep;
}

bool CMenuShopWeapon::GetSelectedRef(ItemRef* out) const {
    *out = {kItemRefNone, -1};
    if (list.count == 0) return false;
    const void* data = list.GetCursorData();
    if (data == nullptr) return false;
    const ItemRef ref = RefOf(data);
    if (mode != kExchange) {
        *out = ref;
        return true;
    }
    const CMedalChangeFixData* entry = ExchangeEntry(ref.id);
    // True means that a row is selected, not that it gives something: for an entry that cannot be
    // resolved, out stays at {kItemRefNone, -1}.
    if (entry != nullptr) *out = ExchangeGoods(*entry);
    return true;
}

std::int32_t CMenuShopWeapon::SelectedExchangeId() const {
    if (mode != kExchange || list.count == 0) return -1;
    const void* data = list.GetCursorData();
    return data != nullptr ? RefOf(data).id : -1;
}

void CMenuShopWeapon::UpdateMain() {
    // Tabs stay fixed while the model view is open, so the list cannot change beneath it.
    if (HasInputFocus() && modelView == 0) tabs.HandleInput();
    tabs.Tick();
    // Comes before the selection is read, so that held count, seen mark and remembered position
    // belong to the new rows.
    if (TakeFilter()) Rebuild();
    ItemRef selected;
    if (GetSelectedRef(&selected)) {
        // -1 is a signal to DrawMain: it hides the held count panel and shows the recipe's result
        // instead.
        heldCount = selected.kind == kItemRefRecipe ? -1 : GetItemRefHeldCountResolved(&selected);
        // Resting the cursor on a good in the weapon, guard or exchange modes marks it as seen;
        // the sell modes leave the mark alone.
        if (mode >= kWeaponsForSale && mode <= kExchange) SetItemRefSeenMark(&selected, true);
        remembered = {mode, static_cast<std::int32_t>(tabs.current), static_cast<std::int32_t>(list.cursor),
                      static_cast<std::int32_t>(list.top)};
    } else {
        heldCount = 0;
        ForgetPosition();
    }
    CMenuWindow::UpdateMain();
}

void CMenuShopWeapon::OnOpen() {
    if (remembered.mode != mode) ForgetPosition();
    const Position keep = remembered;
    // The tab is restored before Rebuild, which would otherwise find a mismatch and forget the
    // cursor. A remembered tab that no longer exists falls back to the first, and the position is
    // then dropped.
    tabs.current = keep.tab >= 0 && static_cast<std::uint32_t>(keep.tab) < tabs.tabCount ? keep.tab : 0;
    TakeFilter();
    Rebuild();
    sortIndex = -1;
    ApplySort();
    modelView = 0;
}

bool CMenuShopWeapon::IsItemSelectable(const MenuValueRecord* record) {
    if (mode != kExchange || record == nullptr) return true;
    const CMedalChangeFixData* entry = ExchangeEntry(RefOf(record).id);
    // Only entries given once can be refused; everything else stays selectable whatever the player
    // holds.
    if (entry == nullptr || entry->onceOnly == 0) return true;
    const ItemRef goods = ExchangeGoods(*entry);
    // Recipes are known rather than held, so they are tested against the save data; without a save
    // the row stays selectable.
    if (goods.kind == kItemRefRecipe) {
        const CGameSaveData* data = GetCurrentGameData();
        return data == nullptr || !data->IsRecipeKnown(goods.id);
    }
    return HeldNone(goods);
}

void CMenuShopWeapon::BindLines() {
    // Bounded by the plate arrays as well as by the line objects. The mode decides the plate type,
    // so it must be set before lines are bound.
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) {
        if (mode == kExchange)
            lines[i].SetPlate(&medalPlates[i]);
        else
            lines[i].SetPlate(&shopPlates[i]);
    }
}
