/*
 * Checks time measurement and the load levels built on it with hand-made input. A fake clock lets
 * a test place the counter exactly before starting, stopping or lapping a watch, so the expected
 * times can be worked out on paper. The level tests need no clock, as they pass in frame-time
 * samples directly.
 */
#include "source/system/MathUtilTiming.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

// No engine system object exists here, so the stopwatch reads the platform counter.
class StopwatchTest : public testing::Test {
protected:
    void SetUp() override { plat::InstallFakeClock(&clock); }
    // The installed pointer refers to a member of this object, so it has to be removed before the
    // object goes away.
    void TearDown() override { plat::InstallFakeClock(nullptr); }
    plat::FakeClock clock;
};

TEST_F(StopwatchTest, ReadingsFollowTheTimerFrequency) {
    Stopwatch watch;
    EXPECT_EQ(watch.GetMicrosecondsInt(), 0u);
    clock.counter = 1000;
    watch.Start();
    EXPECT_EQ(watch.GetMicroseconds(), 0.0f); // started, never stopped
    // The 123456789 ticks last 12345678.9 microseconds. The integer readings cut off the fraction,
    // giving 12345678 microseconds, 12345 milliseconds and 12 seconds.
    clock.counter = 1000 + 123456789;          // 10 MHz
    watch.Stop();
    EXPECT_EQ(watch.GetMicrosecondsInt(), 12345678u);
    EXPECT_EQ(watch.GetMillisecondsInt(), 12345u);
    EXPECT_EQ(watch.GetSecondsInt(), 12u);

    // The millisecond fallback timer: an integer divisor would be 0.
    clock.frequency = 1000;
    clock.counter = 0;
    watch.Start();
    clock.counter = 5;
    watch.Stop();
    EXPECT_EQ(watch.GetMicrosecondsInt(), 5000u);
    // Five milliseconds are 30 percent of a frame at 60 frames per second, about 16.67 ms.
    EXPECT_NEAR(watch.GetFramePercent(), 30.0f, 1e-3f);
    watch.Reset();
    EXPECT_EQ(watch.GetMicrosecondsInt(), 0u);
}

TEST_F(StopwatchTest, LapsMeasureFromTheLastStart) {
    StopwatchStats stats;
    EXPECT_EQ(stats.GetAverage(), 0.0f);
    clock.counter = 0;
    stats.Watch().Start();
    // A lap does not restart the watch. The laps are therefore 1, 4 and 7 ms with an average of 4,
    // where restarting would give 1, 3 and 3.
    for (std::int64_t end : {10000, 40000, 70000}) { // 1, 4 and 7 ms
        clock.counter = end;
        stats.Lap();
    }
    EXPECT_EQ(stats.GetLast(), 7000.0f);
    EXPECT_EQ(stats.GetMax(), 7000.0f);
    EXPECT_EQ(stats.GetAverage(), 4000.0f);
    EXPECT_FLOAT_EQ(stats.GetAverageMilliseconds(), 4.0f);
    EXPECT_FLOAT_EQ(stats.GetMaxSeconds(), 0.007f);
    EXPECT_NEAR(stats.GetAverageFramePercent(), 24.0f, 1e-3f);
}

TEST(FrameLoad, LevelsStepWithinTheirAllowedMasks) {
    // The pairs hold total microseconds and frame count, so the averages are 16000 and 20000, on
    // either side of a 60 Hz frame.
    const FrameTimeSamples fast{16000 * 4, 4}, slow{20000 * 4, 4}, empty{0, 0};
    struct Case {
        std::uint32_t level, count, mask;
        const FrameTimeSamples* meter;
        bool changed;
        std::uint32_t after;
    } cases[] = {
        {0, 4, 21, &slow, true, 2},   {2, 4, 21, &slow, false, 2}, // 3 is not allowed
        {2, 4, 21, &fast, true, 0},   {0, 4, 21, &fast, false, 0},
        {0, 4, 21, &empty, true, 2},  {0, 13, 1, &slow, false, 0},
        {0, 4, 21, nullptr, true, 2},
    };
    for (const Case& c : cases) {
        std::uint32_t level = c.level;
        EXPECT_EQ(StepLoadLevel(&level, c.count, c.meter, c.mask), c.changed) << c.level;
        EXPECT_EQ(level, c.after);
    }

    FrameLoadMonitor& monitor = FrameLoadMonitor::Instance();
    // The monitor is one shared instance, so levels left by earlier use must be cleared first.
    monitor.Reset();
    monitor.Step(nullptr, nullptr); // no application yet: waits
    EXPECT_EQ(monitor.countdown, 0u);
    // The countdown is still 0, so this call evaluates at once, and the next evaluation is 121
    // calls away.
    monitor.Step(&slow, &slow);
    EXPECT_EQ(monitor.levelA, 2u);
    EXPECT_EQ(monitor.levelB, 0u);
    EXPECT_EQ(monitor.levelMask, 21u);
    for (int i = 0; i < 120; ++i) monitor.Step(&fast, &fast); // counting down
    EXPECT_EQ(monitor.levelA, 2u);
    monitor.Step(&fast, &fast); // the 121st round re-evaluates
    EXPECT_EQ(monitor.levelA, 0u);
    EXPECT_EQ(monitor.levelMask, 17u);
}

} // namespace
