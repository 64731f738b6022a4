/*
 * Lists the pieces one member could put into one slot and writes the chosen one into the save. Set
 * fixes the member, the slot and the piece worn now, and BuildItems reads all three, so Set has to
 * run first. Each row carries an ItemRef copied in as bytes; the selection test, the worn mark,
 * the board and ApplySelection read the row back through the same copy. After opening, UpdateMain
 * handles the sort button and points the board at the cursor row, and DrawMain only lays out and
 * queues the result.
 */
#include "game/ui/menu/EquipChangeMenu.h"

#include "engine/math/MathScalar.h"
#include "game/data/BagSaveData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/FrameStep.h"
#include "source/system/Formatter.h"
#include "source/system/PadManager.h"

#include <cstring>

namespace {

constexpr std::uint32_t kChangeLevelText = 2813;
constexpr std::uint32_t kSortCaptionByName = 2839;
constexpr std::uint32_t kSortCaptionByNumber = 2840;
constexpr std::uint32_t kSortHintByNumber = 4321;
constexpr std::uint32_t kSortHintByName = 4322;
constexpr std::int32_t kStoredPieces = 999;
// A member wearing the later costume of a pair wears the earlier one through it.
constexpr std::int32_t kCostumePairs[2][2] = {{26, 30}, {27, 31}};

// Rows are written and read by copying sizeof(ItemRef) bytes, so a larger reference would make
// ChangeRowRef read past the end of a record.
static_assert(sizeof(ItemRef) == sizeof(MenuValueRecord), "list records hold one reference");

// A null record gives id -1, which ApplySelection takes as having no piece.
ItemRef ChangeRowRef(const void* record) {
    ItemRef ref{kItemRefNone, -1};
    if (record != nullptr) std::memcpy(&ref, record, sizeof ref);
    return ref;
}

bool WearsCostume(std::int32_t familyId, std::int32_t costume) {
    const ItemRef ref{kItemRefCostume, costume};
    return IsItemRefEquippedBy(familyId, &ref);
}

// The costume the member wears through `costume` (30 for 26, 31 for 27), or -1.
std::int32_t LaterCostumeOf(std::int32_t costume) {
    for (const auto& pair : kCostumePairs)
        if (pair[0] == costume) return pair[1];
    return -1;
}

bool OwnsCostume(const CGameSaveData& data, std::int32_t costume) { return data.HasCostume(costume); }

// Whether bag entry `item` fits `slot` by the equipment rules of the list.
bool PieceFitsSlot(const CBagItem& item, std::int32_t slot) {
    switch (item.kind) {
    case CBagItem::kWeapon: {
        // The id range and the record are checked before the mark kind is asked for. Slot 0 takes
        // kinds 1 to 19 and slot 1 takes kind 0 alone: a weapon of kind 5 fits slot 0 only, one of
        // kind 0 fits slot 1 only.
        if ((slot != 0 && slot != 1) || item.id < 0 || item.id >= 200 || FindWeaponRecord(item.id) == nullptr) return false;
        const std::int32_t cls = GetWeaponMarkKind(item.id);
        if (cls < 0 || cls > 19) return false;
        return slot == 0 ? cls >= 1 : cls == 0;
    }
    case CBagItem::kGuard: return slot == 2 && item.id >= 0 && item.id < 50 && FindGuardRecord(item.id) != nullptr;
    case CBagItem::kAccessory: return slot >= 3 && slot <= 5 && item.id >= 0 && item.id <= 99;
    default: return false;
    }
}

} // namespace

CMenuEquipChange::CMenuEquipChange() : CMenuWindow(kCapacity, kLines) {}

// The equipped reference is copied, so the caller's pointer need not outlive the call; null stands
// for an empty slot. A negative member keeps characterIndex at -1, and ShowBoard's cast turns -1
// into 0xFFFFFFFF, the value Setup gives the board for nobody.
void CMenuEquipChange::Set(std::int32_t member, std::int32_t equipSlot, const ItemRef* equipped) {
    familyId = member;
    characterIndex = member >= 0 ? FamilyIdToCharacterIndex(static_cast<std::uint32_t>(member)) : -1;
    slot = equipSlot;
    equippedRef = equipped != nullptr ? *equipped : ItemRef{kItemRefNone, -1};
    ShowBoard(equippedRef);
}

void CMenuEquipChange::ShowBoard(const ItemRef& piece) {
    board.SetItem(static_cast<std::uint32_t>(familyId), &piece, false);
    boardShown = true;
}

void CMenuEquipChange::Setup() {
    CMenuWindow::Setup();
    position[0] = 296.0f;
    position[1] = 148.0f;
    const float x = position[0], y = position[1];
    // With the corner at (296, 148) the list starts at (332, 240). The last four numbers of the
    // layout run from y 252 to y 636, which is 384 or eight lines at the pitch of 48, so they have
    // to change together with the pitch and kVisibleRows.
    const float at[2] = {x + 36.0f, y + 92.0f}, size[2] = {584.0f, 408.0f};
    SetListLayout(3, at, size, static_cast<std::int32_t>(x + 44.0f), static_cast<std::int32_t>(y + 104.0f),
                  static_cast<std::int32_t>(x + 596.0f), static_cast<std::int32_t>(y + 488.0f));
    SetLinePitch(48.0f);
    const ItemPlateParams params{0.0f, 0.0f, 0};
    for (CWeaponEquipPlate& plate : plates) {
        plate.Init(params);
        // Each plate keeps a raw pointer to this menu for the callback, so the menu must stay at
        // its address once Setup has run.
        plate.wornSource = IsWornByMember;
        plate.wornSourceContext = this;
    }
    board.SetupLayout();
    board.position[0] = x + 82.0f;
    board.position[1] = y + 504.0f;
    board.SetItem(0xFFFFFFFFu, nullptr, false);
    boardShown = false;
    const float barAt[2] = {x + 52.0f, y - 20.0f};
    nameBar.SetFrame(barAt, 552.0f, 57, 5, 1.0f);
    blinkTimer = 0;
}

// The unequal modes make the first UpdateMain only take over the requested mode and return, so a
// sort press in that frame is not read by this menu.
void CMenuEquipChange::OnOpen() {
    mode = -1;
    requestedMode = 0;
}

void CMenuEquipChange::SelectRef(const ItemRef& ref) { list.SelectByData(&ref, sizeof ref); }

void CMenuEquipChange::BuildCostumeItems() {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return;
    for (std::int32_t i = 0; i < 50; ++i) {
        const ItemRef costume{kItemRefCostume, i};
        if (!OwnsCostume(*data, i) || !CanEquipItemRef(familyId, &costume)) continue;
        bool hidden = false;
        // The later costume of a pair is left out when the earlier one is owned: with 26 and 30
        // both owned, only 26 gets a row. With 30 alone, 30 is listed itself.
        for (const auto& pair : kCostumePairs) hidden = hidden || (i == pair[1] && OwnsCostume(*data, pair[0]));
        if (hidden) continue;
        if (!list.AddRecordItem(&costume, sizeof costume)) break;
    }
    // ToggleSort returns at once for the costume slot, so the number order is set up here
    // directly.
    sortMode = kBySortNumber;
    list.SetSortCallback(CompareEquipmentBySortNumber);
    list.sortPending = true;
    list.Update();
    // A worn costume may have no row of its own. Wearing 30 while owning 26 moves the target to
    // 26, the row that stands for both.
    ItemRef target = equippedRef;
    for (const auto& pair : kCostumePairs)
        if (target.kind == kItemRefCostume && target.id == pair[1] && OwnsCostume(*data, pair[0])) target.id = pair[0];
    SelectRef(target);
}

void CMenuEquipChange::BuildStoredItems() {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    if (bag == nullptr) return;
    const std::int32_t entries = static_cast<std::int32_t>(bag->GetCapacity());
    for (std::int32_t i = 0; i < entries && i < kStoredPieces; ++i) {
        const CBagEntry* entry = bag->GetEntry(i);
        if (entry == nullptr || entry->item.kind >= 3 || !PieceFitsSlot(entry->item, slot)) continue;
        // The reference names the bag index, not the kind of piece, so two equal pieces in entries
        // 5 and 8 give two rows with different ids.
        const ItemRef piece{kItemRefStoredPiece, kStoredPieceIdsPerBag + i};
        // Pieces this member wears stay in the list, so the cursor can be placed on the equipped
        // one; IsItemSelectable is what refuses to equip them again.
        const std::int32_t wearer = FindEquippingCharacter(&piece);
        // A wearer outside 0..99 is nobody.
        if (wearer >= 0 && wearer <= 99 && wearer != familyId) continue;
        if (!list.AddRecordItem(&piece, sizeof piece)) break;
    }
}

void CMenuEquipChange::BuildItems() {
    if (slot == kCostumeSlot) {
        BuildCostumeItems();
        ShowBoard(equippedRef);
        return;
    }
    BuildStoredItems();
    // ToggleSort flips the mode before sorting, so starting from kByName opens the list in
    // sort-number order.
    sortMode = kByName;
    ToggleSort();
    if (equippedRef.id >= 0) SelectRef(equippedRef);
    ShowBoard(equippedRef);
}

void CMenuEquipChange::BindLines() {
    for (std::uint32_t i = 0; i < kLines; ++i) lines[i].SetPlate(&plates[i]);
}

// After the new order is applied the cursor goes to the equipped piece, not back to the row it was
// on.
void CMenuEquipChange::ToggleSort() {
    if (slot == kCostumeSlot) return;
    sortMode = sortMode == kByName ? kBySortNumber : kByName;
    list.SetSortCallback(sortMode == kByName ? CompareItemsByName : CompareEquipmentBySortNumber);
    list.sortPending = true;
    list.Update();
    SelectRef(equippedRef);
}

bool CMenuEquipChange::IsItemSelectable(const MenuValueRecord* record) {
    const ItemRef ref = ChangeRowRef(record);
    if (!CanEquipItemRef(familyId, &ref) || IsItemRefEquippedBy(familyId, &ref)) return false;
    // While 30 is worn, row 26 counts as worn and cannot be chosen, and likewise 27 under 31.
    // IsWornByMember applies the same pair rule, so the mark and the refusal have to be changed
    // together.
    const std::int32_t later = ref.kind == kItemRefCostume ? LaterCostumeOf(ref.id) : -1;
    return later < 0 || !WearsCostume(familyId, later);
}

// Static because the plates call it through a plain function pointer; the context is the menu that
// Setup stored in them.
bool CMenuEquipChange::IsWornByMember(void* context, const void* data, bool) {
    const auto* menu = static_cast<const CMenuEquipChange*>(context);
    if (menu == nullptr || data == nullptr || menu->familyId < 0 || menu->familyId > 99) return false;
    const ItemRef ref = ChangeRowRef(data);
    if (IsItemRefEquippedBy(menu->familyId, &ref)) return true;
    const std::int32_t later = ref.kind == kItemRefCostume ? LaterCostumeOf(ref.id) : -1;
    return later >= 0 && WearsCostume(menu->familyId, later);
}

ItemRef CMenuEquipChange::GetCursorRef() const {
    return list.count > 0 ? ChangeRowRef(list.GetCursorData()) : ItemRef{kItemRefNone, -1};
}

bool CMenuEquipChange::ApplySelection() {
    const ItemRef ref = GetCursorRef();
    if (ref.id < 0) return false;
    if (ref.kind == kItemRefCostume) {
        CCharacterRecord* record =
            familyId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
        if (record == nullptr || ref.id > 49) return false;
        // Success is judged by comparing the record before and after, so a costume that SetCostume
        // did not take, or that was already worn, gives false.
        const std::int32_t before = record->costume;
        record->SetCostume(ref.id);
        return record->costume != before;
    }
    return EquipItemRef(familyId, &ref, slot, true);
}

void CMenuEquipChange::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (requestedMode != mode) {
        mode = requestedMode;
        return;
    }
    if (mode == 0 && HasInputFocus()) {
        const CPadManager* pads = CPadManager::Instance();
        if (pads != nullptr && (pads->GetPressed(0) & kSortButton) != 0) ToggleSort();
    }
    // This runs after the sort button, so the board already shows the row the cursor was moved to.
    ShowBoard(GetCursorRef());
    blinkTimer += GetFrameStep();
}

void CMenuEquipChange::DrawMain() {
    const float x = position[0], y = position[1];
    const float size[2] = {656.0f, 820.0f};
    frame.SetFrame(position, size, 41, 1, 1.0f);
    QueueBlock(frame);
    const char* name = familyId >= 0 && familyId <= 99 ? GetFamilyName(familyId) : "";
    const CCharacterRecord* record =
        familyId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
    QueueBlock(nameBar);
    LayoutPaddedText(nameGlyphs, 10, name != nullptr ? name : "", x + 84.0f, y - 12.0f, PlateStyle(32, 32, 14));
    QueueBlock(nameGlyphs);
    char level[64];
    // A missing record or a level of 0 or less is shown as level 1.
    FormatString(level, sizeof level, "%s%#2w", GetGameText(kChangeLevelText),
                 static_cast<std::uint32_t>(record != nullptr && record->level > 0 ? record->level : 1));
    LayoutPaddedText(levelGlyphs, 72, level, x + 572.0f, y - 12.0f, PlateStyle(32, 32, 14, 2));
    QueueBlock(levelGlyphs);
    const bool byNumber = sortMode == kBySortNumber;
    LayoutPaddedText(sortCaptionGlyphs, 72, GetGameText(byNumber ? kSortCaptionByNumber : kSortCaptionByName), x + 44.0f,
                     y + 56.0f, PlateStyle(28, 28, 25));
    QueueBlock(sortCaptionGlyphs);
    // The costume list has one fixed order, so it gets no hint for switching.
    if (slot != kCostumeSlot) {
        LayoutPaddedText(sortHintGlyphs, 72, GetGameText(byNumber ? kSortHintByNumber : kSortHintByName), x + 224.0f,
                         y + 56.0f, PlateStyle(28, 28, 25));
        QueueBlock(sortHintGlyphs);
    }
    list.Draw();
    const float up[2] = {x + 328.0f, y + 88.0f}, down[2] = {x + 328.0f, y + 496.0f};
    // The base class must be named here, because this class's own DrawScrollArrows without
    // parameters hides the inherited one.
    CMenuWindow::DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), kVisibleRows,
                                  static_cast<std::int32_t>(list.count));
    if (boardShown) board.Draw();
}

void CMenuEquipChange::DrawScrollArrows() {
    // Half a sine wave over 60 timer steps: w is 0 at step 0, 1 at step 30 and near 0 again at
    // step 59, so the restart shows no jump. The upper arrow moves from y 136 to 148 and back, the
    // lower one from 836 to 824 and back.
    const float w = SinApprox(3.14159265f * static_cast<float>(blinkTimer % 60) / 60.0f);
    // These arrows follow the cursor, not the scroll position as the list's own arrows do, so the
    // upper one is active from the second row on even when nothing has scrolled.
    const bool above = list.count > 0 && list.cursor > 0;
    const bool below = list.count > 0 && list.cursor + 1 < list.count;
    SetupSideArrow(upArrow, 920.0f, 136.0f + 12.0f * w, -1.57079633f, above);
    SetupSideArrow(downArrow, 920.0f, 836.0f - 12.0f * w, 1.57079633f, below);
    QueueBlock(upArrow);
    QueueBlock(downArrow);
}
