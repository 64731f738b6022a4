/*
 * Runs the cure stone board by itself, with shelves written into a save and the pad read before
 * each step, and checks the cursor, the two animations and the list of stones on sale. The board
 * copies the shelf on a reload, so a test changes the save first and reloads afterwards. Cursor
 * and animation tests are repeated at frame steps 1, 2 and 3, because the timers advance by the
 * step and must still end at the right place. The fade curves are also checked as plain functions
 * of the frame number.
 */
#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/ConditionFixData.h"
#include "game/ui/menu/CureStoneBoard.h"
#include "game/ui/menu/CureStoneMenu.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>
#include <vector>

namespace shoprig {

class CureStoneBoardTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        board.Reset();
    }
    // The shelf: its open slots and their stones in save order (-1 empty).
    void UseShelf(std::uint8_t open, std::vector<std::int8_t> stones) {
        // The save has room for 12 stones while the board shows nine; entries past the given list
        // are filled with -1.
        UseSave(fixtures::SaveDataBuilder().With([&](CGameSaveData& s) {
            s.slotCount = open;
            for (std::size_t i = 0; i < 12; ++i) s.slotList[i] = i < stones.size() ? stones[i] : -1;
        }));
    }
    // One frame: the pad read, then the board's step.
    void BoardFrame() {
        Step();
        board.Update();
    }
    void Hold(std::uint8_t key, int frames) {
        plat::InputKeyEvent(key, true);
        for (int i = 0; i < frames; ++i) BoardFrame();
        // The release gets a frame of its own, so a following Hold of the same key is a fresh
        // press. In all, frames + 1 steps are run.
        plat::InputKeyEvent(key, false);
        BoardFrame();
    }
    std::vector<std::int32_t> Slots() const { return {board.slots, board.slots + CChurchStoneBoard::kSlots}; }

    CChurchStoneBoard board;
};

// The shelf as the board shows it: sorted, the unlocked slots only, empty slots -1.
TEST_F(CureStoneBoardTest, ReloadingShowsTheSortedUnlockedSlots) {
    // The gap in the middle goes to the end: 3, -1, 2 becomes 2, 3, -1.
    UseShelf(3, {3, -1, 2});
    board.cursorSlot = 2;
    board.ReloadFromSave();
    EXPECT_EQ(board.slotCount, 3);
    EXPECT_EQ(Slots(), (std::vector<std::int32_t>{2, 3, -1, -1, -1, -1, -1, -1, -1}));
    // A reload puts the cursor back on the first slot, unlike LoadSlots below.
    EXPECT_EQ(board.cursorSlot, 0);
    ExpectSaveSound("sorted shelf");

    UseShelf(0, {});
    board.ReloadFromSave();
    EXPECT_EQ(board.slotCount, 0) << "no unlocked slot: frames without icons";

    const std::int32_t many[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2};
    board.cursorSlot = 4;
    // Twelve stones are offered and the first nine are kept, so slot 8 holds 9 and the rest is
    // dropped.
    board.LoadSlots(many, 12);
    EXPECT_EQ(board.slotCount, 9);
    EXPECT_EQ(board.slots[8], 9);
    EXPECT_EQ(board.cursorSlot, 4) << "loading keeps the cursor";
}

// A held button walks to the end and stops there; a fresh press wraps round.
TEST_F(CureStoneBoardTest, AHeldButtonStopsAtTheEndsAndAPressWraps) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        UseFrameStep(step);
        UseShelf(4, {1, 2, 3, 4});
        board.Reset();
        board.ReloadFromSave();
        // Reset clears this flag, and without it the board ignores the pad, so it is set again for
        // each step.
        board.input = 1;
        Hold(kRight, 200);
        EXPECT_EQ(board.cursorSlot, 3) << "held right stops on the last slot, step " << step;
        // Hold has released the key, so this counts as a new press and wraps from 3 to 0.
        Hold(kRight, 1);
        EXPECT_EQ(board.cursorSlot, 0) << "a fresh press wraps to the first";
        Hold(kLeft, 1);
        EXPECT_EQ(board.cursorSlot, 3) << "and left wraps back";
        Hold(kLeft, 200);
        EXPECT_EQ(board.cursorSlot, 0);
        Hold(kDecide, 1);
        EXPECT_EQ(board.chosenSlot, 0);
        Hold(kRight, 1);
        EXPECT_EQ(board.cursorSlot, 0) << "a chosen slot stops the cursor";
    }
}

TEST_F(CureStoneBoardTest, OneSlotOnlyDecides) {
    UseShelf(1, {2});
    board.ReloadFromSave();
    board.input = 1;
    Hold(kRight, 1);
    Hold(kLeft, 1);
    EXPECT_EQ(board.cursorSlot, 0);
    EXPECT_EQ(board.chosenSlot, -1);
    Hold(kDecide, 1);
    EXPECT_EQ(board.chosenSlot, 0);
    // After this Reset the input flag is left off on purpose, which is what the last check is
    // about.
    board.Reset();
    board.ReloadFromSave();
    Hold(kDecide, 1);
    EXPECT_EQ(board.chosenSlot, -1) << "without the input flag the board takes no input";
}

// Buying stone 1 beside stones 2 and 3: the animation plays in the first empty slot,
// and the reload afterwards shows the sorted shelf.
TEST_F(CureStoneBoardTest, TheSetAnimationTakesTheFirstEmptySlotAndEndsAfter180Frames) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        UseFrameStep(step);
        UseShelf(4, {2, 3});
        board.Reset();
        board.ReloadFromSave();
        board.StartSetAnimation(1);
        // Stones 2 and 3 take slots 0 and 1, so slot 2 is the first empty one.
        EXPECT_EQ(board.animatedSlot, 2);
        EXPECT_EQ(board.effectSprite, 14);
        EXPECT_EQ(board.animationKind, CChurchStoneBoard::kKindSet);
        int frames = 0;
        std::int32_t soundAt = -1;
        while (board.IsAnimating() && frames < 400) {
            BoardFrame();
            board.Draw();
            // Keeps the counter of the first frame on which the sound is marked as played. A range
            // is checked below because larger steps pass over some values.
            if (soundAt < 0 && board.soundPlayed != 0) soundAt = board.animationCounter;
            ++frames;
        }
        EXPECT_GE(soundAt, 83) << "the stone's sound comes once, as its icon appears";
        EXPECT_LE(soundAt, 94);
        // The counter runs 1, 1 + step, ... and ends on the first step past 180.
        const int expected = (180 - 1) / static_cast<int>(step) + 2;
        EXPECT_EQ(frames, expected) << "step " << step;
        EXPECT_EQ(board.animationKind, -1);
        EXPECT_EQ(board.animatedStone, -1);
        // The new stone is written to the save by hand, giving 2, 3, 1, and the reload sorts it to
        // 1, 2, 3.
        Block().slotList[2] = 1;
        board.ReloadFromSave();
        EXPECT_EQ(std::vector<std::int32_t>(board.slots, board.slots + 3), (std::vector<std::int32_t>{1, 2, 3}));
    }
    // Nine stones fill the board, so there is no slot for the animation to use.
    board.LoadSlots(std::vector<std::int32_t>(9, 4).data(), 9);
    board.StartSetAnimation(2);
    EXPECT_FALSE(board.IsAnimating()) << "no empty slot: nothing starts";
    const std::int32_t effects[4][2] = {{2, 15}, {3, 17}, {0, 16}, {9, 16}};
    for (const auto& e : effects) {
        // A count of 0 empties the board, so the next start finds a free slot; the null list is
        // not read.
        board.LoadSlots(nullptr, 0);
        board.StartSetAnimation(e[0]);
        EXPECT_EQ(board.effectSprite, e[1]) << e[0];
    }
}

// The curves at their turning frames, worked out from the timings.
TEST_F(CureStoneBoardTest, TheSetAnimationsCurvesTurnWhereTheyShould) {
    // -1 differs from 0: the ring is -1 at frame 41, before its span, and 0 at 57, where it
    // begins. The backdrop fades in a line from 79 to 124, rounded down: at 89 it is 255 * 35 / 45
    // = 198. Flash and icon cross between 83 and 95 and add up to 255 at 89, 127 + 128.
    struct Case {
        std::int32_t t;
        std::int32_t backdrop, effect, glow, ring, flash, icon;
    } cases[] = {
        {0, 255, 0, -1, -1, 0, 0},         {1, 255, 0, -1, -1, 0, 0},     {21, 255, 127, -1, -1, 0, 0},
        {41, 255, 255, 147, -1, 0, 0},     {31, 255, 191, 200, -1, 0, 0}, {57, 255, 255, 63, 0, 0, 0},
        {58, 255, 255, 57, 64, 0, 0},      {59, 255, 255, 52, 128, 0, 0}, {63, 255, 255, 31, 255, 0, 0},
        {64, 255, 255, 26, 255, 0, 0},     {65, 255, 255, 21, 255, 0, 0}, {69, 255, 255, -1, 170, 34, 0},
        {77, 255, 255, -1, -1, 170, 0},    {78, 255, 255, -1, -1, 187, 0}, {79, 255, 255, -1, -1, 204, 0},
        {82, 238, 238, -1, -1, 255, 0},    {83, 232, 232, -1, -1, 255, 0}, {89, 198, 198, -1, -1, 127, 128},
        {95, 164, 164, -1, -1, 0, 255},    {123, 5, 5, -1, -1, 0, 255},    {124, 0, 0, -1, -1, 0, 255},
        {180, 0, 0, -1, -1, 0, 255},
    };
    for (const Case& c : cases) {
        const StoneSetFrame f = ComputeStoneSetFrame(c.t);
        EXPECT_EQ(f.backdrop, c.backdrop) << c.t;
        EXPECT_EQ(f.effect, c.effect) << c.t;
        EXPECT_EQ(f.glow, c.glow) << c.t;
        EXPECT_EQ(f.ring, c.ring) << c.t;
        EXPECT_EQ(f.flash, c.flash) << c.t;
        EXPECT_EQ(f.icon, c.icon) << c.t;
    }
    // The ring shrinks as it plays, from double size at 57 to 1.05 at 67.
    EXPECT_FLOAT_EQ(ComputeStoneSetFrame(57).ringScale, 2.0f);
    EXPECT_FLOAT_EQ(ComputeStoneSetFrame(67).ringScale, 1.05f);
    EXPECT_FLOAT_EQ(ComputeStoneSetFrame(31).glowScale, 0.5f);
    // Sparkles: in to the middle frame, out to the end.
    EXPECT_EQ(ComputeStoneSetFrame(86).sparkles[0], 0);
    EXPECT_EQ(ComputeStoneSetFrame(104).sparkles[0], 255);
    EXPECT_EQ(ComputeStoneSetFrame(122).sparkles[0], 0);
    // The checked frames fit a shift of nine from one sparkle to the next: the peaks are 104 and
    // 113, and the third ends at 140, two shifts after 122.
    EXPECT_EQ(ComputeStoneSetFrame(113).sparkles[1], 255);
    EXPECT_EQ(ComputeStoneSetFrame(140).sparkles[2], 0);
    // Take-out: full, fading over 5..34, then gone.
    const std::int32_t remove[][2] = {{1, 255}, {4, 255}, {5, 255}, {20, 127}, {34, 8}, {35, -1}, {100, -1}};
    // The fade is 255 * (35 - t) / 30 rounded down: 127 at frame 20 and 8 at 34. From 35 on the
    // result is -1, not 0.
    for (const auto& r : remove) EXPECT_EQ(ComputeStoneRemoveAlpha(r[0]), r[1]) << r[0];
}

TEST_F(CureStoneBoardTest, TheTakeOutAnimationEndsAfter100Frames) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        UseFrameStep(step);
        UseShelf(3, {1, 2, 3});
        board.Reset();
        board.ReloadFromSave();
        board.StartRemoveAnimation(1);
        // Slots count from 0, so slot 1 holds stone 2.
        EXPECT_EQ(board.removedStone, 2);
        int frames = 0;
        while (board.IsAnimating() && frames < 400) {
            BoardFrame();
            ++frames;
        }
        // 1, 1 + step, ... up to the first value past 100, then the frame that ends it.
        EXPECT_EQ(frames, (100 - 1) / static_cast<int>(step) + 2) << "step " << step;
    }
    board.StartRemoveAnimation(9);
    EXPECT_FALSE(board.IsAnimating()) << "a slot outside the nine starts nothing";
}

// The list offers the stones on sale at the shop level, never one whose progress is
// negative, and a stone the cursor rests on becomes known.
TEST_F(CureStoneBoardTest, TheStoneListOffersWhatIsOnSale) {
    for (std::int16_t id = 0; id < 4; ++id) {
        CRecoverStoneFixData stone;
        stone.Reset();
        stone.id = id;
        stone.priceUnit = static_cast<std::uint16_t>(10 + id);
        // Stones 0 and 1 need no progress, stone 2 is never offered and stone 3 waits for progress
        // 5.
        stone.requiredProgress = static_cast<std::int8_t>(id == 2 ? -1 : id == 3 ? 5 : 0);
        ASSERT_TRUE(fixtures::PutTableRecord<CAllRecoverStoneFixData>(stone));
    }
    // This byte is the shop level that the required progress is compared with; at 1 it admits
    // stones 0 and 1.
    UseSave(fixtures::SaveDataBuilder().With([](CGameSaveData& s) { s.headBytes6196[1] = 1; }));
    CMenuCureStone menu;
    menu.Setup();
    menu.mode = CMenuCureStone::kModeList;
    menu.BuildItems();
    ASSERT_EQ(menu.list.count, 2u) << "stone 2 has a negative progress, stone 3 a later one";
    EXPECT_EQ(menu.GetCursorStone(), 0);
    // A stone is marked as seen when a second update finds the cursor on the same line, so two
    // calls are needed before bit 0 is set.
    menu.UpdateMain();
    EXPECT_EQ(Block().marks10Seen[0], 0u) << "the first step only remembers the line";
    menu.UpdateMain();
    EXPECT_EQ(Block().marks10Seen[0], 1u);
    menu.mode = CMenuCureStone::kModeHidden;
    menu.BuildItems();
    EXPECT_EQ(menu.list.count, 0u);
    ExpectSaveSound("stone list");
    menu.Terminate();
    // This table is filled in this test alone and the fixture has no TearDown of its own, so it is
    // emptied here, after the menu has ended.
    CAllRecoverStoneFixData::Destroy();
}

} // namespace shoprig
