/*
 * Fills a short menu with scenario numbers and shows each by its scenario name. Setup puts
 * listMode back to the story list, so another mode has to be set after Setup and before BuildItems
 * runs. UpdateMain keeps writing the scenario under the cursor to the play log, and BindLines
 * reads it back to restore the cursor.
 */
#include "game/ui/camp/QuestSelect.h"

#include "game/data/NameText.h"
#include "game/ui/UIPlayLog.h"

void CMenuQuestSelect::Setup() {
    CMenuWindow::Setup();
    listMode = kStoryList;
    list.frameX = 540.0f;
    list.frameY = 360.0f;
    list.frameWidth = 690.0f;
    list.frameHeight = 256.0f;
    list.rectLeft = 698;
    list.rectTop = 320;
    list.rectRight = 1206;
    list.rectBottom = 608;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = 508.0f;
        line.height = 72.0f;
        line.pitch = 72.0f;
        line.textOffsetX = 18.0f;
        line.textOffsetY = 18.0f;
        line.textWidth = 36.0f;
        line.textHeight = 36.0f;
    }
    list.layoutPending = true;
}

void CMenuQuestSelect::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (CUIPlayLog* log = CUIPlayLog::Get()) {
        const MenuValueRecord* record = list.count > 0 ? GetCursorData() : nullptr;
        // An empty list logs defaultValue, which BuildItems sets to -1.
        log->questCursor = record != nullptr ? record->value : defaultValue;
    }
}

void CMenuQuestSelect::BuildItems() {
    defaultValue = -1;
    if (listMode == kChallengeList) {
        list.AddValueItem(66);
        return;
    }
    list.AddValueItem(0);
    list.AddValueItem(1);
}

void CMenuQuestSelect::BindLines() {
    list.layoutPending = true;
    list.Update();
    // Reopens on the scenario chosen last.
    if (const CUIPlayLog* log = CUIPlayLog::Get()) list.SelectValue(log->questCursor);
}

const char* CMenuQuestSelect::GetItemText(const MenuValueRecord* record) {
    static const char kEmpty[] = "";
    // The unsigned cast turns negative values into large ones, so one comparison rejects both
    // ends.
    if (record == nullptr || static_cast<std::uint32_t>(record->value) > 499u) return kEmpty;
    const char* name = GetBattleScenarioName(record->value);
    return name != nullptr ? name : kEmpty;
}
