/*
 * Runs CMovieRenderer on small generated movie files and checks its result codes, states, frame
 * numbers, sound level and recorded draw commands. A case that plays a movie opens it, calls Run
 * and then keeps the clock moving, since the clock sets the position; Update polls the events that
 * change the state. Where the fake clock is used it is installed before the file is opened, and
 * short real sleeps let the decode thread keep up with it. The last case runs on the real clock
 * instead.
 */
#include "game/app/movie/MovieRenderer.h"

#include "engine/graphics/GraphicsCommand.h"
#include "game/app/movie/VideoTextureRenderer.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/movie/MovieGraph.h"
#include "tests/game/app/movie/MovieFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The array starts at level -1, so level n sits at index n + 1: level 5 reads index 6, -800.
// Levels 0 to 15 rise from -10000 to 0, and the out-of-range -1 and 16 both give 0, which is no
// attenuation rather than silence.
TEST(MovieRenderer, VolumeLevelsMapToTheirAttenuation) {
    const std::int32_t expected[] = {0,    -10000, -3000, -2000, -1500, -1000, -800, -600, -500,
                                     -400, -300,   -250,  -200,  -150,  -100,  -50,  0,    0};
    for (std::int32_t level = -1; level <= 16; ++level)
        EXPECT_EQ(MovieVolumeAttenuation(level), expected[level + 1]) << level;
    CMovieRenderer renderer;
    EXPECT_EQ(renderer.SetVolume(5), plat::kMovieFail) << "no graph yet";
    // With no movie the frame number is all ones and not 0, because 0 is what a movie standing at
    // its start reports.
    EXPECT_EQ(renderer.GetCurrentFrame(), 0xFFFFFFFFu);
    EXPECT_EQ(renderer.GetState(), CMovieRenderer::kClosed);
}

class MovieRendererTest : public MovieFixture {
protected:
    void TearDown() override {
        // The installed clock is a member of this fixture, so it must be taken out before the
        // fixture is destroyed. The texture restriction is global too and would carry over into
        // later tests.
        plat::InstallFakeClock(nullptr);
        SetTexturePow2Restricted(false);
        MovieFixture::TearDown();
    }
    // Moves the fake clock in 5 ms steps, letting the decode thread follow.
    void Advance(int ms) {
        for (int i = 0; i < ms; i += 5) {
            // A two-hundredth of the frequency is 5 ms, so Advance(10) makes two steps, and a time
            // that is no multiple of 5 rounds up. The real sleep after each step gives the decode
            // thread a chance to deliver.
            plat::AdvanceFakeCounter(&clock, clock.frequency / 200);
            plat::SleepMs(1);
        }
    }
    // Polls events while the clock runs; true once the state left running.
    bool RunUntilState(CMovieRenderer& renderer, std::uint32_t state, int limitMs) {
        // The limit is in fake milliseconds: 2000 allows 200 polls, so a movie that hangs fails
        // the test instead of blocking it.
        for (int t = 0; t < limitMs; t += 10) {
            renderer.Update();
            if (renderer.GetState() == state) return true;
            Advance(10);
        }
        return false;
    }
    plat::FakeClock clock;
};

TEST_F(MovieRendererTest, OpensWithTheVideoSizeAndDrawsItUpright) {
    StartDevice();
    // Set before Open, because the texture is sized while the movie opens.
    SetTexturePow2Restricted(true);
    PutMovie("Low", "m001.dat", ShortPlan());
    CMovieRenderer renderer;
    ASSERT_EQ(renderer.Open(u"mdat/Low/m001.dat", 30.0f, true, false), plat::kMovieOk);
    std::int64_t rect[4];
    renderer.GetRect(rect);
    // The rectangle and the aspect follow the 64 x 36 video, not the larger texture that holds it.
    EXPECT_EQ(rect[2], 64);
    EXPECT_EQ(rect[3], 36);
    EXPECT_FLOAT_EQ(renderer.GetAspect(), 64.0f / 36.0f);
    float screen[4], uv[4];
    ASSERT_TRUE(renderer.GetDrawQuad(screen, uv));
    // A 64 x 64 texture: v starts at 36 / 64 and runs up to 0.
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    // v falling to 0 turns over a picture stored bottom row first. u reaches 1 because the width
    // of 64 is already a power of two.
    EXPECT_FLOAT_EQ(uv[1], 0.5625f);
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
    EXPECT_FLOAT_EQ(uv[3], 0.0f);
    EXPECT_EQ(screen[2], 64.0f);

    // One movie at a time: a second open is refused while the first lives.
    CMovieRenderer second;
    EXPECT_EQ(second.Open(u"mdat/Low/m001.dat", 30.0f, true, false), plat::kMovieFail);
    second.Close();
    renderer.Close();
    EXPECT_EQ(renderer.GetState(), CMovieRenderer::kClosed);
    // This open succeeds only if Close gave up the first renderer's claim.
    CMovieRenderer third;
    EXPECT_EQ(third.Open(u"mdat/Low/m001.dat", 30.0f, true, false), plat::kMovieOk);
}

TEST_F(MovieRendererTest, MissingAndForeignFilesFailToOpen) {
    CMovieRenderer renderer;
    EXPECT_EQ(renderer.Open(u"mdat/Low/none.dat", 30.0f, true, false), plat::kMovieFileNotFound);
    renderer.Close();
    PutRaw("Low", "bad.dat", std::vector<std::uint8_t>(500, 0x33));
    EXPECT_EQ(renderer.Open(u"mdat/Low/bad.dat", 30.0f, true, false), plat::kMovieUnknownFormat);
}

TEST_F(MovieRendererTest, FrameNumbersFollowThePositionAndTheVolumeReachesTheSound) {
    plat::InstallFakeClock(&clock);
    PutMovie("Low", "m001.dat", ShortPlan(60));
    CMovieRenderer renderer;
    ASSERT_TRUE(renderer.OpenMovie("./mdat/Low/m001.dat", true, true));
    // The movie opens at -800, which is what level 5 maps to in the table above.
    EXPECT_EQ(renderer.GetGraph()->AudioSink().Level(), -800);
    EXPECT_EQ(renderer.SetVolume(1), plat::kMovieOk);
    EXPECT_EQ(renderer.GetGraph()->AudioSink().Level(), -3000);
    renderer.Run();
    ASSERT_TRUE(renderer.WaitStateSettled());
    // The fake clock has not moved since Run, so the settled movie still stands at frame 0.
    EXPECT_EQ(renderer.GetCurrentFrame(), 0u);
    // One jump is enough here, as the position comes from the clock and not from decoded frames.
    // The 60 frames last 2 s, so 1.5 s is still inside the movie.
    plat::AdvanceFakeCounter(&clock, clock.frequency * 3 / 2);
    // 1.5 s at 59.94 frames a second is frame 89.91: 90.
    EXPECT_EQ(renderer.GetCurrentFrame(), 90u);
    renderer.Pause();
    EXPECT_EQ(renderer.GetState(), CMovieRenderer::kPaused);
}

TEST_F(MovieRendererTest, AMovieEndsStoppedUnlessItLoops) {
    plat::InstallFakeClock(&clock);
    PutMovie("Low", "m001.dat", ShortPlan(6));
    {
        CMovieRenderer renderer;
        ASSERT_EQ(renderer.Open(u"mdat/Low/m001.dat", 30.0f, true, false), plat::kMovieOk);
        renderer.Run();
        EXPECT_TRUE(RunUntilState(renderer, CMovieRenderer::kStopped, 2000));
    }
    // The first renderer left its block without a Close, so this open also relies on its
    // destructor to free the single movie slot.
    CMovieRenderer renderer;
    ASSERT_EQ(renderer.Open(u"mdat/Low/m001.dat", 30.0f, true, true), plat::kMovieOk);
    renderer.Run();
    plat::MovieGraph* graph = renderer.GetGraph();
    // Two full passes of 6 frames' worth of sound come through while it stays running.
    const std::uint64_t onePass = graph->AudioSink().FramesPlayed();
    // The count is taken right after Run, so the loop waits for 8820 more sound frames. The time
    // limit ends it if the movie does not loop.
    for (int t = 0; t < 1000 && graph->AudioSink().FramesPlayed() < onePass + 2 * 4410; t += 10) {
        renderer.Update();
        EXPECT_EQ(renderer.GetState(), CMovieRenderer::kRunning);
        Advance(10);
    }
    EXPECT_GE(graph->AudioSink().FramesPlayed(), onePass + 2 * 4410);
    // One pass of 0.2 s reaches about frame 12 at 59.94 a second. Two passes without a return to
    // the start would stand near 24, so a number under 20 shows that the position went back.
    EXPECT_LT(renderer.GetCurrentFrame(), 20u) << "back near the start";
}

TEST_F(MovieRendererTest, DrawingRecordsWhileRunningAndFramesReachTheTexture) {
    StartDevice();
    plat::InstallFakeClock(&clock);
    PutMovie("Low", "m001.dat", ShortPlan(6, false));
    CMovieRenderer renderer;
    ASSERT_EQ(renderer.Open(u"mdat/Low/m001.dat", 30.0f, false, false), plat::kMovieOk);
    // m_write is where the next command word goes, so an unchanged pointer means that nothing was
    // recorded.
    const std::uint32_t* before = gfx->m_write;
    renderer.DrawFrame();
    EXPECT_EQ(gfx->m_write, before) << "nothing drawn before running";
    renderer.Run();
    renderer.WaitStateSettled();
    // Running alone does not mean there is a picture: the decode thread has to deliver the first
    // frame, and the clock must move for that.
    for (int t = 0; t < 500 && renderer.GetGraph()->FramesRendered() == 0; t += 10) Advance(10);
    EXPECT_GE(renderer.GetGraph()->FramesRendered(), 1u);
    const std::uint32_t* drawStart = gfx->m_write;
    renderer.DrawFrame();
    EXPECT_NE(gfx->m_write, before);
    // The picture is drawn with 2D pixel program 3, selected once while it stays current.
    const std::uint32_t select = fzgl::GfxWord(fzgl::kGfxSet2DPixelShader, 3);
    // std::find returns the end of the range when the word is absent, so "not equal" here means
    // the select was recorded, and "equal" after the second draw means it was not repeated.
    EXPECT_NE(std::find(drawStart, static_cast<const std::uint32_t*>(gfx->m_write), select), gfx->m_write);
    EXPECT_EQ(gfx->m_states.pixelShader2DIndex, 3u);
    const std::uint32_t* again = gfx->m_write;
    renderer.DrawFrame();
    EXPECT_EQ(std::find(again, static_cast<const std::uint32_t*>(gfx->m_write), select), gfx->m_write);
}

} // namespace

namespace {

// The decode thread writes frames while the main thread draws them, for a second of
// real time: the filter's lock keeps the two apart.
TEST_F(MovieRendererTest, DecodingAndDrawingRunTogether) {
    StartDevice();
    PutMovie("Low", "m001.dat", ShortPlan(10, false));
    CMovieRenderer renderer;
    ASSERT_EQ(renderer.Open(u"mdat/Low/m001.dat", 30.0f, false, true), plat::kMovieOk);
    renderer.Run();
    // Both times are unsigned, so the difference below stays right even if the counter wraps.
    const std::uint32_t start = plat::MillisecondsSinceStart();
    int draws = 0;
    while (plat::MillisecondsSinceStart() - start < 1000) {
        gfx->StartFrame(0);
        renderer.DrawFrame();
        ++draws;
        plat::SleepMs(2);
    }
    EXPECT_EQ(renderer.GetState(), CMovieRenderer::kRunning);
    // Ten frames at 30 a second last a third of a second, so a looping movie can show about 30 in
    // this time and one that stopped after a pass no more than 10.
    EXPECT_GE(renderer.GetGraph()->FramesRendered(), 20u) << "looped past its 10 frames";
    // With a 2 ms sleep a turn there is time for up to 500 draws; more than 100 shows that waiting
    // for the lock does not stall the drawing.
    EXPECT_GT(draws, 100);
}

} // namespace
