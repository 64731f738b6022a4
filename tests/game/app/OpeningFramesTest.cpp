// The opening's picture and fade frames on the fake clock: the cover's timeline at
// frame steps 1, 2 and 3, skips refused before their time and accepted after it, the
// cut to a full cover when the hold is skipped, the end at an empty slot, and which
// slots send the opening on to its second movie.
#include "AppFixture.h"
#include "game/app/OpeningFrames.h"
#include "game/data/SaveDataManager.h"

#include <gtest/gtest.h>

namespace {

// Stands for a texture list: compared with null only, never drawn.
alignas(16) std::uint8_t g_openingFakeTexture[16];
TextureList* OpeningFake() { return reinterpret_cast<TextureList*>(g_openingFakeTexture); }

using OpeningFramesTest = FrameRunFixture;

// Steps the frame with no press until the picture index changes or the frame ends.
std::uint32_t StepsOfPicture(COpeningPictureFrame& frame) {
    const std::uint32_t index = frame.GetPictureIndex();
    std::uint32_t steps = 0;
    while (frame.GetPictureIndex() == index && frame.GetEndState() == CFrame::kRunning && steps < 2000) {
        frame.Step(false);
        ++steps;
    }
    return steps;
}

TEST_F(OpeningFramesTest, EachPictureFadesInHoldsAndFadesOutOnTheClockAtEveryFrameStep) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        SetFrameStep(step);
        const float dt = static_cast<float>(step) / 60.0f;
        COpeningPictureFrame frame;
        frame.SetTexture(1, OpeningFake());
        frame.SetTexture(2, OpeningFake());
        frame.SetSkippable(true);
        frame.SetPicture(1, false);
        // Starting a picture runs one fade step: the cover is full, black for picture 1.
        EXPECT_FLOAT_EQ(frame.GetCover(), 1.0f) << step;
        EXPECT_FALSE(frame.IsCoverWhite());
        // Each step's fade comes before its clock: after 12 sixtieths of clock the next
        // step shows 1 - 12 / 30 of the cover.
        for (std::uint32_t i = 0; i <= 12 / step; ++i) frame.Step(false);
        EXPECT_NEAR(frame.GetCover(), 0.6f, 1e-4f) << step;
        EXPECT_EQ(frame.GetPhase(), COpeningPictureFrame::kFadingIn);
        // Shown 2.5 s, then half a second of fade-out (to white) and two settling steps
        // at each end: 3 s and four steps, give or take a step of rounding.
        COpeningPictureFrame whole;
        whole.SetTexture(1, OpeningFake());
        whole.SetTexture(2, OpeningFake());
        whole.SetPicture(1, false);
        const std::uint32_t steps = StepsOfPicture(whole);
        const float seconds = static_cast<float>(steps) * dt;
        EXPECT_GE(seconds, 3.0f + 3.0f * dt) << step;
        EXPECT_LE(seconds, 3.0f + 6.0f * dt) << step;
        // Picture 2 starts under the white picture 1 left, and fades out to black.
        EXPECT_EQ(whole.GetPictureIndex(), 2u);
        EXPECT_EQ(whole.GetEndState(), CFrame::kRunning) << "the next picture clears the result";
        EXPECT_TRUE(whole.IsCoverWhite());
        EXPECT_FLOAT_EQ(whole.GetCover(), 1.0f);
        StepsOfPicture(whole);
        EXPECT_EQ(whole.GetPictureIndex(), COpeningPictureFrame::kPastLast);
        whole.Step(false);
        EXPECT_EQ(whole.GetEndState(), CFrame::kFinished) << "past the last picture the frame ends with 1";
    }
    SetFrameStep(1);
}

TEST_F(OpeningFramesTest, APressCountsOnlyOnceThePictureWasShownLongEnough) {
    // Picture 0 takes a skip after 1.5 s; picture 1 only when the caller allows it.
    COpeningPictureFrame frame;
    frame.SetTexture(0, OpeningFake());
    frame.SetPicture(0, false);
    for (int i = 0; i < 60; ++i) frame.Step(i == 59);
    EXPECT_FALSE(frame.IsSkipRequested()) << "a press at 1 s comes before skipAfter";
    EXPECT_EQ(frame.GetPhase(), COpeningPictureFrame::kHolding);
    for (int i = 0; i < 31; ++i) frame.Step(false);
    frame.Step(true);
    EXPECT_TRUE(frame.IsSkipRequested());
    EXPECT_EQ(frame.GetPhase(), COpeningPictureFrame::kFadingOut);

    COpeningPictureFrame unskippable;
    unskippable.SetTexture(1, OpeningFake());
    unskippable.SetPicture(1, false);
    EXPECT_LT(unskippable.GetSkipAfter(), 0.0f);
    for (int i = 0; i < 120; ++i) unskippable.Step(true);
    EXPECT_FALSE(unskippable.IsSkipRequested());
}

TEST_F(OpeningFramesTest, ASkipCutsTheCoverFromWhereItStandsWithinATenthOfASecond) {
    // During the hold: from progress 0 over 0.1 s with the time already at 0.1, so the
    // next step shows the cover full.
    COpeningPictureFrame held;
    held.SetTexture(1, OpeningFake());
    held.SetSkippable(true);
    held.SetPicture(1, false);
    for (int i = 0; i < 60; ++i) held.Step(false);
    ASSERT_EQ(held.GetPhase(), COpeningPictureFrame::kHolding);
    ASSERT_FLOAT_EQ(held.GetCover(), 0.0f);
    held.Step(true);
    EXPECT_EQ(held.GetPhase(), COpeningPictureFrame::kFadingOut);
    EXPECT_FLOAT_EQ(held.GetPhaseDuration(), 0.1f);
    held.Step(false);
    EXPECT_FLOAT_EQ(held.GetCover(), 1.0f);
    // Then two settling steps and the next picture.
    held.Step(false);
    held.Step(false);
    EXPECT_EQ(held.GetPictureIndex(), 2u);

    // During the fade-in at cover 0.6 the fade-out goes on from 0.6.
    COpeningPictureFrame fading;
    fading.SetTexture(1, OpeningFake());
    fading.SetSkippable(true);
    fading.SetPicture(1, false);
    for (int i = 0; i < 13; ++i) fading.Step(false);
    ASSERT_NEAR(fading.GetCover(), 0.6f, 1e-4f);
    // The press's step shows 1 - 13 / 30 and leaves the clock at 14 sixtieths: the
    // fade-out starts at 16 / 30 and gains a sixth of its 0.1 s each step.
    fading.Step(true);
    EXPECT_NEAR(fading.GetCover(), 1.0f - 13.0f / 30.0f, 1e-4f);
    fading.Step(false);
    EXPECT_NEAR(fading.GetCover(), 16.0f / 30.0f, 1e-4f);
    fading.Step(false);
    EXPECT_NEAR(fading.GetCover(), 16.0f / 30.0f + 1.0f / 6.0f, 1e-4f);
}

TEST_F(OpeningFramesTest, AnEmptySlotEndsTheFrameWithOne) {
    COpeningPictureFrame frame;
    frame.SetTexture(1, OpeningFake());
    frame.SetPicture(1, false);
    StepsOfPicture(frame);
    ASSERT_EQ(frame.GetPictureIndex(), 2u);
    frame.Step(false);
    EXPECT_EQ(frame.GetEndState(), CFrame::kFinished);
    // Without the archive nothing loads: the run ends at once, not skipped.
    EXPECT_FALSE(RunOpeningPictures(1, true, false));
}

TEST_F(OpeningFramesTest, TheFadeFrameReachesWhiteInHalfASecondAndEndsTheStepAfter) {
    COpeningFadeFrame fade;
    fade.OnBegin();
    for (int i = 0; i < 15; ++i) fade.Update();
    EXPECT_NEAR(fade.GetAlpha(), 0.5f, 1e-4f);
    int steps = 15;
    while (!fade.IsDone() && steps < 100) {
        fade.Update();
        ++steps;
    }
    // Full at 30 steps (give or take the clock's rounding), then two settling steps.
    EXPECT_GE(steps, 31);
    EXPECT_LE(steps, 33);
    EXPECT_EQ(fade.GetEndState(), CFrame::kRunning);
    fade.Update();
    EXPECT_EQ(fade.GetEndState(), CFrame::kFinished);
}

TEST_F(OpeningFramesTest, OnlyASlotThatSawTheSecondMovieLeadsToIt) {
    EXPECT_FALSE(AnySlotSawSecondOpening()) << "no save data";
    CSaveDataManager::Create();
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    saves->Reset();
    EXPECT_FALSE(AnySlotSawSecondOpening());
    saves->GetBlock(10).playRecord.flagWords[0] = 2; // movie 1 only
    EXPECT_FALSE(AnySlotSawSecondOpening());
    saves->GetBlock(10).playRecord.flagWords[0] = 4;
    EXPECT_TRUE(AnySlotSawSecondOpening()) << "the extra slot counts";
    CSaveDataManager::Destroy();
}

} // namespace
