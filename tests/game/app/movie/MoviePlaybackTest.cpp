#include "game/app/movie/FullScreenMovie.h"
#include "game/app/movie/MoviePaths.h"
#include "game/app/movie/MovieRenderer.h"
#include "game/app/movie/MovieStream.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/movie/MovieGraph.h"
#include "game/app/movie/MovieCallers.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/StaffrollCtrl.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/TextDrawer.h"
#include "source/system/FrameLimiter.h"
#include "source/system/PadManager.h"
#include "tests/game/app/movie/MovieFixture.h"
#include "tests/game/ui/RunningScreenPad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

class MoviePathTest : public MovieFixture {};

TEST_F(MoviePathTest, NamesFollowNumberLanguageAndResolution) {
    struct Case {
        std::uint32_t number, language, resolution;
        const char* path; // null: refused
    };
    const Case cases[] = {
        {2, 4, 3, "./mdat/Low/m002_KOR.dat"},  {2, 6, 3, "./mdat/Low/m002_TWN.dat"},
        {2, 1, 4, "./mdat/High/m002_WEST.dat"}, {3, 4, 3, "./mdat/Low/m003.dat"},
        {53, 0, 3, "./mdat/Low/.dat"},          {72, 4, 3, "./mdat/Low/m002_KOR.dat"},
        {139, 0, 5, "./mdat/High/.dat"},        {122, 0, 3, "./mdat/Low/m052.dat"},
        {140, 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        SetTextLanguage(c.language);
        GameSettings().Set(SettingId::Resolution, c.resolution);
        char path[260] = "untouched";
        const bool built = BuildMoviePath(c.number, path, sizeof path);
        EXPECT_EQ(built, c.path != nullptr) << c.number;
        if (c.path) {
            EXPECT_STREQ(path, c.path) << c.number;
        }
    }
    GameSettings().Set(SettingId::Resolution, 4);
    char path[260];
    ASSERT_TRUE(BuildSceneMoviePath(21, path, sizeof path));
    EXPECT_STREQ(path, "./mdat/High/m02d_b.dat");
    EXPECT_FALSE(BuildSceneMoviePath(23, path, sizeof path));
    EXPECT_FALSE(BuildMoviePath(3, path, 12)) << "a buffer too small";
}

TEST(MovieClock, FollowsTheStepButKeepsWithinEightOfTheMovie) {
    struct Case {
        std::uint32_t clock, previous, step, position, expected;
    };
    const Case cases[] = {
        {10, 10, 1, 10, 11}, // in step with the movie
        {15, 15, 1, 10, 16}, // ahead by less than 8: still steps
        {18, 18, 1, 10, 18}, // 8 ahead: held
        {20, 20, 1, 10, 20}, // further ahead (a seek back): held, never back
        {20, 20, 1, 30, 30}, // behind: jumps to the movie
        {20, 25, 1, 10, 25}, // never below the previous clock
        {0, 0, 2, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFullScreenMovie::NextClock(c.clock, c.previous, c.step, c.position), c.expected) << c.clock;
}

class MoviePlayerTest : public MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        SetFrameStep(1);
    }
    void TearDown() override {
        CMovieStream::Instance()->Close();
        plat::InstallFakeClock(nullptr);
        MovieFixture::TearDown();
    }
    // Runs the clock until the stream reports a position, so skip presses count.
    void PlayUntilPositioned() {
        CMovieStream* stream = CMovieStream::Instance();
        for (int i = 0; i < 100 && stream->GetPosition() == 0; ++i) {
            plat::AdvanceFakeCounter(&clock, clock.frequency / 60);
            plat::SleepMs(1);
            stream->Poll();
        }
        ASSERT_NE(stream->GetPosition(), 0u);
    }
    plat::FakeClock clock;
};

TEST_F(MoviePlayerTest, SkipPressesFollowTheOptions) {
    plat::InstallFakeClock(&clock);
    PutMovie("Low", "m003.dat", ShortPlan(60));
    constexpr std::uint32_t kStart = CFullScreenMovie::kStartButton;
    constexpr std::uint32_t kDecide = 0x2000, kCancel = 0x4000;
    struct Case {
        bool skippable, confirmSkip;
        std::uint32_t press;
        std::uint32_t stateAfter;
    };
    const Case cases[] = {
        {false, false, kStart, CFullScreenMovie::kPlaying},          // ignored
        {false, true, kStart, CFullScreenMovie::kPausedNoQuestion},  // only pauses
        {true, true, kStart, CFullScreenMovie::kAsking},
        {true, false, kDecide, CFullScreenMovie::kEnding},           // decide skips without the question
        {true, true, kDecide, CFullScreenMovie::kPlaying},           // but not with it
    };
    for (const Case& c : cases) {
        CFullScreenMovie player;
        ASSERT_TRUE(player.Begin(3, c.skippable, false, c.confirmSkip, true, true));
        player.Start();
        PlayUntilPositioned();
        player.Step(c.press, kDecide, kCancel);
        EXPECT_EQ(player.GetState(), c.stateAfter) << c.skippable << c.confirmSkip << " " << c.press;
        EXPECT_EQ(player.IsSkipped(), c.stateAfter == CFullScreenMovie::kEnding);
        if (c.stateAfter == CFullScreenMovie::kPausedNoQuestion) {
            EXPECT_TRUE(player.IsPaused());
            player.Draw();
            // The pulse restarted at 0 and stepped once: sin(2 pi / 60 - pi / 2) + 1 is
            // 0.005478; (0.005478 x 0.5 x 0.7 + 0.3) x 255 = 76.99, whole alpha 76.
            EXPECT_TRUE(player.Overlay().pauseIconShown);
            EXPECT_EQ(player.Overlay().pauseIconAlpha, 76u);
            player.Step(kCancel, kDecide, kCancel);
            EXPECT_EQ(player.GetState(), CFullScreenMovie::kPlaying);
            EXPECT_FALSE(player.IsPaused());
        }
        player.End();
        player.Shutdown();
    }
}

TEST_F(MoviePlayerTest, TheSkipQuestionResumesOnNoAndEndsOnYes) {
    plat::InstallFakeClock(&clock);
    PutMovie("Low", "m003.dat", ShortPlan(60));
    CFullScreenMovie player;
    ASSERT_TRUE(player.Begin(3, true, false, true, true, true));
    player.Start();
    PlayUntilPositioned();
    player.Step(CFullScreenMovie::kStartButton, 0, 0);
    ASSERT_EQ(player.GetState(), CFullScreenMovie::kAsking);
    player.Draw();
    // The dim veil fades in over 8 frames (one already stepped): 1/8 of 224.
    EXPECT_TRUE(player.Overlay().dimShown);
    EXPECT_EQ(player.Overlay().dimAlpha, 28u);
    EXPECT_FALSE(player.Overlay().pauseIconShown) << "the question shows no pause icon";
    player.OnSkipAnswer(false);
    player.Step(0, 0, 0);
    EXPECT_EQ(player.GetState(), CFullScreenMovie::kPlaying);
    EXPECT_FALSE(player.IsPaused());

    player.Step(CFullScreenMovie::kStartButton, 0, 0);
    ASSERT_EQ(player.GetState(), CFullScreenMovie::kAsking);
    player.OnSkipAnswer(true);
    player.Step(0, 0, 0);
    EXPECT_TRUE(player.IsSkipped());
    player.Step(0, 0, 0);
    EXPECT_EQ(player.GetState(), CFullScreenMovie::kEnding);
    EXPECT_FALSE(player.IsStarted());
    // The fade-out runs 8 frames (the step counts it down first).
    EXPECT_EQ(player.GetFadeOutCounter(), 7u);
    EXPECT_EQ(player.FadeAlpha(), 31u);
    for (int i = 0; i < 7; ++i) player.Step(0, 0, 0);
    EXPECT_EQ(player.GetFadeOutCounter(), 0u);
    EXPECT_EQ(player.FadeAlpha(), 255u);
    player.Shutdown();
}

// The skip question answered with the pad: once its text is typed out the yes/no window
// opens on yes in the running screen's slots with the screen's focus, and the player (the
// only loop that runs) takes its input and steps it; the answer gives the focus back.
TEST_F(MoviePlayerTest, TheYesNoWindowAnswersTheSkipQuestionOnceTheTextIsShown) {
    plat::InstallFakeClock(&clock);
    PutMovie("Low", "m003.dat", ShortPlan(90));
    uitest::RunningScreenPad pad;
    ASSERT_NO_FATAL_FAILURE(pad.Start());
    CTextDrawer* drawer = CTextDrawer::Create();
    CFullScreenMovie player;
    const CUITalkYesNoWnd& yesNo = player.YesNoWindow();
    auto frame = [&](std::uint16_t buttons) {
        uitest::RunningScreenPad::Hold(buttons);
        player.Update();
    };
    auto ask = [&] {
        frame(plat::kPadStart);
        frame(0);
        ASSERT_EQ(player.GetState(), CFullScreenMovie::kAsking);
        EXPECT_NE(player.TalkWindow().state, CTalkWindow::kIdle);
        EXPECT_FALSE(player.IsYesNoOpen());
        for (int i = 0; i < 300 && !player.IsYesNoOpen(); ++i) frame(0);
        ASSERT_TRUE(player.IsYesNoOpen());
        EXPECT_TRUE(player.TalkWindow().textBox.pageDone);
        EXPECT_TRUE(uitest::g_runningScreen.HasWindow(&yesNo));
        EXPECT_EQ(uitest::g_runningScreen.focus, &yesNo);
        EXPECT_EQ(yesNo.list.cursor, 0u) << "the buttons open on yes";
        // It takes no key while it opens.
        frame(plat::kPadA);
        frame(0);
        EXPECT_TRUE(player.IsYesNoOpen());
        for (int i = 0; i < 20; ++i) frame(0);
    };
    ASSERT_TRUE(player.Begin(3, true, false, true, true, true));
    EXPECT_TRUE(drawer->IsGlyphCacheSetUp());
    EXPECT_EQ(drawer->GetGlyphCacheEntries(), 128u);
    player.Start();
    PlayUntilPositioned();
    // Decide alone does not ask while confirm-skip is on: only the start button does.
    frame(plat::kPadA);
    frame(0);
    EXPECT_EQ(player.GetState(), CFullScreenMovie::kPlaying);

    ASSERT_NO_FATAL_FAILURE(ask());
    frame(plat::kPadDown);
    frame(0);
    EXPECT_EQ(yesNo.list.cursor, 1u);
    frame(plat::kPadA); // decides no
    EXPECT_FALSE(player.IsYesNoOpen());
    EXPECT_FALSE(uitest::g_runningScreen.HasWindow(&yesNo));
    EXPECT_EQ(uitest::g_runningScreen.focus, nullptr);
    frame(0);
    EXPECT_EQ(player.GetState(), CFullScreenMovie::kPlaying);
    EXPECT_FALSE(player.IsPaused());
    // The message window closes with its empty frame on screen for one more step.
    EXPECT_EQ(player.TalkWindow().state, CTalkWindow::kClosing);
    EXPECT_EQ(player.TalkWindow().textBox.glyphCount[0], 0u);

    ASSERT_NO_FATAL_FAILURE(ask());
    frame(plat::kPadA);
    frame(0);
    EXPECT_TRUE(player.IsSkipped());
    frame(0);
    EXPECT_EQ(player.GetState(), CFullScreenMovie::kEnding);
    player.Draw();
    EXPECT_FALSE(player.FadeSprite().IsHidden());
    EXPECT_EQ(player.FadeSprite().Rgb(), 0x000000u) << "a dark end fades to black";
    player.Shutdown();
    EXPECT_FALSE(drawer->IsGlyphCacheSetUp()) << "the player that set the cache up tears it down";
    CTextDrawer::Destroy();
    pad.Stop();
}

TEST_F(MoviePlayerTest, TheEndingMovieBringsTheStaffRollAndCaptionsMustLoad) {
    PutMovie("Low", "m042.dat", ShortPlan(6));
    CFullScreenMovie player;
    // No caption text file in this archive: a movie asked to show captions does not start.
    EXPECT_FALSE(player.Begin(42, true, true, true, true, true));
    player.Shutdown();
    EXPECT_EQ(CUIStaffrollCtrl::Get(), nullptr);
    ASSERT_TRUE(player.Begin(42, true, false, true, true, true));
    ASSERT_NE(CUIStaffrollCtrl::Get(), nullptr);
    player.Start();
    SetFrameStep(1);
    for (int i = 0; i < 3; ++i) player.Step(0, 0, 0);
    // Each step hands the roll the clock as it stood before the step advanced it.
    const std::uint32_t before = player.GetClock();
    player.Step(0, 0, 0);
    EXPECT_FLOAT_EQ(CUIStaffrollCtrl::Get()->GetTime(), static_cast<float>(before) / 60.0f);
    player.End();
    player.Shutdown();
    EXPECT_EQ(CUIStaffrollCtrl::Get(), nullptr);
}

TEST_F(MoviePlayerTest, SetUpFailsForNumbersAboveSixtyNineAndUnplayableFiles) {
    PutRaw("Low", "m004.dat", std::vector<std::uint8_t>(400, 0x44));
    CFullScreenMovie player;
    EXPECT_FALSE(player.Begin(70, true, false, false, true, true));
    player.Shutdown();
    EXPECT_FALSE(player.Begin(4, true, false, false, true, true)) << "a file that is no movie";
    player.Shutdown();
}

class PlayMovieTest : public MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        SetFrameStep(1);
    }
};

TEST_F(PlayMovieTest, OutcomesOfWholeMovies) {
    PutMovie("Low", "m001.dat", ShortPlan(6));
    PutRaw("Low", "m005.dat", std::vector<std::uint8_t>(400, 0x55));
    // Played to its end: false, and the stream is closed again.
    EXPECT_FALSE(PlayMovie(1, true, false, false));
    EXPECT_EQ(CMovieStream::Instance()->GetRenderer(), nullptr);
    // No file: false at once.
    EXPECT_FALSE(PlayMovie(9, true, false, false));
    // A file that does not play: not set up, so true (and no endless wait).
    EXPECT_TRUE(PlayMovie(5, true, false, false));
    // Movies off: ended as skipped.
    GameSettings().Set(SettingId::MovieMode, 1);
    EXPECT_TRUE(PlayMovie(1, true, false, false));
    GameSettings().Set(SettingId::MovieMode, 0);
}

TEST_F(PlayMovieTest, TheScreenFadeOpensClearAndWhiteEndingsStayWhite) {
    CScreenFade* fade = CScreenFade::Create();
    CUIPlayLog* log = CUIPlayLog::Create();
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(log, nullptr);
    PutMovie("Low", "m001.dat", ShortPlan(3, false));
    PutMovie("Low", "m036.dat", ShortPlan(3, false));
    struct Case {
        std::uint32_t movie;
        std::uint32_t preset;
        float opacity;
        bool whiteOut;
    } cases[] = {
        {1, 10, 0.0f, false},  // a black start, cleared at once
        {9, 10, 0.0f, false},  // no file: the fade is cleared all the same
        {36, 11, 1.0f, true},  // white start and white end: the screen stays white
    };
    for (const Case& c : cases) {
        fade->StartFadeFrames(1, 0.0f, 10); // covered before the movie
        log->useSpecialFade = 0;
        PlayMovie(c.movie, true, false, false);
        EXPECT_EQ(fade->GetPresetA(), static_cast<std::int32_t>(c.preset)) << c.movie;
        EXPECT_EQ((fade->IsActiveA() ? fade->AlphaA() / 255.0f : 0.0f), c.opacity) << c.movie;
        EXPECT_EQ(log->useSpecialFade != 0, c.whiteOut) << c.movie;
    }
    CUIPlayLog::Destroy();
    CScreenFade::Destroy();
}

TEST_F(PlayMovieTest, QueuedRequestsPlayInOrderAndPassOverNumbersAbove69) {
    PutMovie("Low", "m001.dat", ShortPlan(3, false));
    PutMovie("Low", "m005.dat", ShortPlan(3, false)); // what 75 would fold onto
    CMovieRequestQueue queue;
    for (std::uint32_t i = 0; i < CMovieRequestQueue::kCapacity; ++i) ASSERT_TRUE(queue.Push({75, true, false, false}));
    EXPECT_FALSE(queue.Push({1, true, false, false})) << "full";
    queue.PlayAll();
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_TRUE(RenderRecord::Get().sceneClearFlags.empty()) << "movie 75 (movie 5's file) is not played from the queue";
    ASSERT_TRUE(queue.Push({1, true, false, false}));
    queue.PlayAll();
    EXPECT_FALSE(RenderRecord::Get().sceneClearFlags.empty());
}

TEST_F(PlayMovieTest, TheQuitFlagEndsAMovie) {
    PutMovie("Low", "m001.dat", ShortPlan(120));
    CMain::Instance()->SetQuitFlag(1);
    EXPECT_TRUE(PlayMovie(1, true, false, false));
    CMain::Instance()->SetQuitFlag(0);
}

// A run counted by its frames plays a movie by them: with the wall clock standing
// still and no pacing, the movie still plays to its end, in the same number of
// presented frames each time.
TEST_F(PlayMovieTest, ACountedRunPlaysTheMovieByItsFramesWithTheWallClockStopped) {
    StartDevice();
    PutMovie("Low", "m001.dat", ShortPlan(12)); // 0.4 s: 24 sixtieths
    plat::FakeClock clock;
    plat::InstallFakeClock(&clock);
    CMain::Instance()->SetFixedFrameStep(true);
    SetFramePacingOff(true);
    // A movie left on the stopped wall clock never ends: the quit flag ends the case then.
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int i = 0; i < 30000 && !done.load(); ++i) plat::SleepMs(1);
        if (!done.load()) CMain::Instance()->SetQuitFlag(1);
    });
    int frames[2] = {0, 0};
    for (int& f : frames) {
        RenderRecord::Get().Clear();
        EXPECT_FALSE(PlayMovie(1, true, false, false)) << "played to its end, not quit";
        f = RenderRecord::Get().ticks.load();
    }
    done = true;
    watchdog.join();
    CMain::Instance()->SetQuitFlag(0);
    SetFramePacingOff(false);
    CMain::Instance()->SetFixedFrameStep(false);
    plat::InstallFakeClock(nullptr);
    EXPECT_EQ(frames[0], frames[1]);
    // The movie's 24 sixtieths and its 8-frame fade, give or take the frames that
    // open it and see it end.
    EXPECT_GE(frames[0], 24 + 8);
    EXPECT_LE(frames[0], 24 + 8 + 8);
}

TEST_F(PlayMovieTest, SceneMoviesLoopOnTheSharedStream) {
    PutMovie("Low", "m01d.dat", ShortPlan(3));
    PlaySceneMovie(5678);
    CMovieStream* stream = CMovieStream::Instance();
    ASSERT_NE(stream->GetRenderer(), nullptr);
    EXPECT_TRUE(stream->IsPlaying());
    MarkSceneMovieOpen();
    // A second request while the stream is held does nothing.
    PlaySceneMovie(5677);
    std::uint32_t code = 0;
    for (int i = 0; i < 40; ++i) {
        plat::SleepMs(10);
        stream->Poll();
        ASSERT_TRUE(stream->SyncState(&code, nullptr));
        EXPECT_EQ(code, CMovieStream::kRunning) << "looping, never stopped";
    }
    // Without a device only the sound plays: there is no picture to offer.
    EXPECT_EQ(CMovieManager::Instance()->GetVideoTexture(), nullptr);
    float u0, v0, u1, v1;
    CMovieManager::Instance()->GetTexCoords(&u0, &v0, &u1, &v1);
    EXPECT_EQ(v0, 1.0f);
    EXPECT_TRUE(IsSceneMovieOpen());
    StopAllMovies();
    EXPECT_FALSE(IsSceneMovieOpen());
    EXPECT_EQ(stream->GetRenderer(), nullptr);
}

} // namespace
