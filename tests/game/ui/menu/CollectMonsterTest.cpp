#include "tests/game/ui/menu/CollectionRig.h"

#include "game/data/PlayRecord.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/menu/CollectMonster.h"

#include <gtest/gtest.h>

namespace collectionrig {

namespace {

// Memo entries: 0 monster 5 (key 3), 1 monster 6 (key -1), 2 monster 7 (key 3), 3
// monster 8 (key 1), 4 monster 250 (none), 5 no monster of its own but monster 9, 6
// monster 10 with monster 11. Defeats of 5..9; allies of 8 (no ally record) and 11.
class CollectMonsterTest : public CollectionRig {
protected:
    void SetUp() override {
        CollectionRig::SetUp();
        PutMemos({{5, 3}, {6, -1}, {7, 3}, {8, 1}, {250, 0}, {-1, 0, 9}, {10, 2, 11}});
        PutAllies({11});
        UseSave(fixtures::SaveDataBuilder().With([](CGameSaveData& s) {
            for (std::int32_t m : {5, 6, 7, 8, 9}) s.playRecord.SetDefeatCount(m, 1);
            s.playRecord.SetAllyCount(8, 2);
            s.playRecord.SetAllyCount(11, 3);
        }));
        menu.Initialize();
    }
    void TearDown() override {
        if (menu.IsRegistered()) menu.Open(false, true);
        menu.Terminate();
        CollectionRig::TearDown();
    }
    // The menu opened in a list mode, stepped until it rests in showcase state 1 (or 3).
    void OpenIn(std::uint32_t mode) {
        menu.SetListMode(mode);
        Show(menu);
        for (int i = 0; i < 10 && menu.showcase.state != 1 && menu.showcase.state != 3; ++i) Frame();
    }

    CMenuCollectMonster menu;
};

TEST_F(CollectMonsterTest, MetAndAlliedEntriesListByKeyWithNegativeKeysLast) {
    OpenIn(CMenuCollectMonster::kMet);
    EXPECT_EQ(ListedValues(menu), (std::vector<std::int32_t>{3, 0, 2, 1}))
        << "key 1, then the two keys of 3 by entry, the negative key last; no entry without a monster of its own";
    menu.Open(false, true);
    OpenIn(CMenuCollectMonster::kAllied);
    EXPECT_EQ(ListedValues(menu), (std::vector<std::int32_t>{6}))
        << "monster 8's allies count for nothing without an ally record";
    EXPECT_EQ(menu.detailMode, CMenuCollectMonster::kAllied);
    EXPECT_EQ(CMenuCollectMonster::EntryCount(CMenuCollectMonster::kAllied, 3), 0u);
    EXPECT_EQ(CMenuCollectMonster::EntryCount(CMenuCollectMonster::kMet, 5), 1u) << "monster 9 counts for entry 5";
    EXPECT_EQ(CMenuCollectMonster::EntryCount(2, 0), 0u) << "no third list mode";
}

// The name order and back: the callback, the two labels and the memo order restored.
TEST_F(CollectMonsterTest, TheSortButtonTogglesNameOrderAndBack) {
    OpenIn(CMenuCollectMonster::kMet);
    ASSERT_EQ(menu.showcase.state, 1);
    PressSort();
    EXPECT_EQ(menu.sortMode, CMenuCollectMonster::kByName);
    EXPECT_EQ(menu.list.sortCallback, &CompareMemoByName);
    PressSort();
    EXPECT_EQ(menu.sortMode, CMenuCollectMonster::kByMemo);
    EXPECT_EQ(menu.list.sortCallback, &CompareMemoByNumber);
    Frame();
    EXPECT_EQ(ListedValues(menu), (std::vector<std::int32_t>{3, 0, 2, 1}));
}

// The model waits for 30 sixtieths of rest on one entry, whatever the frame step: the
// first update in state 1 has rested 0, so the model comes with update 31, 16 or 11.
TEST_F(CollectMonsterTest, TheModelComesOnlyAfterThirtySixtiethsOfRest) {
    for (const auto& [step, update] : {std::pair{1u, 31}, std::pair{2u, 16}, std::pair{3u, 11}}) {
        SCOPED_TRACE(step);
        showcase = FakeShowcase{};
        if (menu.IsRegistered()) menu.Open(false, true);
        UseFrameStep(step);
        menu.SetListMode(CMenuCollectMonster::kMet);
        Show(menu);
        int n = 0;
        while (menu.showcase.state != 1 && n++ < 10) Frame();
        ASSERT_EQ(menu.showcase.state, 1);
        ASSERT_EQ(menu.showcase.frames, 0u);
        int updates = 0;
        while (showcase.begins.empty() && updates < 60) {
            Frame();
            ++updates;
        }
        EXPECT_EQ(updates, update);
        ASSERT_EQ(showcase.begins.size(), 1u);
        EXPECT_EQ(showcase.begins[0], (std::pair<std::int32_t, std::int32_t>{1, 3})) << "kind 1, the cursor's memo entry";
        Frames(40);
        EXPECT_EQ(showcase.begins.size(), 1u) << "once shown, not asked again";
    }
}

TEST_F(CollectMonsterTest, AFastCursorNeverStartsAModelAndABusyShowcaseHoldsTheCursorsEntry) {
    OpenIn(CMenuCollectMonster::kMet);
    for (int i = 0; i < 12; ++i) {
        Press(shoprig::kDown);
        Frames(10);
    }
    EXPECT_TRUE(showcase.begins.empty()) << "no entry rested 30 sixtieths";
    Frames(40);
    ASSERT_EQ(showcase.begins.size(), 1u);
    // Twelve moves over four entries end where they started.
    EXPECT_EQ(showcase.begins[0].second, 3);
    // While the showcase loads, a moved cursor waits; once free, the model ends.
    showcase.busy = true;
    const int resets = showcase.resets;
    Press(shoprig::kDown);
    Frames(5);
    EXPECT_EQ(showcase.ends, 0);
    EXPECT_EQ(menu.showcase.state, 1);
    showcase.busy = false;
    Frames(3);
    EXPECT_EQ(showcase.ends, 1);
    EXPECT_EQ(showcase.resets, resets + 1);
    EXPECT_FALSE(menu.inputDone) << "a moved cursor only ends the model";
    Frames(40);
    ASSERT_EQ(showcase.begins.size(), 2u);
    EXPECT_EQ(showcase.begins[1].second, 0) << "the next entry, 0";
}

// Cancel leaves through the model's end: the list is done only once the showcase ended.
TEST_F(CollectMonsterTest, CancelWaitsForTheModelToEnd) {
    OpenIn(CMenuCollectMonster::kMet);
    Frames(35);
    ASSERT_EQ(showcase.begins.size(), 1u);
    showcase.endsAtOnce = false;
    Press(shoprig::kCancel);
    Frames(4);
    EXPECT_EQ(showcase.ends, 1);
    EXPECT_EQ(showcase.resets, 0);
    EXPECT_FALSE(menu.inputDone) << "the model is still ending";
    showcase.state = 3;
    Frames(2);
    EXPECT_EQ(showcase.resets, 1);
    EXPECT_TRUE(menu.inputDone);
}

// No defeats at all: nothing listed, state 3 through state 0, and cancel still closes.
TEST_F(CollectMonsterTest, AnEmptyListRestsInStateThreeAndCancelCloses) {
    UseSave(fixtures::SaveDataBuilder());
    OpenIn(CMenuCollectMonster::kMet);
    EXPECT_EQ(menu.list.count, 0u);
    EXPECT_EQ(menu.showcase.state, 3);
    EXPECT_EQ(menu.shownMonster, -1);
    Frames(40);
    EXPECT_TRUE(showcase.begins.empty());
    Press(shoprig::kCancel);
    EXPECT_TRUE(menu.inputDone);
    EXPECT_EQ(showcase.ends, 0) << "nothing was shown";
}

} // namespace

} // namespace collectionrig
