// The hub's own arithmetic and messages: the delta time on a hand-driven clock, the
// frame-time ring, the platform messages and the blank-frame passes.
#include "AppFixture.h"
#include "game/main/FrameTimeMeter.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

struct DeltaCase {
    const char* name;
    std::int64_t frequency;
    std::int64_t step; // counts between two steps
    float seconds;
    float frames;
};

TEST(MainHubTest, DeltaTimeFollowsTheCounterAndClampsAtTenSixtieths) {
    const DeltaCase cases[] = {
        // 1/60 s on a 10 MHz counter: 166,667 counts are 16,666 whole microseconds.
        {"sixtieth", 10000000, 166667, 0.016666f, 0.99996f},
        {"one second", 10000000, 10000000, 0.16666667f, 10.0f},
        // Read as unsigned, a counter that ran back is a huge step: clamped.
        {"backwards", 10000000, -1000, 0.16666667f, 10.0f},
        // A 1 kHz timer: 16 counts are 16 ms (the rate is below one count per microsecond).
        {"slow timer", 1000, 16, 0.016f, 0.96f},
        {"no time", 10000000, 0, 0.0f, 0.0f},
    };
    plat::FakeClock clock;
    plat::InstallFakeClock(&clock);
    CMain* main = CMain::Instance();
    for (const DeltaCase& c : cases) {
        clock.frequency = c.frequency;
        clock.counter = 5000000;
        main->ResetDeltaClock();
        clock.counter += c.step;
        main->UpdateDeltaTime();
        EXPECT_NEAR(main->GetDeltaTime(), c.seconds, 1e-6f) << c.name;
        EXPECT_NEAR(main->GetDeltaFrames(), c.frames, 1e-4f) << c.name;
    }
    plat::InstallFakeClock(nullptr);
}

// A headless run's fixed step: every step is a sixtieth, however long the machine took
// or however little, and the clock is followed again once it is switched off.
TEST(MainHubTest, TheFixedFrameStepCountsASixtiethWhateverTheCounterSays) {
    plat::FakeClock clock;
    clock.frequency = 10000000;
    clock.counter = 5000000;
    plat::InstallFakeClock(&clock);
    CMain* main = CMain::Instance();
    main->SetFixedFrameStep(true);
    main->ResetDeltaClock();
    for (const std::int64_t step : {std::int64_t{0}, std::int64_t{1000}, std::int64_t{10000000}}) {
        clock.counter += step;
        main->UpdateDeltaTime();
        EXPECT_FLOAT_EQ(main->GetDeltaTime(), 1.0f / 60.0f) << step;
        EXPECT_FLOAT_EQ(main->GetDeltaFrames(), 1.0f) << step;
    }
    main->SetFixedFrameStep(false);
    // 1/30 s on the 10 MHz counter: 333,334 counts are 33,333 whole microseconds.
    clock.counter += 333334;
    main->UpdateDeltaTime();
    EXPECT_NEAR(main->GetDeltaTime(), 0.033333f, 1e-6f);
    plat::InstallFakeClock(nullptr);
}

TEST(MainHubTest, FrameTimeRingKeepsTheLast120Samples) {
    FrameTimeMeter meter;
    for (std::uint32_t i = 1; i <= 120; ++i) meter.AddSample(i);
    EXPECT_EQ(meter.GetSampleCount(), 120u);
    EXPECT_EQ(meter.GetSampleSum(), 7260u); // 1 + ... + 120
    // The 121st takes the place of the first.
    meter.AddSample(1000);
    EXPECT_EQ(meter.GetSampleCount(), 120u);
    EXPECT_EQ(meter.GetSampleSum(), 7260u - 1u + 1000u);
    meter.AddSample(5); // replaces 2
    EXPECT_EQ(meter.GetSampleSum(), 7260u - 1u - 2u + 1000u + 5u);
    meter.Reset();
    EXPECT_EQ(meter.GetSampleCount(), 0u);
    EXPECT_EQ(meter.GetSampleSum(), 0u);
}

TEST(MainHubTest, PlatformMessagesSetPauseAndQuitOnly) {
    CMain* main = CMain::Instance();
    main->SetQuitFlag(0);
    CMain::OnSystemMessage(305);
    EXPECT_EQ(main->GetPauseFlag(), 1);
    CMain::OnSystemMessage(258);
    CMain::OnSystemMessage(307);
    CMain::OnSystemMessage(321);
    CMain::OnSystemMessage(322);
    EXPECT_EQ(main->GetPauseFlag(), 1);
    EXPECT_EQ(main->GetQuitFlag(), 0);
    CMain::OnSystemMessage(306);
    EXPECT_EQ(main->GetPauseFlag(), 0);
    CMain::OnSystemMessage(257);
    EXPECT_EQ(main->GetQuitFlag(), 1);
    main->SetQuitFlag(0);
}

class BlankFramesTest : public AppFixture {};

TEST_F(BlankFramesTest, PresentsTheAskedFramesWithTheirClearAndColour) {
    CMain* main = CMain::Instance();
    RenderRecord& r = RenderRecord::Get();
    EXPECT_FALSE(main->DrawBlankFrames(0, true, true));
    EXPECT_FALSE(main->DrawBlankFrames(-2, true, true));
    EXPECT_EQ(r.ticks.load(), 0);
    EXPECT_TRUE(r.sceneClearFlags.empty());

    EXPECT_FALSE(main->DrawBlankFrames(3, true, true));
    EXPECT_FALSE(main->DrawBlankFrames(1, false, false));
    EXPECT_EQ(r.ticks.load(), 4);
    EXPECT_EQ(r.sceneClearFlags, (std::vector<std::uint32_t>{63, 63, 63, 0}));
    EXPECT_EQ(r.sceneColors, (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}));

    main->SetQuitFlag(1);
    EXPECT_TRUE(main->DrawBlankFrames(3, true, true));
    EXPECT_EQ(r.ticks.load(), 4);
}

} // namespace
