// The title frame over scripted texture reads: its states from loading to the end,
// the timeout, a failed read ending the program, and the texture slots released.
#include "AppFixture.h"
#include "game/app/TitleFrame.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/main/Main.h"
#include "source/system/FailureExit.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include "tests/tools/datagen/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

namespace {

// Stands for a texture list: only compared and counted, never drawn.
alignas(16) std::uint8_t g_fakeTexture[16];
std::vector<std::uint32_t> g_titleLoads;
std::uint32_t g_titleReleases = 0;
std::uint32_t g_titleFailId = 0;

TextureList* FakeTitleLoad(std::uint32_t fileId) {
    g_titleLoads.push_back(fileId);
    return fileId == g_titleFailId ? nullptr : reinterpret_cast<TextureList*>(g_fakeTexture);
}
void FakeTitleRelease(TextureList** list) {
    if (*list) ++g_titleReleases;
    *list = nullptr;
}
constexpr STitleTextureOps kFakeTitleOps{FakeTitleLoad, FakeTitleRelease};

class TitleFrameTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        g_titleLoads.clear();
        g_titleReleases = 0;
        g_titleFailId = 0;
        SetTitleTextureOps(&kFakeTitleOps);
        ASSERT_TRUE(CBackReadScheduler::Initialize());
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
    }
    void TearDown() override {
        CBackReadScheduler::Terminate();
        SetTitleTextureOps(nullptr);
        ResetLogFileForNewRun();
        std::fclose(log_);
        AppFixture::TearDown();
    }
    // Updates (pumping the background reads) until the frame leaves loading.
    static void UpdateWhileLoading(CTitleCreditFrame& frame) {
        for (int i = 0; i < 20000 && frame.GetState() == CTitleCreditFrame::kLoading && frame.GetEndState() == 0; ++i) {
            CBackReadScheduler::Update();
            frame.Update();
            YieldShort();
        }
    }
    std::string Log() { return ReadCapturedLog(log_); }
    std::FILE* log_ = nullptr;
};

TEST_F(TitleFrameTest, LeftAloneTheTitleTimesOutAfter1801SixtiethsWithoutMusic) {
    // Frame step 3 crosses 1801 at 1803: the wait counts sixtieths, not steps.
    const struct {
        std::uint32_t step;
        std::uint32_t stepsToTimeout;
    } cases[] = {{1, 1801}, {2, 901}, {3, 601}};
    for (const auto& c : cases) {
        SetFrameStep(c.step);
        CTitleCreditFrame frame;
        frame.Begin();
        EXPECT_EQ(frame.GetState(), CTitleCreditFrame::kLoading);
        UpdateWhileLoading(frame);
        ASSERT_EQ(frame.GetState(), CTitleCreditFrame::kFadingIn) << c.step;
        EXPECT_TRUE(IsTitleLoaded());
        // Without a screen fade the fade-in is over at once.
        frame.Update();
        ASSERT_EQ(frame.GetState(), CTitleCreditFrame::kWaiting);
        std::uint32_t steps = 0;
        while (frame.GetState() == CTitleCreditFrame::kWaiting && steps < 5000) {
            frame.Update();
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsToTimeout) << c.step;
        EXPECT_GE(frame.GetIdleTime(), CTitleCreditFrame::kIdleTimeout);
        EXPECT_GE(frame.GetSilentTime(), CTitleCreditFrame::kSilentTimeout);
        frame.Update(); // fade-out over
        EXPECT_EQ(frame.GetState(), CTitleCreditFrame::kDone);
        frame.Update();
        EXPECT_EQ(frame.GetEndState(), 2) << "a timeout is the frame's second outcome";
        frame.End();
        EXPECT_FALSE(IsTitleLoaded());
        EXPECT_EQ(frame.GetState(), CTitleCreditFrame::kEnded);
    }
    SetFrameStep(1);
    // Each visit read the sheet of the language and the four pictures, and let all go.
    const std::vector<std::uint32_t> once{156, 163, 164, 165, 166};
    ASSERT_EQ(g_titleLoads.size(), 15u);
    EXPECT_EQ(std::vector<std::uint32_t>(g_titleLoads.begin(), g_titleLoads.begin() + 5), once);
    EXPECT_EQ(g_titleReleases, 15u);
}

TEST_F(TitleFrameTest, ATextureThatCannotBeReadEndsTheFrameWith4AndNamesTheFile) {
    for (std::uint32_t failing : {156u, 165u}) {
        g_titleFailId = failing;
        g_titleReleases = 0;
        ResetFailureExit();
        testing::internal::CaptureStderr();
        CTitleCreditFrame frame;
        frame.Begin();
        UpdateWhileLoading(frame);
        // The program then ends with the failure status and one line saying why.
        char said[80];
        std::snprintf(said, sizeof said, "OVT: the title's pictures cannot be read (texture file %u)\n", failing);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
        EXPECT_EQ(FailureExitStatus(), 1);
        EXPECT_EQ(frame.GetEndState(), CFrame::kQuit) << failing;
        EXPECT_EQ(frame.GetState(), CTitleCreditFrame::kLoading) << failing;
        EXPECT_FALSE(IsTitleLoaded());
        frame.End();
        // What did load is let go: a failed sheet stops the job before the pictures, a
        // failed picture leaves the sheet and the three others.
        EXPECT_EQ(g_titleReleases, failing == 156u ? 0u : 4u) << failing;
        char line[80];
        std::snprintf(line, sizeof line, "Title : texture file %u could not be loaded", failing);
        EXPECT_NE(Log().find(line), std::string::npos) << failing;
    }
    ResetFailureExit();
}

// Reads that fail because the player quit while the pictures loaded end the frame
// without a failure.
TEST_F(TitleFrameTest, AQuitDuringTheLoadIsNoFailure) {
    g_titleFailId = 156;
    ResetFailureExit();
    CMain::Instance()->SetQuitFlag(1);
    testing::internal::CaptureStderr();
    CTitleCreditFrame frame;
    frame.Begin();
    UpdateWhileLoading(frame);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(FailureExitStatus(), 0);
    EXPECT_EQ(frame.GetEndState(), CFrame::kQuit);
    frame.End();
    CMain::Instance()->SetQuitFlag(0);
}

// Buttons count only while the title waits; while the music plays it never times out.
TEST_F(TitleFrameTest, StartButtonsCountOnlyWhileWaitingAndMusicHoldsTheTimeout) {
    CScreenFade* fade = CScreenFade::Create();
    ASSERT_NE(fade, nullptr);
    CTitleCreditFrame frame;
    frame.Begin();
    UpdateWhileLoading(frame);
    ASSERT_EQ(frame.GetState(), CTitleCreditFrame::kFadingIn);
    // A quarter second of fade-in: 15 steps, every one with a press.
    int steps = 0;
    while (frame.GetState() == CTitleCreditFrame::kFadingIn && steps < 100) {
        fade->Update();
        frame.Step(true, true);
        ++steps;
    }
    EXPECT_GE(steps, 15);
    ASSERT_EQ(frame.GetState(), CTitleCreditFrame::kWaiting) << "presses during the fade-in are ignored";
    for (int i = 0; i < 4000; ++i) frame.Step(false, true);
    EXPECT_EQ(frame.GetState(), CTitleCreditFrame::kWaiting) << "the music still plays";
    EXPECT_EQ(frame.GetSilentTime(), 0u);
    // Silence after the long wait: 180 sixtieths more.
    for (int i = 0; i < 179; ++i) frame.Step(false, false);
    EXPECT_EQ(frame.GetState(), CTitleCreditFrame::kWaiting);
    frame.Step(true, false);
    EXPECT_EQ(frame.GetState(), CTitleCreditFrame::kFadingOut);
    while (frame.GetState() == CTitleCreditFrame::kFadingOut && steps < 1000) {
        fade->Update();
        frame.Step(false, false);
        ++steps;
    }
    frame.Step(false, false);
    EXPECT_EQ(frame.GetEndState(), CFrame::kFinished) << "a button, not a timeout";
    frame.End();
    CScreenFade::Destroy();
}

// The end step cancels the reads and waits for a job already running to finish.
std::atomic<bool> g_titleJobRelease{false};
std::atomic<bool> g_titleJobInside{false};
std::atomic<bool> g_titleJobDone{false};
TextureList* HeldTitleLoad(std::uint32_t fileId) {
    g_titleJobInside = true;
    while (!g_titleJobRelease) YieldShort();
    g_titleJobDone = fileId != 0;
    return nullptr;
}
constexpr STitleTextureOps kHeldTitleOps{HeldTitleLoad, FakeTitleRelease};

TEST_F(TitleFrameTest, TheEndStepWaitsForAJobStillRunning) {
    SetTitleTextureOps(&kHeldTitleOps);
    g_titleJobRelease = false;
    g_titleJobInside = false;
    g_titleJobDone = false;
    CTitleCreditFrame frame;
    frame.Begin();
    for (int i = 0; i < 20000 && !g_titleJobInside; ++i) {
        CBackReadScheduler::Update();
        YieldShort();
    }
    ASSERT_TRUE(g_titleJobInside);
    std::thread releaser([] {
        SleepMs(50);
        g_titleJobRelease = true;
    });
    frame.End();
    EXPECT_TRUE(g_titleJobDone) << "End returned while the job still ran";
    releaser.join();
}

} // namespace
