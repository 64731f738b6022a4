/*
 * Checks the drawn list built on CListBase, and the sprite pool its text lines draw from. Values
 * are copied into fixed slots of a record pool, and items point at those slots, so items and
 * records have separate limits. Update ties lines to items and Draw fills the sprites, so tests
 * change state, call these two and then read colours, glyphs and hidden flags. The last tests use
 * the pool alone: it hands out runs only between Open and Close, from its own block or from a lent
 * one.
 */
#include "ListFixture.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListCtrl.h"
#include "game/ui/list/ListLine.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace {

// A drawn list of five value records a slot of 12 bytes apart over six text lines.
class ListCtrlTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        SetTextLanguage(kLanguageEnglish);
        drawer = CTextDrawer::Create();
        ASSERT_NE(drawer, nullptr);
        drawer->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    }
    // This also runs when a test stops at a failed ASSERT, so a drawer or sprite pool it created
    // does not reach the next test. The base fixture was set up first and is taken down last.
    void TearDown() override {
        ctrl.Clear();
        CTextDrawer::Destroy();
        CUIPrimPool::Destroy();
        ListFixture::TearDown();
    }
    // storage limits the items and records limits the copied values, so a test can fill one before
    // the other. The arrays behind them allow at most 16 records of 12 bytes and 8 lines.
    void BuildCtrl(std::uint32_t storage, std::uint32_t records, std::uint32_t lines) {
        ctrl.Clear();
        SetListElementPool(kPoolElements, pool);
        ctrl.Prepare(storage);
        ctrl.rectTop = 100;
        ctrl.SetRecordPool(recordBytes, 12, records);
        for (std::uint32_t i = 0; i < lines; ++i) ctrl.AddLine(&rows[i]);
    }

    CTextDrawer* drawer = nullptr;
    CListCtrl ctrl;
    CListLineCtrlWithFont rows[8];
    alignas(8) std::uint8_t recordBytes[12 * 16] = {};
};

TEST_F(ListCtrlTest, RecordsAreCopiedIntoTheirSlotsAndFoundByTheirSlot) {
    BuildCtrl(4, 6, 6);
    for (std::int32_t v : {10, 20, 30, 40, 50}) ctrl.AddValueItem(v);
    EXPECT_EQ(ctrl.recordCount, 5u) << "the fifth record is counted though the storage is full";
    EXPECT_EQ(ctrl.count, 4u);
    // The third item points into the record pool at slot 2, 2 x 12 = 24 bytes in, and not at the
    // caller's value.
    EXPECT_EQ(ctrl.GetItem(2)->shownData, recordBytes + 24);
    // A record longer than its slot is refused rather than written into the next one.
    std::uint8_t wide[16] = {};
    EXPECT_FALSE(ctrl.AddRecordItem(wide, 16));
    EXPECT_EQ(ctrl.recordCount, 5u);
    // The sixth value takes the last record slot and returns true even though the four items are
    // used up. The result tells whether the record was stored, not whether an item shows it.
    EXPECT_TRUE(ctrl.AddValueItem(60));
    EXPECT_FALSE(ctrl.AddValueItem(70)) << "the record pool is full";
    // Found by slot: stepping by the compared length would find record 20 at byte 8.
    EXPECT_TRUE(ctrl.SelectValue(30));
    EXPECT_EQ(ctrl.cursor, 2u);
    // Value 50 sits in record slot 4, but the items end at index 3, so there is no row to put the
    // cursor on.
    EXPECT_FALSE(ctrl.SelectValue(50)) << "its record has no item";
    EXPECT_FALSE(ctrl.SelectValue(99));
    EXPECT_EQ(ctrl.cursor, 2u);
    ctrl.ClearItems();
    EXPECT_EQ(ctrl.recordCount, 0u);
    EXPECT_EQ(ctrl.count, 0u);
    EXPECT_EQ(ctrl.lineCount, 6u) << "lines stay";
}

TEST_F(ListCtrlTest, TheLineColourByState) {
    BuildCtrl(4, 4, 6);
    for (std::int32_t v : {0, 1, 2, 3}) ctrl.AddValueItem(v);
    // It is static because the colour callback is a plain function pointer, and a lambda that
    // captures a local could not be converted to one.
    static std::int32_t answer = 0;
    rows[0].colourCallback = [](void*, const void*) { return answer; };
    ctrl.markLimit = 2;
    ctrl.Update();
    struct Case {
        std::int32_t override, answer;
        bool marked, disabled;
        std::int32_t colour;
    };
    // The cases fix the precedence. A disabled row is 24 whatever else is set, then an override of
    // 0 or more wins, then the callback's answer. An answer of -1 gives the default 14, and 60
    // gives 14 or, on a marked row, 20. Another answer such as 30 is kept even when marked.
    for (const Case c : {Case{-1, 60, false, false, 14}, Case{7, 60, false, false, 7}, Case{-1, -1, false, false, 14},
                         Case{-1, 30, false, false, 30}, Case{-1, 60, true, false, 20}, Case{-1, 30, true, false, 30},
                         Case{7, 30, false, true, 24}, Case{-1, 60, true, true, 24}}) {
        rows[0].colourOverride = c.override;
        answer = c.answer;
        CListElement* e = ctrl.GetItem(0);
        // The flags are written whole, so no mark or disabled bit is left from the case before.
        // kAdded stays in, as the item is still part of the list.
        e->flags = CListElement::kAdded | (c.marked ? CListElement::kMarked : 0u) |
                   (c.disabled ? CListElement::kDisabled : 0u);
        EXPECT_EQ(rows[0].TextColour(), c.colour) << c.override << " " << c.answer << " " << c.marked << c.disabled;
    }
}

TEST_F(ListCtrlTest, AtTheMarkLimitOnlyMarkedRowsStayEnabled) {
    BuildCtrl(4, 4, 6);
    for (std::int32_t v : {0, 1, 2, 3}) ctrl.AddValueItem(v);
    ctrl.markLimit = 2;
    ctrl.Update();
    for (std::uint32_t i : {0u, 2u}) {
        ctrl.PlaceCursor(i);
        ctrl.Decide();
    }
    ASSERT_EQ(ctrl.markedCount, 2u);
    ctrl.Update();
    EXPECT_TRUE(rows[0].IsItemEnabled());
    // Two marks reach the limit, so the unmarked rows 1 and 3 count as disabled and take the
    // disabled colour. Rows 0 and 2 stay enabled, since they must remain selectable to be
    // unmarked.
    EXPECT_FALSE(rows[1].IsItemEnabled());
    EXPECT_EQ(rows[1].TextColour(), 24);
    EXPECT_FALSE(rows[3].IsItemEnabled());
    ctrl.PlaceCursor(0);
    ctrl.Decide(); // unmarks
    ctrl.Update();
    EXPECT_TRUE(rows[1].IsItemEnabled());
    EXPECT_TRUE(rows[3].IsItemEnabled());
}

TEST_F(ListCtrlTest, EmptyRecordsDrawTheEmptyTextAndNoPromptCursor) {
    BuildCtrl(4, 4, 6);
    ctrl.frameWidth = 400;
    ctrl.frameHeight = 300;
    ctrl.emptyText = "Nothing";
    ctrl.AddItem(&values[0]); // an item without a record
    // The list now has one item but no record. Whether it counts as empty is decided by the
    // records, so the empty text still shows.
    ctrl.Update();
    ctrl.Draw();
    EXPECT_TRUE(ctrl.promptCursor.IsHidden());
    EXPECT_FALSE(ctrl.emptyGlyphs[0].IsHidden());
    // The text has seven letters and fills glyphs 0 to 6. The eighth must be hidden.
    EXPECT_TRUE(ctrl.emptyGlyphs[7].IsHidden());
    ctrl.AddValueItem(5);
    ctrl.Update();
    ctrl.Draw();
    EXPECT_FALSE(ctrl.promptCursor.IsHidden());
    EXPECT_TRUE(ctrl.emptyGlyphs[0].IsHidden());
    ctrl.inactive = true;
    ctrl.Draw();
    EXPECT_TRUE(ctrl.promptCursor.IsHidden());
    ctrl.inactive = false;
    ctrl.jumping = true;
    ctrl.Draw();
    EXPECT_TRUE(ctrl.promptCursor.IsHidden());
    ctrl.jumping = false;
    // Frame styles: 0..3 show, others hide.
    ctrl.frameStyle = 3;
    ctrl.Draw();
    EXPECT_FALSE(ctrl.frameBox.IsHidden());
    ctrl.frameStyle = 4;
    ctrl.Draw();
    EXPECT_TRUE(ctrl.frameBox.IsHidden());
}

TEST_F(ListCtrlTest, ALongTitleQueuesNoMoreGlyphsThanItHolds) {
    BuildCtrl(4, 4, 6);
    static std::string title(300, 'a');
    ctrl.SetTitleCallback(nullptr, [](void*) { return title.c_str(); });
    ctrl.Draw();
    // The title has 300 letters, more than the glyph array holds, so the count stops at the
    // array's size.
    EXPECT_EQ(ctrl.titleGlyphCount, CListCtrl::kTitleGlyphs);
    title = "Shop";
    // The callback is asked again on each Draw, so a changed title needs no further call. The
    // count has to drop to 4 as well.
    ctrl.Draw();
    EXPECT_EQ(ctrl.titleGlyphCount, 4u);
}

TEST_F(ListCtrlTest, ALeftCallbackReplacesPagingOnEveryRepeat) {
    BuildCtrl(16, 16, 6);
    for (std::int32_t v = 0; v < 16; ++v) ctrl.AddValueItem(v);
    static int calls = 0;
    // The initialiser of a static runs only once per process, so the counter is set back here for
    // a repeated run of the test.
    calls = 0;
    ctrl.SetSideCallbacks(nullptr, [](void*, std::uint32_t cursorIndex) {
        ++calls;
        EXPECT_EQ(cursorIndex, 7u);
    }, nullptr, nullptr);
    ctrl.SetCursor(7);
    Key(kLeft, true);
    for (int f = 0; f < 24; ++f) {
        Step();
        ctrl.Input();
        ctrl.Update();
    }
    // Pressed at 1, repeating from 16 and every 4 frames: 1, 16, 20, 24.
    EXPECT_EQ(calls, 4);
    // Neither cursor nor top row has moved, so the callback took the place of PageUp and did not
    // run in addition to it.
    EXPECT_EQ(ctrl.cursor, 7u);
    EXPECT_EQ(ctrl.top, 7u);
    Key(kLeft, false);
}

TEST_F(ListCtrlTest, LinesDrawTextOnlyWithSpritesFromThePool) {
    BuildCtrl(4, 4, 6);
    for (std::int32_t v : {0, 1}) ctrl.AddValueItem(v);
    for (CListLineCtrlWithFont& r : rows) r.textCallback = [](void*, const void*) { return "Row"; };
    ctrl.Update();
    ctrl.Draw();
    EXPECT_EQ(rows[0].glyphs, nullptr) << "no pool: no text this frame";
    // A row asks for 72 sprites at once. Of 100, the first row leaves 28, which is too few, and
    // the second row gets none rather than a shortened text.
    ASSERT_NE(CUIPrimPool::Create(100), nullptr);
    CUIPrimPool::Get()->Open();
    ctrl.Draw();
    ASSERT_NE(rows[0].glyphs, nullptr);
    EXPECT_EQ(rows[1].glyphs, nullptr) << "72 of 100 for the first row, none left for the second";
    CUIPrimPool::Destroy();
    // 144 is exactly two rows of 72, so both rows with data are served and nothing is left over.
    ASSERT_NE(CUIPrimPool::Create(144), nullptr);
    CUIPrimPool* p = CUIPrimPool::Get();
    p->Open();
    ctrl.Draw();
    EXPECT_NE(rows[0].glyphs, nullptr);
    EXPECT_NE(rows[1].glyphs, nullptr);
    EXPECT_FALSE(rows[0].glyphs[0].IsHidden());
    EXPECT_EQ(rows[2].glyphs, nullptr) << "rows without data do not draw";
}

TEST_F(ListCtrlTest, ThePrimPoolHandsOutWholeRunsWhileOpen) {
    ASSERT_NE(CUIPrimPool::Create(3072), nullptr);
    CUIPrimPool* p = CUIPrimPool::Get();
    EXPECT_EQ(p->Alloc(1), nullptr) << "closed after creation";
    p->Open();
    EXPECT_EQ(p->Alloc(0), nullptr);
    CPrimSprt* first = p->Alloc(3000);
    ASSERT_NE(first, nullptr);
    // The refused request must not use up sprites: the 72 that remain after 3000 are still handed
    // out in full, directly behind the first run.
    EXPECT_EQ(p->Alloc(73), nullptr) << "no partial run";
    EXPECT_EQ(p->Alloc(72), first + 3000);
    p->Close();
    EXPECT_EQ(p->Alloc(1), nullptr);
    p->Open();
    // Opening starts again at the front of the block, so runs from the previous opening are handed
    // out anew and must no longer be in use.
    EXPECT_EQ(p->Alloc(1), first);
}

// A scene's own sprites serve every request while lent, to their count; taken back, the
// pool serves from its own block again, and giving the block back leaves the lender's.
TEST_F(ListCtrlTest, LentSpritesServeUntilTheyAreTakenBack) {
    ASSERT_NE(CUIPrimPool::Create(16), nullptr);
    CUIPrimPool* p = CUIPrimPool::Get();
    p->Open();
    // The address is kept to show later that the pool's own block survived the loan and is used
    // again.
    CPrimSprt* own = p->Alloc(1);
    ASSERT_NE(own, nullptr);
    p->Close();
    std::vector<CPrimSprt> lent(40);
    p->Lend(lent.data(), 40);
    EXPECT_TRUE(p->IsLent());
    EXPECT_EQ(p->GetCapacity(), 40u);
    p->Open();
    // While the loan lasts, the lent count replaces the pool's own 16, and the whole request comes
    // from the lent array.
    EXPECT_EQ(p->Alloc(40), lent.data()) << "a run larger than the pool's own block";
    EXPECT_EQ(p->Alloc(1), nullptr);
    p->Close();
    p->TakeBack();
    EXPECT_FALSE(p->IsLent());
    EXPECT_EQ(p->GetCapacity(), 16u);
    p->Open();
    EXPECT_EQ(p->Alloc(1), own);
    p->Close();
    p->Lend(lent.data(), 40);
    // Term during a loan must end the loan and free only the pool's own block. The lent sprites
    // belong to the vector, which frees them itself.
    p->Term();
    EXPECT_FALSE(p->IsLent());
    EXPECT_EQ(p->GetCapacity(), 0u);
}

TEST_F(ListCtrlTest, APoolWithoutItsBlockRefusesEveryRequest) {
    // No heap holds four billion sprites.
    CUIPrimPool* p = CUIPrimPool::Create(0xFFFFFFFFu);
    ASSERT_NE(p, nullptr);
    // The pool object exists although its block could not be allocated. A caller learns this from
    // the capacity of 0 or from the refused requests, not from Create's result.
    EXPECT_EQ(p->GetCapacity(), 0u);
    p->Open();
    EXPECT_EQ(p->Alloc(1), nullptr);
    EXPECT_EQ(p->Alloc(0xFFFFFFFFu), nullptr);
    CUIPrimPool::Destroy();
    ASSERT_NE(CUIPrimPool::Create(8), nullptr);
    p = CUIPrimPool::Get();
    p->Open();
    ASSERT_NE(p->Alloc(8), nullptr);
    p->Term();
    // Term frees the block but not the object, so p may still be called. The pool was left open,
    // so the refusal comes from the missing block and not from a closed state.
    EXPECT_EQ(p->Alloc(1), nullptr) << "nothing after the block is given back";
    EXPECT_EQ(p->GetCapacity(), 0u);
}

} // namespace
