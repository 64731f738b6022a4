/*
 * Drives the game's window and display modes against a headless window system, where the screen
 * size can be set and window moves are read from a log. The tests choose a screen, a saved
 * resolution and a window mode, run one of the setup or toggle functions, and compare the setting,
 * window style, rectangles and device size. Settings, window state and reset counts are shared by
 * the whole program, so the fixture restores settings and the tests measure resets as differences.
 */
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/DeviceSetup.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/GpuParticleProbe.h"
#include "source/system/Settings.h"
#include "tests/source/system/GameGraphicsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DisplayModeTest : public gamegfxtest::GameGraphicsFixture {
protected:
    // The settings and the particle flag outlive the fixture, so both are put back before the base
    // class takes down the rest.
    void TearDown() override {
        GameSettings().ResetToDefaults();
        SetGpuParticleFlag(true);
        gamegfxtest::GameGraphicsFixture::TearDown();
    }
    plat::Rect Outer() const {
        plat::Rect r{};
        EXPECT_TRUE(plat::GetWindowRect(GameWindow().window, &r));
        return r;
    }
    plat::Rect Client() const {
        plat::Rect r{};
        EXPECT_TRUE(plat::GetClientRect(GameWindow().window, &r));
        return r;
    }
    static bool LogHas(const char* text) { return std::string(plat::HeadlessLog()).find(text) != std::string::npos; }
};

// The headless display lists 640x480, 800x600, 1024x768, 1280x720, 1280x1024,
// 1366x768, 1600x900, 1920x1080 and the screen itself, as far as the screen holds them.
TEST_F(DisplayModeTest, WindowStyleLowersTheResolutionToAListedModeOnlyWhenWindowed) {
    struct Case {
        std::int32_t screenWidth, screenHeight;
        bool windowed;
        std::uint32_t saved, expected;
        std::uint32_t style;
    };
    const Case cases[] = {
        {1366, 768, true, 6, 3, kGameWindowedStyle},    // 1360x765 fits but is not a listed mode
        {1920, 1080, true, 5, 5, kGameWindowedStyle},   // fits: unchanged
        {600, 400, true, 3, 3, kGameWindowedStyle},     // nothing listed fits: left as it was
        {1366, 768, false, 6, 6, kGameFullScreenStyle}, // full screen: the reset fits it later
    };
    MakeWindow();
    for (const Case& c : cases) {
        // Screen size, saved resolution and window flag are all inputs of ApplyWindowStyle, so
        // they must be set before it runs. In the first row index 6, 1920x1080, is too large for
        // 1366x768, and index 4, 1360x765, is not listed, which leaves index 3, 1280x720.
        plat::HeadlessSetScreenSize(c.screenWidth, c.screenHeight);
        GameSettings().Set(SettingId::Resolution, c.saved);
        GameWindow().windowed = c.windowed;
        ApplyWindowStyle();
        EXPECT_EQ(GetResolutionIndex(), c.expected) << c.screenWidth << " windowed " << c.windowed;
        // The client size follows the resulting setting, not the screen: the full-screen row keeps
        // 1920 x 1080 on a 1366 x 768 screen.
        EXPECT_EQ(GameWindow().clientWidth, GetResolutionWidthOf(c.expected));
        EXPECT_EQ(GameWindow().clientHeight, GetResolutionHeightOf(c.expected));
        EXPECT_EQ(plat::GetWindowStyle(GameWindow().window), c.style);
    }
}

TEST_F(DisplayModeTest, ClientResizeCentresTheOuterRectangleOnTheScreen) {
    MakeWindow();
    plat::HeadlessSetScreenSize(1920, 1080);
    // Caption frame 3, 26, 3, 3: outer 1286 x 749, (1920 - 1286) / 2 = 317, (1080 - 749) / 2 = 165.
    ResizeWindowClient(1280, 720, 0);
    plat::Rect outer = Outer();
    EXPECT_EQ(outer.left, 317);
    EXPECT_EQ(outer.top, 165);
    EXPECT_EQ(outer.right, 1603);
    EXPECT_EQ(outer.bottom, 914);
    EXPECT_EQ(Client().right, 1280);
    EXPECT_EQ(Client().bottom, 720);

    // Taller than the screen: the top is clamped at 0.
    plat::HeadlessSetScreenSize(1300, 740);
    // Horizontally (1300 - 1286) / 2 = 7. Vertically 740 - 749 is negative, which would put the
    // caption above the screen.
    ResizeWindowClient(1280, 720, 0);
    outer = Outer();
    EXPECT_EQ(outer.left, 7);
    EXPECT_EQ(outer.top, 0);

    // Full screen or a zero size: the window is not touched.
    plat::HeadlessClearLog();
    ResizeWindowClient(0, 720, 0);
    GameWindow().windowed = false;
    ResizeWindowClient(640, 360, 0);
    EXPECT_FALSE(LogHas("window moved"));
    EXPECT_EQ(Client().right, 1280);
}

TEST_F(DisplayModeTest, BackToAWindowResetsTwiceOnlyWhenTheWidthWasLowered) {
    plat::HeadlessSetScreenSize(1366, 768);
    MakeWindow();
    ASSERT_TRUE(CreateGameGraphicsDevice());
    GameSettings().Set(SettingId::Resolution, 4);
    const plat::Rect clip{0, 0, 100, 100};

    // The reset count keeps running, so each step takes a new starting value and checks the
    // difference.
    std::uint32_t resets = DisplayResetCount();
    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_EQ(DisplayResetCount() - resets, 1u);
    EXPECT_EQ(plat::GetWindowStyle(GameWindow().window), kGameFullScreenStyle);
    EXPECT_EQ(Outer().left, 0);
    EXPECT_EQ(Outer().top, 0);
    EXPECT_EQ(Client().right, 1366) << "full screen covers the screen";
    EXPECT_EQ(Client().bottom, 768);

    // The menu stored 1920 x 1080 while full screen: the window cannot hold it.
    GameSettings().Set(SettingId::Resolution, 6);
    // Confines the cursor beforehand, so that the check after the toggle shows the confinement was
    // lifted.
    plat::ClipCursor(&clip);
    resets = DisplayResetCount();
    ASSERT_TRUE(ToggleFullScreen());
    // The setting falls from index 6 to 3, which changes the width from 1920 to 1280, and that
    // costs a second reset.
    EXPECT_EQ(DisplayResetCount() - resets, 2u);
    EXPECT_TRUE(GameWindow().windowed);
    EXPECT_EQ(GetResolutionIndex(), 3u);
    EXPECT_EQ(plat::GetWindowStyle(GameWindow().window), kGameWindowedStyle);
    EXPECT_EQ(Client().right, 1280);
    EXPECT_EQ(Client().bottom, 720);
    EXPECT_FALSE(plat::GetCursorClip(nullptr));
    EXPECT_EQ(fzgl::CDX11GraphicsDevice::GetInstance()->PresentParameters().width, 1280u);

    ASSERT_TRUE(ToggleFullScreen());
    // The count starts after the switch to full screen, so only the way back is measured. Index 3
    // already fits the window, so nothing is lowered.
    resets = DisplayResetCount();
    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_EQ(DisplayResetCount() - resets, 1u) << "same width: one reset";
}

TEST_F(DisplayModeTest, StartUpEntersTheWindowModeOfTheSettings) {
    plat::HeadlessSetScreenSize(1920, 1080);
    MakeWindow();
    ASSERT_TRUE(CreateGameGraphicsDevice());
    SetGpuParticleFlag(false); // the probe has its own tests
    GameSettings().Set(SettingId::Resolution, 2);

    GameSettings().Set(SettingId::WindowMode, 1);
    // The program's window is made full-screen styled, before the settings apply.
    GameWindow().windowed = false;
    EXPECT_TRUE(SetupWindowMode());
    EXPECT_TRUE(GameWindow().windowed);
    EXPECT_LT(plat::CursorDisplayCount(), 0) << "the game draws its own cursor";
    // 1024 x 576 in a 1030 x 605 frame, centred and shown.
    EXPECT_TRUE(LogHas("window moved \"Game\" at 445,237 size 1030x605 shown"));
    EXPECT_EQ(fzgl::CDX11GraphicsDevice::GetInstance()->PresentParameters().width, 1024u);

    GameSettings().Set(SettingId::WindowMode, 0);
    EXPECT_TRUE(SetupWindowMode());
    EXPECT_FALSE(GameWindow().windowed);
    EXPECT_EQ(plat::GetWindowStyle(GameWindow().window), kGameFullScreenStyle);
    EXPECT_EQ(fzgl::CDX11GraphicsDevice::GetInstance()->ContextSettings().windowed, 0);
}

TEST_F(DisplayModeTest, WithoutADeviceTheWindowModeStillSetsUp) {
    MakeWindow();
    SetGpuParticleFlag(false);
    GameSettings().Set(SettingId::WindowMode, 0);
    // No device has been created here. The window part must still take effect and report success,
    // without raising the quit flag.
    EXPECT_TRUE(SetupWindowMode());
    EXPECT_FALSE(GameWindow().windowed);
    EXPECT_FALSE(gamegfxtest::g_graphicsQuit);
}

} // namespace
