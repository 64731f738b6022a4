/*
 * Fills a menu list with an ItemRef for each good the play record marks as obtained, and keeps the
 * detail panel, the showcase and the tab bar in step with the cursor. BuildItems adds the rows of
 * the current group; after that UpdateMain drives everything, with RunShowcase reading cursorRef
 * again and FollowFilter swapping the rows when another tab is current. The group decides which
 * item kinds, sort modes and completion rate apply. sortMode and filter describe what the list
 * holds, so they change together with its callback and rows.
 */
#include "game/ui/menu/CollectGoods.h"

#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/menu/Collection.h"
#include "game/ui/menu/CollectionText.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

namespace {

// The first pair names the order in force, the second the order the sort button would switch to.
constexpr std::uint32_t kGoodsTableOrderLabel = 2840, kGoodsNameOrderLabel = 2839;
constexpr std::uint32_t kGoodsToNameLabel = 4321, kGoodsToTableLabel = 4322;
constexpr std::int32_t kGoodsWeaponTab = 2, kGoodsGuardTab = 3;

// Without a play record nothing counts as obtained, so BuildTabs and AddArms need no null check of
// their own.
bool WeaponObtained(const CPlayRecord* r, std::uint32_t id) { return r != nullptr && r->IsWeaponObtained(id); }
bool GuardObtained(const CPlayRecord* r, std::uint32_t id) { return r != nullptr && r->IsGuardObtained(id); }

// The rows of this list are added as ItemRef, so row data must be read back as that type; a null
// pointer gives the empty ref with id -1.
ItemRef GoodsRefOf(const void* data) {
    if (data == nullptr) return {kItemRefNone, -1};
    return *static_cast<const ItemRef*>(data);
}

bool SameRef(const ItemRef& a, const ItemRef& b) { return a.kind == b.kind && a.id == b.id; }

} // namespace

// Group g owns modes 2g and 2g + 1, so halving a mode gives its group and flipping the low bit
// gives its partner: group 1 goes from 2 to 3 and back. Mode 4 in group 1 fails the check (4 / 2 =
// 2), and kNoSortMode fails it for every group, so the sort button cannot leave that mode.
std::uint32_t CMenuCollectGoods::NextSortMode(std::uint32_t forGroup, std::uint32_t mode) {
    if (forGroup > kItems || mode / 2 != forGroup) return kNoSortMode;
    return mode ^ 1u;
}

// Even modes sort by name, odd ones by class or number. Any other mode keeps the callback set
// earlier but still asks for a sort.
void CMenuCollectGoods::ApplySortOrder() {
    bool (*order)(const void*, const void*) = nullptr;
    switch (sortMode) {
    case 0: order = CompareArmsByName; break;
    case 1: order = CompareArmsByClass; break;
    case 2: order = CompareAccessoriesByName; break;
    case 3: order = CompareAccessoriesByNumber; break;
    case 4: order = CompareItemsByNameGoods; break;
    case 5: order = CompareItemsByNumberGoods; break;
    default: break;
    }
    if (order != nullptr) list.SetSortCallback(order);
    list.sortPending = true;
}

// The values are the ids BuildTabs gives the tab bar, so both must change together.
std::int32_t CMenuCollectGoods::FilterOfTabValue(std::int32_t value) {
    if (value == CategoryTabBar::kWholeFamily) return kAll;
    if (value == kGoodsWeaponTab) return kWeaponsOnly;
    if (value == kGoodsGuardTab) return kGuardsOnly;
    return -1;
}

bool CMenuCollectGoods::IsListedItem(std::int32_t id) {
    const CItemFixData* item = FindItemRecord(id);
    return item != nullptr && item->id < 150 && item->bag == 0;
}

void CMenuCollectGoods::Setup() {
    CMenuWindow::Setup();
    showcase.Reset();
    parent = nullptr;
    cursorRef = shownRef = {kItemRefNone, -1};
    SetupCollectionListWindow(*this, position, frame);
    equipmentDetail.pos[0] = itemDetail.pos[0] = 636.0f;
    equipmentDetail.pos[1] = itemDetail.pos[1] = 172.0f;
    equipmentDetail.SetItem(nullptr);
    itemDetail.itemId = -1;
}

void CMenuCollectGoods::Clear() { CMenuWindow::Clear(); }

// cursorRef is read here because the first UpdateMain hands it to a detail panel before
// RunShowcase reads it again.
void CMenuCollectGoods::OnOpen() {
    showcase.Reset();
    shownRef = {kItemRefNone, -1};
    ReadCursor();
    if (group == kArms) BuildTabs();
}

// Offers a tab only for a kind with something obtained, each search stopping at its first hit.
// With guards alone the bar holds the whole family at index 0 and the guards at index 1; with
// nothing obtained it gets no tabs. A tab index therefore says nothing about the filter, which is
// why FollowFilter goes through tabIds.
void CMenuCollectGoods::BuildTabs() {
    const CPlayRecord* record = GetPlayRecordBlock();
    bool weapon = false, guard = false;
    for (std::uint32_t id = 0; id < 200 && !weapon; ++id) weapon = WeaponObtained(record, id);
    for (std::uint32_t id = 0; id < 50 && !guard; ++id) guard = GuardObtained(record, id);
    CategoryTabParams params{};
    params.position[0] = position[0];
    params.position[1] = position[1] - 36.0f;
    if (weapon || guard) {
        params.kinds[params.count] = CategoryTabBar::kNoKind;
        params.ids[params.count++] = CategoryTabBar::kWholeFamily;
    }
    if (weapon) {
        params.kinds[params.count] = 4;
        params.ids[params.count++] = kGoodsWeaponTab;
    }
    if (guard) {
        params.kinds[params.count] = 4;
        params.ids[params.count++] = kGoodsGuardTab;
    }
    tabs.Init(params);
    tabs.current = 0;
}

// Weapons go in before guards, and a refused row ends the whole fill, guards included. At most 200
// + 50 = 250 rows are added, below kCapacity.
void CMenuCollectGoods::AddArms(std::uint32_t forFilter) {
    const CPlayRecord* record = GetPlayRecordBlock();
    if (forFilter != kGuardsOnly)
        for (std::int32_t id = 0; id < 200; ++id) {
            const ItemRef ref{kItemRefWeapon, id};
            if (WeaponObtained(record, static_cast<std::uint32_t>(id)) && !list.AddRecordItem(&ref, sizeof ref)) return;
        }
    if (forFilter != kWeaponsOnly)
        for (std::int32_t id = 0; id < 50; ++id) {
            const ItemRef ref{kItemRefGuard, id};
            if (GuardObtained(record, static_cast<std::uint32_t>(id)) && !list.AddRecordItem(&ref, sizeof ref)) return;
        }
}

void CMenuCollectGoods::BuildItems() {
    cursorRef = {kItemRefNone, -1};
    const CPlayRecord* record = GetPlayRecordBlock();
    switch (group) {
    case kArms:
        AddArms(kAll);
        // Matches the rows just added, so FollowFilter does not rebuild them while the
        // whole-family tab is current.
        filter = kAll;
        break;
    case kAccessories:
        for (std::int32_t id = 0; id < 100 && record != nullptr; ++id) {
            const ItemRef ref{kItemRefAccessory, id};
            if (record->IsAccessoryObtained(static_cast<std::uint32_t>(id)) && !list.AddRecordItem(&ref, sizeof ref)) break;
        }
        break;
    case kItems:
        for (std::int32_t id = 0; id < 150 && record != nullptr; ++id) {
            const ItemRef ref{kItemRefItem, id};
            // The play record can mark items that the collection does not list, so both tests are
            // needed.
            if (record->IsItemObtained(static_cast<std::uint32_t>(id)) && IsListedItem(id) &&
                !list.AddRecordItem(&ref, sizeof ref))
                break;
        }
        break;
    default: break;
    }
    list.sortPending = true;
}

// The answer points into nameBuffer, so the next call overwrites it; an empty ref gives an empty
// name.
const char* CMenuCollectGoods::GetItemText(const MenuValueRecord* record) {
    const ItemRef ref = GoodsRefOf(record);
    nameBuffer[0] = '\0';
    if (ref.id >= 0) FormatItemRefName(nameBuffer, sizeof nameBuffer, &ref);
    return nameBuffer;
}

void CMenuCollectGoods::ReadCursor() {
    cursorRef = list.count > 0 ? GoodsRefOf(list.GetCursorData()) : ItemRef{kItemRefNone, -1};
}

// Only a changed filter rebuilds; the cursor keeps its row where the new list has one,
// and an emptied list leaves none.
void CMenuCollectGoods::FollowFilter() {
    const std::int32_t tab = tabs.current;
    const std::int32_t value = tab >= 0 && tab < static_cast<std::int32_t>(tabs.tabCount) ? tabs.tabIds[tab] : -1;
    const std::int32_t wanted = FilterOfTabValue(value);
    // The tab is compared with the filter of the rows now in the list, so an unchanged tab costs
    // no rebuild.
    if (wanted >= 0 && static_cast<std::uint32_t>(wanted) != filter) {
        const std::int64_t remembered = list.cursor;
        list.ClearItems();
        for (CListLineCtrlWithFont& line : lines) line.SetPlate(nullptr);
        filter = static_cast<std::uint32_t>(wanted);
        AddArms(filter);
        // A new filter always returns to class order, even if name order was chosen before.
        sortMode = 1;
        ApplySortOrder();
        // Signed 64-bit arithmetic makes an empty list give -1 instead of wrapping. With the
        // cursor on row 120 and 50 rows left, last is 49, the cursor becomes 49 and top becomes
        // min(49, 50 - 12) = 38; with the cursor on row 5, both become 5.
        const std::int64_t last = static_cast<std::int64_t>(list.count) - 1;
        list.cursor = last >= 0 ? static_cast<std::uint32_t>(std::min(remembered, last)) : 0;
        const std::int64_t page = kVisibleRows;
        const std::int64_t top = std::min<std::int64_t>(list.cursor, std::max<std::int64_t>(static_cast<std::int64_t>(list.count) - page, 0));
        list.top = static_cast<std::uint32_t>(std::max<std::int64_t>(top, 0));
        list.Update();
    }
    // Input comes after the filter check, so a tab switched here changes the rows on the next
    // call.
    tabs.HandleInput();
    tabs.Tick();
}

void CMenuCollectGoods::RunShowcase() {
    ReadCursor();
    bool done = false;
    // While the shared steps handle the update, nothing else here runs; done can only set
    // inputDone, never clear it.
    if (showcase.StepShared(IsCancelTriggered(), &done)) {
        inputDone = inputDone || done;
        return;
    }
    if (showcase.state == 0) {
        // Remembers which entry the showcase stands for, so that later calls can tell when the
        // cursor has moved off it.
        shownRef = cursorRef;
        showcase.requested = shownRef.id < 0 ? 3 : 1;
        return;
    }
    // Only weapons begin a model; guards, accessories and items pass through the same steps
    // without one.
    if (showcase.ShouldBegin(shownRef.kind == kItemRefWeapon)) BeginCollectionShowcase(3, shownRef.id);
    // Cancel comes first: leaving because of a moved cursor is tried only when no cancel was
    // taken.
    if (!showcase.TakeCancel(IsCancelTriggered())) showcase.Leave(!SameRef(cursorRef, shownRef), HasInputFocus());
}

void CMenuCollectGoods::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (inputDone) {
        if (parent != nullptr) parent->CloseSubWindow();
        return;
    }
    // A taken request uses up the update, so sorting, tabs and detail panel wait for the next one.
    if (showcase.TakeRequest()) return;
    // cursorRef still dates from the last ReadCursor, so the panel follows a cursor move one
    // update later. An empty ref goes to the equipment panel.
    if (cursorRef.kind == kItemRefItem) itemDetail.itemId = cursorRef.id;
    else equipmentDetail.ref = cursorRef;
    if ((CollectionPadPressed() & kSortButton) != 0) {
        sortMode = NextSortMode(group, sortMode);
        ApplySortOrder();
    }
    // With the shared showcase at 3 or above and this window's own steps at -1, only a request for
    // 0 is made; cursorRef is not read again meanwhile.
    if (GetCollectionShowcaseState() >= 3 && showcase.state == -1) showcase.requested = 0;
    else RunShowcase();
    if (group == kArms) FollowFilter();
    showcase.Advance();
}

void CMenuCollectGoods::DrawMain() {
    const float x = position[0], y = position[1];
    DrawCollectionListWindow(*this, position, frame);
    const bool latin = IsLatinScriptLanguage();
    const float rateAt[2] = {latin ? 1800.0f : 1448.0f, 48.0f};
    const CPlayRecord* record = GetPlayRecordBlock();
    // The cast drops the fraction, so a rate of 99.9 shows as 99 and 100 appears only when it is
    // really reached.
    auto drawRate = [&](float rate) {
        SetupPercentLabelBox(completion, rateAt, static_cast<std::int32_t>(rate));
        QueueBlock(completion);
    };
    if (cursorRef.kind != kItemRefItem) {
        equipmentDetail.panel.Draw(equipmentDetail);
        // An empty list has no cursor entry, so neither the rate nor the tabs are drawn.
        if (cursorRef.id >= 0 && record != nullptr) {
            if (cursorRef.kind == kItemRefWeapon || cursorRef.kind == kItemRefGuard) {
                drawRate(record->GetEquipmentRate());
                tabs.Draw();
            } else if (cursorRef.kind == kItemRefAccessory) {
                drawRate(record->GetAccessoryRate());
            }
        }
    } else {
        itemDetail.panel.Draw(itemDetail);
        if (record != nullptr) drawRate(record->GetItemRate());
    }
    // kNoSortMode is itself odd, so it has to be ruled out before the low bit is tested.
    const bool odd = sortMode != kNoSortMode && (sortMode & 1u) != 0;
    QueueCollectionText(GetGameText(odd ? kGoodsTableOrderLabel : kGoodsNameOrderLabel), x + 44.0f, y + 48.0f, 28.0f, 25, 15, 0,
                        188.0f);
    const std::uint32_t next = NextSortMode(group, sortMode);
    const char* toggle = GetGameText(next != kNoSortMode && (next & 1u) != 0 ? kGoodsToTableLabel : kGoodsToNameLabel);
    // The width given is what remains from the label's start, 242 into the window, to the right
    // edge of the list frame.
    if (latin) QueueCollectionText(toggle, x + 242.0f, y + 48.0f, 28.0f, 25, 15, 0, list.frameX + list.frameWidth - 242.0f);
    else QueueCollectionText(toggle, x + 192.0f, y + 48.0f, 28.0f, 25, 15, 0, 0.0f);
}
