/*
 * Builds a complete pad manager environment for each test and takes it down again in an order the
 * manager can survive. Tests feed pad, key or mouse events into the input layer, call Step to
 * advance the fake clock and run UpdateInput, and then question the manager through pads. The
 * game's side is replaced by hooks that read static members, which a test can change at any
 * moment.
 */
#pragma once
// The pad manager over a small heap, a headless game window with the cursor inside
// it, the input layer fed by hand and an options record of the test's own.
#include "EngineSystemFixture.h"

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "sound/SoundEffects.h"
#include "source/system/FrameStep.h"
#include "source/system/GameWindow.h"
#include "source/system/PadHooks.h"
#include "source/system/PadKeyMap.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"

#include <cstring>

class PadManagerTest : public SmallSystemHeapTest {
protected:
    // The hook lambdas capture nothing, so what they read must be static. These values outlive a
    // test, and SetUp has to set them afresh.
    static inline std::uint8_t options[kOptionBytesRead];
    static inline bool haveOptions = false;
    static inline bool nonCombat = false;
    static inline int dlcPolls = 0;

    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        clock.frequency = 600;
        plat::InstallFakeClock(&clock);
        plat::ResetInputForTest();
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        ASSERT_TRUE(plat::RegisterWindowClass("PAD_TEST", plat::DefaultWindowProc));
        GameWindow() = GameWindowState{};
        GameWindow().window = plat::CreateWindow("PAD_TEST", u"Pad", plat::kStyleVisible, 0);
        ASSERT_NE(GameWindow().window, nullptr);
        GameWindow().active = true;
        std::memset(options, 0xFF, sizeof(options));
        // While this is false the options hook returns null; a test sets it to true to hand out
        // the bytes above.
        haveOptions = false;
        nonCombat = false;
        dlcPolls = 0;
        InstallPadGameHooks(PadGameHooks{[] { ++dlcPolls; }, []() -> const std::uint8_t* { return haveOptions ? options : nullptr; },
                                         [] { return nonCombat; }});
        SetFrameStep(1);
        GameSettings().Set(SettingId::PadDecide, 1);
        ClearRecordedSoundEffects();
        // The manager comes last, when the clock, window, hooks and settings of this test are
        // already in place.
        InitPadManager();
        pads = CPadManager::Instance();
        ASSERT_NE(pads, nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the hooks, window, clock and heap it was created over
        // still exist.
        TermPadManager();
        EXPECT_EQ(CPadManager::Instance(), nullptr);
        InstallPadGameHooks(PadGameHooks{});
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
        plat::ResetInputForTest();
        plat::InstallFakeClock(nullptr);
        GameSettings().ResetToDefaults();
        SetFrameStep(1);
        SmallSystemHeapTest::TearDown();
    }

    void Step() {
        // 10 ticks at 600 per second make one update a sixtieth of a second.
        clock.counter += 10;
        UpdateInput();
    }
    // Changes one key by reading the whole map, editing the copy and setting it back, so the other
    // bindings are kept. A failed ASSERT here leaves this helper but not the calling test.
    void BindKey(std::uint32_t logical, std::uint8_t key) {
        std::uint8_t map[kKeyMapSize];
        ASSERT_TRUE(pads->GetKeyMap(map));
        SetKeyboardBinding(map, logical, 0, key);
        pads->SetKeyMap(map);
    }
    static plat::PadState Pad(std::uint16_t buttons = 0, std::int16_t lx = 0, std::int16_t ly = 0, std::int16_t rx = 0,
                              std::int16_t ry = 0) {
        plat::PadState s{};
        s.buttons = buttons;
        s.lx = lx;
        s.ly = ly;
        s.rx = rx;
        s.ry = ry;
        return s;
    }
    // The pad has to be added before its state can be reported. The default state is all zero: no
    // buttons held and both sticks centred.
    static void Plug(std::int64_t id, const plat::PadState& state = plat::PadState{}) {
        plat::InputPadAdded(id);
        plat::InputPadChanged(id, state);
    }

    plat::FakeClock clock;
    CPadManager* pads = nullptr;
};
