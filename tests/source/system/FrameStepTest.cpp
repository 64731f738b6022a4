/*
 * Checks the frame step and rate settings, then the frame limiter's arithmetic. The limiter reads
 * an installed fake clock and sleeps through a callback that moves this clock to a chosen time, so
 * no real time passes and each result is exact to the tick. Clock, sleep function and pacing
 * switch are global, so the limiter test puts them back before it ends.
 */
#include "source/system/FrameLimiter.h"
#include "source/system/FrameStep.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameStepTest, StepsAndRates) {
    struct Case {
        std::uint32_t step, rate, storedStep;
    };
    // The rate is 60 divided by the step in whole numbers, so 7 gives 8. A step of 0 is stored as
    // 1, which also keeps the division valid.
    const Case cases[] = {{1, 60, 1}, {2, 30, 2}, {3, 20, 3}, {7, 8, 7}, {0, 60, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetFrameStep(c.step), c.rate) << c.step;
        EXPECT_EQ(GetBaseFrameStep(), c.storedStep);
        EXPECT_EQ(GetFrameStep(), c.storedStep);
        EXPECT_EQ(GetBaseFrameRate(), c.rate);
        EXPECT_EQ(GetFrameRateInt(), c.rate);
        EXPECT_EQ(GetFrameRate(), static_cast<float>(c.rate));
    }
    SetFrameStep(2);
    // The override changes the current step and returns its rate, 60 / 3 = 20, while the base step
    // stays at 2.
    EXPECT_EQ(SetTemporaryFrameStep(3), 20u);
    EXPECT_EQ(GetFrameStep(), 3u);
    EXPECT_EQ(GetBaseFrameStep(), 2u);
    EXPECT_EQ(GetBaseFrameRate(), 30u);
    SetFrameStep(1); // ends the override
    EXPECT_EQ(GetFrameStep(), 1u);
    EXPECT_EQ(GetFrameRateInt(), 60u);
}

// A 10 MHz fake counter; the limiter's sleep moves it to the row's wake-up time.
struct LimiterClock {
    plat::FakeClock clock;
    // An absolute counter value, not a duration: waking before or after the deadline is a matter
    // of choosing it.
    std::int64_t wakeAt = 0;
    std::vector<std::uint32_t> sleeps;

    static void Sleep(std::uint32_t ms, void* self) {
        auto* c = static_cast<LimiterClock*>(self);
        c->sleeps.push_back(ms);
        c->clock.counter = c->wakeAt;
    }
};

TEST(FrameLimiterTest, TableOnATenMegahertzClock) {
    struct Case {
        const char* what;
        std::uint64_t previousStart, owed;
        std::int64_t now, wakeAt;
        std::uint32_t frames;
        std::int64_t sleepMs; // -1: no sleep
        std::uint64_t start, owedAfter;
    };
    // One frame is 166,666 ticks and two are 333,333. In the first row 233,333 ticks remain at
    // 100,000, which is 23 whole milliseconds; waking at 330,000 is 3,333 early, and that is owed
    // to the next frame. In the capped row the deadline is 1,166,666, but the sleep is held to 16
    // ms and the other 906,666 ticks stay owed.
    const Case cases[] = {
        {"early wake-up is owed", 0, 0, 100000, 330000, 2, 23, 330000, 3333},
        {"late frame restarts", 0, 0, 400000, 0, 2, -1, 400000, 0},
        {"oversleep starts at the deadline", 0, 0, 100000, 340000, 2, 23, 333333, 0},
        {"wait capped at one frame", 0, 1000000, 100000, 260000, 1, 16, 260000, 906666},
        {"60 per second", 1000, 0, 1000, 161000, 1, 16, 161000, 6666},
        {"exactly on time", 0, 0, 166666, 0, 1, -1, 166666, 0},
    };
    LimiterClock c;
    plat::InstallFakeClock(&c.clock);
    SetFrameLimiterSleep(&LimiterClock::Sleep, &c);
    for (const Case& row : cases) {
        c.sleeps.clear();
        c.clock.counter = row.now;
        c.wakeAt = row.wakeAt;
        SFrameLimiter limiter{row.previousStart, row.owed};
        EXPECT_EQ(FrameLimiter(&limiter, row.frames), row.start) << row.what;
        EXPECT_EQ(limiter.previousStart, row.start) << row.what;
        EXPECT_EQ(limiter.owedTicks, row.owedAfter) << row.what;
        if (row.sleepMs < 0) {
            EXPECT_TRUE(c.sleeps.empty()) << row.what;
        } else {
            ASSERT_EQ(c.sleeps.size(), 1u) << row.what;
            EXPECT_EQ(c.sleeps[0], static_cast<std::uint32_t>(row.sleepMs)) << row.what;
        }
    }
    c.clock.counter = 5555;
    SFrameLimiter limiter{1, 2};
    FrameLimiterStart(&limiter);
    EXPECT_EQ(limiter.previousStart, 5555u);
    EXPECT_EQ(limiter.owedTicks, 0u);
    // With pacing off (a headless run counted by its frames) an early step neither
    // sleeps nor owes: the next starts now.
    SetFramePacingOff(true);
    c.sleeps.clear();
    c.clock.counter = 100000;
    // With pacing on, this would wait for tick 338,333.
    limiter = SFrameLimiter{0, 5000};
    EXPECT_EQ(FrameLimiter(&limiter, 2), 100000u);
    EXPECT_TRUE(c.sleeps.empty());
    EXPECT_EQ(limiter.previousStart, 100000u);
    EXPECT_EQ(limiter.owedTicks, 0u);
    SetFramePacingOff(false);
    // Both hooks point at the local c, so they must be removed before it goes out of scope.
    SetFrameLimiterSleep(nullptr, nullptr);
    plat::InstallFakeClock(nullptr);
}

} // namespace
