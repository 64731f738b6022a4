/*
 * Runs two shop windows that show what a chosen thing would do to the characters' stats. The first
 * pages through fixed rows, the party on page 0 and the roster after it, and pushes values into
 * its plates whenever the page or the thing changes. The second lists the characters who can equip
 * the thing, and its plates pull their values through a callback. Both collect character ids
 * before they build rows, and both treat an id above 99 as an empty slot, so -1 cast to unsigned
 * drops out by the same test.
 */
#include "game/ui/plate/ShopEquipMenus.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/window/DrawHelpers.h"

namespace {

// A stored piece is judged by the thing it resolves to, so a stored weapon counts as a weapon;
// base starts as the empty reference.
bool IsWeaponOrGuardThing(const ItemRef& ref) {
    if (ref.kind == kItemRefWeapon || ref.kind == kItemRefGuard) return true;
    if (ref.kind != kItemRefStoredPiece) return false;
    ItemRef base{0, -1};
    ResolveStoredEquipment(&base, &ref);
    return base.kind == kItemRefWeapon || base.kind == kItemRefGuard;
}

// The four party positions' family ids below 100, packed in position order.
void CollectPartyIds(std::uint32_t* out, std::uint32_t capacity) {
    // Unused slots keep 0xFFFFFFFF, which callers skip as no character.
    for (std::uint32_t i = 0; i < capacity; ++i) out[i] = 0xFFFFFFFFu;
    std::int32_t ids[4];
    const std::int32_t n = ListPartyFamilyIds(ids, 4, false);
    std::uint32_t k = 0;
    for (std::int32_t i = 0; i < n && k < capacity; ++i) {
        if (ids[i] >= 0 && ids[i] < 100) out[k++] = static_cast<std::uint32_t>(ids[i]);
    }
}

template <class Plate, std::size_t N>
void ClearLinesAndPlates(CMenuWindow& menu, Plate (&plates)[N]) {
    menu.list.ClearItems();
    for (CListLineCtrlWithFont& line : menu.lines) line.blinkTimer = 0;
    for (Plate& plate : plates) plate.counter = 0;
}

} // namespace

// Gives -1 for an empty list, a cursor at or past the capacity, or a row without a record, so
// callers need no check of their own before asking.
std::int32_t GetMenuCursorValue(const CMenuWindow& menu) {
    const CListCtrl& list = menu.list;
    if (list.count == 0 || list.cursor >= list.capacity) return -1;
    const MenuValueRecord* record = menu.GetCursorData();
    return record != nullptr ? record->value : -1;
}

void CMenuShopEquipParam::Setup() {
    CMenuWindow::Setup();
    item = {0, -1};
    page = 0;
    list.frameStyle = 2;
    list.cursorHidden = true;
    list.cursorLocked = true;
    // The window size is 0 outside Latin script languages while the list frame below keeps its
    // full 428 x 716, so the size must not be used to place things in those languages.
    windowSize[0] = IsLatinScriptLanguage() ? 428.0f : 0.0f;
    windowSize[1] = IsLatinScriptLanguage() ? 716.0f : 0.0f;
    list.frameX = windowPosition[0];
    list.frameY = windowPosition[1];
    list.frameWidth = 428.0f;
    list.frameHeight = 716.0f;
    list.layoutPending = true;
    // The rectangle is 380 wide, the same as a line, and 580 high, which holds the eight 72-high
    // rows (576).
    list.rectLeft = 176;
    list.rectTop = 220;
    list.rectRight = 556;
    list.rectBottom = 800;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = 380.0f;
        line.height = 72.0f;
        line.pitch = 72.0f;
    }
    for (CEquipParamPlate& plate : plates) plate.CEquipPlateBase::Init({0xFFFFFFFFu, 0.0f, 0.0f});
    plates[7].showSeparator = false;
    // BindPage reads the id arrays, so they have to be collected first.
    CollectParty();
    BindPage();
}

void CMenuShopEquipParam::OnOpen() {
    CollectParty();
    BindPage();
    CountPages();
}

void CMenuShopEquipParam::BindLines() {
    for (std::uint32_t i = 0; i < 8 && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
}

void CMenuShopEquipParam::CollectParty() {
    CollectPartyIds(partyMembers, 4);
    std::int32_t ids[100];
    ListPartyCharacters(ids, 100);
    for (std::uint32_t i = 0; i < 100; ++i) roster[i] = static_cast<std::uint32_t>(ids[i]);
}

// The extra one is the party page: 9 roster characters give (9 + 7) / 8 + 1 = 3 pages, and an
// empty roster still gives 1, which keeps the modulo in NextPage valid.
void CMenuShopEquipParam::CountPages() {
    std::uint32_t r = 0;
    for (std::uint32_t id : roster) r += id <= 99 ? 1u : 0u;
    pageCount = (r + 7) / 8 + 1;
}

// Every plate is blanked first, so rows the new page does not fill carry no id from the old one.
// The closing RefreshValues then works out the real values from the ids just set.
void CMenuShopEquipParam::BindPage() {
    ClearLinesAndPlates(*this, plates);
    for (CEquipParamPlate& plate : plates) plate.SetValues(0xFFFFFFFFu, 0, 0, false, false, true, false);
    const std::uint32_t* entries = page == 0 ? partyMembers : roster + 8 * (page - 1);
    // Keeps the read inside the 100 roster entries: page 13 starts at entry 96 and has 4 left, so
    // n is 4 rather than 8.
    const std::uint32_t available = page == 0 ? 4 : (8 * (page - 1) < 100 ? 100 - 8 * (page - 1) : 0);
    const std::uint32_t n = available < (page == 0 ? 4u : 8u) ? available : (page == 0 ? 4u : 8u);
    std::uint32_t row = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (entries[i] > 99) continue;
        list.AddValueItem(static_cast<std::int32_t>(entries[i]));
        // The row advances for valid ids alone, so plates and list items stay packed in the same
        // order even when a slot between them is empty.
        plates[row++].SetValues(entries[i], 0, 0, false, false, true, false);
    }
    RefreshValues();
}

// Works from the id each plate already holds, so it can run again for a new thing without
// rebuilding rows. Weapons and guards get stat values, accessories get zeros but still the
// equipped mark, and anything else gets neither.
void CMenuShopEquipParam::RefreshValues() {
    for (CEquipParamPlate& plate : plates) {
        const std::uint32_t f = plate.familyId;
        const std::int32_t id = static_cast<std::int32_t>(f);
        if (IsWeaponOrGuardThing(item)) {
            // Empty rows leave here, before the queries that take a character id.
            if (f > 99) {
                plate.SetValues(f, 0, 0, false, false, true, false);
                continue;
            }
            const ThingStat stat = GetThingStat(id, &item);
            plate.SetValues(f, stat.current, stat.next, IsItemRefEquippedBy(id, &item), !CanEquipItemRef(id, &item),
                            true, false);
        } else if (IsAccessoryThing(&item)) {
            plate.SetValues(f, 0, 0, f <= 99 && IsItemRefEquippedBy(id, &item), true, false, true);
        } else {
            plate.SetValues(f, 0, 0, false, true, false, false);
        }
    }
}

// Null means no thing. An unchanged kind and id returns early; a change needs new values but no
// new rows, since the rows here do not depend on the thing.
void CMenuShopEquipParam::SetItem(const ItemRef* ref) {
    const ItemRef next = ref != nullptr ? *ref : ItemRef{0, -1};
    if (next.kind == item.kind && next.id == item.id) return;
    item = next;
    RefreshValues();
}

void CMenuShopEquipParam::NextPage() {
    if (pageCount < 1) return;
    // Wraps to the party page after the last one: with 3 pages, page 2 goes to 0. With a single
    // page next equals page, and the rows and their counters are left alone.
    const std::uint32_t next = (page + 1) % pageCount;
    if (next == page) return;
    page = next;
    BindPage();
}

void CMenuShopEquipParam::SetPage(std::uint32_t p) {
    if (p == page || p >= pageCount) return;
    page = p;
    BindPage();
}

void CMenuShopEquipParam::DrawMain() {
    const float x = windowPosition[0], y = windowPosition[1], w = windowSize[0];
    const bool latin = IsLatinScriptLanguage();
    // Asked without a character (-1), since just the label row is used here.
    const ThingStat stat = GetThingStat(-1, &item);
    const char* label = stat.labelRow != 0 ? GetGameText(stat.labelRow) : IsAccessoryThing(&item) ? GetGameText(3752) : "";
    // In Latin script languages the label sits at half the window width, x + 214; the others use a
    // fixed x because their w is 0.
    LayoutText(labelGlyphs, 54, label, latin ? x + w / 2.0f : x + 80.0f, y + 24.0f, PlateStyle(28, 28, 14, latin ? 1 : 0),
               false, 0.0f);
    const float boxAt[2] = {x + 12.0f, y + 64.0f}, boxSize[2] = {404.0f, 56.0f};
    pageBox.SetFrame(boxAt, boxSize, 144, 6, 1.0f);
    const float markersAt[2] = {x + 24.0f, y + 72.0f};
    SetupIconRow(pageMarkers, markersAt, static_cast<std::int32_t>(page), static_cast<std::int32_t>(pageCount));
    if (pageCount >= 2) {
        if (latin) {
            LayoutText(hintGlyphs, 72, GetGameText(4302), x + w - 28.0f, y + 78.0f, PlateStyle(28, 28, 1, 2), true,
                       w / 2.0f);
        } else {
            LayoutText(hintGlyphs, 72, GetGameText(4302), x + 256.0f, y + 78.0f, PlateStyle(28, 28, 1), true, 0.0f);
        }
    }
    list.Draw();
    QueueBlock(labelGlyphs);
    QueueBlock(pageBox);
    QueueBlock(pageMarkers);
    // Same test as the layout above, so hint glyphs are queued just when this frame laid them out.
    if (pageCount >= 2) QueueBlock(hintGlyphs);
}

void CMenuShopEquipSelect::Setup() {
    CMenuWindow::Setup();
    item = {0, -1};
    windowPosition[0] = 636.0f;
    windowPosition[1] = 120.0f;
    const float listAt[2] = {672.0f, 188.0f}, listSize[2] = {576.0f, 596.0f};
    // The inner rectangle is 576 high, eight rows of 72, while the window has nine plates.
    SetListLayout(3, listAt, listSize, 684, 200, 1224, 776);
    for (CListLineCtrlWithFont& line : lines) {
        line.frameStyle = 1;
        line.marginTop = 0.0f;
        line.marginBottom = 8.0f;
        line.width = 540.0f;
        line.height = 72.0f;
        line.pitch = 72.0f;
    }
    const float barAt[2] = {672.0f, 188.0f}, barOffset[2] = {554.0f, 16.0f};
    // The bar starts 16 below the list's top and is 564 long, which leaves 16 of the 596 at the
    // bottom too.
    list.SetScrollBar(barAt, barOffset, 564.0f);
    for (CEquipSelectPlate& plate : plates) {
        plate.CEquipPlateBase::Init({0xFFFFFFFFu, 0.0f, 0.0f});
        plate.valueSource = PlateValues;
        // The plates keep a raw pointer to this window, so it must stay at the same address for as
        // long as they use it.
        plate.valueSourceContext = this;
    }
    plates[8].showSeparator = false;
    const float frameAt[2] = {636.0f, 120.0f}, frameSize[2] = {648.0f, 696.0f};
    frameBox.SetFrame(frameAt, frameSize, 41, 1, 1.0f);
    ResetGoodsBoardLayout(goodsBoard);
    goodsBoard.position[0] = 1288.0f;
    goodsBoard.position[1] = 212.0f;
    CollectCandidates();
    RebuildList();
}

void CMenuShopEquipSelect::OnOpen() {
    CollectCandidates();
    RebuildList();
}

void CMenuShopEquipSelect::BindLines() {
    for (std::uint32_t i = 0; i < 9 && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
}

// Party members come first, so they head the list. With 4 of them the second query is limited to
// 96 ids, and the total stays within 100.
void CMenuShopEquipSelect::CollectCandidates() {
    std::uint32_t party[4];
    CollectPartyIds(party, 4);
    for (std::uint32_t& c : candidates) c = 0xFFFFFFFFu;
    std::uint32_t k = 0;
    for (std::uint32_t id : party) {
        if (id <= 99) candidates[k++] = id;
    }
    std::int32_t rest[100];
    const std::int32_t n = ListPartyCharacters(rest, static_cast<std::int32_t>(100 - k));
    for (std::int32_t i = 0; i < n && k < 100; ++i) candidates[k++] = static_cast<std::uint32_t>(rest[i]);
}

// The thing is tested when the list is built, so after item changes this must run again for the
// rows to match it; the plates' values read item at the time of the call.
void CMenuShopEquipSelect::RebuildList() {
    ClearLinesAndPlates(*this, plates);
    for (std::uint32_t c : candidates) {
        if (c <= 99 && CanEquipItemRef(static_cast<std::int32_t>(c), &item)) list.AddValueItem(static_cast<std::int32_t>(c));
    }
}

void CMenuShopEquipSelect::PlateValues(void* context, const void* data, std::int32_t* current, std::int32_t* next,
                                       std::uint8_t* equipped, std::uint8_t* cannotEquip) {
    const CMenuShopEquipSelect* menu = static_cast<const CMenuShopEquipSelect*>(context);
    // A row without data takes the same path as an invalid id, and all four outputs are written on
    // either path.
    const std::uint32_t f = data != nullptr ? SecondWord(data) : 0xFFFFFFFFu;
    if (f > 99) {
        *current = *next = 0;
        *equipped = *cannotEquip = 0;
        return;
    }
    const std::int32_t id = static_cast<std::int32_t>(f);
    const ThingStat stat = GetThingStat(id, &menu->item);
    *current = stat.current;
    *next = stat.next;
    *equipped = IsItemRefEquippedBy(id, &menu->item) ? 1 : 0;
    *cannotEquip = CanEquipItemRef(id, &menu->item) ? 0 : 1;
}

void CMenuShopEquipSelect::UpdateMain() {
    CMenuWindow::UpdateMain();
    // Read after the base update, so the board follows the cursor as that step left it. An empty
    // list gives -1, which becomes 0xFFFFFFFF, no character.
    goodsBoard.familyId = static_cast<std::uint32_t>(GetMenuCursorValue(*this));
    goodsBoard.showNote = false;
    goodsBoard.item = item;
}

void CMenuShopEquipSelect::DrawMain() {
    const float x = windowPosition[0], y = windowPosition[1];
    const ThingStat stat = GetThingStat(-1, &item);
    LayoutText(labelGlyphs, 54, stat.labelRow != 0 ? GetGameText(stat.labelRow) : "", x + 396.0f, y + 34.0f,
               PlateStyle(28, 28, 25), false, 0.0f);
    QueueBlock(frameBox);
    // A thing without a stat label was laid out as empty text, and its block is not queued.
    if (stat.labelRow != 0) QueueBlock(labelGlyphs);
    list.Draw();
    const float up[2] = {x + 304.0f, y + 62.0f}, down[2] = {x + 304.0f, y + 646.0f};
    // The 8 is the number of rows in view, not the nine plates.
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), 8, static_cast<std::int32_t>(list.count));
    goodsBoard.Draw();
}
