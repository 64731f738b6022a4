// The game flows that start full-screen movies: the ending with its clear trophy, the
// event-script movie command and the scene's queue of movies it could not play.
#include "game/app/EndingFrame.h"
#include "game/app/OpeningFrames.h"
#include "game/app/movie/MovieCallers.h"
#include "game/app/movie/MovieSoundCues.h"
#include "game/data/SaveDataManager.h"
#include "game/data/BattleFixData.h"
#include "game/main/SaveDataJob.h"
#include "game/main/TrophyManager.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "source/system/LogFile.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tools/fixtures/StoredRecords.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "tests/game/app/movie/MovieFixture.h"

#include <gtest/gtest.h>

namespace {

int g_clearCheckerRuns = 0;
void CallersClearChecker(CTrophyManager&) { ++g_clearCheckerRuns; }
bool CallersSlotActive() {
    const CSaveDataManager* saves = CSaveDataManager::GetInstance();
    return saves && saves->GetCurrentSlot() == 0;
}

class MovieCallersTest : public MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        SetFrameStep(1);
        for (TrophyChecker& c : checkers) c = nullptr;
        checkers[0] = CallersClearChecker;
        world = {checkers, CallersSlotActive, nullptr};
        SetTrophyWorld(&world);
        CTrophyManager::Create();
        CSaveDataManager::Create();
        CSaveDataManager::GetInstance()->LoadSlot(0, false);
        g_clearCheckerRuns = 0;
        GetSceneMovieRequests().Clear();
    }
    void TearDown() override {
        GetSceneMovieRequests().Clear();
        CSaveDataManager::Destroy();
        CTrophyManager::Destroy();
        SetTrophyWorld(nullptr);
        MovieFixture::TearDown();
    }

    TrophyChecker checkers[CTrophyManager::kTrophyCount];
    TrophyWorld world{};
};

// The clear trophy's checker runs right after the ending movie, whether it played,
// could not be set up (no caption text here) or has no file; the movie counts as seen
// only when its file was there.
TEST_F(MovieCallersTest, TheEndingMovieRequestsTheClearTrophyAtOnce) {
    EXPECT_FALSE(PlayCreditsMovie()) << "no file: nothing played, nothing skipped";
    EXPECT_EQ(g_clearCheckerRuns, 1);
    EXPECT_FALSE(IsMovieSeen(42));
    EXPECT_FALSE(CTrophyManager::GetInstance()->IsRequested(0)) << "flushed, not left for the next step";
    PutMovie("Low", "m042.dat", ShortPlan(3, false));
    PlayCreditsMovie();
    EXPECT_EQ(g_clearCheckerRuns, 2);
    EXPECT_TRUE(IsMovieSeen(42));
}

// The ending frame plays the movie, leaves the screen black and finishes with state 1.
TEST_F(MovieCallersTest, TheEndingFrameEndsBlackAfterTheMovie) {
    CPrimDrawList::Create();
    CScreenFade* fade = CScreenFade::Create();
    PutMovie("Low", "m042.dat", ShortPlan(3, false));
    EXPECT_EQ(RunEndingFrame(), CFrame::kFinished);
    EXPECT_EQ(g_clearCheckerRuns, 1);
    EXPECT_TRUE(IsMovieSeen(42));
    EXPECT_EQ(fade->GetPresetA(), CScreenFade::kBlackPreset);
    EXPECT_EQ((fade->IsActiveA() ? fade->AlphaA() / 255.0f : 0.0f), 1.0f);
    CScreenFade::Destroy();
    CPrimDrawList::Destroy();
}

// Without saving (no save job here) the ending starts no save and shows no loading
// display, yet the play log gets the next main scenario; a missing movie is named.
TEST_F(MovieCallersTest, TheEndingHandsTheNextScenarioOnEvenWithoutASave) {
    CPrimDrawList::Create();
    CUIPlayLog* log = CUIPlayLog::Create();
    CBtlSnFixData side, main;
    side.Reset();
    side.id = 54;
    side.type = 1;
    main.Reset();
    main.id = 55;
    main.type = 0; // a main scenario; any other value is a side one
    CAllBtlSnFixData::Create();
    for (const CBtlSnFixData& r : {side, main})
        ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(r), true));
    CGameSaveData* data = CSaveDataManager::GetInstance()->GetCurrent();
    ASSERT_NE(data, nullptr);
    data->SetScenarioState(54, 1);
    data->SetScenarioState(55, 1);
    std::FILE* captured = std::tmpfile();
    AttachLogStream(captured);
    CEndingFrame frame;
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
    EXPECT_FALSE(frame.StartedSave());
    EXPECT_EQ(frame.GetNextScenario(), 55);
    EXPECT_EQ(log->nextBattleId, 55);
    EXPECT_EQ(CUILoadingDisp::Get(), nullptr) << "the display lives only as long as the frame";
    EXPECT_NE(ReadCapturedLog(captured).find("Ending : movie 42 is missing"), std::string::npos);
    ResetLogFileForNewRun();
    std::fclose(captured);
    CAllBtlSnFixData::Destroy();
    CUIPlayLog::Destroy();
    CPrimDrawList::Destroy();
}

// With saving enabled and the option on, the ending stores the next scenario in the
// game data, copies it into slot 10 and starts a save; one that fails (no save image
// is loaded here) is logged as failed, never as done.
TEST_F(MovieCallersTest, TheAutomaticSaveKeepsTheNextScenarioAndLogsAFailure) {
    CPrimDrawList::Create();
    CUIPlayLog::Create();
    CSaveDataJob::Create();
    ASSERT_NE(CSaveDataJob::Get(), nullptr);
    CSaveDataJob::SetSavingEnabled(true);
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    saves->GetOptionSettings()->SetFlagOption(kAutoSaveOptionByte, 0);
    EXPECT_TRUE(IsAutoSaveOn());
    std::FILE* captured = std::tmpfile();
    AttachLogStream(captured);
    CEndingFrame frame;
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
    EXPECT_TRUE(frame.StartedSave());
    // No scenario table: nothing is next, and that is what the slot keeps.
    EXPECT_EQ(saves->GetBlock(CSaveDataManager::kExtraSlot).currentScenario, 0xFFFFFFFFu);
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, -1);
    const std::string log = ReadCapturedLog(captured);
    EXPECT_NE(log.find("Ending : the automatic save failed"), std::string::npos) << log;
    // The option off (any value above 0 counts as off) leaves the save out.
    saves->GetOptionSettings()->SetFlagOption(kAutoSaveOptionByte, 1);
    EXPECT_FALSE(IsAutoSaveOn());
    ResetLogFileForNewRun();
    std::fclose(captured);
    CSaveDataJob::Destroy();
    CUIPlayLog::Destroy();
    CPrimDrawList::Destroy();
}

// The opening's sequence: pictures (none here: the frame ends at once), movie 1, and
// movie 2 after the fade frame only once a slot has seen it.
TEST_F(MovieCallersTest, TheOpeningPlaysItsSecondMovieOnlyAfterASlotSawIt) {
    StartDevice();
    CPrimDrawList::Create();
    PutMovie("Low", "m001.dat", ShortPlan(3, false));
    PutMovie("Low", "m002_WEST.dat", ShortPlan(3, false));
    std::FILE* captured = std::tmpfile();
    AttachLogStream(captured);
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    for (std::uint32_t slot = 0; slot < CSaveDataManager::kSlots; ++slot) saves->GetBlock(slot).playRecord.flagWords[0] &= ~4u;
    RunOpeningSequence();
    std::string log = ReadCapturedLog(captured);
    EXPECT_NE(log.find("Movie 1 played to its end"), std::string::npos) << log;
    EXPECT_EQ(log.find("Movie 2 "), std::string::npos) << "no slot has seen movie 2";
    EXPECT_NE(log.find("Opening : picture file 148 could not be loaded"), std::string::npos);
    saves->GetBlock(3).playRecord.flagWords[0] |= 4u;
    RunOpeningSequence();
    log = ReadCapturedLog(captured);
    EXPECT_NE(log.find("Movie 2 played to its end"), std::string::npos) << log;
    ResetLogFileForNewRun();
    std::fclose(captured);
    CPrimDrawList::Destroy();
}

// The event command plays at once unless the scene is busy; then the movie waits in
// the scene's queue, and a full queue drops it.
TEST_F(MovieCallersTest, EventMoviesPlayAtOnceOrWaitForTheScene) {
    PutMovie("Low", "m007.dat", ShortPlan(3, false));
    RunEventMovieCommand(7, false);
    EXPECT_TRUE(IsMovieSeen(7));
    EXPECT_EQ(GetSceneMovieRequests().GetCount(), 0u);
    for (std::uint32_t i = 0; i < CMovieRequestQueue::kCapacity + 1; ++i) RunEventMovieCommand(8, true);
    EXPECT_EQ(GetSceneMovieRequests().GetCount(), CMovieRequestQueue::kCapacity);
    EXPECT_FALSE(IsMovieSeen(8)) << "not played yet";
}

} // namespace
