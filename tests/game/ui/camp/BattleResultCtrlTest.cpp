// The camp entered after a battle: the result controller loads the sheet on the reading
// thread, pages the result menu by decide and cancel, checks the bags and hands the
// camp back to the field.
#include "tests/game/ui/camp/CampFixture.h"

#include "game/data/BattleFixData.h"
#include "game/data/PartyFormation.h"
#include "game/data/SaveDataAccessors.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/ui/hud/Battle2D.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace camptest {

constexpr std::uint8_t kResultDecideKey = 28, kResultCancelKey = 14;

class BattleResultCtrlTest : public CampFixture {
protected:
    void SetUp() override {
        CampFixture::SetUp();
        ASSERT_TRUE(CBackReadScheduler::Initialize());
        CBattle2D::Create();
        ASSERT_NE(CBattle2D::GetInstance(), nullptr);
        UseSaveData();
        CWorldProgress& progress = save->worldProgress;
        progress.Reset();
        progress.scenarioId = 12;
        progress.snapshots[0].experience[0] = 10;
        progress.snapshots[1].experience[0] = 70;
        progress.snapshots[1].gold = 300;
        ASSERT_TRUE(progress.AddObtainedItem(CBagItem::Make(3, 10, 2)));
        CPartyFormation& party = *GetCurrentPartyFormation();
        party.ClearMembers();
        ASSERT_TRUE(party.AddMember(0));
        save->materialBag.SetUsableCapacity(10);
        save->equipmentBag.SetUsableCapacity(10);
    }
    void TearDown() override {
        CUIBattleResultCtrl::Destroy();
        CBattle2D::Destroy();
        CBackReadScheduler::Terminate();
        CAllBtlSnFixData::Destroy();
        CampFixture::TearDown();
    }
    CUIBattleResultCtrl& Ctrl() { return *CUIBattleResultCtrl::Get(); }
    // One camp frame with the reading thread's requests pumped; a key pressed in it
    // is released at the next input read.
    void ResultFrame(std::uint8_t key = 0) {
        CBackReadScheduler::WaitFinished(true);
        CBackReadScheduler::Update();
        if (key != 0) plat::InputKeyEvent(key, true);
        Frame();
        if (key != 0) plat::InputKeyEvent(key, false);
    }
    // Frames until the controller reaches the state (at most 20); the states it passed.
    std::vector<std::int32_t> RunUntil(std::int32_t state) {
        std::vector<std::int32_t> seen;
        for (int i = 0; i < 20 && !(Ctrl().state == state && Ctrl().requestedState == state); ++i) {
            ResultFrame();
            if (seen.empty() || seen.back() != Ctrl().state) seen.push_back(Ctrl().state);
        }
        return seen;
    }
    std::uint32_t PageSounds() const {
        return static_cast<std::uint32_t>(std::count(sounds().begin(), sounds().end(), 45u));
    }
    // From the first page through the gold page (state 3), by decide.
    void PageToGold() {
        RunUntil(1);
        for (int page = 0; page < 2; ++page) {
            ResultFrame(kResultDecideKey);
            ResultFrame();
        }
        ASSERT_EQ(Ctrl().state, 3);
    }
    void EnterCamp(std::int32_t entryMode) {
        CUIPlayLog::Get()->campEntryMode = entryMode;
        camp->Init();
        ASSERT_EQ(camp->GetRequestedMode(), CUICampMain::kBattleResult);
    }
};

TEST_F(BattleResultCtrlTest, ThePagesTurnByDecideAndCancelAndTheCampReturnsToTheField) {
    EnterCamp(0);
    ResultFrame();
    ASSERT_EQ(camp->GetMode(), CUICampMain::kBattleResult);
    EXPECT_EQ(Ctrl().active, 1);
    EXPECT_EQ(RunUntil(1), (std::vector<std::int32_t>{8, 0, 1})) << "load, first sound, first page";
    EXPECT_EQ(PageSounds(), 1u);
    EXPECT_TRUE(Ctrl().menu.IsRegistered());
    EXPECT_EQ(g_campScreen.focus, &Ctrl().menu);
    EXPECT_EQ(Ctrl().menu.m_page, 0u);
    EXPECT_EQ(Ctrl().menu.list.count, 1u) << "the one member who took part";
    ASSERT_EQ(CBattle2D::GetInstance()->guide.lineCount, 1u) << "the help line alone";

    // Nothing pressed: the page stays.
    for (int i = 0; i < 5; ++i) ResultFrame();
    EXPECT_EQ(Ctrl().state, 1);
    const std::uint8_t keys[] = {kResultDecideKey, kResultCancelKey, kResultDecideKey};
    for (std::uint32_t page = 1; page <= 3; ++page) {
        ResultFrame(keys[page - 1]);
        ResultFrame();
        EXPECT_EQ(Ctrl().state, static_cast<std::int32_t>(page + 1)) << page;
        EXPECT_EQ(Ctrl().menu.m_page, page);
        EXPECT_EQ(PageSounds(), page + 1);
    }
    EXPECT_EQ(Ctrl().menu.list.count, 1u) << "the item obtained";
    ResultFrame(kResultDecideKey);
    EXPECT_EQ(PageSounds(), 5u);
    EXPECT_FALSE(save->worldProgress.HasScenario()) << "the bag check clears the world progress";
    EXPECT_EQ(RunUntil(7), (std::vector<std::int32_t>{6, 9, 7})) << "both bags within their limits: no message";
    EXPECT_EQ(camp->GetMessageWindow().state, CTalkWindow::kIdle);
    EXPECT_FALSE(Ctrl().menu.IsRegistered());
    EXPECT_EQ(CBattle2D::GetInstance()->guide.lineCount, 0u);
    EXPECT_EQ(Ctrl().result, 3);
    EXPECT_FALSE(CBackReadScheduler::HasRequest(LoadBattleResultSheet));
    ResultFrame();
    ResultFrame();
    EXPECT_EQ(camp->GetMode(), CUICampMain::kField);
    EXPECT_EQ(Ctrl().active, 0);
    EXPECT_EQ(CBattle2D::GetInstance()->startDelay, 10u);
}

TEST_F(BattleResultCtrlTest, ACampResetDuringThePagesGivesTheFocusBack) {
    EnterCamp(0);
    RunUntil(1);
    ASSERT_EQ(g_campScreen.focus, &Ctrl().menu);
    camp->Reset();
    EXPECT_EQ(g_campScreen.focus, nullptr);
    EXPECT_FALSE(Ctrl().menu.IsRegistered());
    EXPECT_EQ(Ctrl().active, 0);
    EXPECT_EQ(camp->GetRequestedMode(), CUICampMain::kBattleResult) << "the result is still pending";
}

TEST_F(BattleResultCtrlTest, AfterTheBattleItselfTheGoldPageLeadsToTheBagCheck) {
    EnterCamp(3);
    PageToGold();
    EXPECT_EQ(Ctrl().shortResult, 1);
    ResultFrame(kResultDecideKey);
    EXPECT_EQ(RunUntil(7), (std::vector<std::int32_t>{6, 9, 7})) << "the fourth page is skipped";
    EXPECT_EQ(PageSounds(), 4u);
}

TEST_F(BattleResultCtrlTest, AnOverFullItemBagShowsItsMessageUntilItIsConfirmed) {
    // Eleven used entries against a limit of ten.
    for (std::int32_t i = 0; i < 11; ++i) save->materialBag.GetEntry(i)->item = CBagItem::Make(3, static_cast<std::int16_t>(i), 1);
    EnterCamp(3);
    PageToGold();
    ResultFrame(kResultDecideKey);
    ResultFrame();
    ASSERT_EQ(Ctrl().state, 5);
    CTalkWindow& message = camp->GetMessageWindow();
    EXPECT_NE(message.state, CTalkWindow::kIdle) << "the camp's message window shows it";
    EXPECT_EQ(message.interactive, 1) << "and waits for the player";
    for (int i = 0; i < 30; ++i) ResultFrame();
    EXPECT_EQ(Ctrl().state, 5) << "waits for the message";
    message.textBox.advanced = 1;
    ResultFrame();
    ResultFrame();
    EXPECT_EQ(Ctrl().state, 6);
    EXPECT_EQ(message.state, CTalkWindow::kClosing) << "the message window is let go";
    EXPECT_EQ(RunUntil(7), (std::vector<std::int32_t>{6, 9, 7}));
}

TEST_F(BattleResultCtrlTest, ASheetRequestThatIsGoneFinishesAtOnce) {
    EnterCamp(0);
    Frame(); // the request is queued, and nothing pumps it
    ASSERT_EQ(Ctrl().state, 8);
    ASSERT_TRUE(CBackReadScheduler::HasRequest(LoadBattleResultSheet));
    CBackReadScheduler::RemoveRequest(LoadBattleResultSheet);
    Frame();
    Frame();
    EXPECT_EQ(Ctrl().state, 7);
    Frame();
    EXPECT_EQ(Ctrl().finished, 1);
    EXPECT_EQ(PageSounds(), 0u);
    EXPECT_FALSE(Ctrl().menu.IsRegistered());
    EXPECT_EQ(camp->GetRequestedMode(), CUICampMain::kField);
}

// A run of fixed steps reads the sheet as the loading state begins: the camp, stepping on
// under the pages, reaches the first page at the same step whether or not the loading
// thread ever gets to a request (nothing pumps it here).
TEST_F(BattleResultCtrlTest, ARunOfFixedStepsReachesTheFirstPageAtTheSameFrameWithoutTheLoadingThread) {
    CMain::Instance()->SetFixedFrameStep(true);
    EnterCamp(0);
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 6 && !(Ctrl().state == 1 && Ctrl().requestedState == 1); ++i) {
        Frame();
        if (seen.empty() || seen.back() != Ctrl().state) seen.push_back(Ctrl().state);
    }
    const bool queued = CBackReadScheduler::HasRequest(LoadBattleResultSheet);
    CMain::Instance()->SetFixedFrameStep(false);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{8, 0, 1})) << "load, first sound, first page";
    EXPECT_FALSE(queued) << "nothing left for the loading thread";
    EXPECT_EQ(PageSounds(), 1u);
    EXPECT_TRUE(Ctrl().menu.IsRegistered());
}

TEST_F(BattleResultCtrlTest, AfterASideScenarioNothingIsShownAndTheTermLetsTheMenuGo) {
    querytest::AddFixtureRecord<CAllBtlSnFixData>(querytest::Scenario(0, 0, 1));
    EnterCamp(0);
    ResultFrame();
    EXPECT_EQ(Ctrl().active, 0);
    ResultFrame();
    EXPECT_EQ(camp->GetMode(), CUICampMain::kField);

    camp->Term();
    EXPECT_EQ(Ctrl().menu.state, CPartWindow::kNotSetUp) << "its records came from the camp's pool";
    camp->Init();
    EXPECT_EQ(Ctrl().menu.state, CPartWindow::kClosed) << "set up again by the next camp";
}

// A real pad: its face buttons turn the pages; the first pages stand still under
// down, while the last one, holding more things than its eight rows, scrolls: a row at
// a time under down, a page at once (with the move sound) under right.
TEST_F(BattleResultCtrlTest, APadTurnsThePagesAndOnlyTheLastPageScrolls) {
    for (std::int16_t id = 20; id < 30; ++id) ASSERT_TRUE(save->worldProgress.AddObtainedItem(CBagItem::Make(3, id, 1)));
    Plug(1);
    auto padFrame = [this](std::uint16_t buttons) {
        plat::InputPadChanged(1, Pad(buttons));
        ResultFrame();
        plat::InputPadChanged(1, Pad());
        ResultFrame();
    };
    EnterCamp(0);
    RunUntil(1);
    for (int i = 0; i < CPartWindow::kOpenFrames; ++i) ResultFrame();
    sounds().clear();
    padFrame(plat::kPadDown);
    EXPECT_EQ(Ctrl().menu.list.cursor, 0u);
    EXPECT_TRUE(sounds().empty()) << "the first page does not move";
    for (std::uint16_t button : {plat::kPadA, plat::kPadB, plat::kPadA}) padFrame(button);
    ASSERT_EQ(Ctrl().state, 4);
    ASSERT_EQ(Ctrl().menu.list.count, 11u);
    // The window has opened by now: it takes no input while it opens.
    ASSERT_FALSE(Ctrl().menu.IsBusy());
    padFrame(plat::kPadDown);
    for (int i = 0; i < 10; ++i) ResultFrame();
    EXPECT_EQ(Ctrl().menu.list.top, 1u) << "one row down";
    Ctrl().menu.list.top = 0;
    Ctrl().menu.list.LayoutLines(0);
    sounds().clear();
    padFrame(plat::kPadRight);
    EXPECT_EQ(Ctrl().menu.list.top, 3u) << "the last page at once";
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), 0u), 1);
    EXPECT_EQ(Ctrl().state, 4) << "scrolling turns no page";
}

} // namespace camptest
