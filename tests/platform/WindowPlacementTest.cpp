/*
 * Checks how the headless window layer places windows: the style decides the frame, the frame
 * separates the outer rectangle from the client area, and moves, style changes and showing act on
 * both. It also covers the display adapter text and the reported system version. The fixture makes
 * one visible framed window, and the tests read it back through Outer and Client.
 */
#include "platform/Window.h"
#include "platform/WindowHeadless.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Answers 0 to everything and never calls the default procedure, so no default handling can affect
// the placement results.
std::intptr_t PlacementProc(plat::Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        ASSERT_TRUE(plat::RegisterWindowClass("PLACEMENT", PlacementProc));
        // Visible, caption, system menu, minimise box: the headless frame is 3, 26, 3, 3.
        window = plat::CreateWindow("PLACEMENT", u"Placed", 0x10CA0000u, 0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { plat::HeadlessReset(); }
    static bool LogHas(const char* text) { return std::string(plat::HeadlessLog()).find(text) != std::string::npos; }
    plat::Rect Outer() const {
        // Zeroed first, so a failed query reports its failure and still returns a defined
        // rectangle.
        plat::Rect r{};
        EXPECT_TRUE(plat::GetWindowRect(window, &r));
        return r;
    }
    plat::Rect Client() const {
        plat::Rect r{};
        EXPECT_TRUE(plat::GetClientRect(window, &r));
        return r;
    }

    plat::Window* window = nullptr;
};

TEST_F(WindowPlacement, TheFrameFollowsTheStyleAndMovesPlaceTheOuterRectangle) {
    const plat::Rect outer = Outer();
    // The client area starts at 0,0 on the screen with 1280 x 720, and the frame lies around it: 0
    // - 3, 0 - 26, 1280 + 3 and 720 + 3.
    EXPECT_EQ(outer.left, -3);
    EXPECT_EQ(outer.top, -26);
    EXPECT_EQ(outer.right, 1283);
    EXPECT_EQ(outer.bottom, 723);

    // A caption-sized outer rectangle leaves an 800 x 450 client area inside it.
    ASSERT_TRUE(plat::MoveWindow(window, 100, 50, 806, 479, 0));
    // 806 - 3 - 3 = 800 and 479 - 26 - 3 = 450.
    EXPECT_EQ(Client().right, 800);
    EXPECT_EQ(Client().bottom, 450);
    plat::Point origin{0, 0};
    ASSERT_TRUE(plat::ClientToScreen(window, &origin));
    // The client origin is the outer corner plus the frame: 100 + 3 and 50 + 26.
    EXPECT_EQ(origin.x, 103);
    EXPECT_EQ(origin.y, 76);
    EXPECT_TRUE(LogHas("window moved \"Placed\" at 100,50 size 806x479"));

    // Pop-up: no frame, the client area stays where it was on the screen.
    ASSERT_TRUE(plat::SetWindowStyle(window, 0x90080000u));
    EXPECT_EQ(plat::GetWindowStyle(window), 0x90080000u);
    const plat::Rect popup = Outer();
    EXPECT_EQ(popup.left, 103);
    EXPECT_EQ(popup.top, 76);
    // Without a frame the outer rectangle equals the client area: 103 + 800 = 903 and 76 + 450 =
    // 526.
    EXPECT_EQ(popup.right, 903);
    EXPECT_EQ(popup.bottom, 526);

    // No move keeps the place and takes the size; no size keeps the size.
    ASSERT_TRUE(plat::MoveWindow(window, 0, 0, 640, 360, plat::kMoveNoMove));
    EXPECT_EQ(Outer().left, 103);
    EXPECT_EQ(Client().right, 640);
    ASSERT_TRUE(plat::MoveWindow(window, 10, 20, 1, 1, plat::kMoveNoSize));
    EXPECT_EQ(Outer().left, 10);
    EXPECT_EQ(Client().right, 640);
}

TEST_F(WindowPlacement, HiddenWindowsShowOnlyWhenAskedAndTinySizesLeaveNoClientArea) {
    plat::ShowWindow(window, plat::ShowCommand::Hide);
    ASSERT_TRUE(plat::MoveWindow(window, 0, 0, 4, 4, 0));
    // The frame alone needs 6 x 29, more than the 4 x 4 asked for, so the client size stops at
    // zero instead of going negative.
    EXPECT_EQ(Client().right, 0);
    EXPECT_EQ(Client().bottom, 0);
    // A plain move leaves a hidden window hidden; kMoveShowWindow is what shows it below.
    EXPECT_EQ(plat::GetWindowStyle(window) & plat::kStyleVisible, 0u);
    ASSERT_TRUE(plat::MoveWindow(window, 0, 0, 806, 479, plat::kMoveShowWindow));
    EXPECT_NE(plat::GetWindowStyle(window) & plat::kStyleVisible, 0u);
    EXPECT_TRUE(LogHas("size 806x479 shown"));

    EXPECT_FALSE(plat::MoveWindow(nullptr, 0, 0, 1, 1, 0));
    EXPECT_FALSE(plat::SetWindowStyle(nullptr, 0));
    EXPECT_FALSE(plat::GetWindowRect(window, nullptr));
}

TEST_F(WindowPlacement, AdaptersCarryTheRendererTheGraphicsBackendTold) {
    plat::DisplayDevice device{};
    ASSERT_TRUE(plat::EnumDisplayDevice(0, &device));
    EXPECT_STREQ(device.name, "headless-0");
    EXPECT_STREQ(device.description, "Headless display");
    // There is one adapter, at index 0; an index past it or below zero fails, which is how a
    // caller's enumeration ends.
    EXPECT_FALSE(plat::EnumDisplayDevice(1, &device));
    EXPECT_FALSE(plat::EnumDisplayDevice(-1, &device));

    plat::SetDisplayAdapterDescription("NVIDIA GeForce test");
    ASSERT_TRUE(plat::EnumDisplayDevice(0, &device));
    EXPECT_STREQ(device.description, "NVIDIA GeForce test");
    // Longer than the field: cut, still terminated.
    plat::SetDisplayAdapterDescription(std::string(300, 'x').c_str());
    ASSERT_TRUE(plat::EnumDisplayDevice(0, &device));
    // One place of the field is kept for the terminator, so kMaxDisplayDeviceText - 1 characters
    // survive.
    EXPECT_EQ(std::string(device.description), std::string(plat::kMaxDisplayDeviceText - 1, 'x'));
    // Null brings the built-in description back.
    plat::SetDisplayAdapterDescription(nullptr);
    ASSERT_TRUE(plat::EnumDisplayDevice(0, &device));
    EXPECT_STREQ(device.description, "Headless display");

    EXPECT_EQ(plat::GetOsVersion().major, 10u);
    EXPECT_EQ(plat::GetOsVersion().minor, 0u);
    // Replaces the 10.0 reported until now.
    plat::HeadlessSetOsVersion(6, 2);
    EXPECT_EQ(plat::GetOsVersion().major, 6u);
    EXPECT_EQ(plat::GetOsVersion().minor, 2u);
}

} // namespace
