// The battle end controller: a main scenario's straight wait, a side scenario's
// tallies, its automatic save and the main-or-side choice, over a scenario table of
// the test's own (10 main; 20, 21 side), the real save manager and, where a save
// really runs, the save-data job writing into a scratch save folder.
#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "platform/Thread.h"
#include "source/system/WorkerThreadMgr.h"
#include "tests/game/ui/SettingsFixture.h"
#include "tests/source/system/SaveFolderFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <chrono>

namespace {

bool WriteEndCtrlImage(std::uint8_t* buffer, std::uint32_t size) {
    return CSaveDataManager::GetInstance()->WriteSaveImage(buffer, size);
}
bool ReadEndCtrlImage(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode) {
    return CSaveDataManager::GetInstance()->ReadSaveImage(buffer, size, mode);
}
// The job is given the address of this table, so it has static storage and outlives every fixture
// that installs it.
const SaveImageHooks kEndCtrlImageHooks{WriteEndCtrlImage, ReadEndCtrlImage};

// Clears the record before setting the two fields the tests rely on. A side of 0 makes a main
// scenario, 1 a side scenario.
CBtlSnFixData EndCtrlScenario(std::int16_t id, std::uint8_t side) {
    CBtlSnFixData r;
    r.Reset();
    r.id = id;
    r.type = side;
    return r;
}

// Both bases have their own set-up and tear-down, which this class calls by hand. The test's own
// objects are built after the bases' and removed before them.
class BattleEndCtrlTest : public SettingsFixture, public SaveFolderFixture {
protected:
    static constexpr std::int32_t kMain = 10, kSideA = 20, kSideB = 21;

    void SetUp() override {
        SettingsFixture::SetUp();
        SetUpSaveFolder();
        Plug(1);
        // These three records are the whole scenario choice the tests work with. The table is
        // global, so TearDown destroys it.
        for (const CBtlSnFixData& r : {EndCtrlScenario(kMain, 0), EndCtrlScenario(kSideA, 1), EndCtrlScenario(kSideB, 1)})
            ASSERT_TRUE(fixtures::PutTableRecord<CAllBtlSnFixData>(r));
        saves = CSaveDataManager::GetInstance();
        saves->Reset();
        ASSERT_TRUE(saves->LoadSlot(0, true));
        // A party of two.
        Working().party.positions[0] = 0;
        // Only these two positions are filled in; the tally test counts on positions 2 and 3 being
        // empty after the reset and load.
        Working().party.positions[1] = 3;
        // The global instance points into this fixture, so TearDown has to clear it before the
        // fixture object goes away.
        CBattleEnv::SetInstance(&env);
        ctrl = CUIBattleEndCtrl::Instance();
        ASSERT_NE(ctrl, nullptr);
    }
    void TearDown() override {
        // The controller goes first, while the environment and the save job it works with still
        // exist.
        CUIBattleEndCtrl::Destroy();
        if (jobMade) {
            // Worker threads stop before the job is destroyed, so none can still be running in it.
            // The hooks are removed last, when nothing is left to call them.
            ShutdownWorkerThreadMgr();
            CSaveDataJob::Destroy();
            SetSaveImageHooks(nullptr);
        }
        CBattleEnv::SetInstance(nullptr);
        CAllBtlSnFixData::Destroy();
        // Leaves pad 1 with no button held, so a press cannot carry over into the next test.
        plat::InputPadChanged(1, Pad());
        TearDownSaveFolder();
        SettingsFixture::TearDown();
    }

    CGameSaveData& Working() { return saves->GetWorking(); }
    void Play(std::int32_t scenario, bool side) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        setup.scenarioId = scenario;
        setup.scenarioWord30 = side ? 1 : 0;
        env.SetScenarioSetupUnchecked(setup);
    }
    // The screen's step with the head-up display's step of the controller.
    void EndFrame() {
        Tick();
        ctrl->Update();
    }
    void EndFrames(int n) {
        for (int i = 0; i < n; ++i) EndFrame();
    }
    // Looks at the state before each frame, so it runs no frame at all when the state is already
    // reached. Returns false when the limit runs out first.
    bool FramesUntil(std::int32_t state, int limit = 60) {
        for (int i = 0; i < limit && ctrl->GetState() != state; ++i) EndFrame();
        return ctrl->GetState() == state;
    }
    // The save-data job over the scratch folder with a first whole write done, as the
    // title screen leaves it; the automatic save option on.
    void MakeSaveJob() {
        // The hooks must be in place before the write starts, since they produce the image. That
        // first write matters: without it the job refuses later save requests, which the failure
        // test uses on purpose.
        SetSaveImageHooks(&kEndCtrlImageHooks);
        CSaveDataJob::Create();
        ASSERT_TRUE(CreateWorkerThreadMgr());
        jobMade = true;
        CSaveDataJob::Start(CSaveDataJob::kWrite);
        WaitForSaveJob();
        ASSERT_TRUE(CSaveDataJob::IsLoaded());
    }
    // Gives up after 20 seconds without reporting a failure itself, so a stuck job does not hang
    // the run; the checks after the call have to notice it.
    static void WaitForSaveJob() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (CSaveDataJob::IsBusy() && std::chrono::steady_clock::now() < deadline) plat::YieldThread();
    }
    // The stored byte is inverted: 0 means automatic saving is on, 1 means off.
    void SetAutoSave(bool on) { saves->GetOptionSettings()->SetFlagOption(kAutoSaveOptionByte, on ? 0 : 1); }
    // Brings the controller to the choice with one main and one side scenario open. The scenario
    // played, kSideA in the callers, is not opened here, so the side row can only be kSideB.
    void Open(std::int32_t scenario, bool side) {
        Play(scenario, side);
        Working().SetScenarioState(kMain, 1);
        Working().SetScenarioState(kSideB, 1);
        ctrl->Reset();
        ctrl->Start(CBattleEndRecord{});
        ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kWaitingForScene));
        // The controller stays in kWaitingForScene until this request, and the next update acts on
        // it.
        ctrl->RequestNext();
        EndFrame();
        ASSERT_EQ(ctrl->GetState(), CUIBattleEndCtrl::kSavingAndChoosing);
    }

    CBattleEnv env;
    CSaveDataManager* saves = nullptr;
    CUIBattleEndCtrl* ctrl = nullptr;
    bool jobMade = false;
};

TEST_F(BattleEndCtrlTest, AMainScenarioWaitsForTheSceneAndFinishesWithoutSavingOrChoosing) {
    // Saving is made fully possible and a side scenario is opened, so the missing save and window
    // below can only come from the scenario being a main one.
    MakeSaveJob();
    SetAutoSave(true);
    Play(kMain, false);
    Working().SetScenarioState(kSideB, 1);
    // 77 is no id in the test's table, so it survives only if nothing writes the slot.
    saves->GetBlock(CSaveDataManager::kExtraSlot).currentScenario = 77;
    ctrl->Reset();
    // Slot tallies already include the bonus, the last number: 5 + 1 = 6. A main scenario never
    // counts them down.
    ctrl->Start(CBattleEndRecord{{0, 5, 5, 5, 5, 3, 1}});
    EXPECT_FALSE(ctrl->IsWaiting()) << "the change takes effect at the next update";
    EndFrame();
    EXPECT_EQ(ctrl->GetState(), CUIBattleEndCtrl::kWaitingForScene) << "no tally states";
    EXPECT_EQ(ctrl->GetSlotTally(0), 6) << "tallies left as handed over";
    EXPECT_TRUE(ctrl->IsWaiting());
    EndFrames(5);
    EXPECT_FALSE(ctrl->IsDone());
    ctrl->RequestNext();
    ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kDone));
    EndFrame();
    EXPECT_TRUE(ctrl->IsDone());
    EXPECT_FALSE(ctrl->ChoiceWindow().IsRegistered());
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, -1) << "the story picks its own next scenario";
    EXPECT_EQ(saves->GetBlock(CSaveDataManager::kExtraSlot).currentScenario, 77u) << "nothing saved";
    ctrl->Stop();
    ctrl->Close();
    EXPECT_TRUE(ctrl->IsDone()) << "a stopped controller is done";
}

TEST_F(BattleEndCtrlTest, ASideScenarioFinishesTheTalliesOfTheSeatedSlots) {
    Play(kSideA, true);
    // Base 3, slots 5 0 7 9, added 2, bonus 1.
    ctrl->Reset();
    // Each slot gets the bonus: 5 + 1 = 6, 0 + 1 = 1, 7 + 1 = 8, 9 + 1 = 10. The pending count is
    // base plus added, 3 + 2 = 5.
    ctrl->Start(CBattleEndRecord{{3, 5, 0, 7, 9, 2, 1}});
    EXPECT_EQ(ctrl->GetSlotTally(0), 6);
    EXPECT_EQ(ctrl->GetSlotTally(1), 1);
    EXPECT_EQ(ctrl->GetPendingCount(), 5);
    EndFrame();
    EXPECT_EQ(ctrl->GetState(), CUIBattleEndCtrl::kSlotTallies);
    // The first update only enters the tally state. The second empties both seated slots at once
    // and moves on to the count, while the unseated slots keep 8 and 10; the third clears the
    // pending 5.
    EndFrame();
    // The party of two sits in slots 0 and 1.
    EXPECT_EQ(ctrl->GetSlotTally(0), 0);
    EXPECT_EQ(ctrl->GetSlotTally(1), 0);
    EXPECT_EQ(ctrl->GetSlotTally(2), 8);
    EXPECT_EQ(ctrl->GetSlotTally(3), 10);
    EXPECT_EQ(ctrl->GetState(), CUIBattleEndCtrl::kCount);
    EndFrame();
    EXPECT_EQ(ctrl->GetPendingCount(), 0);
    ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kWaitingForScene, 3));
    EXPECT_TRUE(ctrl->IsWaiting());
}

TEST_F(BattleEndCtrlTest, WithAMainAndASideScenarioThePlayerChoosesByPadOrKeyboard) {
    struct Case {
        const char* name;
        bool keyboard;
        bool down; // row 1 (main) lies below row 0 (side)
        std::int32_t next;
    } const cases[] = {
        {"pad, row 0", false, false, kSideB},
        {"pad, row 1", false, true, kMain},
        {"keyboard, row 0", true, false, kSideB},
        {"keyboard, row 1", true, true, kMain},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the id checked at the end comes from this case's pick and not
        // from the one before.
        CUIPlayLog::Get()->nextBattleId = -1;
        Open(kSideA, true);
        CUIShopOperateWnd& choice = ctrl->ChoiceWindow();
        ASSERT_TRUE(choice.IsRegistered()) << c.name;
        EXPECT_TRUE(choice.HasInputFocus()) << c.name;
        EXPECT_EQ(choice.kind, 8) << c.name;
        EXPECT_EQ(choice.position[0], 384.0f) << c.name;
        EXPECT_EQ(choice.list.count, 2u) << c.name;
        EXPECT_EQ(choice.height, 128.0f) << "two rows: " << c.name;
        // Lets the window finish being busy before any input is sent, for at most 30 frames.
        for (int i = 0; i < 30 && choice.IsBusy(); ++i) EndFrame();
        if (c.down) {
            if (c.keyboard) Tap(kDown);
            else {
                // Press and release each get a frame of their own, so the later confirming button
                // arrives as a separate press.
                plat::InputPadChanged(1, Pad(plat::kPadDown));
                EndFrame();
                plat::InputPadChanged(1, Pad());
                EndFrame();
            }
        }
        // Moving the cursor alone must not pick anything: ten frames on, the controller still
        // waits.
        EndFrames(10);
        EXPECT_EQ(ctrl->GetState(), CUIBattleEndCtrl::kSavingAndChoosing) << "waits for the choice: " << c.name;
        if (c.keyboard) Tap(kReturn);
        else {
            plat::InputPadChanged(1, Pad(plat::kPadB));
            EndFrame();
            plat::InputPadChanged(1, Pad());
            EndFrame();
        }
        EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, c.next) << c.name;
        EXPECT_FALSE(choice.IsRegistered()) << c.name;
        EXPECT_FALSE(choice.HasInputFocus()) << c.name;
        ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kDone)) << c.name;
        EndFrame();
        EXPECT_TRUE(ctrl->IsDone()) << c.name;
        // Closes this round so the next case can open the controller again from the start.
        ctrl->Stop();
        ctrl->Close();
    }
}

// The window closed while the choice waits: the controller finishes with no pick, so
// the battle scene waiting for it lets the frame end.
TEST_F(BattleEndCtrlTest, QuittingAtTheChoiceFinishesWithoutAPick) {
    CUIPlayLog::Get()->nextBattleId = -1;
    Open(kSideA, true);
    CUIShopOperateWnd& choice = ctrl->ChoiceWindow();
    ASSERT_TRUE(choice.IsRegistered());
    EndFrames(10);
    ASSERT_EQ(ctrl->GetState(), CUIBattleEndCtrl::kSavingAndChoosing) << "waits for the choice";
    CMain::Instance()->SetQuitFlag(1);
    // The result is kept and asserted only after the quit flag is put back. A failed assertion
    // leaves the test at once, and the flag belongs to a global object that later tests share.
    const bool done = FramesUntil(CUIBattleEndCtrl::kDone);
    EndFrame();
    CMain::Instance()->SetQuitFlag(0);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ctrl->IsDone());
    EXPECT_FALSE(choice.HasInputFocus());
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, -1) << "nothing picked";
    ctrl->Stop();
    ctrl->Close();
}

TEST_F(BattleEndCtrlTest, OnlyOneScenarioWaitingBecomesTheNextWithoutAWindow) {
    struct Case {
        const char* name;
        bool mainOpen, sideOpen;
        std::int32_t next;
    } const cases[] = {
        {"only the main scenario", true, false, kMain},
        {"only a side scenario", false, true, kSideB},
        {"neither", false, false, -1},
    };
    for (const Case& c : cases) {
        Play(kSideA, true);
        // Both states are written in every case because the working save data carries over from
        // one case to the next.
        Working().SetScenarioState(kMain, c.mainOpen ? 1 : 0);
        Working().SetScenarioState(kSideB, c.sideOpen ? 1 : 0);
        // 55 is neither a table id nor -1, so the case with nothing open proves that the
        // controller writes -1 itself rather than leaving the old value.
        CUIPlayLog::Get()->nextBattleId = 55;
        ctrl->Reset();
        ctrl->Start(CBattleEndRecord{});
        ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kWaitingForScene)) << c.name;
        ctrl->RequestNext();
        EndFrame();
        EXPECT_FALSE(ctrl->ChoiceWindow().IsRegistered()) << c.name;
        EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, c.next) << c.name;
        ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kDone, 3)) << c.name;
    }
}

// The automatic save: on (the extra slot holds the scenario the story goes on with
// and a save runs), off, and saving disabled; a save that fails is logged and the
// flow goes on.
TEST_F(BattleEndCtrlTest, TheAutomaticSaveStoresTheChosenScenarioOnlyWhenSavingIsOn) {
    MakeSaveJob();
    struct Case {
        const char* name;
        bool autoSave, enabled;
        bool mainOpen, sideOpen;
        // 77 doubles as the mark for no save: the slot keeps its preset value, and the checks
        // below use it to tell whether a save was expected.
        std::uint32_t saved; // slot 10's current scenario
    } const cases[] = {
        {"on, a main scenario waits", true, true, true, false, kMain},
        {"on, only a side scenario", true, true, false, true, kSideB},
        {"on, nothing waits: the scenario played", true, true, false, false, kSideA},
        {"off", false, true, true, false, 77},
        {"saving disabled", true, false, true, false, 77},
    };
    for (const Case& c : cases) {
        SetAutoSave(c.autoSave);
        CSaveDataJob::SetSavingEnabled(c.enabled);
        saves->GetBlock(CSaveDataManager::kExtraSlot).currentScenario = 77;
        Play(kSideA, true);
        Working().SetScenarioState(kMain, c.mainOpen ? 1 : 0);
        Working().SetScenarioState(kSideB, c.sideOpen ? 1 : 0);
        ctrl->Reset();
        ctrl->Start(CBattleEndRecord{});
        ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kWaitingForScene)) << c.name;
        ctrl->RequestNext();
        EndFrame();
        // Asked in the very frame that starts the save, before a further update can move the
        // controller on. The slot must already hold the new scenario by then.
        EXPECT_EQ(ctrl->IsSaving(), c.saved != 77) << c.name;
        EXPECT_EQ(saves->GetBlock(CSaveDataManager::kExtraSlot).currentScenario, c.saved) << c.name;
        // The write runs on a worker thread, so the test waits for it in real time first; the
        // frames after it let the controller see the result and finish.
        WaitForSaveJob();
        ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kDone)) << c.name;
        // Without a save in this case the request's result says nothing about it, so it is checked
        // only where one ran.
        if (c.saved != 77) {
            EXPECT_EQ(CSaveRequest::Instance()->GetResult(), CSaveRequest::kSucceeded) << c.name;
        }
    }
    // The switch is static and the last case turned it off, so it is turned on again for later
    // tests.
    CSaveDataJob::SetSavingEnabled(true);
    EXPECT_EQ(LogText().find("automatic save failed"), std::string::npos);
}

TEST_F(BattleEndCtrlTest, AFailedAutomaticSaveIsLoggedAndTheStoryGoesOn) {
    // A job that never wrote a save image refuses the request at once.
    SetSaveImageHooks(&kEndCtrlImageHooks);
    // Set up by hand instead of through MakeSaveJob, whose first write would make the request
    // succeed.
    CSaveDataJob::Create();
    ASSERT_TRUE(CreateWorkerThreadMgr());
    jobMade = true;
    SetAutoSave(true);
    // Confirms the option is really on, so the failure below comes from the job and not from a
    // save that was never asked for.
    ASSERT_TRUE(IsAutoSaveOn());
    Play(kSideA, true);
    Working().SetScenarioState(kMain, 1);
    ctrl->Reset();
    ctrl->Start(CBattleEndRecord{});
    ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kWaitingForScene));
    ctrl->RequestNext();
    ASSERT_TRUE(FramesUntil(CUIBattleEndCtrl::kDone));
    EXPECT_EQ(CSaveRequest::Instance()->GetResult(), CSaveRequest::kFailed);
    EXPECT_NE(LogText().find("Battle End : the automatic save failed (result 2); the story goes on unsaved"),
              std::string::npos);
    // The next scenario is set even though the save failed.
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, kMain);
}

} // namespace
