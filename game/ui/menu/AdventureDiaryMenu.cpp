/*
 * Lists seven values that double as indexes into a table of text ids, and ties two of them to a
 * scan of the diary slots. UpdateMain copies the value under the cursor into the play log;
 * BindLines reads it back on a later build and puts it through IsItemSelectable first, because the
 * slots may have changed in between.
 */
#include "game/ui/menu/AdventureDiaryMenu.h"

#include "game/data/GameTextSet.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/flow/DiarySlotSummary.h"

namespace {

// Indexed by the Entry values, so both must keep the same order: value 3 (kGraphics) shows text
// 3211.
constexpr std::uint32_t kDiaryEntryTexts[CMenuAdventureDiary::kItems] = {3076, 3082, 3071, 3211, 3212, 3269, 3213};
constexpr std::uint32_t kLastDiarySlot = 10;

} // namespace

bool IsAnyDiarySlotInUse() {
    for (std::uint32_t slot = 0; slot <= kLastDiarySlot; ++slot) {
        DiarySlotSummary summary;
        GetDiarySlotSummary(&summary, slot);
        // The unsigned cast lets one test cover both ends: a hero id of -1 becomes 4294967295 and
        // fails, while 0 and 99 pass.
        if (static_cast<std::uint32_t>(summary.heroId) <= 99u) return true;
    }
    return false;
}

CMenuAdventureDiary::CMenuAdventureDiary() : CMenuWindow(kCapacity, kLines) {}

void CMenuAdventureDiary::Setup() {
    CMenuWindow::Setup();
    const float frameAt[2] = {148.0f, 116.0f};
    const float frameSize[2] = {312.0f, 370.0f};
    SetListLayout(list.frameStyle, frameAt, frameSize, 156, 133, 452, 469);
    SetLinePitch(48.0f);
}

void CMenuAdventureDiary::UpdateMain() {
    CMenuWindow::UpdateMain();
    CUIPlayLog* log = CUIPlayLog::Get();
    if (log == nullptr) return;
    const MenuValueRecord* cursor = list.count > 0 ? GetCursorData() : nullptr;
    // With an empty list defaultValue is stored. BuildItems sets it to -1, which BindLines reads
    // as nothing remembered.
    log->menuCursor[CUIPlayLog::kDiaryMenuCursor] = cursor != nullptr ? cursor->value : defaultValue;
}

void CMenuAdventureDiary::BuildItems() {
    defaultValue = -1;
    for (std::int32_t entry = 0; entry < kItems; ++entry) list.AddValueItem(entry);
}

void CMenuAdventureDiary::BindLines() {
    list.layoutPending = true;
    list.Update();
    const CUIPlayLog* log = CUIPlayLog::Get();
    const std::int32_t remembered = log != nullptr ? log->menuCursor[CUIPlayLog::kDiaryMenuCursor] : -1;
    const MenuValueRecord record{0, remembered};
    if (remembered >= 0 && IsItemSelectable(&record) && list.SelectValue(remembered)) return;
    // Nothing remembered, or an entry refused now (the last diary deleted): the cursor
    // opens on the first entry the player can decide, not on a greyed one.
    for (std::int32_t entry = 0; entry < kItems; ++entry) {
        const MenuValueRecord candidate{0, entry};
        if (IsItemSelectable(&candidate) && list.SelectValue(entry)) return;
    }
}

const char* CMenuAdventureDiary::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr || record->value < 0 || record->value >= kItems) return "";
    return GameTextSet().GetGameText(kDiaryEntryTexts[record->value]);
}

bool CMenuAdventureDiary::IsItemSelectable(const MenuValueRecord* record) {
    if (record == nullptr) return true;
    if (record->value == kContinue || record->value == kDelete) return IsAnyDiarySlotInUse();
    return true;
}
