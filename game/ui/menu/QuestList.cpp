/*
 * Runs one list window over two kinds of item: quest ids in the offered and cleared modes,
 * progress slot indexes in the other two. The mode decides the window's height on screen, the row
 * size, the sort comparator and the source of the items, so a mode change passes through
 * placement, layout and sorting before items are built. Updating counts the stamp timer down,
 * marks the offered quest under the cursor as seen and hands mode 4 back to its owner. Drawing
 * rebuilds the detail panel from the cursor and queues the window frame before what lies on it.
 */
#include "game/ui/menu/QuestList.h"

#include "game/data/GameSaveData.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/data/GameTextSet.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

// Offsets count from the window's top left corner, so moving the window takes PlaceWindow and then
// LayoutList, with no change here.
constexpr float kWindowWidth = 1616.0f, kWindowHeight = 716.0f;
constexpr float kListOffset[2] = {36.0f, 80.0f};
constexpr float kListSize[2] = {696.0f, 600.0f};
constexpr float kRowsOffset[2] = {44.0f, 92.0f};
constexpr float kRowWidth = 664.0f;
constexpr std::uint32_t kEmptyClearedText = 2920;
constexpr std::uint32_t kNoSlotText = 2919;

std::uint32_t TitleRow(std::uint32_t mode) {
    switch (mode) {
    case CMenuShopQuestAccept::kOffered: return 4013;
    case CMenuShopQuestAccept::kReportable: return 4014;
    case CMenuShopQuestAccept::kAccepted: return 2971;
    default: return 2970;
    }
}

STextStyle ListTextStyle(std::int32_t colour, std::int32_t outline, std::uint32_t align) {
    STextStyle style;
    style.colour = colour;
    style.outline = outline;
    style.align = align;
    return style;
}

void QueueListText(const char* text, float x, float y, const STextStyle& style) {
    std::uint32_t n = 0;
    // A null or empty text skips the layout; n then stays 0 and the queue call gets no glyphs.
    const CPrimSprt* glyphs = text != nullptr && text[0] != '\0' ? LayoutPooledText(&n, text, x, y, style, false, 0.0f) : nullptr;
    QueueSprites(glyphs, n);
}

bool QuestCleared(std::uint32_t id) {
    const CPlayRecord* record = GetPlayRecordBlock();
    return record != nullptr && record->IsQuestCompleted(id);
}

// A valid slot with both of its requirement entries refreshed from the bags.
bool RefreshedSlotComplete(CQuestProgress& slot) {
    // Measuring writes into the slot itself, and has to cover the entries before IsComplete reads
    // them.
    for (CQuestProgress::Requirement& r : slot.requirements) MeasureRequirement(r);
    return slot.IsComplete();
}

// The quest's new mark.
bool QuestNew(std::uint32_t id) { return IsQuestOffered(static_cast<std::int32_t>(id)); }

} // namespace

// The same number is a quest id in one mode and a slot index in another, so m must be the mode the
// item was built in. The slot is looked up on every call, so an item whose slot has since become
// invalid gives kNoQuest.
std::uint32_t CMenuShopQuestAccept::GetQuestIdOfItem(const MenuValueRecord* data, std::uint32_t m) {
    if (data == nullptr) return kNoQuest;
    if (m == kOffered || m == kCleared) return static_cast<std::uint32_t>(data->value);
    if (m == kReportable || m == kAccepted) {
        const CQuestProgress* slot = GetQuestProgressSlot(data->value);
        return slot != nullptr && slot->IsValid() ? static_cast<std::uint32_t>(slot->questId) : kNoQuest;
    }
    return kNoQuest;
}

std::uint32_t CMenuShopQuestAccept::GetQuestStatus(std::uint32_t questId, std::uint32_t m) {
    if (questId > 149) return kNoQuest;
    // Cleared wins over a slot: in modes 0 and 3 a completed quest that also holds a slot still
    // gives 3, while in mode 1 the same quest goes on to the slots and gives 4 or 2.
    if ((m == kOffered || m == kAccepted) && QuestCleared(questId)) return 3;
    const std::int32_t slots = CountQuestProgressSlots();
    for (std::int32_t i = 0; i < slots; ++i) {
        CQuestProgress* slot = GetQuestProgressSlot(i);
        if (slot == nullptr || !slot->IsValid() || static_cast<std::uint32_t>(slot->questId) != questId) continue;
        // The first valid slot with this quest decides; later ones are not looked at.
        return RefreshedSlotComplete(*slot) ? 4 : 2;
    }
    if (m != kOffered) return 0;
    return QuestNew(questId) ? 1 : 0;
}

std::uint32_t CMenuShopQuestAccept::GetCursorQuest() const {
    if (list.count == 0 || list.cursor >= list.count) return kNoQuest;
    const std::uint32_t id = GetQuestIdOfItem(GetCursorData(), mode);
    // The comparison is unsigned, so a negative item value also ends up above 149 and becomes
    // kNoQuest.
    return id <= 149 ? id : kNoQuest;
}

std::int32_t CMenuShopQuestAccept::GetCursorSlot() const {
    if ((mode != kReportable && mode != kAccepted) || list.count == 0 || list.cursor >= list.count) return -1;
    const MenuValueRecord* data = GetCursorData();
    return data != nullptr ? data->value : -1;
}

// The order matters: PlaceWindow reads the mode and the flag, and LayoutList reads the position it
// sets. Setup clears the counter flag, so a call with counter set has to come after it.
void CMenuShopQuestAccept::SetMode(std::uint32_t m, bool counter) {
    mode = m;
    counterFlag = counter ? 1 : 0;
    PlaceWindow();
    LayoutList();
    ApplySortOrder();
    panel.HideClearStamp();
}

void CMenuShopQuestAccept::PlaceWindow() {
    const bool high = mode == kOffered || mode == kReportable || (mode == kAccepted && counterFlag != 0);
    position[0] = 152.0f;
    position[1] = high ? 100.0f : 172.0f;
}

// Everything is derived from position, so this must run again after each move. In mode 0 at (152,
// 100) the rows span x 196 to 860 and y 192 to 768, which is twelve rows of 48.
void CMenuShopQuestAccept::LayoutList() {
    const float x = position[0], y = position[1];
    const float frame[2] = {x, y}, size[2] = {kWindowWidth, kWindowHeight};
    windowFrame.SetFrame(frame, size, 41, 1, 1.0f);
    list.frameX = x + kListOffset[0];
    list.frameY = y + kListOffset[1];
    list.frameWidth = kListSize[0];
    list.frameHeight = kListSize[1];
    const bool framed = mode == kOffered || mode == kCleared;
    const float rowHeight = framed ? 48.0f : 60.0f;
    list.frameStyle = framed ? 3u : 0u;
    list.rectLeft = static_cast<std::int32_t>(x + kRowsOffset[0]);
    list.rectTop = static_cast<std::int32_t>(y + kRowsOffset[1]);
    list.rectRight = static_cast<std::int32_t>(x + kRowsOffset[0] + kRowWidth);
    list.rectBottom = static_cast<std::int32_t>(y + kRowsOffset[1] + rowHeight * kVisibleRows);
    for (CListLineCtrlWithFont& line : lines) {
        line.width = kRowWidth;
        line.height = rowHeight;
        line.pitch = rowHeight;
    }
    list.layoutPending = true;
    SetSounds(mode == kOffered || mode == kReportable || (mode == kAccepted && counterFlag != 0), true);
}

void CMenuShopQuestAccept::ApplySortOrder() {
    list.sortPending = true;
    // The comparator has to match what the items hold: quest ids in modes 0 and 4, slot indexes in
    // 1 and 3.
    list.SetSortCallback(mode == kOffered || mode == kCleared ? CompareQuestsByNumber : CompareQuestSlotsByNumber);
}

void CMenuShopQuestAccept::Setup() {
    CMenuWindow::Setup();
    PlaceWindow();
    LayoutList();
    SetDecideCallback(this, OnListDecided);
    counterFlag = 0;
    ApplySortOrder();
    // The mode given here is only a start value; BindLines writes the current one into the plates
    // it binds.
    for (CQuestPlate& plate : plates) plate.Init({16.0f, 8.0f, mode});
}

void CMenuShopQuestAccept::OnListDecided(void* context, std::int32_t) {
    CMenuShopQuestAccept* menu = static_cast<CMenuShopQuestAccept*>(context);
    // The accepted and cleared lists only browse unless the counter lets them decide;
    // every other list closes on its decision.
    const bool browsing = menu->mode == kAccepted || menu->mode == kCleared;
    if (browsing && menu->counterFlag == 0) return;
    // A decision in the counter's accepted list leaves inputDone alone: the list gives up focus
    // and goes inactive, but is not marked done.
    if (!browsing) menu->inputDone = true;
    // The owner takes the focus back when it is notified.
    if (menu->HasInputFocus()) menu->SetInputFocus(false);
    menu->list.inactive = true;
}

void CMenuShopQuestAccept::BuildItems() {
    switch (mode) {
    case kOffered: {
        const CGameSaveData* save = GetCurrentGameData();
        // Without a save the loop ends at once and the list stays empty. Each id is added at most
        // once, so the 150 ids fit kCapacity exactly.
        for (std::int32_t id = 0; id < 150 && save != nullptr; ++id)
            if (GetUsableQuest(id) != nullptr && save->GetQuestState(static_cast<std::uint32_t>(id)) == 1) list.AddValueItem(id);
        break;
    }
    case kReportable:
    case kAccepted: {
        const std::int32_t slots = CountQuestProgressSlots();
        for (std::int32_t i = 0; i < slots; ++i) {
            CQuestProgress* slot = GetQuestProgressSlot(i);
            if (slot == nullptr || !slot->IsValid()) continue;
            // Mode 3 takes every valid slot and skips the measuring through the short circuit;
            // mode 1 measures each slot and keeps the complete ones.
            if (mode == kAccepted || RefreshedSlotComplete(*slot)) list.AddValueItem(i);
        }
        break;
    }
    case kCleared:
        for (std::uint32_t id = 0; id < 150; ++id)
            if (QuestCleared(id)) list.AddValueItem(static_cast<std::int32_t>(id));
        list.emptyText = GameTextSet().GetGameText(kEmptyClearedText);
        // The list gets an empty string rather than null when the text row is not found.
        if (list.emptyText == nullptr) list.emptyText = "";
        break;
    default: break;
    }
    // The items were added in id or slot order, so the sort is requested again and carried out at
    // once.
    list.sortPending = true;
    list.SortIfPending();
}

void CMenuShopQuestAccept::BindLines() {
    // Bounded by both the plate array and the line objects the window really has, whichever is
    // smaller.
    for (std::uint32_t i = 0; i < kLineObjects && i < LineObjects(); ++i) {
        plates[i].questMode = mode;
        lines[i].SetPlate(&plates[i]);
    }
}

void CMenuShopQuestAccept::RebuildQuests() {
    list.ClearItems();
    BuildItems();
    list.Update();
    // Keeps the cursor on an item after the list shrinks: cursor 4 with four items left moves to
    // 3. An empty list leaves the cursor alone, which the cursor getters cover by testing count
    // first.
    if (list.count > 0 && list.cursor >= list.count) list.cursor = list.count - 1;
    BindLines();
}

void CMenuShopQuestAccept::UpdateMain() {
    CMenuWindow::UpdateMain();
    // Mode 4 returns right after the hand-back, so nothing below runs once the owner has taken
    // over.
    if (mode == kCleared && inputDone) {
        if (owner != nullptr && ownerReturn != nullptr) ownerReturn(owner);
        return;
    }
    // Runs until the timer is below 0, the resting value. With a step of 2 it goes from 150 down
    // to 0 and then rests at -2; IsClearStampRunning is already false at 0.
    if (clearStampTimer >= 0) clearStampTimer -= static_cast<std::int32_t>(GetFrameStep());
    if (mode == kOffered && list.count > 0) {
        const std::uint32_t quest = GetCursorQuest();
        if (quest <= 149) SetQuestSeen(static_cast<std::int32_t>(quest), true);
    }
}

void CMenuShopQuestAccept::DrawMain() {
    CPrimDrawList* drawList = CPrimDrawList::Get();
    if (drawList != nullptr) drawList->Add(windowFrame);
    // Build has to come first, since both queue calls draw what it stores for this frame's cursor
    // quest.
    panel.Build(*this);
    panel.Queue(position);
    panel.QueueTexts(position, mode);
    if (mode == kReportable || mode == kAccepted) {
        for (std::uint32_t r = 0; r < 8; ++r) {
            // Rows start 92 below the window top and are 60 high here, so each bar lies 49 below
            // the top of its row.
            const float at[2] = {position[0] + 24.0f, position[1] + 141.0f + 60.0f * static_cast<float>(r)};
            rowBars[r].SetBarWidth(28, 9, at, 700.0f);
            if (drawList != nullptr) drawList->Add(rowBars[r]);
        }
    }
    // The mode's title on its bar, sized to the text in the Latin-script languages.
    const char* title = GetGameText(TitleRow(mode));
    if (IsLatinScriptLanguage()) {
        float extent[2] = {0.0f, 0.0f};
        MeasureText(title, 32.0f, extent);
        // The bar is the text plus 240, at most the window width, and centred. A text 300 wide
        // gives a bar of 540, starting 538 right of the window's left edge.
        const float width = extent[0] + 240.0f < kWindowWidth ? extent[0] + 240.0f : kWindowWidth;
        const float at[2] = {position[0] + (kWindowWidth - width) / 2.0f, position[1] - 20.0f};
        titleBar.SetBarWidth(57, 5, at, width);
        if (drawList != nullptr) drawList->Add(titleBar);
        QueueListText(title, position[0] + kWindowWidth / 2.0f, at[1] + 16.0f, ListTextStyle(25, 15, 1));
    } else {
        // The fixed bar of 600 starts at 508, so its middle is at 808, half the window width,
        // where the text is placed too.
        const float at[2] = {position[0] + 508.0f, position[1] - 20.0f};
        titleBar.SetBarWidth(57, 5, at, 600.0f);
        if (drawList != nullptr) drawList->Add(titleBar);
        QueueListText(title, position[0] + 808.0f, position[1] - 4.0f, ListTextStyle(25, 15, 1));
    }
    // Tests the slot count and not the list, so a mode 1 list that is empty because no slot is
    // complete does not show this text.
    if ((mode == kReportable || mode == kAccepted) && CountQuestProgressSlots() == 0)
        QueueListText(GetGameText(kNoSlotText), position[0] + 257.0f, position[1] + 340.0f, ListTextStyle(43, 43, 0));
    CMenuWindow::DrawMain();
    const float up[2] = {position[0] + 348.0f, position[1] + 76.0f};
    const float down[2] = {position[0] + 348.0f, position[1] + 656.0f};
    DrawScrollArrows(up, down, static_cast<std::int32_t>(GetTopRow()), static_cast<std::int32_t>(kVisibleRows),
                     static_cast<std::int32_t>(list.count));
    if (mode == kCleared) {
        // The Latin-script box ends at x 1800 as wide as its label; the plain box of
        // the other scripts starts at 1448 and ends there too.
        const float at[2] = {1800.0f, 48.0f};
        SetupPercentLabelBox(completion, at, GetCompletionRate());
        if (drawList != nullptr) QueueBlock(completion);
    }
}

std::int32_t CMenuShopQuestAccept::GetCompletionRate() {
    const CPlayRecord* record = GetPlayRecordBlock();
    if (record == nullptr) return 0;
    // Clamped before the cast, which drops the fraction: 99.9 shows as 99, so 100 appears only
    // when the full rate is reached.
    return static_cast<std::int32_t>(std::clamp(record->GetQuestCompletionPercent(), 0.0f, 100.0f));
}
