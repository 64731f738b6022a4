// The game flows that start full-screen movies: the ending with its clear trophy, the
// event-script movie command and the scene's queue of movies it could not play.
#include "game/app/EndingFrame.h"
#include "game/app/movie/MovieCallers.h"
#include "game/app/movie/MovieSoundCues.h"
#include "game/data/SaveDataManager.h"
#include "game/data/BattleFixData.h"
#include "game/main/TrophyManager.h"
#include "game/ui/UIPlayLog.h"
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
