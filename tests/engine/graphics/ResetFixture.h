/*
 * Switches to headless windows and creates one before the base fixture sets up, then places it in
 * the default context settings that derived cases start from. Teardown runs the other way round:
 * the base fixture first, then the windows.
 */
#pragma once
// A device over the null backend with a headless window, ready for resets.
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "tests/engine/graphics/GfxFixture.h"

namespace gfxtest {

inline std::intptr_t ResetTestWindowProc(plat::Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

class ResetFixture : public GfxFixture {
protected:
    void SetUp() override {
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        ASSERT_TRUE(plat::RegisterWindowClass("DEVICE_RESET_TEST", ResetTestWindowProc));
        window = plat::CreateWindow("DEVICE_RESET_TEST", u"Reset", 0x10CA0000u, 0);
        ASSERT_NE(window, nullptr);
        GfxFixture::SetUp();
        settings = fzgl::kDefaultContextSettings;
        settings.window = window;
        settings.deviceParam.timestampQueriesPerFrame = 4;
    }
    void TearDown() override {
        GfxFixture::TearDown();
        plat::ResetWindowsForTest();
    }
    fzgl::S_PRESENT_PARAMETERS Params(std::uint32_t width, std::uint32_t height) const {
        // Width and height go in twice, and both pairs must agree: Params(640, 360) carries 640
        // and 360 at the front and again further on.
        return {width, height, 3, 1, 5, 1, 6, 0, width, height, 1, 1};
    }
    std::size_t Presents() const { return null->Presents().size(); }

    plat::Window* window = nullptr;
    fzgl::S_CONTEXT_SETTINGS settings{};
};

} // namespace gfxtest
