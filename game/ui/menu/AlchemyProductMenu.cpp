#include "game/ui/menu/AlchemyProductMenu.h"

#include "game/ui/menu/AlchemyRows.h"
#include "game/data/BonusValues.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/plate/PlateCommon.h"
#include "source/system/FrameStep.h"
#include "source/system/Formatter.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kProductRecipeIds = 200;
constexpr std::int32_t kProductAccessoryIds = 100;
constexpr std::int32_t kProductMaxHolding = 99;

static_assert(sizeof(ItemRef) == sizeof(MenuValueRecord), "list records hold one reference");

const char* ProductNameOf(const ItemRef& ref) {
    const char* name = GetItemRefNameText(&ref);
    return name != nullptr ? name : "";
}

// The list orders, each true when its first item sorts after the second: display names
// in byte order, or the accessory's table sort number (0 for anything else).
bool ProductNameAfter(const void* a, const void* b) { return std::strcmp(ProductNameOf(AlchemyRowRef(a)), ProductNameOf(AlchemyRowRef(b))) > 0; }

std::uint32_t AccessorySortKey(const ItemRef& ref) {
    const ItemRef base = ResolveItemRef(&ref);
    if (base.kind != kItemRefAccessory) return 0;
    const CAccessoryFixData* record = FindAccessoryRecord(base.id);
    return record != nullptr ? record->sortOrder : 0;
}
bool ProductSortNumberAfter(const void* a, const void* b) { return AccessorySortKey(AlchemyRowRef(a)) > AccessorySortKey(AlchemyRowRef(b)); }

std::uint32_t ProductPressed() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr ? pads->GetPressed(0) : 0;
}
std::uint32_t ProductRepeating() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr ? pads->GetRepeat(0) | pads->GetPressed(0) : 0;
}
std::uint32_t ProductCancelMask() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr ? pads->GetCancelMask() : 0;
}

// An ingredient as the holding query takes it: items and accessories by their own
// kinds; anything else holds nothing.
std::int32_t ProductHolding(const CBagItem& ingredient) {
    ItemRef ref{kItemRefNone, -1};
    ItemRefFromBagItem(&ref, &ingredient);
    return std::clamp(GetItemRefHeldCount(&ref), 0, kProductMaxHolding);
}

// The information column's bonus line: the accessory record's bonus type and value.
void FormatProductBonus(char* out, std::uint32_t size, std::int32_t accessoryId) {
    out[0] = '\0';
    const CAccessoryFixData* record = FindAccessoryRecord(accessoryId);
    if (record == nullptr || record->bonusType < 0) return;
    const std::int32_t v = record->bonusAmount;
    const bool korean = CurrentDetailScript() == DetailScript::kKorean;
    const std::uint32_t uv = static_cast<std::uint32_t>(std::max(v, 0));
    if (IsBonusTypeWhole(static_cast<std::uint32_t>(record->bonusType))) {
        if (v < 2 || v == 100) return;
        if (korean) FormatString(out, size, "%s%d", PlateText(2872), v);
        else FormatString(out, size, "%s%w", PlateText(2872), uv);
        return;
    }
    if (v > 99) return;
    if (korean) FormatString(out, size, "%s%d%s%d%s", PlateText(2872), v, PlateText(2898), 0, PlateText(2830));
    else FormatString(out, size, "%s%w%s%w%s", PlateText(2872), uv, PlateText(2898), 0u, PlateText(2830));
}

} // namespace

CMenuAlchemistProduct::CMenuAlchemistProduct() : CMenuWindow(kCapacity, kLines) {}

bool CMenuAlchemistProduct::CanMakeAccessoryNow(std::int32_t accessoryId) {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || accessoryId < 0) return false;
    for (std::int32_t r = 0; r < kProductRecipeIds; ++r) {
        if (!data->IsRecipeKnown(r)) continue;
        const CHermeticRecipeFixData* recipe = FindRecipeRecord(r);
        if (recipe == nullptr || recipe->productAccessoryId != accessoryId) continue;
        if (data->GetGold() < GetPriceTimesTen(*recipe)) continue;
        CBagItem first = CBagItem::Empty(), second = CBagItem::Empty();
        GetRecipeMaterials(r, &first, &second);
        if (ProductHolding(first) < first.count) continue;
        // A recipe without a second ingredient passes that test.
        if (second.IsValid() && ProductHolding(second) < second.count) continue;
        return true;
    }
    return false;
}

void CMenuAlchemistProduct::LayoutInfo(SAlchemyProductInfo* out, const ItemRef* ref) {
    *out = SAlchemyProductInfo{};
    if (ref == nullptr || ref->id < 0) return;
    const ItemRef base = ResolveItemRef(ref);
    out->shown = true;
    out->held = GetItemRefHeldCount(&base);
    FormatItemRefName(out->name, sizeof out->name, &base);
    if (base.kind == kItemRefAccessory) FormatProductBonus(out->bonus, sizeof out->bonus, base.id);
}

void CMenuAlchemistProduct::Setup() {
    CMenuWindow::Setup();
    mode = kMakeable;
    filter = {kItemRefNone, -1};
    SetMode(kMakeable);
    for (CAlchemistAccessoryPlate& plate : accessoryPlates) plate = CAlchemistAccessoryPlate{};
    for (CAlchemistAccessoryEquipPlate& plate : equipPlates) plate = CAlchemistAccessoryEquipPlate{};
    SetDecideCallback(this, [](void* context, std::int32_t) { static_cast<CMenuAlchemistProduct*>(context)->inputDone = true; });
    detail = SItemDetailRecord{};
    detail.pos[0] = 372.0f;
    detail.pos[1] = 132.0f;
    animationCounter = 0;
}

void CMenuAlchemistProduct::Clear() { list.Clear(); }

void CMenuAlchemistProduct::SetMode(std::uint32_t m) {
    windowPos[0] = m == kCopiesOfAccessory ? 772.0f : m == kWithTwins || m == kTwinsOfPiece ? 800.0f : 604.0f;
    windowPos[1] = 212.0f;
    list.frameStyle = 3;
    list.frameX = windowPos[0] + 36.0f;
    list.frameY = windowPos[1] + 68.0f;
    list.frameWidth = 472.0f;
    list.frameHeight = 480.0f;
    list.rectLeft = static_cast<std::int32_t>(list.frameX);
    list.rectTop = static_cast<std::int32_t>(list.frameY);
    list.rectRight = list.rectLeft + 472;
    list.rectBottom = list.rectTop + 48 * 10;
    list.layoutPending = true;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = 472.0f;
        line.height = 48.0f;
        line.pitch = 48.0f;
    }
}

void CMenuAlchemistProduct::SetModeAndFilter(std::uint32_t m, const ItemRef* next) {
    mode = m;
    const ItemRef wanted = next != nullptr ? *next : ItemRef{kItemRefNone, -1};
    if (next != nullptr && m < kModes && filter.kind == kItemRefAccessory && wanted.kind == kItemRefAccessory &&
        filter.id != wanted.id) {
        rememberedCursor[m] = 0;
        sortKind[m] = kBySortNumber;
    }
    filter = wanted;
    SetMode(m);
}

void CMenuAlchemistProduct::ResetCursors() {
    for (std::uint32_t& cursor : rememberedCursor) cursor = 0;
}

void CMenuAlchemistProduct::InstallSort() {
    const std::uint32_t kind = mode < kModes ? sortKind[mode] : kBySortNumber;
    list.SetSortCallback(kind == kByName ? ProductNameAfter : ProductSortNumberAfter);
    list.sortPending = true;
}

void CMenuAlchemistProduct::BuildItems() {
    ItemRef found[kCapacity];
    std::int32_t n = 0;
    switch (mode) {
    case kMakeable: {
        const CGameSaveData* data = GetCurrentGameData();
        if (data == nullptr) break;
        bool listed[kProductAccessoryIds] = {};
        for (std::int32_t r = 0; r < kProductRecipeIds; ++r) {
            if (!data->IsRecipeKnown(r)) continue;
            const std::int32_t accessory = GetRecipeProductId(r);
            if (accessory < 0 || accessory >= kProductAccessoryIds || listed[accessory]) continue;
            listed[accessory] = true;
            found[n++] = {kItemRefAccessory, accessory};
        }
        break;
    }
    case kCopiesOfAccessory:
        // Another kind of filter lists nothing.
        if (filter.kind == kItemRefAccessory) n = ListStoredPiecesOfAccessory(found, kCapacity, &filter);
        break;
    case kWithTwins: n = ListStoredAccessoriesWithTwins(found, kCapacity); break;
    case kTwinsOfPiece:
        if (filter.kind == kItemRefStoredPiece) n = ListTwinPieces(found, kCapacity, &filter);
        break;
    default: break;
    }
    for (std::int32_t i = 0; i < n; ++i)
        if (!list.AddRecordItem(&found[i], sizeof(ItemRef))) break;
    InstallSort();
}

void CMenuAlchemistProduct::BindLines() {
    for (std::uint32_t i = 0; i < kLines; ++i) {
        if (mode == kMakeable) lines[i].SetPlate(&accessoryPlates[i]);
        else lines[i].SetPlate(&equipPlates[i]);
    }
}

void CMenuAlchemistProduct::OnOpen() {
    detailState = kNoView;
    detailRequest = kListView;
    if (list.count == 0) return;
    const std::uint32_t remembered = mode < kModes ? rememberedCursor[mode] : 0;
    list.cursor = std::min(remembered, list.count - 1);
    const std::uint32_t page = kLines - 1;
    std::uint32_t top = 0;
    if (list.cursor >= page) top = list.count >= page ? std::min(list.cursor, list.count - page) : 0;
    list.top = top;
    list.LayoutLines(top);
}

bool CMenuAlchemistProduct::GetCursorRef(ItemRef* out) const {
    *out = {kItemRefNone, -1};
    if (list.count == 0) return false;
    const void* data = list.GetCursorData();
    if (data == nullptr) return false;
    *out = AlchemyRowRef(data);
    return true;
}

bool CMenuAlchemistProduct::GetDecidedRef(ItemRef* out) const {
    *out = {kItemRefNone, -1};
    const MenuValueRecord* decided = GetDecidedData();
    if (decided == nullptr) return false;
    *out = AlchemyRowRef(decided);
    return true;
}

void CMenuAlchemistProduct::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (mode < kModes) rememberedCursor[mode] = list.cursor;

    if (static_cast<std::int32_t>(detailRequest) != detailState) {
        detailState = static_cast<std::int32_t>(detailRequest);
        // The detail view browses without the focus; the list takes it back.
        if (detailState == kDetailView) {
            if (HasInputFocus()) SetInputFocus(false);
        } else {
            SetInputFocus(true);
        }
    }

    ItemRef cursorRef{kItemRefNone, -1};
    const bool hasItem = GetCursorRef(&cursorRef);
    if (detailState == kDetailView) {
        if (hasItem) {
            detail.ref = cursorRef;
            const std::uint32_t pressed = ProductPressed();
            const bool leave = (pressed & (ProductCancelMask() | kBackButton)) != 0;
            if (!leave && (ProductRepeating() & (kUpButton | kDownButton)) != 0) {
                // The list moves as if it had the focus, so the panel follows the cursor.
                const bool wasInactive = list.inactive;
                list.inactive = false;
                list.Input();
                list.inactive = wasInactive;
                GetCursorRef(&cursorRef);
                detail.ref = cursorRef;
            }
            if (leave) detailRequest = kListView;
        }
    } else if (HasInputFocus()) {
        const std::uint32_t pressed = ProductPressed();
        if ((pressed & kSortButton) != 0) {
            if (mode < kModes) sortKind[mode] = sortKind[mode] == kByName ? kBySortNumber : kByName;
            InstallSort();
        } else if ((pressed & kBackButton) != 0) {
            detailRequest = kDetailView;
        }
    }

    if (hasItem) {
        GetCursorRef(&cursorRef);
        if (cursorRef.kind == kItemRefAccessory && cursorRef.id >= 0 && cursorRef.id < kProductAccessoryIds)
            SetItemRefSeenMark(&cursorRef, true);
    }
    animationCounter += GetFrameStep();
}

const char* CMenuAlchemistProduct::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr) return "";
    // The equipment plate writes its own text in the Latin-script languages.
    if (mode != kMakeable && IsLatinScriptLanguage()) return nullptr;
    const ItemRef ref = AlchemyRowRef(record);
    FormatItemRefName(itemText, sizeof itemText, &ref);
    return itemText;
}

std::int32_t CMenuAlchemistProduct::GetItemColor(const MenuValueRecord* record) {
    const ItemRef ref = AlchemyRowRef(record);
    if (record != nullptr && ref.kind == kItemRefAccessory && CanMakeAccessoryNow(ref.id)) return kCanMakeColour;
    return kCannotMakeColour;
}

void CMenuAlchemistProduct::DrawMain() {
    ItemRef cursorRef{kItemRefNone, -1};
    GetCursorRef(&cursorRef);
    if (detailState == kDetailView) {
        detail.panel.Layout(detail);
        return;
    }
    LayoutInfo(&info, &cursorRef);
    list.Draw();
}
