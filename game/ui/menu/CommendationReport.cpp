/*
 * Lists the monster-memo entries that pass a filter, orders them with one of three comparison
 * functions and draws the table around them. A list item carries just a memo index, so the filter
 * and the comparisons look up their facts in the memo table and the play record. BuildItems fills
 * the list and resets the order; the sort button then swaps the comparison and marks the list for
 * sorting, and DrawHeader picks its labels from the same mode. The table's frame and lines follow
 * position, while Setup gives the row area in absolute coordinates, so the two must move together.
 */
#include "game/ui/menu/CommendationReport.h"

#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"

#include <cstring>

namespace {
constexpr std::uint32_t kReportMonsterNameRow = 1375;
constexpr std::int32_t kReportMonsters = 200;
constexpr std::uint32_t kReportHintRow = 3874;

// The unsigned cast turns a negative memo into a huge number, so one comparison rejects both ends.
// The table may hold fewer than kEntries rows, hence the second check against its count. Callers
// must handle null.
const CMonsterMemoFixData* ReportMemoOf(std::int32_t memo) {
    const CAllMonsterMemoFixData* table = CAllMonsterMemoFixData::GetInstance();
    if (table == nullptr || static_cast<std::uint32_t>(memo) >= CMenuCommendationReport::kEntries ||
        memo >= table->GetCount())
        return nullptr;
    return table->GetByIndex(memo);
}

// The sort callbacks receive untyped items. Copying the bytes into a record avoids assuming
// anything about the item's alignment, and the value is the memo index that BuildItems added.
std::int32_t ReportMemoOfItem(const void* item) {
    MenuValueRecord r;
    std::memcpy(&r, item, sizeof r);
    return r.value;
}

// An unknown memo gets order 0, which puts it ahead of entries with a higher number.
std::uint32_t ReportOrderOf(std::int32_t memo) {
    const CMonsterMemoFixData* m = ReportMemoOf(memo);
    return m != nullptr ? m->word1 : 0;
}

std::uint32_t ReportDefeatsOf(std::int32_t memo) {
    const CPlayRecord* record = GetPlayRecordBlock();
    return record != nullptr ? record->GetMonsterMemoDefeatCount(static_cast<std::uint32_t>(memo)) : 0;
}

// Never returns null, so the result can go straight to strcmp. A missing entry, monster or text
// gives an empty string, which sorts before every real name. The 16-bit cast makes a negative
// monster id fail the range check: -1 becomes 65535.
const char* ReportSortNameOf(std::int32_t memo) {
    const CMonsterMemoFixData* m = ReportMemoOf(memo);
    if (m == nullptr || static_cast<std::uint16_t>(m->monsterId) >= kReportMonsters) return "";
    // Korean and Traditional Chinese sort by the reading in the second column.
    const std::uint32_t column = IsLatinScriptLanguage() ? 0 : 1;
    const char* name =
        GameTextSet().GetGameTextCell(kReportMonsterNameRow + static_cast<std::uint32_t>(m->monsterId), column);
    return name != nullptr ? name : "";
}

// Each answers whether a, earlier in the list, must come after b.
bool ReportAfterByNumber(const void* a, const void* b) {
    // The comparison is strict, so two equal entries never ask to change places. The other two
    // comparisons end on this same test to settle their ties.
    return ReportOrderOf(ReportMemoOfItem(a)) > ReportOrderOf(ReportMemoOfItem(b));
}

// Most defeats first, then the higher reward level, then the lower order number. With 120 defeats
// for a and 250 for b, 120 < 250 answers true and a moves behind b.
bool ReportAfterByDefeats(const void* a, const void* b) {
    const std::int32_t ma = ReportMemoOfItem(a), mb = ReportMemoOfItem(b);
    const std::uint32_t da = ReportDefeatsOf(ma), db = ReportDefeatsOf(mb);
    if (da != db) return da < db;
    const std::int32_t ra = GetMemoRewardLevel(ma), rb = GetMemoRewardLevel(mb);
    if (ra != rb) return ra < rb;
    return ReportOrderOf(ma) > ReportOrderOf(mb);
}

bool ReportAfterByName(const void* a, const void* b) {
    const std::int32_t ma = ReportMemoOfItem(a), mb = ReportMemoOfItem(b);
    // strcmp compares bytes, not the rules of a language, so in ASCII every capital letter sorts
    // before every small one.
    const int c = std::strcmp(ReportSortNameOf(ma), ReportSortNameOf(mb));
    if (c != 0) return c > 0;
    return ReportOrderOf(ma) > ReportOrderOf(mb);
}
} // namespace

// The table checks come first because they rule out entries whose monster id could not index the
// name rows. The id is tested both in the memo entry and in the monster record it leads to. An
// entry with no defeats stays out of the list.
bool IsCommendationReportEntry(std::int32_t memo) {
    const CMonsterMemoFixData* m = ReportMemoOf(memo);
    if (m == nullptr || m->counted == 0 || static_cast<std::uint16_t>(m->monsterId) >= kReportMonsters) return false;
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* monster = monsters != nullptr ? monsters->GetById(m->monsterId) : nullptr;
    if (monster == nullptr || static_cast<std::uint16_t>(monster->id) >= kReportMonsters) return false;
    return ReportDefeatsOf(memo) != 0;
}

void CMenuCommendationReport::Setup() {
    CMenuWindow::Setup();
    // Deciding any row closes the report; the counter reads the row when notified.
    SetCloseOnDecide();
    position[0] = 208.0f;
    position[1] = 100.0f;
    // The row area starts 36 right of and 80 below the window position set above. The inner
    // rectangle is 560 high, which holds five lines of 112; kRows is 6, one line object more than
    // fits in full.
    list.frameX = 244.0f;
    list.frameY = 180.0f;
    list.frameWidth = 1432.0f;
    list.frameHeight = 600.0f;
    list.rectLeft = 256;
    list.rectTop = 200;
    list.rectRight = 1652;
    list.rectBottom = 760;
    SetLineHeight(112.0f);
    SetLinePitch(112.0f);
    SetLineTextOffset(16.0f, 8.0f);
    for (CCommendationMonsterPlate& plate : plates) plate.Init({16.0f, 8.0f, 0});
    SetSortMode(kByNumber);
}

// The lines keep pointers to plates that are members of this window. The loop stops at the smaller
// of the two counts, so neither array is overrun.
void CMenuCommendationReport::BindLines() {
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
}

// An unknown mode sorts by number, but sortMode keeps the value as given, which is why DrawHeader
// checks the range again. The list is not sorted here, just marked.
void CMenuCommendationReport::SetSortMode(std::int32_t mode) {
    sortMode = mode;
    switch (mode) {
    case kByDefeats: list.SetSortCallback(ReportAfterByDefeats); break;
    case kByName: list.SetSortCallback(ReportAfterByName); break;
    default: list.SetSortCallback(ReportAfterByNumber); break;
    }
    list.sortPending = true;
}

void CMenuCommendationReport::CycleSort() { SetSortMode((sortMode + 1) % 3); }

// At most kEntries items are added, the same number the constructor passes to the base class. A
// rebuilt list goes back to number order, whatever order the player had chosen before.
void CMenuCommendationReport::BuildItems() {
    for (std::int32_t memo = 0; memo < static_cast<std::int32_t>(kEntries); ++memo)
        if (IsCommendationReportEntry(memo)) list.AddValueItem(memo);
    SetSortMode(kByNumber);
}

void CMenuCommendationReport::UpdateInput() {
    CMenuWindow::UpdateInput();
    // Checked after the base class has handled the frame's input, so a sort press does nothing
    // once the window is closing or has lost the focus.
    if (closing || state == kClosing || !HasInputFocus()) return;
    if (IsPadPressed(kSortButton)) CycleSort();
}

void CMenuCommendationReport::DrawHeader() {
    const float x = position[0], y = position[1];
    const bool latin = IsLatinScriptLanguage();
    // The order shown now, and the one the sort button gives next.
    static constexpr std::uint32_t kShownRow[3] = {2840, 2849, 2839}, kNextRow[3] = {4331, 4321, 4322};
    // Guards the two row tables: a negative mode becomes a large unsigned number and falls back to
    // 0.
    const std::uint32_t mode = static_cast<std::uint32_t>(sortMode) < 3 ? static_cast<std::uint32_t>(sortMode) : 0;
    // The glyph counts passed here and below must equal the sizes of the member arrays, as the
    // same number is used for the layout and for queueing.
    LayoutText(firstLabel, 63, GetGameText(kShownRow[mode]), x + 44.0f, y + 52.0f, PlateStyle(32, 32, 25), false,
               FitLatin(222.0f));
    QueueSprites(firstLabel, 63);
    LayoutText(secondLabel, 54, GetGameText(kNextRow[mode]), x + 276.0f, y + 52.0f, PlateStyle(32, 32, 25), false,
               FitLatin(378.0f));
    QueueSprites(secondLabel, 54);
    const char* hint = GetGameText(kReportHintRow);
    float hintX = x + 752.0f;
    // With Latin script the bar is set up from the hint text and gives back where the text begins.
    // Otherwise the bar has a fixed place on the screen that does not follow position.
    if (latin) {
        hintX = SetupHeadingBar(hintBar, hint, x, 1504.0f, y);
    } else {
        const float at[2] = {660.0f, 80.0f};
        hintBar.SetFrame(at, 600.0f, 57, 5, 1.0f);
    }
    QueueBlock(hintBar);
    LayoutText(hintGlyphs, 90, hint, hintX, y - 4.0f, PlateStyle(32, 32, 14, 1), false, 0.0f);
    QueueSprites(hintGlyphs, 90);
    const SDigitStyle digits{{36.0f, 40.0f}, 36.0f, 25, 68, true};
    // The numbers 100 to 500 stand 160 apart, the same step as the thin column lines. For i = 4
    // the value is 500 at x + 1304.
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float at[2] = {x + 664.0f + 160.0f * static_cast<float>(i), y + 48.0f};
        DrawDigitSprites(headerDigits[i], 3, static_cast<std::int32_t>(100 * (i + 1)), at, digits);
        QueueSprites(headerDigits[i], 3);
    }
}

void CMenuCommendationReport::DrawMain() {
    CPrimDrawList* drawList = CPrimDrawList::Get();
    const float x = position[0], y = position[1];
    const float frameSize[2] = {1504.0f, 716.0f};
    frame.SetFrame(position, frameSize, 41, 1, 1.0f);
    if (drawList != nullptr) drawList->Add(frame);
    DrawHeader();
    CMenuWindow::DrawMain();
    // The columns: name and medals set off by wide lines, the five hundreds by thin ones.
    static constexpr float kColumnX[7] = {182.0f, 538.0f, 700.0f, 860.0f, 1020.0f, 1180.0f, 1340.0f};
    Rgba8 lineColour = GetUIColor(69);
    lineColour.a = 30;
    for (std::uint32_t i = 0; i < 7; ++i) {
        CPrimSprt& line = columnLines[i];
        const float w = i < 2 ? 4.0f : 2.0f;
        line.SetPixelShader(kPixelShaderColor);
        // Without a texture the colour shader fills the rectangle evenly, here with the shared
        // colour at alpha 30 so that the lines stay faint over the rows.
        line.texture = nullptr;
        line.rect[0] = x + kColumnX[i];
        line.rect[1] = y + 96.0f;
        line.rect[2] = x + kColumnX[i] + w;
        line.rect[3] = y + 96.0f + 568.0f;
        line.color = lineColour;
        line.SetHidden(false);
        if (drawList != nullptr) drawList->Add(line);
    }
    // The step of 112 matches the line pitch from Setup; a change to one needs the other.
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float at[2] = {x + 48.0f, y + 204.0f + 112.0f * static_cast<float>(i)};
        rowDividers[i].SetFrame(at, 1388.0f, 28, 9, 1.0f);
        if (drawList != nullptr) drawList->Add(rowDividers[i]);
    }
    const float up[2] = {x + 732.0f, y + 76.0f}, down[2] = {x + 732.0f, y + 656.0f};
    // The arrows are told that 5 rows are visible, the number that fits the row area, not the 6
    // line objects.
    DrawScrollArrows(up, down, static_cast<std::int32_t>(GetTopRow()), 5, static_cast<std::int32_t>(list.count));
}
