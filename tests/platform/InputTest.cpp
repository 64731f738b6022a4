/*
 * Drives the input layer through its own entry points, without a window or SDL, and checks what
 * the readers hand back. Key and mouse events wait in queues until ReadInputRecords takes them,
 * while pad changes are scripted by frame and take effect as BeginInputUpdate advances. A count of
 * -1 means the device was lost, which differs from 0 for nothing waiting. The layer's state is
 * global, so it is reset before and after each test.
 */
#include "platform/Input.h"
#include "platform/InputHeadless.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class InputLayer : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetInputForTest();
        system = plat::OpenInputSystem();
    }
    void TearDown() override { plat::ResetInputForTest(); }

    // Gives an empty vector both for no records and for a lost device; lastCount tells the two
    // apart. max must not exceed 32, the size of the local array.
    std::vector<plat::InputRecord> Read(plat::InputDevice device, int max = 10) {
        plat::InputRecord records[32];
        const int n = plat::ReadInputRecords(device, records, max);
        lastCount = n;
        return n < 0 ? std::vector<plat::InputRecord>{} : std::vector<plat::InputRecord>(records, records + n);
    }

    plat::InputSystem* system = nullptr;
    int lastCount = 0;
};

// The 25 events are read as 10, 10 and 5, so the last count is 5 and the codes run from 1 to 25
// without a gap.
TEST_F(InputLayer, RecordsBeyondTheReadLimitWaitInOrder) {
    for (int i = 0; i < 25; ++i) plat::InputKeyEvent(static_cast<std::uint8_t>(i + 1), i % 2 == 0);
    std::vector<std::uint32_t> codes;
    for (int update = 0; update < 3; ++update)
        for (const auto& r : Read(plat::InputDevice::Keyboard)) codes.push_back(r.offset);
    ASSERT_EQ(codes.size(), 25u);
    for (std::uint32_t i = 0; i < 25; ++i) EXPECT_EQ(codes[i], i + 1);
    EXPECT_EQ(lastCount, 5);
}

// Six calls leave four records. X is 3 + 4 = 7 and Y is -1 - 2 = -3, both reported ahead of the
// press although the second motion came after it.
TEST_F(InputLayer, MotionIsSummedAheadOfButtonsAndAZeroWheelIsDropped) {
    plat::InputMouseMotion(3, -1);
    plat::InputMouseButton(0, true);
    plat::InputMouseMotion(4, -2);
    plat::InputMouseWheel(0);
    plat::InputMouseWheel(-1);
    plat::InputMouseButton(7, true); // no such button
    const auto records = Read(plat::InputDevice::Mouse);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].offset, plat::kMouseOffsetX);
    EXPECT_EQ(records[0].data, 7);
    EXPECT_EQ(records[1].offset, plat::kMouseOffsetY);
    EXPECT_EQ(records[1].data, -3);
    EXPECT_EQ(records[2].offset, plat::kMouseOffsetButton0);
    EXPECT_EQ(records[2].data, 0x80);
    EXPECT_EQ(records[3].offset, plat::kMouseOffsetWheel);
    EXPECT_EQ(records[3].data, -1);
}

// Neither key 30, pressed before the loss, nor key 31, pressed during it, may turn up once focus
// is back.
TEST_F(InputLayer, FocusLossLosesTheDevicesUntilFocusReturns) {
    plat::InputKeyEvent(30, true);
    plat::InputFocus(false);
    plat::InputKeyEvent(31, true); // typed elsewhere
    Read(plat::InputDevice::Keyboard);
    EXPECT_EQ(lastCount, -1);
    Read(plat::InputDevice::Mouse);
    EXPECT_EQ(lastCount, -1);
    plat::InputFocus(true);
    EXPECT_TRUE(Read(plat::InputDevice::Keyboard).empty());
    EXPECT_EQ(lastCount, 0);
}

// A release dropped in silence would leave the reader with a key held down. The overflow is
// answered with -1 instead and the backlog is thrown away, so the next read holds key 31 alone.
TEST_F(InputLayer, AnOverflowingQueueReportsLossOnceInsteadOfDroppingAKeyUp) {
    for (int i = 0; i < 3000; ++i) plat::InputKeyEvent(30, i % 2 == 0);
    Read(plat::InputDevice::Keyboard);
    EXPECT_EQ(lastCount, -1);
    plat::InputKeyEvent(31, true);
    const auto records = Read(plat::InputDevice::Keyboard);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].offset, 31u);
}

// The first argument of the scripted calls is the frame and the second the pad's id. Pads 7 and 9
// start as numbers 0 and 1; in frame 2 pad 9 becomes 0, and in frame 3 pad 7 comes back as 1.
TEST_F(InputLayer, PadsAreNumberedWithoutGapsAndRumbleIsLogged) {
    plat::HeadlessInputPadConnect(1, 7, true);
    plat::HeadlessInputPadConnect(1, 9, true);
    plat::PadState a{};
    a.buttons = plat::kPadA;
    plat::HeadlessInputPad(1, 9, a);
    plat::HeadlessInputPadConnect(2, 7, false);
    plat::HeadlessInputPadConnect(3, 7, true);

    plat::BeginInputUpdate();
    plat::PadState s{};
    ASSERT_TRUE(plat::GetPadState(1, &s));
    EXPECT_EQ(s.buttons, plat::kPadA);
    EXPECT_FALSE(plat::GetPadState(2, &s));

    plat::BeginInputUpdate(); // pad 7 leaves: pad 9 moves down to 0
    ASSERT_TRUE(plat::GetPadState(0, &s));
    EXPECT_EQ(s.buttons, plat::kPadA);
    EXPECT_FALSE(plat::GetPadState(1, &s));
    EXPECT_TRUE(plat::SetPadRumble(0, 65535, 0));
    EXPECT_FALSE(plat::SetPadRumble(1, 1, 1));

    plat::BeginInputUpdate(); // pad 7 returns behind it
    EXPECT_TRUE(plat::SetPadRumble(1, 0, 65535));
    // The log names pads by id, not by number, and the refused call for the empty number 1 leaves
    // no line.
    EXPECT_EQ(plat::HeadlessVibrationLog(), "pad 9 65535 0\npad 7 0 65535\n");
    EXPECT_EQ(plat::HeadlessInputFrame(), 3);
}

TEST_F(InputLayer, NothingIsReadWithoutAnOpenSystem) {
    plat::InputPadAdded(1);
    plat::CloseInputSystem(system);
    EXPECT_FALSE(plat::GetPadState(0, nullptr));
    Read(plat::InputDevice::Keyboard);
    EXPECT_EQ(lastCount, -1);
}

} // namespace
