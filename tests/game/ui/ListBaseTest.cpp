/*
 * Drives a CListBase through keys, frames and direct calls, and compares its cursor, top row,
 * sounds and line objects with worked-out positions. A list of n lines shows n - 1 full rows at
 * rest, the extra line serving the row that slides in, so the last top row is items - lines + 1.
 * Rows are 72 apart and start at y 100. A move sets the cursor at once, but the top row follows
 * only when the scroll ends, which is why tests run the list until idle before they read it. Later
 * tests cover marking, sorting, the element pool and lists with no line or a single one.
 */
#include "ListFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ListBaseTest : public ListFixture {};

std::uint32_t CountOf(const std::vector<std::uint32_t>& v, std::uint32_t id) {
    std::uint32_t n = 0;
    for (std::uint32_t x : v) n += x == id ? 1 : 0;
    return n;
}

// Updates a scroll takes by the frame step: ceil(frames / step).
int Updates(int frames, std::uint32_t step) { return (frames + static_cast<int>(step) - 1) / static_cast<int>(step); }

// With 10 items on 6 lines, five rows show and the last top row is 5. Holding the key must stop on
// item 9; only a new press there wraps to item 0. Each part is repeated for frame steps 1 to 3,
// because durations count frames and not updates.
TEST_F(ListBaseTest, HoldingDownStopsOnTheLastItemAndAFreshPressJumpsToTheFirst) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        SetFrameStep(step);
        Build(10, 6);
        sounds().clear();
        Key(kDown, true);
        std::uint32_t last = 0;
        int rowScrolls = 0;
        // The loop runs far longer than the nine moves need, so the key stays held on the last
        // item for many repeats and a wrap would trip the check on the cursor.
        for (int f = 0; f < 400; ++f) {
            const bool wasIdle = !list.IsScrolling();
            Frame();
            ASSERT_GE(list.cursor, last) << "holding never wraps, step " << step;
            if (wasIdle && list.IsScrolling()) {
                ++rowScrolls;
                EXPECT_FALSE(list.jumping);
                EXPECT_EQ(list.scrollDirection, CListBase::kScrollUp);
                // The frame that started the scroll already used one update, hence the - 1. For
                // step 3, four frames take ceil(4 / 3) = 2 updates, so one is left.
                EXPECT_EQ(FramesUntilIdle(), Updates(4, step) - 1) << "a row scroll lasts 4 frames, step " << step;
            }
            last = list.cursor;
        }
        EXPECT_EQ(list.cursor, 9u) << step;
        EXPECT_EQ(list.top, 5u) << step;
        // Moves to items 1 to 4 stay on the visible page and scroll nothing. Items 5 to 9 each
        // push the top row by one, from 0 to 5, while all nine moves sound.
        EXPECT_EQ(rowScrolls, 5) << "rows 5..9 each scroll one row, step " << step;
        EXPECT_EQ(CountOf(sounds(), 0), 9u) << step;
        Key(kDown, false);
        // A frame has to pass with the key up, or the next press would count as the same hold and
        // would not wrap.
        Frame();
        Key(kDown, true);
        Frame();
        EXPECT_EQ(list.cursor, 0u);
        EXPECT_TRUE(list.jumping);
        EXPECT_EQ(list.scrollDirection, CListBase::kScrollDown);
        // The jump runs from top row 5 back to 0, so the rows travel 5 x 72 = 360, although the
        // cursor itself goes from item 9 to item 0.
        EXPECT_FLOAT_EQ(list.scrollTo - list.scrollFrom, 5 * 72.0f) << "10 - 6 + 1 rows";
        // The + 1 counts the frame that began the jump. Sixteen frames take 16, 8 and 6 updates
        // for steps 1, 2 and 3.
        EXPECT_EQ(FramesUntilIdle() + 1, Updates(16, step)) << "a jump lasts 16 frames, step " << step;
        EXPECT_EQ(list.top, 0u);
        EXPECT_EQ(list.jumpTargetTop, -1);
        Key(kDown, false);
        Frame();
    }
}

TEST_F(ListBaseTest, UpOnTheFirstItemJumpsToTheLastPageOrPlacesAtOnceOnAShortList) {
    struct Case {
        std::uint32_t items, lines;
        bool jump;
        std::uint32_t target;
    };
    // Ten items on six lines leave 10 - 6 + 1 = 5 as the last top row, so there is a distance to
    // scroll. Four items fit on the page of five, so the top row stays 0 and the cursor is placed
    // without a jump.
    for (const Case c : {Case{10, 6, true, 5}, Case{4, 6, false, 0}}) {
        Build(c.items, c.lines);
        Key(kUp, true);
        Frame();
        EXPECT_EQ(list.cursor, c.items - 1) << c.items;
        EXPECT_EQ(list.jumping, c.jump) << c.items;
        if (c.jump) {
            EXPECT_EQ(list.jumpTargetTop, static_cast<std::int32_t>(c.target));
            // The returned count is not needed here. The call runs the jump out, since the top row
            // takes the value of jumpTargetTop only at its end.
            FramesUntilIdle();
        }
        EXPECT_EQ(list.top, c.target) << c.items;
        if (!c.jump) {
            EXPECT_EQ(line[4].itemIndex, CListLineBase::kNoItem);
            EXPECT_FALSE(line[4].hasData);
            EXPECT_FALSE(line[5].hasData);
            EXPECT_TRUE(line[3].isCursor);
        }
        Key(kUp, false);
        Frame();
    }
}

TEST_F(ListBaseTest, NoWrapStopsAtBothEndsSilently) {
    Build(10, 6);
    list.noWrap = true;
    list.SetCursor(9);
    sounds().clear();
    // The direct call reports the refusal by its result, and the key press after it checks that
    // the same limit holds through the input path.
    EXPECT_FALSE(list.MoveDown());
    Key(kDown, true);
    Frame();
    EXPECT_EQ(list.cursor, 9u);
    EXPECT_FALSE(list.IsScrolling());
    EXPECT_TRUE(sounds().empty());
    Key(kDown, false);
    list.SetCursor(0);
    EXPECT_FALSE(list.MoveUp());
    EXPECT_EQ(list.cursor, 0u);
}

TEST_F(ListBaseTest, ScrollOnlyMovesFromTheTopOrTheLastVisibleRow) {
    Build(20, 6);
    list.scrollOnly = true;
    // The cursor starts in the middle of the page. A normal move would go to item 3, but a
    // scroll-only list leaves from the page's edge, so Down goes to item 5.
    list.PlaceCursor(2);
    sounds().clear();
    Key(kDown, true);
    Frame();
    // From the last visible row 4: item 5 slides in. The top row moves only when the
    // scroll ends, so a scroll-only move is silent.
    EXPECT_EQ(list.cursor, 5u);
    EXPECT_EQ(list.scrollDirection, CListBase::kScrollUp);
    FramesUntilIdle();
    EXPECT_EQ(list.top, 1u);
    EXPECT_TRUE(sounds().empty());
    Key(kDown, false);
    Frame();
    // Up starts from the top row 1: item 0 is visible after the scroll down.
    Key(kUp, true);
    Frame();
    EXPECT_EQ(list.cursor, 0u);
    FramesUntilIdle();
    EXPECT_EQ(list.top, 0u);
    Key(kUp, false);
}

TEST_F(ListBaseTest, PagingByElevenLinesOverFortyItems) {
    Build(40, 11);
    // Item 20 is past the first page of ten and before the last top row of 30, so it becomes the
    // top row itself.
    list.SetCursor(20);
    ASSERT_EQ(list.top, 20u);
    list.PageUp();
    EXPECT_EQ(list.top, 10u);
    EXPECT_EQ(list.cursor, 10u);
    list.PlaceCursor(19);
    // Item 19 is the last visible row under top row 10. Paging down from there makes it the new
    // top row, and the cursor lands on the new last visible row, 19 + 9 = 28.
    list.PageDown();
    EXPECT_EQ(list.top, 19u);
    EXPECT_EQ(list.cursor, 28u);
    // The cursor on row 2 goes to the last visible row only, then pages by lineCount - 2.
    list.SetCursor(0);
    list.PlaceCursor(2);
    list.PageDown();
    EXPECT_EQ(list.top, 0u);
    EXPECT_EQ(list.cursor, 9u);
    // From 9 the cursor goes to 18, 27 and 36, and the next page is cut to item 39. The remaining
    // calls must leave it there.
    for (int i = 0; i < 10; ++i) list.PageDown();
    EXPECT_EQ(list.cursor, 39u);
    EXPECT_EQ(list.top, 30u) << "never past the last item: 40 - 1 - 9";
    // Fewer than a page above the top row: top 0.
    list.SetCursor(4);
    list.PageUp();
    EXPECT_EQ(list.top, 0u);
    EXPECT_EQ(list.cursor, 0u);
    // Through the keys: a page sounds the cursor sound once.
    list.SetCursor(20);
    sounds().clear();
    Key(kLeft, true);
    Frame();
    EXPECT_EQ(list.cursor, 10u);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{0});
    Key(kLeft, false);
}

TEST_F(ListBaseTest, TheGapRowPushesItsLineAndTheFollowingOnesDown) {
    Build(10, 6);
    list.gapRow = 3;
    list.gapSize = 20.0f;
    list.LayoutLines(0);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(line[i].y, 100.0f + 72.0f * static_cast<float>(i) + (i >= 3 ? 20.0f : 0.0f)) << i;
    // During a scroll the rows are placed without the gap.
    list.PlaceCursor(4);
    ASSERT_TRUE(list.MoveDown());
    list.Update();
    EXPECT_FLOAT_EQ(line[1].y - line[0].y, 72.0f);
    EXPECT_FLOAT_EQ(line[4].y - line[3].y, 72.0f);
}

// Thirty rows in six updates is several rows per frame, so the six line objects must be given new
// items every frame. The test computes the expected item and position for each frame independently
// and compares all lines.
TEST_F(ListBaseTest, AThirtyRowJumpAtTwentyUpdatesShowsTheRowOverTheTopEdgeEachFrame) {
    SetFrameStep(3);
    for (const bool up : {true, false}) {
        Build(35, 6); // 35 - 6 + 1 = 30 rows past one page
        if (!up) {
            list.SetCursor(34);
            ASSERT_EQ(list.top, 30u);
        }
        Key(up ? kUp : kDown, true);
        Frame();
        ASSERT_TRUE(list.jumping);
        // The model: the row the jump starts from (0 going up, 30 going down) moves by
        // the eased offset of 30 rows; the first line object shows the row over the top
        // edge and each further line the next row.
        const double s = 72.0, edge = 100.0, kPi = 3.14159265358979323846;
        int frames = 1;
        for (;; ++frames) {
            // Each update adds three frames of sixteen, and the sixth would reach 18 / 16, so the
            // time is cut to 1. On the first update t is 0.1875 and the offset about 627.
            const double t = std::min(1.0, 3.0 * frames / 16.0);
            const double offset = 30.0 * s * std::sin(t * kPi / 2.0);
            std::uint32_t expectIndex;
            double expectY;
            if (up) {
                // On the first update row 0 lies near -527. Eight rows further is 49, the last
                // position still above the edge at 100, so the first line shows item 8. A row
                // exactly on the edge does not count as above it.
                const double row0 = edge - offset;
                std::uint32_t n = 0;
                while (row0 + (n + 1) * s < edge) ++n;
                expectIndex = n;
                expectY = row0 + n * s;
            } else {
                // On the first update row 30 lies near 727. Nine rows back is 79, the first
                // position not below the edge, so the first line shows item 30 - 9 = 21.
                const double row30 = edge + offset;
                std::uint32_t n = 0;
                while (row30 - n * s > edge) ++n;
                expectIndex = (30 + 35 - n) % 35;
                expectY = row30 - n * s;
            }
            EXPECT_EQ(line[0].itemIndex, expectIndex) << up << " frame " << frames;
            EXPECT_NEAR(line[0].y, expectY, 0.05) << up << " frame " << frames;
            for (std::uint32_t i = 1; i < 6; ++i) {
                EXPECT_EQ(line[i].itemIndex, (expectIndex + i) % 35) << frames << " line " << i;
                EXPECT_NEAR(line[i].y, expectY + i * s, 0.05) << frames << " line " << i;
            }
            if (!list.IsScrolling()) break;
            Frame();
        }
        EXPECT_EQ(frames, Updates(16, 3)) << up;
        EXPECT_EQ(list.top, up ? 30u : 0u);
        EXPECT_EQ(list.cursor, up ? 34u : 0u);
        Key(up ? kUp : kDown, false);
        Frame();
    }
    SetFrameStep(1);
}

TEST_F(ListBaseTest, DecideOnADisabledItemCallsBackWithoutAValidDecision) {
    // The callback is a plain function with a context pointer, so the test passes its counters
    // through this struct. decisionValid has to be copied during the call, because it is false
    // again once TryDecide returns.
    struct Seen {
        CListBase* list;
        int calls = 0;
        bool valid = false;
    } seen{&list};
    Build(5, 6);
    list.SetDecideCallback(&seen, [](void* c) {
        Seen* s = static_cast<Seen*>(c);
        ++s->calls;
        s->valid = s->list->decisionValid;
    });
    list.PlaceCursor(2);
    list.Update();
    line[2].SetItemEnabled(false);
    Key(kReturn, true);
    Frame();
    // A disabled item still calls back, so a receiver must look at decisionValid before it uses
    // the decision. No decided data is stored in this case.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.valid);
    EXPECT_EQ(list.GetDecidedData(), nullptr);
    Key(kReturn, false);
    Frame();
    line[2].SetItemEnabled(true);
    EXPECT_TRUE(list.TryDecide());
    EXPECT_TRUE(seen.valid);
    EXPECT_EQ(list.GetDecidedData(), Data(2));
    EXPECT_FALSE(list.decisionValid);
    list.ClearDecided();
    EXPECT_EQ(list.GetDecidedData(), nullptr);
    // Marking: at the limit an unmarked item stays unmarked; a marked one unmarks.
    list.markLimit = 2;
    // Items 0 and 1 reach the limit of 2, so the decision on item 3 leaves it unmarked.
    // CollectMarked then returns the two in list order.
    for (std::uint32_t i : {0u, 1u, 3u}) {
        list.PlaceCursor(i);
        list.Decide();
    }
    EXPECT_EQ(list.markedCount, 2u);
    const void* marked[4] = {};
    ASSERT_EQ(list.CollectMarked(marked, 4), 2u);
    EXPECT_EQ(marked[0], Data(0));
    EXPECT_EQ(marked[1], Data(1));
    list.PlaceCursor(0);
    list.Decide();
    EXPECT_EQ(list.markedCount, 1u);
    // Decide is ignored while switched off, and needs a callback.
    list.decideDisabled = true;
    Key(kReturn, true);
    Frame();
    // The six calls are the disabled press, TryDecide, three marking decisions including the one
    // refused at the limit, and the unmarking. The press while decideDisabled is set adds none.
    EXPECT_EQ(seen.calls, 6);
    Key(kReturn, false);
}

TEST_F(ListBaseTest, TheCursorRowDuringARowScrollIsTheLastVisibleOne) {
    Build(10, 6);
    list.PlaceCursor(4);
    ASSERT_TRUE(list.MoveDown());
    EXPECT_EQ(list.top, 0u) << "the top row moves when the scroll ends";
    float x = 0.0f, y = 0.0f;
    // Row 5's centre (100 + 5 x 72 + 36) lies below the list's bottom (100 + 6 x 72)? No:
    // 496 < 532, so row 5 itself is reported.
    EXPECT_EQ(list.GetCursorRowPosition(&x, &y), 5u);
    EXPECT_FLOAT_EQ(y, 100.0f + 5 * 72.0f);
    // The bottom is now at 460, above row 5's centre at 496. The position given is therefore that
    // of row 4, 100 + 288 = 388, while the returned index still names item 5.
    list.rectBottom = 100 + 5 * 72; // only the page of five rows shows
    EXPECT_EQ(list.GetCursorRowPosition(&x, &y), 5u);
    EXPECT_FLOAT_EQ(y, 100.0f + 4 * 72.0f);
    EXPECT_FLOAT_EQ(x, 0.0f);
}

TEST_F(ListBaseTest, SortingPermutesTheFirst1024ShownDataOnly) {
    Build(0, 0);
    list.Clear();
    list.Prepare(1100);
    list.AddLine(&line[0]);
    for (std::uint32_t i = 0; i < 1100; ++i) list.AddItem(&values[1099 - i]);
    // The callback answers true when its first argument belongs behind the second, so "greater
    // than" gives ascending order.
    list.SetSortCallback([](const void* a, const void* b) { return *static_cast<const int*>(a) > *static_cast<const int*>(b); });
    EXPECT_TRUE(list.sortPending);
    list.Update();
    EXPECT_FALSE(list.sortPending);
    // The first 1024 items were added as data 1099 down to 76. Sorted, item 0 shows data 76 and
    // item 1023 shows data 1099. Items from 1024 on keep data 75 down to 0 in the order of adding.
    for (std::uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(list.GetItem(i)->shownData, Data(1099 - 1023 + i)) << i;
    for (std::uint32_t i = 1024; i < 1100; ++i) ASSERT_EQ(list.GetItem(i)->shownData, Data(1099 - i)) << i;
    EXPECT_EQ(list.GetItem(0)->addedData, Data(1099)) << "the order of adding stays";
}

TEST_F(ListBaseTest, SetCursorShowsTheCursorRowFirstOrTheLastPage) {
    struct Case {
        std::uint32_t index, top, cursor;
    };
    Build(10, 6);
    // An index on the first page keeps top row 0, as with 4. Index 5 becomes the top row, 7 is
    // held at the last top row 5, and 99 is cut to the last item, 9.
    for (const Case c : {Case{0, 0, 0}, Case{4, 0, 4}, Case{5, 5, 5}, Case{7, 5, 7}, Case{99, 5, 9}}) {
        EXPECT_TRUE(list.SetCursor(c.index));
        EXPECT_EQ(list.top, c.top) << c.index;
        EXPECT_EQ(list.cursor, c.cursor) << c.index;
        EXPECT_EQ(line[0].itemIndex, c.top) << c.index;
    }
    EXPECT_TRUE(list.SelectData(Data(6)));
    EXPECT_EQ(list.cursor, 6u);
    // Data that no item holds is reported as false, and the cursor stays where it was.
    EXPECT_FALSE(list.SelectData(&values[1000]));
    EXPECT_EQ(list.cursor, 6u);
}

// Storage faults: they must leave the list empty and every access safe.
TEST_F(ListBaseTest, AnExhaustedPoolLeavesAnEmptyListOfCapacityZero) {
    // The pool has 8 elements and the list asks for 16. A request is met whole or not at all, so
    // the list gets no storage, and adding, moving, paging and deciding must all cope with that.
    SetListElementPool(8, pool);
    CListBase small;
    small.Prepare(16);
    EXPECT_EQ(small.items, nullptr);
    EXPECT_EQ(small.capacity, 0u);
    TestListLine l[3];
    for (TestListLine& one : l) small.AddLine(&one);
    for (int i = 0; i < 20; ++i) small.AddItem(&values[i]);
    EXPECT_EQ(small.count, 0u);
    small.Update();
    EXPECT_FALSE(l[0].hasData);
    EXPECT_FALSE(small.MoveDown());
    EXPECT_FALSE(small.TryDecide());
    EXPECT_EQ(small.GetCursorData(), nullptr);
    small.PageDown();
    small.Decide();
    // A full sub-pool falls back to the pool.
    SetListElementPool(64, pool);
    OpenListElementSubPool(4);
    SetListElementSubPoolMode(true);
    CListBase fromSub;
    fromSub.Prepare(3);
    EXPECT_EQ(fromSub.items, pool);
    CListBase fromMain;
    fromMain.Prepare(3);
    // Three of the sub-pool's four elements are taken, so another three do not fit. They come from
    // the main pool, which continues behind the sub-pool's reserved part at element 4.
    EXPECT_EQ(fromMain.items, pool + 4);
    EXPECT_EQ(fromMain.capacity, 3u);
    // Rewinding hands out the same elements again: the next list gets the storage that fromSub
    // still points to. Lists filled from the sub-pool must be finished with before this call.
    RewindListElementSubPool();
    CListBase again;
    again.Prepare(2);
    EXPECT_EQ(again.items, pool);
    SetListElementSubPoolMode(false);
    CloseListElementSubPool();
}

TEST_F(ListBaseTest, ASecondLargerInitKeepsWithinTheHeldStorage) {
    SetListElementPool(16, pool);
    CListBase a;
    a.Prepare(4);
    CListBase b;
    b.Prepare(4); // right behind a's storage
    // Init does not fetch new storage for a list that already has some. Growing to 12 in place
    // would run over b's elements, so the capacity stays at the 4 held.
    a.Init(12);
    EXPECT_EQ(a.capacity, 4u);
    for (int i = 0; i < 12; ++i) a.AddItem(&values[i]);
    EXPECT_EQ(a.count, 4u);
    EXPECT_EQ(b.GetItem(0)->addedData, nullptr) << "nothing written into the next list's storage";
    // A smaller Init lowers the capacity but not the amount held, which is why the following
    // Init(4) gets all four back.
    a.Init(2);
    EXPECT_EQ(a.capacity, 2u);
    a.Init(4);
    EXPECT_EQ(a.capacity, 4u);
}

TEST_F(ListBaseTest, WithoutLinesInputAndMovesDoNothing) {
    Build(10, 0);
    Key(kDown, true);
    Frame();
    EXPECT_FALSE(list.Input());
    EXPECT_FALSE(list.MoveDown());
    EXPECT_FALSE(list.MoveUp());
    list.PageDown();
    list.PageUp();
    EXPECT_EQ(list.cursor, 0u);
    EXPECT_EQ(list.top, 0u);
    // The width starts at 1, so reading 0 shows that GetLineSize wrote its result even though
    // there is no line to measure.
    float w = 1.0f, h = 1.0f;
    list.GetLineSize(&w, &h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(list.GetLinePitch(), 0.0f);
    list.DrawLines();
    Key(kDown, false);
    // One line: its page is empty, paging and moves stay within the items.
    Build(10, 1);
    // With one line the page has no full row, and a paging step of lineCount - 2 would be
    // negative. The loop mixes paging, moves and stopped scrolls to show that cursor and top row
    // stay below 10.
    for (int i = 0; i < 3; ++i) {
        list.PageDown();
        list.PageUp();
        list.MoveDown();
        list.Update();
        list.StopScroll();
        ASSERT_LT(list.cursor, 10u);
        ASSERT_LT(list.top, 10u);
    }
}

TEST_F(ListBaseTest, DrawingQueuesOnlyLinesWithDataAndTheBlinkIsATriangle) {
    Build(3, 6);
    list.DrawLines();
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(line[i].draws, i < 3 ? 1 : 0) << i;
    EXPECT_EQ(line[0].overlays, 1);
    EXPECT_EQ(line[1].data, Data(1));
    list.blinkTimer = 15;
    // The level rises to 1 at timer 30 and falls again after it, so 15 and 45 both give one half.
    EXPECT_FLOAT_EQ(list.GetBlinkLevel(), 0.5f);
    list.blinkTimer = 45;
    EXPECT_FLOAT_EQ(list.GetBlinkLevel(), 0.5f);
    list.blinkTimer = 30;
    EXPECT_FLOAT_EQ(list.GetBlinkLevel(), 1.0f);
    list.inactive = true;
    list.Update();
    EXPECT_EQ(list.blinkTimer, 0);
    EXPECT_TRUE(list.clipOn.enabled != 0);
    EXPECT_EQ(list.clipOn.y, 100u);
    // The clip covers all six lines, 432 high, and not only the five full rows, so the row sliding
    // in at the bottom is still drawn.
    EXPECT_EQ(list.clipOn.height, 6u * 72u);
    // A removal without clearing keeps the old records, yet nothing of them shows.
    list.RemoveAll(false);
    list.Update();
    EXPECT_FALSE(line[0].hasData);
}

} // namespace
