/*
 * Sets up in order of dependence: headless windows and hooks, then the memory block, then the
 * system object inside it. Tear-down goes the other way, and both ends reset the window state and
 * hooks, which are global and would otherwise leak into the next test.
 */
#pragma once
// The game's graphics start-up on headless windows: a system object in its own block,
// quit hooks that only record, and the game window made on request. Each test makes
// the device itself (CreateGameGraphicsDevice); tear-down releases it and the
// managers over it.
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/Memory.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/WorkTexManager.h"

#include <gtest/gtest.h>

namespace gamegfxtest {

// Inline, so all test files that include this header share one flag.
inline bool g_graphicsQuit = false;
inline bool GraphicsQuitRequested() { return g_graphicsQuit; }
inline void GraphicsRequestQuit() { g_graphicsQuit = true; }
inline std::intptr_t GraphicsTestWindowProc(plat::Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

class GameGraphicsFixture : public ::testing::Test {
protected:
    static constexpr std::uint64_t kBlockSize = 64ull << 20;

    void SetUp() override {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {};
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        g_graphicsQuit = false;
        // Filled by position: the fourth and fifth hooks ask for and request quitting, and the
        // rest stay null.
        InstallGameHooks(GameHooks{nullptr, nullptr, nullptr, GraphicsQuitRequested, GraphicsRequestQuit, nullptr,
                                   nullptr, nullptr});
        block = plat::AllocateProcessBlock(kBlockSize);
        ASSERT_NE(block, nullptr);
        system = fzgl::CreateSystemInBlock(block, kBlockSize, &kNoFileSystem);
        ASSERT_NE(system, nullptr);
        GameWindow() = GameWindowState{};
    }
    void TearDown() override {
        // Goes before the device, because the manager works over it.
        WorkTexManager::Destroy();
        ReleaseGameGraphicsDevice();
        EXPECT_EQ(fzgl::CDX11GraphicsDevice::GetInstance(), nullptr);
        GameWindow() = GameWindowState{};
        InstallGameHooks(GameHooks{});
        if (system) {
            // A count of zero shows that the test left no reference behind. The block may be freed
            // only after this, since the object lives in it.
            EXPECT_EQ(fzgl::ReleaseRefLocked(system), 0u);
        }
        if (block) plat::FreeProcessBlock(block, kBlockSize);
        plat::ResetWindowsForTest();
    }
    void MakeWindow() {
        ASSERT_TRUE(plat::RegisterWindowClass("GAME_GRAPHICS_TEST", GraphicsTestWindowProc));
        // Fills the window state by hand, under a class of the test's own, so the game's message
        // procedure does not run.
        GameWindow().window = plat::CreateWindow("GAME_GRAPHICS_TEST", u"Game", kGameWindowedStyle, 0);
        ASSERT_NE(GameWindow().window, nullptr);
        GameWindow().windowed = true;
    }

    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
};

} // namespace gamegfxtest
