/*
 * Drives the screen fade one update at a time and reads back what it would draw. A main channel
 * covers the screen in a palette colour, and a dim overlay is shown during a save. The tests start
 * a fade, call Update by hand, then empty the shared 2D queue, let the fade queue itself and
 * compare the sprite alphas. Time comes from the global frame step, so one update may count for
 * several frames. Starting a main fade ends the dim overlay.
 */
#include "game/main/SaveRequest.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

namespace {

class ScreenFadeTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        list = CPrimDrawList::Create();
        fade = CScreenFade::Create();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(fade, nullptr);
        // The frame step is global and a test changes it, so it is put to 1 both here and in
        // TearDown.
        SetFrameStep(1);
    }
    void TearDown() override {
        SetFrameStep(1);
        CScreenFade::Destroy();
        CPrimDrawList::Destroy();
        ArchiveFixture::TearDown();
    }
    // What the frame's 2D queue would queue now: the sprites and their alphas.
    std::vector<std::uint8_t> Queued() {
        // Without the reset, sprites from an earlier call would still be in the list and be
        // counted again.
        list->ResetQueue();
        fade->QueueDraw();
        std::vector<std::uint8_t> alphas;
        for (std::uint32_t i = 0; i < list->Count(); ++i)
            alphas.push_back(static_cast<const CPrimSprt*>(list->Entries()[i].first)->color.a);
        return alphas;
    }
    CPrimDrawList* list = nullptr;
    CScreenFade* fade = nullptr;
};

TEST_F(ScreenFadeTest, AQuarterSecondFadeInAtEachFrameStep) {
    // 15 frames: the alpha falls by 17 a frame, holds transparent for three frame
    // steps and then the channel turns inactive.
    struct Case {
        // The 15 frames take a rounded-up number of updates: at step 2, seven updates make 14
        // frames, so the eighth clears it. The hold adds three updates at any step, giving 18, 11
        // and 8.
        std::uint32_t step;
        std::uint32_t updatesToClear, updatesToInactive;
    } cases[] = {{1, 15, 18}, {2, 8, 11}, {3, 5, 8}};
    for (const Case& c : cases) {
        SetFrameStep(c.step);
        fade->StartFade(CScreenFade::kFadeIn, 0.25f, CScreenFade::kBlackPreset);
        EXPECT_EQ(Queued(), std::vector<std::uint8_t>{255}) << c.step;
        std::uint32_t updates = 0;
        // The limit of 100 turns a fade that never ends into a failed count instead of an endless
        // loop.
        while (fade->IsActiveA() && updates < 100) {
            fade->Update();
            ++updates;
            if (!fade->IsActiveA()) break;
            // Frames stop at 15 because the last update may overshoot: at step 2 the eighth
            // reaches 16, and 255 - 17 x 16 would fall below zero. Update 4 at step 2 is 8 frames,
            // alpha 119.
            const std::uint32_t frames = std::min(updates * c.step, 15u);
            EXPECT_EQ(Queued(), std::vector<std::uint8_t>{static_cast<std::uint8_t>(255 - 17 * frames)})
                << "step " << c.step << " update " << updates;
            if (updates == c.updatesToClear) {
                EXPECT_EQ(fade->AlphaA(), 0u) << c.step;
            }
        }
        EXPECT_EQ(updates, c.updatesToInactive) << c.step;
        EXPECT_TRUE(Queued().empty());
    }
}

TEST_F(ScreenFadeTest, AFadeOutHoldsAndStartsAreImmediateForNoTime) {
    fade->StartFade(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
    EXPECT_EQ(fade->GetRemainingA(), 0.0f);
    for (int i = 0; i < 5; ++i) fade->Update();
    EXPECT_EQ(Queued(), std::vector<std::uint8_t>{255}) << "covered at once and held";
    EXPECT_EQ(fade->SpriteA().color, (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(fade->SpriteA().BlendMode(), 0u);

    fade->StartFade(CScreenFade::kFadeOut, 1.0f, CScreenFade::kWhitePreset);
    EXPECT_EQ(fade->SpriteA().BlendMode(), 1u) << "white flashes add";
    EXPECT_EQ(fade->SpriteA().color.r, 255);
    for (int i = 0; i < 30; ++i) fade->Update();
    EXPECT_EQ(fade->AlphaA(), 127u) << "half of the 60-frame ramp: trunc(0.5 x 255)";
    // With these 40 updates the count reaches 70, past the 60-frame ramp, so the alpha must stay
    // at 255 and not wrap.
    for (int i = 0; i < 40; ++i) fade->Update();
    EXPECT_EQ(fade->AlphaA(), 255u);
    EXPECT_TRUE(fade->IsActiveA()) << "a fade-out holds";

    fade->StartFade(CScreenFade::kFadeIn, 0.0f, CScreenFade::kBlackPreset);
    EXPECT_FALSE(fade->IsActiveA()) << "an immediate fade-in only removes the cover";
    fade->StartFadeFrames(CScreenFade::kFadeOut, 0.0f, 200);
    EXPECT_EQ(fade->SpriteA().color, (Rgba8{0, 0, 0, 255})) << "a preset past the palette is black";
}

TEST_F(ScreenFadeTest, TheDimOverlayShowsWhileASaveRunsAndAMainFadeEndsIt) {
    fade->SetDimOverlay(true, 0.0f);
    EXPECT_EQ(Queued(), std::vector<std::uint8_t>{128});
    fade->StartFade(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
    // Starting the main fade drops the dim state to 0 at once, so the queue holds one sprite of
    // 255 and no 128 beside it.
    EXPECT_EQ(fade->GetDimState(), 0u);
    EXPECT_EQ(Queued(), std::vector<std::uint8_t>{255});

    // The dim length is in frames, not seconds: 4 updates of 8 give half of 128. The immediate
    // fade-in takes away the black cover and this first dim, so the second call starts from 0.
    fade->SetDimOverlay(true, 8.0f);
    fade->StartFade(CScreenFade::kFadeIn, 0.0f, CScreenFade::kBlackPreset);
    fade->SetDimOverlay(true, 8.0f);
    for (int i = 0; i < 4; ++i) fade->Update();
    EXPECT_EQ(Queued(), std::vector<std::uint8_t>{64}) << "LerpInt(0, 128, 4, 8)";
    for (int i = 0; i < 4; ++i) fade->Update();
    EXPECT_EQ(fade->GetDimState(), 3u);

    // The save request shows and hides it through the hook the fade installs.
    CSaveRequest::SetJobBusyProbe([] { return false; });
    // Nothing is busy, so the first poll ends the request and hides the overlay, which was fully
    // shown in state 3.
    CSaveRequest::Instance()->Begin();
    EXPECT_FALSE(CSaveRequest::Instance()->Poll());
    EXPECT_EQ(fade->GetDimState(), 0u);
    // The probe is global, so it is removed before another test can poll through it.
    CSaveRequest::SetJobBusyProbe(nullptr);
}

} // namespace
