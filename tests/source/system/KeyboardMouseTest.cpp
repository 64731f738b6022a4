/*
 * Drives the keyboard and mouse devices and the PC timer from a fake clock and hand-fed input
 * events, so timing results are exact and repeatable. In the device tests, events are queued first
 * and Step then advances the clock and updates both devices, which is when the queries change. The
 * clock and the input layer are global, so the fixture resets the input layer and removes the
 * clock again. The timer test does its own installing and removing, with a debug sink that
 * collects messages.
 */
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/Input.h"
#include "source/system/Keyboard.h"
#include "source/system/Mouse.h"
#include "source/system/PCTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 60 updates per second on a counter of 600 ticks per second.
class DeviceClock : public ::testing::Test {
protected:
    void SetUp() override {
        clock.frequency = 600;
        plat::InstallFakeClock(&clock);
        plat::ResetInputForTest();
        system = plat::OpenInputSystem();
        ASSERT_TRUE(keyboard.Open(system));
        ASSERT_TRUE(mouse.Open(system));
    }
    // The fake clock is a member of the fixture, so the global pointer to it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override {
        plat::ResetInputForTest();
        plat::InstallFakeClock(nullptr);
    }
    // One update is 10 of 600 ticks, a sixtieth of a second. Both devices are updated at the same
    // clock value, so their repeat timing can be compared.
    void Step() {
        clock.counter += 10;
        keyboard.Update();
        mouse.Update();
    }

    plat::FakeClock clock;
    plat::InputSystem* system = nullptr;
    CDX11Keyboard keyboard;
    CDX11Mouse mouse;
};

TEST_F(DeviceClock, HeldKeyAndButtonRepeatOnUpdates1_16_20_24) {
    plat::InputKeyEvent(30, true);
    plat::InputMouseButton(0, true);
    std::vector<int> keyRepeats, buttonRepeats;
    for (int update = 1; update <= 28; ++update) {
        Step();
        if (keyboard.IsRepeat(30)) keyRepeats.push_back(update);
        if (mouse.IsRepeat(0)) buttonRepeats.push_back(update);
    }
    // The first repeat is the press itself, the second comes 15 updates (0.25 s) later, and then
    // one follows every 4 updates.
    EXPECT_EQ(keyRepeats, (std::vector<int>{1, 16, 20, 24, 28}));
    EXPECT_EQ(buttonRepeats, keyRepeats);
    EXPECT_TRUE(keyboard.IsDown(30));
    EXPECT_FALSE(keyboard.IsPressed(30)); // only on the first update
}

TEST_F(DeviceClock, EdgesOfOneUpdateAndIgnoredKeys) {
    // Press and release both fall before one update: the two edges are reported together, while
    // the level reads up because the release came last.
    plat::InputKeyEvent(17, true);
    plat::InputKeyEvent(17, false);
    plat::InputKeyEvent(58, true); // Caps Lock
    plat::InputKeyEvent(219, true);
    Step();
    EXPECT_TRUE(keyboard.HasRead());
    EXPECT_TRUE(keyboard.IsPressed(17));
    EXPECT_TRUE(keyboard.IsReleased(17));
    EXPECT_TRUE(keyboard.IsUp(17));
    EXPECT_FALSE(keyboard.IsPressed(58));
    EXPECT_FALSE(keyboard.IsDown(58));
    EXPECT_FALSE(keyboard.IsDown(219));
    // 256 is past the last key code a byte can hold. Both queries answer false, so IsUp is not
    // simply the opposite of IsDown there.
    EXPECT_FALSE(keyboard.IsDown(256));
    EXPECT_FALSE(keyboard.IsUp(256));
}

TEST_F(DeviceClock, TwentyFiveRecordsArriveInOrderOverThreeUpdates) {
    for (std::uint8_t k = 2; k < 27; ++k) plat::InputKeyEvent(k, true);
    std::vector<int> pressedOn(27, 0);
    for (int update = 1; update <= 3; ++update) {
        Step();
        for (std::uint8_t k = 2; k < 27; ++k)
            if (keyboard.IsPressed(k)) pressedOn[k] = update;
    }
    // Ten records are taken per update and the rest wait: keys 2 to 11 arrive on update 1, key 12
    // gives 10 / 10 + 1 = 2, and key 26 gives 24 / 10 + 1 = 3.
    for (std::uint8_t k = 2; k < 27; ++k) EXPECT_EQ(pressedOn[k], (k - 2) / 10 + 1) << int(k);
}

TEST_F(DeviceClock, AKeyHeldThroughFocusLossReadsUpAfterwards) {
    plat::InputKeyEvent(30, true);
    plat::InputMouseButton(1, true);
    Step();
    ASSERT_TRUE(keyboard.IsDown(30));
    // No release event is fed for the key or the button. Losing focus must clear both devices by
    // itself, and regaining it must not bring the held key back.
    plat::InputFocus(false);
    Step();
    EXPECT_FALSE(keyboard.HasRead());
    EXPECT_FALSE(mouse.HasRead());
    EXPECT_FALSE(keyboard.AnyDown());
    EXPECT_FALSE(mouse.AnyDown());
    plat::InputFocus(true);
    Step();
    EXPECT_TRUE(keyboard.HasRead());
    EXPECT_FALSE(keyboard.IsDown(30));
    EXPECT_FALSE(keyboard.IsRepeat(30));
}

TEST_F(DeviceClock, WheelStepIsDownForOneUpdate) {
    plat::InputMouseWheel(1);
    Step();
    EXPECT_TRUE(mouse.IsDown(kMouseWheelUp));
    EXPECT_TRUE(mouse.IsPressed(kMouseWheelUp));
    EXPECT_FALSE(mouse.IsDown(kMouseWheelDown));
    // A wheel step has no release event, so the device has to drop the state itself on the next
    // update.
    Step();
    EXPECT_FALSE(mouse.IsDown(kMouseWheelUp));
    plat::InputMouseWheel(-3);
    Step();
    EXPECT_TRUE(mouse.IsDown(kMouseWheelDown));
}

TEST_F(DeviceClock, MovementSmoothing) {
    // The expected values agree with dividing by 2.5 and holding the result within 1 either way: 1
    // gives 0.4, 5 gives 1, and the average -5 / 3 gives -2 / 3.
    struct Row {
        std::int32_t moves[4];
        float normalised[4];
    };
    // Rightward motion ends at once; leftward keeps its three-update average twice.
    const Row rows[] = {
        {{5, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{-5, 0, 0, 0}, {-1.0f, -2.0f / 3.0f, -2.0f / 3.0f, 0.0f}},
        {{1, 1, 1, 0}, {0.4f, 0.4f, 0.4f, 0.0f}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < 3; ++i) Step(); // history back to rest
        for (int i = 0; i < 4; ++i) {
            plat::InputMouseMotion(row.moves[i], -row.moves[i]);
            Step();
            EXPECT_NEAR(mouse.NormalizedX(), row.normalised[i], 1e-5) << row.moves[0] << " update " << i;
            // Y moves opposite to X, and smoothing differs by direction, so the mirrored value is
            // compared on the first update alone.
            if (i == 0) {
                EXPECT_NEAR(mouse.NormalizedY(), -row.normalised[0], 1e-5);
            }
        }
    }
}

std::string g_debugText;
void CaptureDebug(const char* text, void*) { g_debugText += text; }

TEST(PCTimerTest, ElapsedPauseAndMissingCounter) {
    plat::FakeClock clock;
    clock.frequency = 1000;
    plat::InstallFakeClock(&clock);
    plat::SetDebugSink(CaptureDebug, nullptr);
    g_debugText.clear();

    PCTimer timer;
    // Before Initialize the timer reports zero and writes a message instead of reading the
    // counter.
    EXPECT_EQ(timer.GetElapsed(), 0.0);
    EXPECT_EQ(g_debugText, "PCTimer class not initialised.\n");
    ASSERT_EQ(timer.Initialize(), 0u);
    clock.counter += 250;
    EXPECT_NEAR(timer.GetElapsed(), 0.25, 1e-6);
    // TogglePause returns the new state: true when now paused, false when running again.
    EXPECT_TRUE(timer.TogglePause());
    clock.counter += 500;
    EXPECT_EQ(timer.GetElapsed(), 0.0);
    EXPECT_FALSE(timer.TogglePause());
    clock.counter += 100;
    // 850 ticks have passed in total, yet the result is the 100 since resuming, at 1000 ticks per
    // second.
    EXPECT_NEAR(timer.GetElapsed(), 0.1, 1e-6); // the paused half second is not owed

    clock.highResolution = false;
    PCTimer none;
    EXPECT_EQ(none.Initialize(), 0x80004005u);
    EXPECT_NE(g_debugText.find("System does not support high resolution timers\n"), std::string::npos);
    plat::SetDebugSink(nullptr, nullptr);
    plat::InstallFakeClock(nullptr);
}

} // namespace
