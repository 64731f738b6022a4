/*
 * Shows what one member wears, one row for each equipment slot and a last one for the costume, and
 * takes off a guard or an accessory when its button is pressed. SetMember stores the member and
 * the wanted cursor row; BuildItems then makes the rows from the character record, and BindLines
 * places the cursor once the rows exist. UpdateMain rebuilds the rows after a piece is taken off
 * and feeds the cursor piece to the board. Row numbers double as slot numbers throughout, so no
 * slot may be skipped when the rows are built.
 */
#include "game/ui/menu/EquipViewMenu.h"

#include "game/data/CharacterIndex.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/PartyQueries.h"
#include "source/system/Formatter.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by row, in the order of the record's entries; rows 3 to 5 share one label.
constexpr std::uint32_t kViewRowLabels[CMenuEquipView::kSlotRows] = {2984, 2983, 2981, 2975, 2975, 2975, 2977};
constexpr std::uint32_t kNoSecondWeaponText = 2976;
constexpr std::uint32_t kViewLevelText = 2813;
constexpr std::uint32_t kSwitchHintText = 4304;
constexpr std::uint32_t kTakeOffHintText = 4306;
constexpr std::int32_t kSecondWeaponRow = 1;
constexpr std::int32_t kCostumeRow = 6;
constexpr float kViewRowPitch = 48.0f;

// A null record gives id -1, which keeps it apart from the empty second weapon with its id 0. The
// copy relies on the record being as large as an ItemRef, which EquipChangeMenu.cpp asserts.
ItemRef ViewRowRef(const void* record) {
    ItemRef ref{kItemRefNone, -1};
    if (record != nullptr) std::memcpy(&ref, record, sizeof ref);
    return ref;
}

// The empty second weapon's row holds the plain value 0.
bool IsEmptySecondWeapon(const ItemRef& ref) { return ref.kind == kItemRefNone && ref.id == 0; }

// Null for a family outside 0 to 99; callers then build no rows and show level 1.
const CCharacterRecord* ViewRecord(std::int32_t familyId) {
    return familyId >= 0 && familyId <= 99 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
}

// The party positions holding a family plus the reserve: who the shoulder buttons reach.
std::uint32_t CountSwitchableMembers() {
    const CGameSaveData* data = GetCurrentGameData();
    std::uint32_t n = 0;
    if (data != nullptr) {
        for (std::int32_t pos = 0; pos < CPartyFormation::kPositions; ++pos) {
            const std::int32_t id = data->party.GetMemberFamilyId(pos);
            if (id >= 0 && id <= 99) ++n;
        }
    }
    std::int32_t reserve[100];
    // A negative count is raised to 0 before the addition, since the cast to unsigned would turn
    // it into a huge number.
    return n + static_cast<std::uint32_t>(std::max(ListPartyCharacters(reserve, 100), 0));
}

} // namespace

CMenuEquipView::CMenuEquipView() : CMenuWindow(kCapacity, kLines) {}

// The cursor row is only remembered here, because the rows it refers to are not built yet. A value
// outside the slot rows makes BindLines leave the cursor alone.
void CMenuEquipView::SetMember(std::int32_t member, std::int32_t cursorRow) {
    familyId = member;
    characterIndex = member >= 0 ? FamilyIdToCharacterIndex(static_cast<std::uint32_t>(member)) : -1;
    cursorToRestore = cursorRow;
}

void CMenuEquipView::Setup() {
    CMenuWindow::Setup();
    position[0] = 296.0f;
    position[1] = 148.0f;
    const float x = position[0], y = position[1];
    const float at[2] = {x + 32.0f, y + 104.0f}, listSize[2] = {612.0f, 384.0f};
    // The last four numbers run from y 252 to y 588, which is 336 or seven rows at the pitch of
    // 48.
    SetListLayout(0xFFFFFFFFu, at, listSize, static_cast<std::int32_t>(x + 32.0f), static_cast<std::int32_t>(y + 104.0f),
                  static_cast<std::int32_t>(x + 624.0f), static_cast<std::int32_t>(y + 440.0f));
    SetLinePitch(kViewRowPitch);
    // The names stand after the slot labels.
    SetLineTextOffset(192.0f, 8.0f);
    board.SetupLayout();
    board.position[0] = x + 82.0f;
    board.position[1] = y + 448.0f;
    board.SetItem(0xFFFFFFFFu, nullptr, false);
    boardShown = false;
    const float barAt[2] = {x + 52.0f, y - 20.0f};
    nameBar.SetFrame(barAt, 552.0f, 57, 5, 1.0f);
    const float boxAt[2] = {x + 32.0f, y + 736.0f}, boxSize[2] = {592.0f, 64.0f};
    hintBox.SetFrame(boxAt, boxSize, 144, 6, 1.0f);
}

void CMenuEquipView::BuildSlotItems() {
    const CCharacterRecord* record = ViewRecord(familyId);
    if (record == nullptr) return;
    for (std::int32_t row = 0; row < kSlotRows; ++row) {
        // The costume is the default and stands only for the last row; the rows before it replace
        // it with their record entry.
        ItemRef ref{kItemRefCostume, record->costume};
        if (row < kCostumeRow) {
            const std::int32_t n = record->GetEntryValue(row);
            // Only the second weapon gets a plain 0 when empty, which reads back as kind none with
            // id 0 and brings up its own text.
            if (row == kSecondWeaponRow && (n < 0 || n > 998)) {
                if (!list.AddValueItem(0)) return;
                continue;
            }
            // An entry of 12 becomes kStoredPieceIdsPerBag + 12. An entry outside 0 to 998 keeps
            // its row with id -1, so the rows below stay beside their labels.
            ref = {kItemRefStoredPiece, n >= 0 && n <= 998 ? kStoredPieceIdsPerBag + n : -1};
        }
        if (!list.AddRecordItem(&ref, sizeof ref)) return;
    }
}

void CMenuEquipView::BuildItems() {
    if (familyId >= 0 && familyId <= 99) BuildSlotItems();
    memberCount = CountSwitchableMembers();
}

// Signed arithmetic throughout: a member without a record has no rows, and then the
// cursor is left as it is rather than placed at a wrapped row.
void CMenuEquipView::BindLines() {
    const std::int32_t count = static_cast<std::int32_t>(list.count);
    if (cursorToRestore < 0 || cursorToRestore >= kSlotRows || count <= 0) {
        list.LayoutLines(list.top);
        return;
    }
    // A remembered row past the end lands on the last row. Near the start the list stays at top 0;
    // further down top follows the cursor, but no further than count - (kVisibleRows - 1), and the
    // outer max keeps it from going negative when there are few rows.
    const std::int32_t cursor = std::min(cursorToRestore, count - 1);
    const std::int32_t top = cursor < kVisibleRows - 1 ? 0 : std::max(std::min(cursor, count - (kVisibleRows - 1)), 0);
    list.cursor = static_cast<std::uint32_t>(cursor);
    list.top = static_cast<std::uint32_t>(top);
    list.LayoutLines(list.top);
}

// The result may point into textBuffer, which the next call overwrites, so it has to be used or
// copied before then.
const char* CMenuEquipView::GetItemText(const MenuValueRecord* record) {
    textBuffer[0] = '\0';
    const ItemRef ref = ViewRowRef(record);
    if (IsEmptySecondWeapon(ref)) return GetGameText(kNoSecondWeaponText);
    FormatItemRefName(textBuffer, sizeof textBuffer, &ref);
    return textBuffer;
}

// Only the empty second weapon is refused. Other empty slots, whose id is -1, can still be chosen.
bool CMenuEquipView::IsItemSelectable(const MenuValueRecord* record) {
    return record == nullptr || !IsEmptySecondWeapon(ViewRowRef(record));
}

ItemRef CMenuEquipView::GetCursorRef() const {
    return list.count > 0 ? ViewRowRef(list.GetCursorData()) : ItemRef{kItemRefNone, -1};
}

bool CMenuEquipView::CanTakeOffCursorPiece() const {
    const ItemRef ref = GetCursorRef();
    if (ref.id < 0 || ref.kind == kItemRefCostume) return false;
    // The row holds a bag reference, so the piece has to be resolved to learn its kind. Weapons
    // and costumes give false, and the starting id of -1 gives false if resolving fills nothing
    // in.
    ItemRef base{kItemRefNone, -1};
    ResolveStoredEquipment(&base, &ref);
    return (base.kind == kItemRefGuard || base.kind == kItemRefAccessory) && base.id >= 0;
}

void CMenuEquipView::FeedBoard(bool shown, const ItemRef& piece) {
    board.SetItem(static_cast<std::uint32_t>(familyId), &piece, false);
    boardShown = shown;
}

void CMenuEquipView::UpdateMain() {
    CMenuWindow::UpdateMain();
    const ItemRef cursorRef = GetCursorRef();
    // Returning here also skips the take-off button, since there is nothing to remove.
    if (IsEmptySecondWeapon(cursorRef)) {
        FeedBoard(false, ItemRef{kItemRefNone, -1});
        return;
    }
    const CPadManager* pads = CPadManager::Instance();
    const bool pressed = pads != nullptr && (pads->GetPressed(0) & kTakeOffButton) != 0;
    if (pressed && CanTakeOffCursorPiece()) {
        // The cursor row is saved before the rows are cleared and set again after the rebuild, so
        // the cursor stays on the slot just emptied. cursorRef is a local copy and does not depend
        // on the cleared list.
        const std::uint32_t row = list.cursor;
        UnequipStoredPiece(familyId, &cursorRef);
        list.ClearItems();
        BuildSlotItems();
        list.SetCursor(row);
        list.Update();
    }
    // The reference is read again because the rebuild may have changed the row under the cursor.
    FeedBoard(true, list.count > 0 ? GetCursorRef() : ItemRef{kItemRefNone, -1});
}

void CMenuEquipView::DrawMain() {
    const float x = position[0], y = position[1];
    frame.SetFrame(position, size, 41, 1, 1.0f);
    QueueBlock(frame);
    QueueBlock(nameBar);
    const char* name = familyId >= 0 && familyId <= 99 ? GetFamilyName(familyId) : "";
    LayoutPaddedText(nameGlyphs, 10, name != nullptr ? name : "", x + 84.0f, y - 12.0f, PlateStyle(32, 32, 14));
    QueueBlock(nameGlyphs);
    const CCharacterRecord* record = ViewRecord(familyId);
    char level[64];
    FormatString(level, sizeof level, "%s%#2w", GetGameText(kViewLevelText),
                 static_cast<std::uint32_t>(record != nullptr && record->level > 0 ? record->level : 1));
    LayoutPaddedText(levelGlyphs, 72, level, x + 572.0f, y - 12.0f, PlateStyle(32, 32, 14, 2));
    QueueBlock(levelGlyphs);
    list.Draw();
    for (std::int32_t row = 0; row < kSlotRows; ++row) {
        // The labels are not part of the list, so this repeats its origin of y + 104, its pitch
        // and the text offset of 8 from Setup. Row 2 comes out at 148 + 104 + 96 + 8 = 356.
        const float rowY = y + 104.0f + kViewRowPitch * static_cast<float>(row) + 8.0f;
        LayoutPaddedText(rowLabels[row], 72, GetGameText(kViewRowLabels[row]), x + 48.0f, rowY, PlateStyle(32, 32, 25),
                         FitLatin(168.0f));
        QueueBlock(rowLabels[row]);
    }
    if (boardShown) board.Draw();
    QueueBlock(hintBox);
    LayoutPaddedText(hintGlyphs, 90, GetGameText(kSwitchHintText), x + 56.0f, y + 752.0f, PlateStyle(28, 28, 25));
    // With fewer than two members to switch between, the hint is dimmed to 102 of 255, or 40
    // percent. The count dates from the last BuildItems.
    const std::uint8_t alpha = memberCount < 2 ? 0x66 : 0xFF;
    for (CPrimSprt& glyph : hintGlyphs) glyph.color.a = alpha;
    QueueBlock(hintGlyphs);
    // The same test guards the button in UpdateMain, so the hint appears just when a press would
    // take something off.
    if (CanTakeOffCursorPiece()) {
        LayoutPaddedText(takeOffGlyphs, 90, GetGameText(kTakeOffHintText), x + 600.0f, y + 752.0f,
                         PlateStyle(28, 28, 25, 2));
        QueueBlock(takeOffGlyphs);
    }
}
