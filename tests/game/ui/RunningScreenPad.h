#pragma once
// The running screen of RunningScreen.h with a pad to answer its windows: a headless game
// window, the pad manager over it and one pad plugged in, fed by hand. Start in SetUp
// (under ASSERT_NO_FATAL_FAILURE), Stop in TearDown; Press holds the buttons for one input
// update, so a press is a newly pressed button on that update.
#include "game/main/Main.h"
#include "game/ui/UIWindow.h"
#include "platform/Input.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/PadManager.h"
#include "tests/game/ui/RunningScreen.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace uitest {

struct RunningScreenPad {
    static constexpr std::int64_t kPadId = 5;

    // makeWindow false: the fixture has made the game window already (a GL test's).
    void Start(bool makeWindow = true) {
        ownsWindow = makeWindow;
        plat::ResetInputForTest();
        if (makeWindow) {
            plat::UseHeadlessWindows();
            plat::HeadlessReset();
            ASSERT_TRUE(plat::RegisterWindowClass("SCREEN_PAD", plat::DefaultWindowProc));
            GameWindow() = GameWindowState{};
            GameWindow().window = plat::CreateWindow("SCREEN_PAD", u"Screen", plat::kStyleVisible, 0);
            ASSERT_NE(GameWindow().window, nullptr);
        }
        GameWindow().active = true;
        InitPadManager();
        ASSERT_NE(CPadManager::Instance(), nullptr);
        ASSERT_TRUE(plat::InputPadAdded(kPadId));
        plat::InputPadChanged(kPadId, plat::PadState{});
        g_runningScreen = {};
        SetUIWindowFrameOps(&kRunningScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_runningScreen));
        started = true;
    }
    void Stop() {
        if (!started) return;
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        g_runningScreen = {};
        TermPadManager();
        if (ownsWindow) {
            GameWindow() = GameWindowState{};
            plat::HeadlessReset();
        }
        plat::ResetInputForTest();
        started = false;
    }
    // The pad's buttons as the next input update reads them.
    static void Hold(std::uint16_t buttons) {
        plat::PadState state{};
        state.buttons = buttons;
        plat::InputPadChanged(kPadId, state);
        UpdateInput();
    }

    bool started = false;
    bool ownsWindow = true;
};

} // namespace uitest
