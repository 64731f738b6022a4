/*
 * Lists memo entries by their index, chosen by a nonzero counter in the play record, and shows the
 * card and the showcase model of the entry under the cursor. SelectEntries filters and orders the
 * entries, BuildItems puts them in the list, and each UpdateMain lets RunShowcase read the cursor
 * before the card is brought up to date. Rows and cursorEntry hold entry indices, while
 * shownMonster holds a monster id; CollectMemo links the two. listMode picks the counter and must
 * be set before the list is built.
 */
#include "game/ui/menu/CollectMonster.h"

#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/menu/Collection.h"
#include "game/ui/menu/CollectionText.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMonsterMemoOrderLabel = 2840, kMonsterNameOrderLabel = 2839;
constexpr std::uint32_t kMonsterToNameLabel = 4321, kMonsterToMemoLabel = 4322;
constexpr std::int32_t kNegativeKeyRank = 0x7FFFFFFE;

// Bounded by both kMemoEntries and the loaded table, so a shorter table or none at all gives null
// instead of a read past its end.
const CMonsterMemoFixData* CollectMemo(std::uint32_t entry) {
    const CAllMonsterMemoFixData* table = CAllMonsterMemoFixData::GetInstance();
    if (table == nullptr || entry >= CMenuCollectMonster::kMemoEntries || static_cast<std::int32_t>(entry) >= table->GetCount())
        return nullptr;
    return table->GetByIndex(static_cast<std::int32_t>(entry));
}

bool IsRealMonster(std::int32_t id) { return id >= 0 && id < 200; }

// The key is read as signed 16 bits: 0xFFFF becomes -1 and ranks 0x7FFFFFFE, behind the highest
// real key, 32767.
std::int32_t MemoOrderRank(const CMonsterMemoFixData& memo) {
    const std::int32_t key = static_cast<std::int16_t>(memo.word1);
    return key < 0 ? kNegativeKeyRank : key;
}

} // namespace

// An unknown mode or an absent play record counts as 0, which leaves the list empty.
std::uint32_t CMenuCollectMonster::EntryCount(std::uint32_t mode, std::uint32_t entry) {
    const CPlayRecord* record = GetPlayRecordBlock();
    if (record == nullptr) return 0;
    if (mode == kMet) return record->GetMonsterMemoDefeatCount(entry);
    if (mode == kAllied) return record->GetMonsterMemoAllyCount(entry);
    return 0;
}

// The capacity cuts before the sort: if too small, it keeps the lowest entry indices, not the
// lowest keys. BuildItems passes room for every entry, so nothing is lost there.
std::uint32_t CMenuCollectMonster::SelectEntries(std::uint32_t mode, std::uint32_t* out, std::uint32_t capacity) {
    std::uint32_t n = 0;
    for (std::uint32_t entry = 0; entry < kMemoEntries && n < capacity; ++entry) {
        const CMonsterMemoFixData* memo = CollectMemo(entry);
        if (memo == nullptr || !IsRealMonster(memo->monsterId) || EntryCount(mode, entry) == 0) continue;
        out[n++] = entry;
    }
    // The lowest key first, a negative one after every other; equal keys by entry.
    std::stable_sort(out, out + n, [](std::uint32_t a, std::uint32_t b) {
        // The lookups cannot give null, since each entry in out passed that check above. Equal
        // keys stay in index order because the loop added them ascending and the sort is stable.
        return MemoOrderRank(*CollectMemo(a)) < MemoOrderRank(*CollectMemo(b));
    });
    return n;
}

void CMenuCollectMonster::Setup() {
    CMenuWindow::Setup();
    showcase.Reset();
    parent = nullptr;
    SetupCollectionListWindow(*this, position, frame);
    detail.origin[0] = 636.0f;
    detail.origin[1] = 172.0f;
    detail.page = 0;
    detail.SetMonster(kNoEntry);
    sortMode = kByMemo;
    list.SetSortCallback(CompareMemoByNumber);
    list.sortPending = true;
}

void CMenuCollectMonster::Clear() { CMenuWindow::Clear(); }

// Each opening returns to memo order. sortMode and the callback are set together because DrawMain
// takes its labels from sortMode alone.
void CMenuCollectMonster::OnOpen() {
    showcase.Reset();
    cursorEntry = kNoEntry;
    sortMode = kByMemo;
    list.SetSortCallback(CompareMemoByNumber);
    list.sortPending = true;
}

// Does not rebuild the list: the rows follow at the next BuildItems, while the rate in DrawMain
// changes at once.
void CMenuCollectMonster::SetListMode(std::uint32_t mode) {
    listMode = mode;
    detailMode = mode;
}

void CMenuCollectMonster::ToggleSort() {
    sortMode = (sortMode + 1) % 2;
    list.SetSortCallback(sortMode == kByName ? CompareMemoByName : CompareMemoByNumber);
    list.sortPending = true;
}

void CMenuCollectMonster::BuildItems() {
    std::uint32_t entries[kMemoEntries];
    const std::uint32_t n = SelectEntries(listMode, entries, kMemoEntries);
    // At most 128 entries go into a list with room for 200.
    for (std::uint32_t i = 0; i < n; ++i)
        if (!list.AddValueItem(static_cast<std::int32_t>(entries[i]))) break;
    list.sortPending = true;
}

const char* CMenuCollectMonster::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr || record->value < 0) return "";
    const CMonsterMemoFixData* memo = CollectMemo(static_cast<std::uint32_t>(record->value));
    return memo != nullptr && IsRealMonster(memo->monsterId) ? GetMonsterName(memo->monsterId) : "";
}

void CMenuCollectMonster::ReadCursor() {
    const MenuValueRecord* r = list.count > 0 ? GetCursorData() : nullptr;
    cursorEntry = r != nullptr && r->value >= 0 ? static_cast<std::uint32_t>(r->value) : kNoEntry;
}

// The id comes straight from the memo and may lie outside 0 to 199, so callers test it with
// IsRealMonster.
std::int32_t CMenuCollectMonster::CursorMonster() const {
    const CMonsterMemoFixData* memo = cursorEntry != kNoEntry ? CollectMemo(cursorEntry) : nullptr;
    return memo != nullptr ? memo->monsterId : -1;
}

void CMenuCollectMonster::RunShowcase() {
    ReadCursor();
    const std::int32_t monster = CursorMonster();
    bool done = false;
    if (showcase.StepShared(IsCancelTriggered(), &done)) {
        inputDone = inputDone || done;
        return;
    }
    if (showcase.state == 0) {
        shownMonster = monster;
        // Without a real monster there is no model to show, so 3 is requested instead of 1.
        showcase.requested = IsRealMonster(shownMonster) ? 1 : 3;
        return;
    }
    // The showcase gets the memo entry here, not the monster id that the test uses.
    if (showcase.ShouldBegin(IsRealMonster(shownMonster))) BeginCollectionShowcase(1, static_cast<std::int32_t>(cursorEntry));
    if (showcase.TakeCancel(IsCancelTriggered())) return;
    // The sort button works only once the earlier steps have let the update through, and a press
    // puts off the check for a moved cursor to the next update.
    if ((CollectionPadPressed() & kSortButton) != 0) ToggleSort();
    else showcase.Leave(monster != shownMonster, HasInputFocus());
}

void CMenuCollectMonster::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (inputDone) {
        if (parent != nullptr) parent->CloseSubWindow();
        return;
    }
    // A taken request ends the update here, so the card and its page toggle wait as well.
    if (showcase.TakeRequest()) return;
    // When the shared showcase is at 3 or above and this window's own steps are at -1, the cursor
    // is not read and cursorEntry keeps its last value.
    if (GetCollectionShowcaseState() < 3 || showcase.state != -1) RunShowcase();
    else showcase.requested = 0;
    // Comparing first keeps the card from being set again on every update while the cursor rests.
    if (detail.memoIndex != cursorEntry) detail.SetMonster(cursorEntry);
    if (cursorEntry != kNoEntry) {
        // Defeats are shown in both list modes, so an entry in the ally list can show 0. The sum
        // is unsigned and is capped before the cast: 3,000,000,000 becomes 2,147,483,647 instead
        // of a negative number.
        const std::uint32_t defeats = EntryCount(kMet, cursorEntry);
        detail.defeatCount = static_cast<std::int32_t>(std::min<std::uint32_t>(defeats, 0x7FFFFFFF));
    }
    detail.Update((CollectionPadPressed() & CMonsterMemoCard::kPadToggleBit) != 0);
    showcase.Advance();
}

void CMenuCollectMonster::DrawMain() {
    const float x = position[0], y = position[1];
    DrawCollectionListWindow(*this, position, frame);
    const bool latin = IsLatinScriptLanguage();
    QueueCollectionText(GetGameText(sortMode == kByMemo ? kMonsterMemoOrderLabel : kMonsterNameOrderLabel), x + 44.0f, y + 48.0f,
                        28.0f, 25, 15, 0, 194.0f);
    // Names the order the button would switch to, the opposite of the label drawn above.
    const char* toggle = GetGameText(sortMode == kByMemo ? kMonsterToNameLabel : kMonsterToMemoLabel);
    if (latin) QueueCollectionText(toggle, x + 248.0f, y + 48.0f, 28.0f, 25, 15, 0, list.frameX + list.frameWidth - 248.0f);
    else QueueCollectionText(toggle, x + 192.0f, y + 48.0f, 28.0f, 25, 15, 0, 0.0f);
    const CPlayRecord* record = GetPlayRecordBlock();
    float rate = 0.0f;
    // Any mode other than kMet shows the ally rate. Without a play record the box is still drawn,
    // with 0.
    if (record != nullptr) rate = listMode == kMet ? record->GetMonsterDefeatRate() : record->GetMonsterAllyRate();
    const float at[2] = {latin ? 1800.0f : 1448.0f, 48.0f};
    SetupPercentLabelBox(completion, at, static_cast<std::int32_t>(rate));
    QueueBlock(completion);
    detail.Draw();
}
