/*
 * Plays visits to the commendation counter frame by frame over a save built in memory, and checks
 * the states passed through, the medals and claim bits in the save, and the sounds heard. The
 * tests fill the tables, walk the counter to its menu, report or board with helpers that build on
 * one another, then decide rows or cells through the pad. Counter states are compared as bare
 * numbers, so renumbering them breaks many expectations at once. Two groups at the end need no
 * visit: one compares the sheet layout with the cells the game cuts, the other reads lines
 * composed by a counter that was not started.
 */
#include "tests/game/ui/menu/ShopRig.h"

#include "game/ui/TextDrawer.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/data/MonsterFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/menu/CommendationCounter.h"
#include "game/ui/menu/CommendationSheet.h"
#include "game/ui/menu/TrophyIcon.h"
#include "game/ui/query/ShopServices.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <algorithm>
#include <string>
#include <gtest/gtest.h>
#include <vector>

namespace shoprig {

// The helpers stack: OpenBoard goes through OpenMainMenu, which starts the counter and uses RunTo
// and AcknowledgeTo. Those two return quietly when they reach their limit, so the state has to be
// asserted after them. Helpers that use ASSERT return void because gtest requires it, and a failed
// ASSERT leaves just the helper, not the test that called it.
class CommendationTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        ASSERT_TRUE(CBackReadScheduler::Initialize());
        // The counter turns visitors away without this bit. A test that calls UseSave again
        // replaces this save and has to set the bit itself, as the claim test does.
        UseSave(fixtures::SaveDataBuilder().With(
            [](CGameSaveData& s) { s.flagWords3388[0] |= 1u << CUIShopModuleCommendation::kCounterOpenFlag; }));
    }
    void TearDown() override {
        // The shop is ended while the back-read scheduler and the tables it works with still
        // exist; they go next, and the rig goes last.
        Shop().Term();
        CBackReadScheduler::Terminate();
        CAllMonsterMemoFixData::Destroy();
        CAllMonsterData::Destroy();
        CAllTrophyFixData::Destroy();
        ShopRig::TearDown();
    }

    // Memo entry n (in the order added) of a monster, shown in the report.
    static void AddMemo(std::int16_t monster, std::uint16_t order, std::int16_t more = -1) {
        // A memo entry needs two records here, one in the memo table and one in the monster table
        // under the same id. Tests then name the entry by its index, so the first call makes entry
        // 0 whatever the monster's id is.
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = monster;
        // This is the key of the report's number order: entries added with 3, 1 and 2 are listed
        // as 1, 2, 0.
        m.word1 = order;
        // -1 means no second monster; otherwise that monster's defeats are added to the entry's
        // own.
        m.moreMonsterIds[0] = more;
        m.counted = 1;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllMonsterMemoFixData>(m));
        CMonsterData d;
        d.Reset();
        d.id = monster;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllMonsterData>(d));
    }
    static void AddTrophy(std::uint8_t id, std::int8_t position, std::int8_t reward, std::uint8_t hidden = 0) {
        // The record holds hidden before reward, the reverse of this helper's parameters. Both are
        // small integers, so a swap would compile.
        ASSERT_TRUE(fixtures::PutTableRecord<CAllTrophyFixData>(CTrophyFixData{id, position, hidden, reward}));
    }
    void Defeats(std::int16_t monster, std::uint32_t n) { Block().playRecord.defeatCounts[monster] = n; }
    // Earned and claimed are separate bit sets with 32 trophies to a word: trophy 49 is bit 17 of
    // word 1.
    void Earn(std::int32_t trophy) { Block().playRecord.words1940[trophy / 32] |= 1u << (trophy % 32); }
    void Claim(std::int32_t trophy) { Block().playRecord.words1948[trophy / 32] |= 1u << (trophy % 32); }
    bool Claimed(std::int32_t trophy) const {
        return (save->playRecord.words1948[trophy / 32] >> (trophy % 32) & 1u) != 0;
    }

    // The cast is unchecked, so the commendation counter must have been started before this is
    // used.
    CUIShopModuleCommendation& Counter() { return *static_cast<CUIShopModuleCommendation*>(Current()); }

    // The states the counter passes through until it rests in `until` (or the limit).
    std::vector<std::int32_t> RunTo(std::int32_t until, int limit = 400) {
        std::vector<std::int32_t> seen;
        for (int i = 0; i < limit; ++i) {
            const std::int32_t now = Counter().state;
            // The state is sampled before each frame, and repeats in a row are dropped, so the
            // result is the path and not a count of frames. kNone is left out.
            if (now != CUIShopModuleBase::kNone && (seen.empty() || seen.back() != now)) seen.push_back(now);
            // Both fields must match, because a state with a change pending is about to be left
            // and the counter does not rest in it.
            if (Counter().state == until && Counter().nextState == until) break;
            ShopFrame();
            // The texture job runs on the back-read thread; the test waits for it.
            if (Counter().state == CUIShopModuleBase::kEntryState) CBackReadScheduler::WaitFinished(true);
        }
        return seen;
    }
    // The message shown whole and acknowledged.
    void Acknowledge() {
        // The text box is marked as read directly, without a key press, and two frames let the
        // counter react and change state.
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        ShopFrames(2);
    }
    // States reached by acknowledging every page until `until`.
    std::vector<std::int32_t> AcknowledgeTo(std::int32_t until, int limit = 40) {
        // The list begins with the state the counter is already in. A caller that joins it to
        // RunTo's result has to skip the first element.
        std::vector<std::int32_t> seen{Counter().state};
        for (int i = 0; i < limit && Counter().state != until; ++i) {
            // Unlike RunTo, this looks at the state once per two frames, so a state shorter than
            // that can be missed.
            Acknowledge();
            if (seen.back() != Counter().state) seen.push_back(Counter().state);
        }
        return seen;
    }
    void Choose(std::int32_t item) {
        // Stands in for the main menu closing with a result: the item is stored, then the counter
        // is notified as its window would do it. -1 is a cancel.
        Counter().mainMenu.result = item;
        CUIShopModuleCommendation::OnWindowNotified(&Counter());
        ShopFrames(2);
    }
    // Into the main menu past the greeting (the visited flag set beforehand). The camp
    // shop is set up again first: the board places the trophies when it is.
    void OpenMainMenu() {
        Shop().Init();
        Block().flagWords3428[0] |= CUIShopModuleCommendation::kVisitedBit;
        StartCounter(CUICampShop::kCommendation);
        // With the visited bit set the counter greets in state 0; state 4 is the main menu.
        RunTo(0);
        AcknowledgeTo(4);
        ASSERT_EQ(Counter().state, 4);
    }
    // The report's row of a memo entry decided through the pad.
    void DecideReportRow(std::int32_t memo) {
        CMenuCommendationReport& report = Counter().report;
        // The cursor walks down until it stands on the entry, at most 30 presses. The two frames
        // without a key make the next press a new one and not a hold.
        for (int i = 0; i < 30 && report.GetCursorValue() != memo; ++i) Run({{kDown, 1}, {kNoKey, 2}});
        ASSERT_EQ(report.GetCursorValue(), memo);
        Press(kDecide);
    }
    void Press(std::uint8_t key) {
        // One frame sees the key down and one sees it up, so two frames have passed on return and
        // the next Press counts as fresh.
        plat::InputKeyEvent(key, true);
        ShopFrame();
        plat::InputKeyEvent(key, false);
        ShopFrame();
    }
    void Run(std::initializer_list<PadStep> script) {
        for (const PadStep& s : script) {
            // No frame runs after the release. A script that should let the game see the key go up
            // ends with a kNoKey step.
            if (s.key != kNoKey) plat::InputKeyEvent(s.key, true);
            ShopFrames(s.frames);
            if (s.key != kNoKey) plat::InputKeyEvent(s.key, false);
        }
    }
    // Into the board through the main menu's first item.
    void OpenBoard() {
        // Trophies have to be in the table before this call, since the shop is set up again inside
        // it.
        OpenMainMenu();
        Choose(0);
        // The message before the board depends on whether something can be claimed, so its state
        // is not named. With the current state as target, RunTo returns at once if no change is
        // pending.
        RunTo(Counter().state);
        Acknowledge();
        ShopFrames(16);
        ASSERT_EQ(Counter().state, 20);
    }
    std::vector<std::uint32_t>& Sounds() { return sounds(); }
};

TEST_F(CommendationTest, AFirstVisitIsExplainedAndLaterVisitsAreGreeted) {
    StartCounter(CUICampShop::kCommendation);
    std::vector<std::int32_t> first = RunTo(34);
    std::vector<std::int32_t> rest = AcknowledgeTo(4);
    // AcknowledgeTo repeats state 34, where RunTo stopped, so its first element is skipped.
    first.insert(first.end(), rest.begin() + 1, rest.end());
    EXPECT_EQ(first, (std::vector<std::int32_t>{2, 34, 35, 36, 5, 4}));
    EXPECT_NE(Block().flagWords3428[0] & CUIShopModuleCommendation::kVisitedBit, 0u);
    EXPECT_EQ(Counter().mainMenu.state == CPartWindow::kOpening || Counter().mainMenu.state == CPartWindow::kOpen,
              true);
    ExpectSaveSound("after the first visit");

    // Cancelling the menu says goodbye; the module leaves on the fourth frame of state 3
    // once the talk window is idle.
    Choose(-1);
    EXPECT_EQ(Counter().state, 1);
    Acknowledge();
    ASSERT_EQ(Counter().state, 3);
    Message().state = CTalkWindow::kIdle;
    // Starts at 1 because state 3 has already been reached; three more frames bring the count to
    // the expected 4. The bound of 20 keeps a counter that never leaves from hanging the test.
    int framesIn3 = 1;
    while (Counter().nextState != CUIShopModuleBase::kNone && framesIn3 < 20) {
        ShopFrame();
        ++framesIn3;
    }
    EXPECT_EQ(framesIn3, 4);
    // Leaving shows in two steps: the sheets are gone once the next state is kNone, and the module
    // is inactive one frame later.
    EXPECT_EQ(GetCommendationSheet(), nullptr) << "the sheets go with the visit";
    ShopFrame();
    ASSERT_FALSE(Counter().IsActive());

    // The save is kept from the first visit, so the visited bit written then is what leads to the
    // greeting in state 0 and skips 34 to 36.
    StartCounter(CUICampShop::kCommendation);
    std::vector<std::int32_t> later = RunTo(0);
    later.push_back(AcknowledgeTo(4).back());
    EXPECT_EQ(later, (std::vector<std::int32_t>{2, 0, 4}));
}

TEST_F(CommendationTest, AClosedCounterQueuesNoTexturesAndLeaves) {
    // Clears the open bit that SetUp put into this word.
    Block().flagWords3388[0] = 0;
    StartCounter(CUICampShop::kCommendation);
    ShopFrames(2);
    // Two frames are enough for an open counter's request to show; a closed one must not have
    // queued the load.
    EXPECT_FALSE(CBackReadScheduler::HasRequest(LoadCommendationTextures));
    Message().textBox.advanced = 1;
    Message().state = CTalkWindow::kIdle;
    EXPECT_TRUE(RunUntilFinished(50));
}

// 250 defeats at rank 0: rank 2, two medals and the message with 200 and 2; asked again
// the entry needs 50 more. 720 defeats at rank 5: nothing more to give.
TEST_F(CommendationTest, MonsterRanksAreClaimedOnceAndCountTheDefeatsStillNeeded) {
    AddMemo(10, 1);
    AddMemo(11, 2);
    Defeats(10, 250);
    Defeats(11, 720);
    // Received ranks are stored under the monster's id, not the entry's index. 720 defeats would
    // make 7 at one rank per hundred, but ranks stop at 5, so nothing is left to claim.
    Block().playRecord.perMonsterBytes[11] = 5;
    Block().medals = 7;
    OpenMainMenu();
    Choose(1);
    EXPECT_EQ(Counter().state, 8) << "entry 0 has new ranks";
    ShopFrames(2);
    // Only pageDone is set here, where Acknowledge sets advanced as well, and the counter goes on
    // from 8 to the report in 9.
    Message().textBox.pageDone = 1;
    ShopFrames(20);
    ASSERT_EQ(Counter().state, 9);
    ASSERT_EQ(Counter().report.list.count, 2u);

    DecideReportRow(0);
    ASSERT_EQ(Counter().state, 12);
    EXPECT_EQ(Counter().medalsGained, 2u);
    // The gain is the new rank less the stored one, 2 - 0, added to the 7 medals already held.
    EXPECT_EQ(Block().medals, 9u);
    EXPECT_EQ(Block().playRecord.perMonsterBytes[10], 2);
    EXPECT_EQ(GetMemoDefeatLevel(0) * 100, 200);
    EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), 2u), Sounds().end()) << "the claim's sound";
    ExpectSaveSound("after the claim");
    AcknowledgeTo(9);
    ShopFrames(4);
    ASSERT_EQ(Counter().state, 9);

    // Taken after the claim has settled, so that the two refused rows below can be shown to write
    // nothing to the save.
    const fixtures::Bytes before = Snapshot();
    DecideReportRow(0);
    EXPECT_EQ(Counter().state, 11);
    // The next rank is 3 and needs 300 defeats: 300 - 250 = 50.
    EXPECT_EQ(Counter().DefeatsStillNeeded(), 50);
    Message().textBox.pageDone = 1;
    ShopFrames(4);
    ASSERT_EQ(Counter().state, 9);
    DecideReportRow(1);
    EXPECT_EQ(Counter().state, 10) << "rank 5 is the last";
    ExpectUnchanged(before, "a report without a new rank");

    // Leaving the report without a row ends in the total.
    Message().textBox.pageDone = 1;
    ShopFrames(4);
    Press(kCancel);
    EXPECT_EQ(Counter().state, 15);
}

TEST_F(CommendationTest, TheReportListsDefeatedEntriesInThreeOrders) {
    // Entries 0 to 3 are monsters 20 to 23 in this order; the second argument is the number that
    // the report sorts by.
    AddMemo(20, 3);
    AddMemo(21, 1, 30); // a second monster counts towards the entry
    AddMemo(22, 2);
    AddMemo(23, 4); // never defeated: not listed
    Defeats(20, 100);
    Defeats(21, 300);
    Defeats(30, 300);
    Defeats(22, 100);
    Block().playRecord.perMonsterBytes[22] = 1;
    EXPECT_EQ(GetMemoDefeatLevel(1), 5) << "600 defeats over two monsters cap at five medals";
    EXPECT_FALSE(IsCommendationReportEntry(3));

    // This report is run by itself, without a counter, so the test calls Open and Update where the
    // module would.
    CMenuCommendationReport report;
    report.Initialize();
    report.Open(true, true);
    report.Update();
    std::vector<std::int32_t> order;
    // GetCursorValue reads the row under the cursor, so the cursor is moved over the whole list
    // and is left on the last row.
    auto rows = [&report] {
        std::vector<std::int32_t> v;
        for (std::uint32_t i = 0; i < report.list.count; ++i) {
            report.list.SetCursor(i);
            v.push_back(report.GetCursorValue());
        }
        return v;
    };
    EXPECT_EQ(rows(), (std::vector<std::int32_t>{1, 2, 0})) << "by number";
    report.CycleSort();
    report.Update();
    // 600 first; 100 and 100 tie, entry 2 has received a medal.
    EXPECT_EQ(rows(), (std::vector<std::int32_t>{1, 2, 0})) << "by defeats";
    // Now entries 0 and 2 agree in defeats and in medals. Entry 2 has number 2 and entry 0 has
    // number 3, so the order stays as it was.
    Block().playRecord.perMonsterBytes[22] = 0;
    // Setting the mode again sorts anew, which the changed save makes necessary.
    report.SetSortMode(CMenuCommendationReport::kByDefeats);
    report.Update();
    EXPECT_EQ(rows(), (std::vector<std::int32_t>{1, 2, 0})) << "a full tie falls back to the number";
    report.CycleSort();
    EXPECT_EQ(report.sortMode, CMenuCommendationReport::kByName);
    report.CycleSort();
    EXPECT_EQ(report.sortMode, CMenuCommendationReport::kByNumber) << "three presses come back to the number";
    // Deciding a row closes the report.
    report.list.decisionValid = true;
    EXPECT_FALSE(report.inputDone);
    report.list.SetCursor(1);
    report.list.GetItem(1)->flags |= CListElement::kDecided;
    report.OnDecide();
    EXPECT_TRUE(report.resultReady);
    EXPECT_TRUE(report.inputDone);
    report.Open(false, true);
    report.Terminate();

    // The memo records are still there, so an empty save alone is enough to keep the entries off
    // the report.
    UseSave(fixtures::SaveDataBuilder());
    for (std::int32_t memo = 0; memo < 4; ++memo) EXPECT_FALSE(IsCommendationReportEntry(memo)) << "nothing defeated";
}

TEST_F(CommendationTest, TheBoardStopsAtItsEdgesAndReportsEmptyCellsAsNotEarned) {
    AddTrophy(1, 0, 3);
    // The first trophy added for a cell keeps it, so cell 0 shows trophy 1 and the count below is
    // two.
    AddTrophy(2, 0, 3); // the same cell: left out
    AddTrophy(3, 6, 1);
    AddTrophy(4, 60, 1); // off the board: left out
    OpenBoard();
    CUITrophyEditWnd& board = Counter().board;
    EXPECT_EQ(board.cells[0].icon.trophy, 1);
    EXPECT_EQ(board.cells[6].icon.trophy, 3);
    EXPECT_EQ(
        std::count_if(std::begin(board.cells), std::end(board.cells), [](const auto& c) { return c.icon.trophy >= 0; }),
        2);

    Sounds().clear();
    Press(kUp);
    EXPECT_EQ(board.cursor, 0u);
    EXPECT_EQ(Sounds(), (std::vector<std::uint32_t>{5})) << "a press at the top edge";
    plat::InputKeyEvent(kUp, true);
    ShopFrame();
    // The press itself sounds at the edge, so its frame runs before the list is cleared and only
    // the held frames are judged.
    Sounds().clear();
    ShopFrames(60);
    plat::InputKeyEvent(kUp, false);
    ShopFrame();
    EXPECT_TRUE(Sounds().empty()) << "held at the edge it stays silent";
    Run({{kRight, 1}, {kNoKey, 1}});
    EXPECT_EQ(board.cursor, 1u);
    EXPECT_EQ(Sounds(), (std::vector<std::uint32_t>{0}));
    // From cell 1 the held key stops at 6, the last of the seven columns, and does not go on to
    // the next row.
    Run({{kRight, 120}});
    EXPECT_EQ(board.cursor, 6u) << "the grid does not wrap";

    // A trophy's text row is 2580 plus its id; an empty cell uses row 2876.
    EXPECT_EQ(board.CursorTrophyTextRow(), 2580u + 3u) << "a trophy shown by name";
    Run({{kLeft, 1}, {kNoKey, 1}});
    ASSERT_EQ(board.CursorTrophy(), -1);
    EXPECT_EQ(board.CursorTrophyTextRow(), 2876u) << "an empty cell";
    const fixtures::Bytes before = Snapshot();
    Sounds().clear();
    Press(kDecide);
    EXPECT_TRUE(Sounds().empty()) << "an empty cell decides silently";
    EXPECT_EQ(Counter().state, 22);
    ExpectUnchanged(before, "an empty cell");

    // Leaving the board and coming back: the board takes input again.
    AcknowledgeTo(20);
    ShopFrames(4);
    Press(kCancel);
    EXPECT_EQ(Counter().state, 33);
    AcknowledgeTo(4);
    // The way back is taken step by step because OpenBoard would set the shop up again, and the
    // point is that the same board still works after being left.
    Choose(0);
    Acknowledge();
    ShopFrames(16);
    ASSERT_EQ(Counter().state, 20);
    Run({{kLeft, 1}, {kNoKey, 1}});
    // The cursor was on cell 5 when the board was left and is still there on return, so one step
    // left gives 4.
    EXPECT_EQ(board.cursor, 4u) << "a board left once still moves";
}

// A reward of 0 or below adds nothing, yet the trophy is claimed and the animation runs;
// the result reaches the counter only after it, and input waits until then.
TEST_F(CommendationTest, AClaimMarksTheTrophyAndHandsItsResultOverOnce) {
    struct Case {
        std::int8_t reward;
        std::uint32_t medalsBefore, medalsAfter;
    };
    // The last case checks the upper limit: 998 + 5 would be 1003, and the medals stop at 999.
    for (const Case c : {Case{0, 10, 10}, Case{-3, 10, 10}, Case{5, 998, 999}}) {
        SCOPED_TRACE(static_cast<int>(c.reward));
        AddTrophy(1, 0, c.reward);
        // This save replaces the one from SetUp, so the open bit is set again; bit 1 of the earned
        // word is trophy 1.
        UseSave(fixtures::SaveDataBuilder().With([&c](CGameSaveData& s) {
            s.flagWords3388[0] |= 1u << CUIShopModuleCommendation::kCounterOpenFlag;
            s.medals = c.medalsBefore;
            s.playRecord.words1940[0] |= 1u << 1;
        }));
        Shop().Init();
        OpenBoard();
        EXPECT_EQ(Message().state == CTalkWindow::kIdle, false);
        CUITrophyEditWnd& board = Counter().board;
        Press(kDecide);
        // The claim bit and the medals are in the save as soon as the key is handled. The
        // animation delays the message and further input, not the booking.
        EXPECT_TRUE(Claimed(1));
        EXPECT_EQ(Block().medals, c.medalsAfter);
        EXPECT_EQ(board.claimState, CUITrophyEditWnd::kRunning);
        EXPECT_EQ(Counter().state, 20);
        Press(kRight);
        EXPECT_EQ(board.cursor, 0u) << "input waits for the animation";
        // Runs until the counter takes the result and leaves state 20; the limit ends the loop if
        // the animation never does.
        for (int i = 0; i < 400 && Counter().state == 20; ++i) ShopFrame();
        EXPECT_EQ(Counter().state, 24);
        EXPECT_EQ(Counter().claimedTrophy, 1);
        EXPECT_EQ(board.resultReady, 0);
        EXPECT_EQ(board.claimState, CUITrophyEditWnd::kIdle);
        EXPECT_EQ(board.pulse, 1.0f);
        ExpectSaveSound("after a claim");
        // The shop is ended and the table emptied so that the next case can add trophy 1 again
        // with another reward.
        Shop().Term();
        CAllTrophyFixData::Destroy();
    }
}

// A hidden trophy keeps the placeholder text until it is claimed, even once earned.
TEST_F(CommendationTest, AHiddenTrophyIsNamedOnlyOnceClaimed) {
    AddTrophy(5, 0, 1, 1);
    Earn(5);
    OpenBoard();
    CUITrophyEditWnd& board = Counter().board;
    EXPECT_EQ(board.CursorTrophyTextRow(), 2876u);
    Press(kDecide);
    // 2580 + 5. No further frames are run, so the name appears without waiting for the animation
    // to end.
    EXPECT_EQ(board.CursorTrophyTextRow(), 2585u) << "named from the claim on";
}

TEST_F(CommendationTest, TheFortyNinthClaimCelebratesBeforeItsTwoMessages) {
    // Trophies 1 to 49 fill cells 0 to 48, one cell below their id, so the last one is under
    // cursor 48.
    for (std::uint8_t id = 1; id < 50; ++id) AddTrophy(id, static_cast<std::int8_t>(id - 1), 1);
    for (std::int32_t id = 1; id < 49; ++id) {
        Earn(id);
        Claim(id);
    }
    Earn(49);
    // OpenBoard is not used here, because the test wants to see state 19 on the way.
    OpenMainMenu();
    Choose(0);
    EXPECT_EQ(Counter().state, 19) << "one to claim";
    Acknowledge();
    ShopFrames(16);
    ASSERT_EQ(Counter().state, 20);
    Counter().board.SetCursor(48);
    ShopFrame();
    Press(kDecide);
    for (int i = 0; i < 400 && Counter().state == 20; ++i) ShopFrame();
    ASSERT_EQ(Counter().state, 24);
    EXPECT_EQ(CountReceivedCommendations(), 49);
    const std::vector<std::int32_t> seen = AcknowledgeTo(17);
    // Without a sound device the celebration counts as begun and ended at once: 27 and
    // 28 pass within the frames of one acknowledgement.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{24, 25, 26, 27, 29, 30, 17}));
}

TEST_F(CommendationTest, TrophyIconsShowTheirStateByPictureBlendAndColour) {
    Earn(7);
    Claim(3);
    CTrophyIcon icon;
    icon.Reset();
    const float origin[2] = {0.0f, 0.0f};
    struct Case {
        std::int32_t trophy;
        std::uint32_t cell;
        std::uint32_t blend;
        std::uint8_t grey;
    };
    // Trophy 3 is claimed and shows its own medal, cell 3 - 1 = 2. Trophy 7 is earned but
    // unclaimed: the blank medal, cell 49, with the other blend. Trophy 8 is neither, so the blank
    // is drawn at half grey.
    for (const Case c : {Case{3, 2, 0, 255}, Case{7, 49, 1, 255}, Case{8, 49, 0, 127}}) {
        SCOPED_TRACE(c.trophy);
        icon.trophy = c.trophy;
        icon.large = c.trophy == 3 ? 1 : 0;
        icon.Draw(origin);
        const SpriteDef def = CommendationCell(c.cell);
        // The coordinates are fractions of a sheet of 2048 by 2048, the size that the layout test
        // below also expects.
        EXPECT_FLOAT_EQ(icon.icon.uv[0], static_cast<float>(def.x) / 2048.0f);
        EXPECT_FLOAT_EQ(icon.icon.uv[1], static_cast<float>(def.y) / 2048.0f);
        EXPECT_EQ(icon.icon.BlendMode(), c.blend);
        EXPECT_EQ(icon.icon.color.r, c.grey);
        const float size = c.trophy == 3 ? 96.0f : 80.0f;
        EXPECT_FLOAT_EQ(icon.icon.rect[2] - icon.icon.rect[0], size);
    }
    // The pulse stays within one period at any frame step.
    UseFrameStep(3);
    icon.trophy = 7;
    for (int i = 0; i < 100; ++i) icon.Draw(origin);
    EXPECT_LT(icon.pulseTimer, 90u);
    for (const std::int32_t none : {-1, 50}) {
        // A marker value: if Draw returns early for an id without a trophy, the rectangle keeps
        // it.
        icon.icon.rect[0] = -7.0f;
        icon.trophy = none;
        icon.Draw(origin);
        EXPECT_EQ(icon.icon.rect[0], -7.0f) << none << " draws nothing";
    }
}

} // namespace shoprig

namespace {
// The generator paints the sheet from its layout; the game cuts the same cells.
TEST(CommendationSheetTest, TheGeneratorsLayoutIsTheCellsTheGameCuts) {
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/commendation_medals.txt", false,
                                         &layout, error))
        << error;
    EXPECT_EQ(layout.width[0], 2048u);
    EXPECT_EQ(layout.height[0], 2048u);
    // Medal cells and extra cells are numbered in one run, the extras from kCommendationCells on.
    ASSERT_EQ(layout.cells.size(), kCommendationCells + kCommendationExtraCells);
    for (const datagen::SheetCell& cell : layout.cells) {
        // The extra cells differ in size, so width and height are compared with the layout; medals
        // are always 240 by 240.
        if (cell.number >= kCommendationCells) {
            const SpriteDef def = CommendationExtraCell(cell.number);
            EXPECT_EQ(def.x, cell.x) << cell.number;
            EXPECT_EQ(def.y, cell.y) << cell.number;
            EXPECT_EQ(def.w, cell.w) << cell.number;
            EXPECT_EQ(def.h, cell.h) << cell.number;
            continue;
        }
        const SpriteDef def = CommendationCell(cell.number);
        EXPECT_EQ(def.x, cell.x) << cell.number;
        EXPECT_EQ(def.y, cell.y) << cell.number;
        EXPECT_EQ(def.w, 240u);
        EXPECT_EQ(def.h, 240u);
    }
    // Trophy 49's medal sits in the last cell of row 6, the blank medal after it.
    EXPECT_EQ(CommendationCell(48).x, 0u);
    // Eight cells of 240 fit in a row, so cell 48 starts row 6: 6 * 240 = 1440.
    EXPECT_EQ(CommendationCell(48).y, 1440u);
    EXPECT_EQ(CommendationCell(kCommendationBlankCell).x, 240u);
    // Row 7 below them: the cursor frame, then the two banners side by side.
    EXPECT_EQ(CommendationExtraCell(kCommendationCursorFrameCell).y, 1680u);
    EXPECT_EQ(CommendationExtraCell(kCommendationBannerCells[1]).x, 296u);
}
} // namespace

namespace {
// The clerk's lines in English, through the grammar tags: the numbers reach the text.
class CommendationTextTest : public GeneratedTextFixture {
protected:
    void SetUp() override {
        GeneratedTextFixture::SetUp();
        CTextDrawer::Create();
        block.Reset();
        // The save is a plain member made current without the shop rig. TearDown takes the pointer
        // back first, before the tables and the text go.
        SetCurrentGameData(&block);
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = 10;
        m.counted = 1;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllMonsterMemoFixData>(m));
    }
    void TearDown() override {
        SetCurrentGameData(nullptr);
        CAllMonsterMemoFixData::Destroy();
        CTextDrawer::Destroy();
        GeneratedTextFixture::TearDown();
    }
    std::string Line(std::uint32_t row) const {
        char text[256];
        // Composes the line straight into a buffer, so no talk window is needed; the numbers come
        // from the counter's fields and the current save.
        counter.ComposeLine(row, text, sizeof text);
        return text;
    }
    CGameSaveData block;
    CUIShopModuleCommendation counter;
};

TEST_F(CommendationTextTest, TheClerkSaysTheNumbersOfEachLine) {
    // 250 defeats are rank 2, which gives the 200 in row 3877, and 300 - 250 gives the 50 in row
    // 3876.
    block.playRecord.defeatCounts[10] = 250;
    block.playRecord.perMonsterBytes[10] = 2;
    counter.memoEntry = 0;
    counter.medalsGained = 2;
    counter.claimedTrophies = 12;
    EXPECT_NE(Line(3876).find("needs 50 more defeats"), std::string::npos) << Line(3876);
    EXPECT_NE(Line(3877).find("200 "), std::string::npos) << Line(3877);
    EXPECT_NE(Line(3877).find("2 medals"), std::string::npos) << Line(3877);
    EXPECT_NE(Line(3895).find("12 achievements"), std::string::npos) << Line(3895);
    // A line without numbers has to come through unchanged, so it is compared whole.
    EXPECT_EQ(Line(3889), "Welcome back to the commendation counter.");
}
} // namespace
