// The church on the shop rig: saving through the real save job and save-file worker into
// a documents folder of the test's own, the refusals, ending the game, the requested
// visits and introductions, the cure stones and the skill reset.
#include "tests/game/ui/menu/ShopRig.h"
#include "tests/source/system/SaveFolderFixture.h"
#include "tests/game/data/SaveManagerImageHooks.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/battle/BattleEnv.h"
#include "game/data/ConditionFixData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/CampMarkers.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/menu/ChurchShop.h"
#include "game/ui/TextDrawer.h"
#include "game/data/GameOptions.h"
#include "platform/Thread.h"
#include "tests/game/ui/SkillTreeFixture.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/WorkerThreadMgr.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>

namespace shoprig {

class ChurchTest : public ShopRig, public SaveFolderFixture {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        SetUpSaveFolder();
        CSaveDataManager::Create();
        saves = CSaveDataManager::GetInstance();
        saves->Reset();
        SetSaveImageHooks(&kManagerImageHooks);
        CSaveDataJob::Create();
        ASSERT_TRUE(CreateWorkerThreadMgr());
        // The church introduction is given; the option stays closed.
        UseSlot(3, fixtures::SaveDataBuilder().Gold(1000).With([](CGameSaveData& s) {
            s.characters[0].joined = 1;
            s.words6232[0] |= CUIShopModuleChurch::kChurchIntroBit;
        }));
    }
    void TearDown() override {
        Shop().LeaveModule();
        ShutdownWorkerThreadMgr();
        CSaveDataJob::Destroy();
        SetSaveImageHooks(nullptr);
        CAllRecoverStoneFixData::Destroy();
        SetCurrentGameData(nullptr);
        CSaveDataManager::Destroy();
        TearDownSaveFolder();
        ShopRig::TearDown();
    }
    // The builder's block stored in the slot and played from it: the church's data is
    // the manager's working copy.
    void UseSlot(std::uint32_t slot, fixtures::SaveDataBuilder& builder) {
        std::unique_ptr<CGameSaveData> block = builder.Build();
        saves->GetBlock(slot) = *block;
        ASSERT_TRUE(saves->LoadSlot(slot, false));
    }
    CGameSaveData& Working() { return saves->GetWorking(); }
    CUIShopModuleChurch& Church() { return Shop().GetChurch(); }
    // The message shown whole and confirmed; the step asks for the next state and the
    // frame after enters it.
    void Confirm() {
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        ShopFrames(2);
    }
    // Pages confirmed until the church stands in the state.
    void TalkUntil(std::int32_t state, int limit = 40) {
        for (int i = 0; i < limit && Church().state != state; ++i) Confirm();
        ASSERT_EQ(Church().state, state);
    }
    // A key pressed once its window has finished opening.
    void TapOn(CUIWindow& window, std::uint8_t key) {
        for (int i = 0; i < 60 && window.IsBusy(); ++i) ShopFrame();
        Tap(key);
    }
    void Answer(bool yes) {
        Shop().ForwardYesNoDecided(&Shop(), yes);
        ShopFrames(2);
    }
    // Into the slot window from the greeting.
    void EnterSlotWindow() {
        StartCounter(CUICampShop::kChurch);
        TalkUntil(4);
        TapOn(Church().topMenu, kDecide);
        TalkUntil(8);
        Answer(true);
        TalkUntil(10);
    }
    // Frames until the church leaves the saving state (the worker runs meanwhile).
    void RunSave() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Church().state == 13 && std::chrono::steady_clock::now() < deadline) {
            Message().textBox.pageDone = 1;
            ShopFrame();
            plat::YieldThread();
        }
    }
    void Leave() {
        TalkUntil(20);
        Answer(false);
        TalkUntil(3);
        Message().state = CTalkWindow::kIdle;
        EXPECT_TRUE(RunUntilFinished(10));
    }

    CSaveDataManager* saves = nullptr;
};

// Saving into an empty slot writes SAVEDATA.BIN through the job and the worker, and a
// fresh manager reads the slot back identical; a used slot asks before overwriting.
TEST_F(ChurchTest, SavingWritesTheFileAndAFreshManagerReadsTheSlotBack) {
    WriteFirstSave();
    Working().gold = 777;
    EnterSlotWindow();
    EXPECT_EQ(Church().slotWindow.GetCursorSlot(), 3) << "the slot being played";
    TapOn(Church().slotWindow, kDown);
    ShopFrames(12);
    TapOn(Church().slotWindow, kDown);
    ShopFrames(12);
    ASSERT_EQ(Church().slotWindow.GetCursorSlot(), 5);
    Tap(kDecide);
    ShopFrames(2);
    ASSERT_EQ(Church().state, 13) << "an empty slot saves at once";
    RunSave();
    ASSERT_EQ(Church().state, 14);
    EXPECT_EQ(Church().saved, 1);
    EXPECT_EQ(saves->GetCurrentSlot(), 5);
    const fixtures::Bytes stored = fixtures::SaveImage(saves->GetBlock(5));
    EXPECT_EQ(saves->GetBlock(5).gold, 777u);
    Leave();

    ReadSaveFileWithFreshManager(savePath, &saves);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(fixtures::SaveImage(saves->GetBlock(5)) == stored) << "the slot read back differs";
    EXPECT_EQ(saves->GetBlock(5).gold, 777u);
    EXPECT_TRUE(saves->GetBlock(5).IsValid());
}

// The keeper prays (530) while the save runs and ends it with 532; the slot keeps the
// scenario it was saved in, and a scenario id of 500 or more leaves the field alone.
TEST_F(ChurchTest, TheKeeperPraysAndTheSlotKeepsTheScenarioItWasSavedIn) {
    struct Case {
        std::int32_t scenario;
        std::uint32_t stored;
    } cases[] = {{42, 42u}, {499, 499u}, {500, 7u}, {-1, 7u}};
    ASSERT_NE(CBattleEnv::GetInstance(), nullptr);
    const std::int32_t before = CBattleEnv::GetInstance()->GetScenarioId();
    WriteFirstSave();
    FakeKeeper& keeper = UseFakeKeeper(39);
    for (const Case& c : cases) {
        Working().currentScenario = 7;
        CBattleEnv::GetInstance()->SetScenarioId(c.scenario);
        keeper.lastMotion = -1;
        EnterSlotWindow();
        TapOn(Church().slotWindow, kDown);
        ShopFrames(12);
        const std::int32_t slot = Church().slotWindow.GetCursorSlot();
        ASSERT_EQ(slot, saves->GetCurrentSlot() + 1);
        Tap(kDecide);
        ShopFrames(2);
        ASSERT_EQ(Church().state, 13) << c.scenario;
        EXPECT_EQ(keeper.lastMotion, 530);
        RunSave();
        ASSERT_EQ(Church().state, 14);
        EXPECT_EQ(keeper.lastMotion, 532);
        EXPECT_EQ(saves->GetBlock(static_cast<std::uint32_t>(slot)).currentScenario, c.stored) << c.scenario;
        Shop().LeaveModule();
    }
    CBattleEnv::GetInstance()->SetScenarioId(before);
}

TEST_F(ChurchTest, AUsedSlotAsksBeforeItIsOverwritten) {
    WriteFirstSave();
    EnterSlotWindow();
    TapOn(Church().slotWindow, kDecide);
    ShopFrames(2);
    ASSERT_EQ(Church().state, 12) << "slot 3 holds this game: asked whether to overwrite it";
    Answer(false);
    EXPECT_EQ(Church().state, 15);
    EXPECT_EQ(Church().saved, 0);
    Leave();
    Shop().LeaveModule();

    const fixtures::Bytes before = fixtures::SaveImage(Working());
    EnterSlotWindow();
    TapOn(Church().slotWindow, kCancel);
    ShopFrames(2);
    EXPECT_EQ(Church().state, 15) << "a cancelled slot window saves nothing";
    EXPECT_FALSE(Church().slotWindow.IsRegistered());
    TalkUntil(19);
    EXPECT_TRUE(fixtures::SaveImage(Working()) == before);
}

// A save that cannot be made goes to the not-saved row with one log line and the saved
// flag clear, so ending the game asks the extra question.
TEST_F(ChurchTest, AFailedSaveSaysNotSavedAndEndingAsksAgain) {
    // No first write: the job holds no save image, and the request fails at once.
    EnterSlotWindow();
    TapOn(Church().slotWindow, kDown);
    ShopFrames(12);
    Tap(kDecide);
    ShopFrames(2);
    ASSERT_EQ(Church().state, 13);
    RunSave();
    ASSERT_EQ(Church().state, 15);
    EXPECT_EQ(Church().saved, 0);
    EXPECT_EQ(CSaveRequest::Instance()->GetResult(), CSaveRequest::kFailed);
    const std::string log = LogText();
    const std::string line = "Church : the save into slot 4 failed, nothing was saved\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "one line";
    EXPECT_FALSE(std::filesystem::exists(savePath));
    TalkUntil(20);
    Answer(true);
    EXPECT_EQ(Church().state, 21) << "nothing was saved in this visit";
    TalkUntil(23);
    Answer(false);
    EXPECT_EQ(Church().state, 5);
}

// The worker refuses the write (its folder is a file): not saved, the file not there.
TEST_F(ChurchTest, ASaveTheWorkerRefusesIsNotSaved) {
    WriteFirstSave();
    std::filesystem::remove_all(folder);
    WriteFileBytes(root + "/blocker", Bytes{1});
    std::filesystem::rename(root + "/blocker", std::filesystem::path(folder).parent_path());
    EnterSlotWindow();
    TapOn(Church().slotWindow, kDecide);
    ShopFrames(2);
    TalkUntil(12);
    Answer(true);
    ASSERT_EQ(Church().state, 13);
    RunSave();
    EXPECT_EQ(Church().state, 15);
    EXPECT_EQ(CSaveRequest::Instance()->GetResult(), CSaveRequest::kFailed);
}

// Saving disabled: row 4115, or 4116 with the file flag; both ask about ending after.
TEST_F(ChurchTest, SavingDisabledNamesItsReason) {
    for (const bool fileFlag : {false, true}) {
        CSaveDataJob::SetSavingEnabled(false);
        CSaveDataJob::SetFileFlag(fileFlag);
        const fixtures::Bytes before = fixtures::SaveImage(Working());
        StartCounter(CUICampShop::kChurch);
        TalkUntil(4);
        TapOn(Church().topMenu, kDecide);
        ShopFrames(2);
        EXPECT_EQ(Church().state, fileFlag ? 18 : 17);
        TalkUntil(19);
        EXPECT_TRUE(fixtures::SaveImage(Working()) == before);
        Leave();
        Shop().LeaveModule();
    }
}

// Ending the game: the fade reaches black after 120 frames and only then, once the row
// is confirmed, the scene's exit is asked for with result 5 and back to the title.
TEST_F(ChurchTest, EndingTheGameWaitsForTheFade) {
    WriteFirstSave();
    EnterSlotWindow();
    TapOn(Church().slotWindow, kDecide);
    ShopFrames(2);
    TalkUntil(12);
    Answer(true);
    RunSave();
    ASSERT_EQ(Church().state, 14);
    TalkUntil(20);
    Answer(true);
    ASSERT_EQ(Church().state, 53) << "saved in this visit: no extra question";
    EXPECT_EQ(Church().fadeCounter, 2) << "two frames since the fade began";
    Message().textBox.pageDone = 1;
    Message().textBox.advanced = 1;
    ShopFrames(117);
    EXPECT_EQ(Church().state, 53) << "confirmed, but the fade is not complete";
    EXPECT_EQ(Church().fadeCounter, 119);
    EXPECT_EQ(CBattleEnv::GetInstance()->GetPendingSetMask() & CUIShopModuleChurch::kSceneExitFlag, 0u);
    ShopFrames(2);
    EXPECT_EQ(Church().fadeCounter, 120);
    EXPECT_EQ(Church().state, 54);
    CBattleEnv* env = CBattleEnv::GetInstance();
    EXPECT_NE(env->GetPendingSetMask() & CUIShopModuleChurch::kSceneExitFlag, 0u);
    EXPECT_EQ(env->GetResult(), 5);
    EXPECT_EQ(CUIPlayLog::Get()->backToTitle, 1);
}

// With the church option closed the top menu offers three services and the advice one
// topic; open, four services and two topics. Each topic's pages return to the question.
TEST_F(ChurchTest, TheOptionDecidesTheServicesAndTheAdvice) {
    struct Case {
        bool option;
        std::vector<std::int32_t> services;
        std::uint32_t topics;
        std::int32_t topic;
        std::vector<std::int32_t> pages;
    } cases[] = {{false, {0, 2, 3}, 1, 1, {77, 78}}, {true, {0, 1, 2, 3}, 2, 0, {74, 75, 76}}};
    for (const Case& c : cases) {
        Working().words6232[0] |= CUIShopModuleChurch::kChurchIntroBit | CUIShopModuleChurch::kStoneIntroBit;
        Working().flagWords3388[0] = c.option ? 1u << CUIShopModuleChurch::kChurchOptionFlag : 0u;
        StartCounter(CUICampShop::kChurch);
        TalkUntil(4);
        std::vector<std::int32_t> services;
        for (std::uint32_t i = 0; i < Church().topMenu.list.count; ++i) {
            Church().topMenu.list.cursor = i;
            services.push_back(Church().topMenu.GetCursorValue());
        }
        Church().topMenu.list.cursor = 0;
        EXPECT_EQ(services, c.services);
        CUIShopModuleChurch::OnWindowDecided(&Church(), 3);
        TalkUntil(73);
        EXPECT_EQ(Church().advice.list.count, c.topics);
        Church().advice.result = c.topic;
        Church().advice.resultReady = true;
        std::vector<std::int32_t> pages;
        for (int i = 0; i < 10 && Church().state != 72; ++i) {
            Confirm();
            if (Church().state != 72 && (pages.empty() || pages.back() != Church().state)) pages.push_back(Church().state);
        }
        EXPECT_EQ(pages, c.pages);
        TalkUntil(73);
        Church().advice.result = -1;
        Church().advice.resultReady = true;
        ShopFrames(2);
        EXPECT_EQ(Church().state, 5) << "a cancel leaves the advice";
        Shop().LeaveModule();
    }
}

// The advice page naming the decide and cancel buttons (3789) swaps their icons with the
// option; the page before it never does.
TEST_F(ChurchTest, TheButtonsPageFollowsTheSwappedButtons) {
    for (const std::int32_t swap : {0, 1}) {
        Working().words6232[0] |= CUIShopModuleChurch::kChurchIntroBit | CUIShopModuleChurch::kStoneIntroBit;
        Working().flagWords3388[0] = 1u << CUIShopModuleChurch::kChurchOptionFlag;
        Working().options.SetFlagOption(CGameOptions::kButtonAssignmentByte, swap);
        StartCounter(CUICampShop::kChurch);
        TalkUntil(4);
        CUIShopModuleChurch::OnWindowDecided(&Church(), 3);
        TalkUntil(73);
        // The drawer lays out each page as it is shown.
        ASSERT_NE(CTextDrawer::Create(), nullptr);
        Church().advice.result = 0;
        Church().advice.resultReady = true;
        ShopFrames(2);
        ASSERT_EQ(Church().state, 74);
        EXPECT_EQ(CTextDrawer::Get()->swapPadIcons, 0) << swap;
        TalkUntil(75);
        EXPECT_EQ(CTextDrawer::Get()->swapPadIcons, swap);
        CTextDrawer::Destroy();
        Shop().LeaveModule();
        Message().Reset();
    }
}

// Requested visits skip the entry: kind 0 speaks 3904 and 3800, kind 1 greets with 3802
// and queues nothing, kind 2 greets with 3801; no introduction bit is written.
TEST_F(ChurchTest, RequestedVisitsSpeakTheirLinesOnly) {
    struct Case {
        std::int32_t kind;
        std::vector<std::int32_t> states;
    } cases[] = {{0, {79, 80, 81, 3}}, {1, {82, 83, 84, 85, 3}}, {2, {82, 83, 84, 85, 3}}};
    for (const Case& c : cases) {
        Working().words6232[0] = 0;
        const fixtures::Bytes before = fixtures::SaveImage(Working());
        Shop().StartRequestedChurchVisit(c.kind);
        std::vector<std::int32_t> seen;
        for (int i = 0; i < 40 && Church().IsActive(); ++i) {
            if (Church().state == 3) Message().state = CTalkWindow::kIdle;
            Message().textBox.pageDone = 1;
            Message().textBox.advanced = 1;
            ShopFrame();
            if (Church().state >= 0 && (seen.empty() || seen.back() != Church().state)) seen.push_back(Church().state);
        }
        EXPECT_EQ(seen, c.states) << c.kind;
        EXPECT_EQ(Church().outcome, c.kind == 2 ? 1 : 0);
        EXPECT_EQ(Church().requestedVisit, 0);
        EXPECT_TRUE(fixtures::SaveImage(Working()) == before) << "no introduction was given";
        Shop().LeaveModule();
    }
}

// A visit takes down the shop notice over the keeper; a requested visit leaves it.
TEST_F(ChurchTest, AVisitTakesDownTheKeepersShopNotice) {
    camp->GetPartySlots().keeperFamilyId[CUIShopModuleChurch::kChurchCounter] = 21;
    CCampMarkerLayer& markers = GetCampScreenParts().GetMarkers();
    markers.Reset();
    markers.AddNotice(21, CCampMarkerLayer::kShopNotice);
    ASSERT_GE(markers.GetNoticeKind(21), 0);
    Shop().StartRequestedChurchVisit(1);
    ShopFrames(3);
    EXPECT_GE(markers.GetNoticeKind(21), 0) << "a requested visit";
    Shop().LeaveModule();
    StartCounter(CUICampShop::kChurch);
    ShopFrames(2);
    EXPECT_EQ(markers.GetNoticeKind(21), -1);
    Shop().LeaveModule();
    markers.Reset();
}

// The church introduction comes once per save with the option closed; with it open the
// stone introduction comes once, and later visits announce the highest new stone.
TEST_F(ChurchTest, IntroductionsComeOncePerSave) {
    for (std::int16_t id : {0, 1, 2, 3}) {
        CRecoverStoneFixData stone;
        stone.Reset();
        stone.id = id;
        stone.priceUnit = 10;
        stone.requiredProgress = static_cast<std::int8_t>(id == 3 ? 5 : 0);
        ASSERT_TRUE(fixtures::PutTableRecord<CAllRecoverStoneFixData>(stone));
    }
    Working().words6232[0] = 0;
    std::vector<std::int32_t> entries;
    auto visit = [&] {
        StartCounter(CUICampShop::kChurch);
        ShopFrames(2);
        entries.push_back(Church().state);
        TalkUntil(4);
        Shop().LeaveModule();
    };
    visit();
    visit();
    Working().flagWords3388[0] |= 1u << CUIShopModuleChurch::kChurchOptionFlag;
    visit();
    visit();
    Working().marks10Seen[0] = 0;
    visit();
    EXPECT_EQ(entries, (std::vector<std::int32_t>{89, 0, 92, 0, 99}));
    EXPECT_EQ(Working().words6232[0] & 3u, 3u);
    EXPECT_EQ(Working().marks10Seen[0], 0x7u) << "the stones on sale are known after the announcement";
}

} // namespace shoprig

namespace shoprig {

// The cure-stone service with the option open, stones 0 (100 gold) and 1 (500 gold) on
// sale and known, so no announcement comes first.
class ChurchStoneTest : public ChurchTest {
protected:
    void SetUp() override {
        ChurchTest::SetUp();
        for (std::int16_t id : {0, 1}) {
            CRecoverStoneFixData stone;
            stone.Reset();
            stone.id = id;
            stone.priceUnit = static_cast<std::uint16_t>(id == 0 ? 10 : 50);
            stone.requiredProgress = 0;
            ASSERT_TRUE(fixtures::PutTableRecord<CAllRecoverStoneFixData>(stone));
        }
        CGameSaveData& w = Working();
        w.flagWords3388[0] |= 1u << CUIShopModuleChurch::kChurchOptionFlag;
        w.words6232[0] |= CUIShopModuleChurch::kChurchIntroBit | CUIShopModuleChurch::kStoneIntroBit;
        w.marks10Seen[0] = 0x3FF;
        w.slotCount = 2;
        for (std::int8_t& s : w.slotList) s = -1;
    }
    // From the greeting to the stone action window.
    void EnterStones() {
        StartCounter(CUICampShop::kChurch);
        TalkUntil(4);
        TapOn(Church().topMenu, kDown);
        ShopFrames(8);
        Tap(kDecide);
        TalkUntil(25);
    }
    void Act(std::int32_t entry) {
        Church().stoneAction.result = entry;
        Church().stoneAction.resultReady = true;
        ShopFrames(2);
    }
    // The stone list's report of a decided stone (-1: cancelled).
    void Pick(std::int32_t stone) {
        CUIShopModuleChurch::OnWindowDecided(&Church(), stone);
        ShopFrames(2);
    }
    // Frames until the board's animation has run and the church moved on.
    void RunUntil(std::int32_t state, int limit = 400) {
        for (int i = 0; i < limit && Church().state != state; ++i) {
            Message().textBox.pageDone = 1;
            ShopFrame();
        }
        ASSERT_EQ(Church().state, state);
    }
};

// The top menu and the stone list close on their own decide, and the stone list keeps
// the stone decided, before the church acts on the value.
TEST_F(ChurchStoneTest, TheMenusOwnDecideClosesThemBeforeTheChurchActs) {
    StartCounter(CUICampShop::kChurch);
    TalkUntil(4);
    CMenuChurchTop& top = Church().topMenu;
    EXPECT_FALSE(top.inputDone);
    ASSERT_NE(top.onDecideCallback, nullptr);
    top.onDecideCallback(top.onDecideContext, 2);
    EXPECT_TRUE(top.inputDone);
    EXPECT_EQ(Church().nextState, 55) << "the church's own answer follows";
}

TEST_F(ChurchStoneTest, TheStoneListKeepsTheDecidedStoneAndClosesBeforeTheChurchActs) {
    EnterStones();
    Act(0);
    TalkUntil(27);
    CMenuCureStone& list = Church().stoneList;
    EXPECT_EQ(list.chosenStone, -1);
    ASSERT_NE(list.onDecideCallback, nullptr);
    list.onDecideCallback(list.onDecideContext, 1);
    EXPECT_EQ(list.chosenStone, 1);
    EXPECT_TRUE(list.inputDone);
    EXPECT_EQ(Church().nextState, 29) << "the stone is affordable and a slot is free";
}

// The first purchase of a visit plays music 45 and the set animation, the second only
// sound 44; with the one empty slot filled the church goes back to 24, and a third
// purchase or one short of gold is refused with the block unchanged.
TEST_F(ChurchStoneTest, BuyingTwiceFillsTheShelfAndRefusalsWriteNothing) {
    EnterStones();
    Act(0);
    TalkUntil(27);
    Pick(0);
    TalkUntil(30);
    Answer(true);
    RunUntil(34);
    EXPECT_TRUE(Church().stoneBoard.IsAnimating()) << "the set animation runs";
    EXPECT_TRUE(Church().stoneBoard.backdropShown);
    RunUntil(35);
    EXPECT_EQ(Working().gold, 900u);
    EXPECT_EQ(Working().slotList[0], 0);
    ExpectSaveSound("first stone");
    TalkUntil(27);
    Pick(0);
    TalkUntil(30);
    Answer(true);
    ASSERT_EQ(Church().state, 31);
    Confirm();
    ShopFrame();
    EXPECT_EQ(Church().state, 35) << "no animation for the second stone";
    EXPECT_EQ(Working().gold, 800u);
    EXPECT_EQ(Working().slotList[1], 0);
    Confirm();
    EXPECT_EQ(Church().state, 24) << "every unlocked slot is filled";
    EXPECT_EQ(Church().stoneJingle, 1);

    const fixtures::Bytes before = fixtures::SaveImage(Working());
    TalkUntil(25);
    Act(0);
    TalkUntil(27);
    Pick(0);
    EXPECT_EQ(Church().state, 37) << "no empty unlocked slot";
    EXPECT_TRUE(fixtures::SaveImage(Working()) == before);
    TalkUntil(25);
    Working().slotList[1] = -1;
    Working().gold = 99;
    const fixtures::Bytes poor = fixtures::SaveImage(Working());
    Act(0);
    TalkUntil(27);
    Pick(0);
    EXPECT_EQ(Church().state, 38) << "one gold short";
    EXPECT_EQ(Church().chosenStone, -1);
    TalkUntil(27);
    EXPECT_TRUE(fixtures::SaveImage(Working()) == poor);
    Pick(-1);
    EXPECT_EQ(Church().state, 5);
}

// Taking out: the board's chosen stone leaves its slot, an empty slot is refused, the
// last stone can go, and with none left the take-out is refused at once.
TEST_F(ChurchStoneTest, TakingOutStonesByTheBoard) {
    Working().slotList[0] = 0;
    Working().slotList[1] = 1;
    EnterStones();
    Act(1);
    TalkUntil(41);
    ShopFrames(2);
    Tap(kRight);
    Tap(kDecide);
    ShopFrames(2);
    ASSERT_EQ(Church().state, 43) << "the question about the chosen stone";
    EXPECT_EQ(Church().chosenStone, 1);
    Answer(true);
    RunUntil(46);
    EXPECT_EQ(Working().slotList[0], 0);
    EXPECT_EQ(Working().slotList[1], -1);
    ExpectSaveSound("taken out");
    TalkUntil(41);
    ShopFrames(2);
    Tap(kRight);
    Tap(kDecide);
    ShopFrames(2);
    EXPECT_EQ(Church().chosenStone, -1) << "the empty slot";
    EXPECT_EQ(Working().slotList[0], 0);
    EXPECT_EQ(Church().state, 41) << "back to the board after row 3843";
    TalkUntil(41);
    ShopFrames(2);
    Tap(kDecide);
    ShopFrames(2);
    ASSERT_EQ(Church().state, 43);
    EXPECT_EQ(Church().chosenStone, 0);
    Answer(true);
    RunUntil(46);
    EXPECT_EQ(Working().slotList[0], -1) << "the last stone";
    TalkUntil(41);
    Pick(-1);
    EXPECT_EQ(Church().state, 5) << "the hidden list takes the cancel";
    TalkUntil(4);
    TapOn(Church().topMenu, kDown);
    ShopFrames(8);
    Tap(kDecide);
    TalkUntil(25);
    Act(1);
    EXPECT_EQ(Church().state, 49) << "nothing to take out";
}

} // namespace shoprig

namespace shoprig {

// Family 0 with slots 0 (cost 1) and 6 (cost 5) learned: a reset returns 6 points for
// 6 x 40 gold.
class ChurchResetTest : public ChurchTest {
protected:
    void SetUp() override {
        ChurchTest::SetUp();
        AddSmallSkillTree();
        GameParameterBlocks::Create();
        ASSERT_NE(GameParameterBlocks::GetInstance(), nullptr);
        auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(3));
        ASSERT_NE(block, nullptr);
        block[18] = 40;
        CCharacterRecord& hero = Working().characters[0];
        hero.unlocked[0] = hero.learned[0] = 1u | 1u << 6;
        hero.skillPoints = 0;
        Working().party.Reset();
        ASSERT_TRUE(Working().party.AddToRoster(0));
        ASSERT_TRUE(Working().party.AddMember(0));
    }
    void TearDown() override {
        GameParameterBlocks::Destroy();
        DestroySmallSkillTree();
        ChurchTest::TearDown();
    }
    // From the greeting to the character select (the option closed: the reset is the
    // second service).
    void EnterSelect() {
        StartCounter(CUICampShop::kChurch);
        TalkUntil(4);
        TapOn(Church().topMenu, kDown);
        ShopFrames(8);
        Tap(kDecide);
        TalkUntil(57);
        ShopFrames(2);
        TapOn(Church().characterSelect, kDecide);
        ShopFrames(2);
    }
};

// Exactly the price: the skills are forgotten, the points come back through the board's
// drawing and the gold is paid; one gold short nothing changes.
TEST_F(ChurchResetTest, TheResetCostsPointsTimesThePricePerPoint) {
    Working().gold = 240;
    EnterSelect();
    ASSERT_EQ(Church().state, 59) << "the price question";
    EXPECT_EQ(Church().skillPoints, 6);
    EXPECT_EQ(Church().ResetPrice(), 240);
    Answer(true);
    for (int i = 0; i < 1200 && Church().state != 64; ++i) {
        Message().textBox.pageDone = 1;
        ShopFrame();
    }
    ASSERT_EQ(Church().state, 64);
    EXPECT_EQ(Working().gold, 0u);
    EXPECT_EQ(Working().characters[0].learned[0], 0u);
    EXPECT_EQ(Working().characters[0].skillPoints, 6) << "the refund ran through the board's drawing";
    ExpectSaveSound("reset");
    TalkUntil(57);
    Shop().LeaveModule();

    CCharacterRecord& hero = Working().characters[0];
    hero.unlocked[0] = hero.learned[0] = 1u | 1u << 6;
    hero.skillPoints = 0;
    Working().gold = 239;
    EnterSelect();
    ASSERT_EQ(Church().state, 59);
    // Showing the board unlocks what its learned skills opened; the refusal writes nothing.
    const fixtures::Bytes before = fixtures::SaveImage(Working());
    Answer(true);
    EXPECT_EQ(Church().state, 68) << "one gold short";
    TalkUntil(71);
    EXPECT_TRUE(fixtures::SaveImage(Working()) == before);
    EXPECT_EQ(Working().characters[0].learned[0], 1u | 1u << 6);
}

// Church's skill reset price in 64 bits: 10,000 points at 999,999 gold a point.
TEST_F(ChurchResetTest, ThePriceDoesNotWrap) {
    auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(3));
    block[18] = 999999;
    Church().skillPoints = 10000;
    EXPECT_EQ(Church().ResetPrice(), 9999990000ll);
    Working().gold = 999999;
    Church().state = 59;
    Church().OnYesNoDecided(true);
    EXPECT_EQ(Church().nextState, 68);
}

} // namespace shoprig

namespace shoprig {

// Random keys and confirms over many visits: the block stays valid and within its
// ranges whatever the church was asked.
TEST_F(ChurchStoneTest, RandomPlayKeepsTheSaveSound) {
    // No save image is loaded, so each save fails at once and the play does not hang on
    // the worker's timing: the same keys reach the same states every run.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    static constexpr std::uint8_t kKeys[] = {kUp, kDown, kLeft, kRight, kDecide, kCancel, kNoKey};
    int visits = 0;
    std::set<std::int32_t> states;
    for (int frame = 0; frame < 20000; ++frame) {
        // A finished visit, or the end of the game, which stops the camp: a fresh visit.
        if (!Church().IsActive() || Church().state == 54) {
            Shop().LeaveModule();
            StartCounter(CUICampShop::kChurch);
            ++visits;
        }
        if (next(4) == 0) Message().textBox.pageDone = 1;
        if (next(6) == 0) Message().textBox.advanced = 1;
        if (Church().state == 3 && next(3) == 0) Message().state = CTalkWindow::kIdle;
        if (next(40) == 0 && Church().state == 27) CUIShopModuleChurch::OnWindowDecided(&Church(), static_cast<std::int32_t>(next(12)) - 1);
        if (next(30) == 0) Shop().ForwardYesNoDecided(&Shop(), next(2) == 0);
        if (next(25) == 0 && (Church().state == 25 || Church().state == 73)) {
            CUIShopOperateWnd& w = Church().state == 25 ? Church().stoneAction : Church().advice;
            w.result = static_cast<std::int32_t>(next(3)) - 1;
            w.resultReady = true;
        }
        const std::uint8_t key = kKeys[next(sizeof kKeys)];
        Run({{key, 1}});
        states.insert(Church().state);
        ASSERT_LE(Working().gold, CGameSaveData::kMaxGold);
        for (std::int32_t i = 0; i < 9; ++i) ASSERT_TRUE(Working().slotList[i] == -1 || (Working().slotList[i] >= 0 && Working().slotList[i] <= 9));
    }
    EXPECT_GT(visits, 1);
    EXPECT_GE(states.size(), 50u) << "the play reached the services: " << ::testing::PrintToString(states);
    EXPECT_TRUE(Working().IsValid());
    EXPECT_TRUE(fixtures::SaveRoundTrips(Working()));
}

} // namespace shoprig

namespace shoprig {

// On the generated English rows every line the keeper speaks in a visit says something
// under the keeper's name, and the top menu's entries and help lines are labelled: the
// introduction of a first visit, the greeting and the menu, whose help line wraps in a
// box of the window's width.
TEST_F(ChurchTest, TheKeepersLinesAndTheMenuReadGeneratedRows) {
    GameTextSet().Load(kLanguageEnglish, LoadGeneratedTextContainer);
    ASSERT_TRUE(GameTextSet().IsLoaded());
    CTextDrawer::Create();
    Working().words6232[0] = 0;
    std::set<std::int32_t> silent;
    std::set<std::int32_t> spoken;
    auto talkUntil = [&](std::int32_t state) {
        // Real lines take their time to be revealed.
        for (int i = 0; i < 400 && Church().state != state; ++i) {
            const std::int32_t now = Church().state;
            if (now != 4 && Message().state != CTalkWindow::kIdle && spoken.insert(now).second) {
                const std::uint32_t glyphs = Message().textBox.glyphCount[0] + Message().textBox.glyphCount[1];
                const char* name = Message().speakerName;
                if (glyphs == 0 || name == nullptr || name[0] == '\0') silent.insert(now);
            }
            Confirm();
        }
        ASSERT_EQ(Church().state, state);
    };
    StartCounter(CUICampShop::kChurch);
    talkUntil(4);
    for (std::uint32_t i = 0; i < Church().topMenu.list.count; ++i) {
        Church().topMenu.list.cursor = i;
        const MenuValueRecord* item = Church().topMenu.GetCursorData();
        EXPECT_STRNE(Church().topMenu.GetItemText(item), "") << "entry " << i;
        EXPECT_STRNE(Church().topMenu.GetHelpText(item), "") << "entry " << i;
    }
    Church().topMenu.list.cursor = 0;
    // The help line's box lies under the rows inside the menu's window, as wide as it.
    const CMenuChurchTop& top = Church().topMenu;
    const ListHelpBoard& help = top.helpBoard;
    EXPECT_GE(help.size[0], top.list.frameWidth - 64.0f);
    EXPECT_GE(help.textMaxLines, 2u);
    EXPECT_LE(help.position[0] + help.offset[0] + help.size[0], top.list.frameX + top.list.frameWidth);
    EXPECT_LE(help.position[1] + help.offset[1] + help.size[1], top.list.frameY + top.list.frameHeight);
    EXPECT_TRUE(silent.empty()) << "a line without text or name, first in state " << *silent.begin();
    EXPECT_EQ(spoken, (std::set<std::int32_t>{89, 90, 91, 0}));
    Shop().LeaveModule();
    CTextDrawer::Destroy();
    GameTextSet().Unload();
}

} // namespace shoprig
