/*
 * Drives the pad manager with simulated platform events and checks what it reports for its two
 * slots. The usual path is to plug a pad or send key, button and motion events, call Step() to run
 * one update, and then read the held, pressed, repeat and stick state through pads. Input shows up
 * only after an update, so a release and a new press need a Step() between them to count as two
 * changes. Tables of cases run against a single manager, and some rows build on what the row
 * before left behind. The last test runs updates while a worker thread reads and writes the key
 * map file.
 */
#include "PadFixture.h"

#include "source/system/KeyMapStore.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The rows are cumulative, so their order matters: pad 5 comes, pad 6 joins it, 5 goes and slot 1
// returns to the keyboard, then 5 comes back and both slots have pads again. Without focus a slot
// on a pad keeps its port, but a slot that would fall back to the keyboard gets kPortNone and
// counts as not connected.
TEST_F(PadManagerTest, SlotsFollowPadsKeyboardAndFocus) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> plug, unplug;
        bool focused;
        std::uint32_t port0, port1;
    };
    const Case cases[] = {
        {"no pad", {}, {}, true, kPortKeyboard, kPortKeyboard},
        {"one pad", {5}, {}, true, 0, kPortKeyboard},
        {"two pads", {6}, {}, true, 0, 1},
        {"first unplugged", {}, {5}, true, 0, kPortKeyboard},
        {"replugged", {5}, {}, true, 0, 1},
        {"focus lost", {}, {}, false, 0, 1},
        {"focus lost, no pad", {}, {5, 6}, false, kPortNone, kPortNone},
        {"focus back", {}, {}, true, kPortKeyboard, kPortKeyboard},
    };
    for (const Case& c : cases) {
        for (std::int64_t id : c.plug) Plug(id);
        for (std::int64_t id : c.unplug) plat::InputPadRemoved(id);
        plat::InputFocus(c.focused);
        Step();
        EXPECT_EQ(pads->SlotInfo().port[0], c.port0) << c.name;
        EXPECT_EQ(pads->SlotInfo().port[1], c.port1) << c.name;
        EXPECT_EQ(pads->IsConnected(0), c.port0 != kPortNone) << c.name;
        EXPECT_EQ(pads->IsConnected(1), c.port1 != kPortNone) << c.name;
        // Port numbers below kPortKeyboard belong to pads, so a slot on the keyboard must not
        // offer vibration.
        EXPECT_EQ(pads->SlotInfo().canVibrate[0], c.port0 < kPortKeyboard) << c.name;
    }
}

// With one pad plugged, slot 0 is on the pad and slot 1 on the keyboard, yet a key press has to
// show in both.
TEST_F(PadManagerTest, KeysReachEverySlotAndFixedKeysFollowTheDecideMask) {
    Plug(1);
    BindKey(kPadInputUp, 17); // W
    plat::InputKeyEvent(17, true);
    plat::InputKeyEvent(28, true); // Return
    Step();
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(pads->GetHeld(slot) & kButtonUp) << slot;
        EXPECT_TRUE(pads->IsDecidePressed(slot)) << slot;
        EXPECT_FALSE(pads->IsCancelPressed(slot)) << slot;
    }
    EXPECT_EQ(pads->GetDecideMask(), kButtonFaceRight);

    // Swapped masks: Return still confirms, Backspace still cancels.
    pads->SetDecideCancelMasks(kButtonFaceBottom, kButtonFaceRight);
    // Return is still held from the first half. It must be seen up in one update before its next
    // press can appear in GetPressed.
    plat::InputKeyEvent(28, false);
    Step();
    plat::InputKeyEvent(28, true);
    plat::InputKeyEvent(14, true);
    Step();
    // Both keys pressed together only prove that both bits arrive. Pressing Backspace alone
    // afterwards shows which key gives which bit: cancel is set and decide is not.
    EXPECT_EQ(pads->GetPressed(0) & (kButtonFaceBottom | kButtonFaceRight), kButtonFaceBottom | kButtonFaceRight);
    plat::InputKeyEvent(14, false);
    plat::InputKeyEvent(28, false);
    Step();
    plat::InputKeyEvent(14, true);
    Step();
    EXPECT_TRUE(pads->IsCancelPressed(1));
    EXPECT_FALSE(pads->IsDecidePressed(1));
}

// The setting is stored before the manager is created again, so the new manager starts with it:
// the same B button decides under 1 and cancels under 0. The pointer in pads has to be fetched
// again each round, because the old one refers to the manager that was ended.
TEST_F(PadManagerTest, PadDecideSettingPicksTheMasks) {
    for (std::uint32_t setting : {1u, 0u}) {
        TermPadManager();
        GameSettings().Set(SettingId::PadDecide, setting);
        InitPadManager();
        pads = CPadManager::Instance();
        Plug(1, Pad(plat::kPadB));
        Step();
        EXPECT_EQ(pads->IsDecidePressed(0), setting == 1) << setting;
        EXPECT_EQ(pads->IsCancelPressed(0), setting != 1) << setting;
        plat::InputPadRemoved(1);
    }
}

// The left button has two meanings: confirm in menu mode or in a non-combat place, and its bound
// button, bit 0x800000, in play. A press that began in the menu must give neither after the switch
// to play, or closing a menu with a click would also attack.
TEST_F(PadManagerTest, MouseButtonsAreDisarmedAfterAMenuAndConfirmInTowns) {
    plat::InputMouseButton(0, true);
    Step(); // menu mode (the default): left confirms
    EXPECT_TRUE(pads->IsDecidePressed(0));
    EXPECT_FALSE(pads->GetHeld(0) & 0x800000);

    pads->SetMenuMode(0);
    Step(); // still held from the menu: not an attack
    EXPECT_FALSE(pads->GetHeld(0) & 0x800000);
    EXPECT_FALSE(pads->GetHeld(0) & kButtonFaceRight);
    // The button has to be seen up in an update of its own. Only then does the next press count as
    // a new one in play mode.
    plat::InputMouseButton(0, false);
    Step();
    plat::InputMouseButton(0, true);
    Step(); // left is bound to X by default: FaceLeft
    EXPECT_TRUE(pads->GetPressed(0) & 0x800000);

    plat::InputMouseButton(0, false);
    Step();
    nonCombat = true; // a town without menu mode still confirms with the left button
    plat::InputMouseButton(0, true);
    Step();
    EXPECT_TRUE(pads->IsDecidePressed(0));
    EXPECT_FALSE(pads->GetHeld(0) & 0x800000);
}

// The three output bytes name a pad, key or mouse input, and 255 means none of that kind. Fixed
// keys cannot be bound: each one held costs one cancel sound, and it does not stop a bindable key
// held beside it from being captured. With codes 1, 30 and 200 down, 1 and 200 are refused with
// two sounds and 30 is returned.
TEST_F(PadManagerTest, CaptureFindsTheHighestInputAndRefusesFixedKeys) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> keys;
        std::vector<int> buttons;
        std::int16_t lx;
        bool result;
        std::uint8_t pad, key, mouse;
        int cancelSounds;
    };
    // In the last row the axis value 300 becomes the byte (300 + 32768) >> 8 = 129, only 2 from
    // the centre 127. Normal stick reading would treat that as rest, so the expected input 16
    // shows that capture looks at the stick without the dead zone.
    const Case cases[] = {
        {"Return", {28}, {}, 0, false, 255, 255, 255, 1},
        {"F12", {88}, {}, 0, false, 255, 255, 255, 1},
        {"highest key wins", {17, 30}, {}, 0, true, 255, 30, 255, 0},
        {"fixed key beside a bindable one", {1, 30, 200}, {}, 0, true, 255, 30, 255, 2},
        {"mouse", {}, {0, 2}, 0, true, 255, 255, 2, 0},
        {"stick slightly off centre", {}, {}, 300, true, 16, 255, 255, 0},
    };
    Plug(1);
    for (const Case& c : cases) {
        plat::InputPadChanged(1, Pad(0, c.lx));
        for (std::uint8_t k : c.keys) plat::InputKeyEvent(k, true);
        for (int b : c.buttons) plat::InputMouseButton(b, true);
        ClearRecordedSoundEffects();
        Step();
        // Starting from 0 shows that the call itself writes 255, also when it returns false.
        std::uint8_t pad = 0, key = 0, mouse = 0;
        EXPECT_EQ(CaptureKeyForConfig(0, &pad, &key, &mouse), c.result) << c.name;
        EXPECT_EQ(pad, c.pad) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(mouse, c.mouse) << c.name;
        std::string sounds;
        for (int i = 0; i < c.cancelSounds; ++i) sounds += "StopAllSE 0\nPlayCancelSE\n";
        EXPECT_EQ(RecordedSoundEffects(), sounds) << c.name;
        for (std::uint8_t k : c.keys) plat::InputKeyEvent(k, false);
        for (int b : c.buttons) plat::InputMouseButton(b, false);
        // This update sees the inputs released, so a key of one row cannot be captured in the
        // next.
        Step();
    }
}

// Each log line gives motor 1 first and motor 0 second. Motor 1 runs 2 updates at 128 * 65535 /
// 255 = 32896, and motor 0 runs 3 updates at full strength because any level but 0 is stored as 1.
// The four steps therefore log both motors twice, motor 0 alone once, and then the stop.
TEST_F(PadManagerTest, VibrationLevelsReachTheMotorsForTheirDuration) {
    Plug(4);
    Step(); // the pad's first update switches vibration on, stopped
    EXPECT_TRUE(pads->IsVibrationEnabled(0));
    EXPECT_FALSE(pads->IsVibrationEnabled(1)); // the keyboard slot
    pads->SetVibration(0, 0, 3, 5);   // on/off motor: stored as 1
    pads->SetVibration(0, 1, 2, 128); // 128 / 255 of full strength
    pads->SetVibration(7, 1, 2, 128); // ignored
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(plat::HeadlessVibrationLog(),
              "pad 4 0 0\npad 4 32896 65535\npad 4 32896 65535\npad 4 0 65535\npad 4 0 0\n");
    // A level above the byte range is held at 255; cutting 300 to eight bits would leave 44, a
    // weak rumble.
    pads->SetVibration(0, 1, 60, 300);
    EXPECT_EQ(pads->Record(0)->vibrationLevel[1], 255);
    // Slot 0's duration is expected to drop to 0 at once, without an update, even though 5 is not
    // a slot number.
    pads->StopVibration(5);
    EXPECT_EQ(pads->Record(0)->vibrationDuration[1], 0u);
}

// Full left is -32768, and its opposite, 32768, does not fit in 16 bits; wrapped, it would stay
// -32768 and point left. The expected 255 needs the value limited to 32767, since (32767 + 32768)
// >> 8 = 255. The left stick itself reads neutral because its movement now drives the right one.
TEST_F(PadManagerTest, RemappedFullDeflectionKeepsItsDirection) {
    std::uint8_t map[kKeyMapSize];
    ASSERT_TRUE(pads->GetKeyMap(map));
    SetPadBinding(map, kPadInputLeftStickLeft, kPadInputRightStickRight);
    pads->SetKeyMap(map);
    Plug(1, Pad(0, -32768));
    Step();
    EXPECT_EQ(pads->GetRawStick(0, kStickRightX), 255u);
    EXPECT_EQ(pads->GetRawStick(0, kStickLeftX), 127u);
}

// Raw stick byte from a wanted 0..255 value, through the axis formulas.
std::int16_t AxisForX(int x) { return static_cast<std::int16_t>(x * 256 - 32768); }
// Y runs the other way from X, so up gives small bytes. For y = 192 the axis value is 32767 -
// 49152 = -16385, and (32767 + 16385) >> 8 gives 192 back.
std::int16_t AxisForY(int y) { return static_cast<std::int16_t>(32767 - y * 256); }

// The arrays hold right X, right Y, left X and left Y in that order. Raw values come after the
// dead zone but before inversion, which changes only the game values. Inversion mirrors around 127
// as 254 - value with a floor of 0: 0 becomes 254, 127 stays 127, and 255 would be -1 and becomes
// 0.
TEST_F(PadManagerTest, SticksDeadZoneMenuDirectionsAndInversion) {
    struct Case {
        const char* name;
        plat::PadState pad;
        bool menu;
        std::uint8_t invertY, invertX;
        std::uint32_t raw[4];
        std::uint32_t game[4];
        std::uint32_t directions;
    };
    // The two rows on raw X push right Y fully up to leave the dead zone, which would otherwise
    // hide the conversion. There an axis of exactly 0 reads 127, although (0 + 32768) >> 8 is 128,
    // while an axis of 1 does read 128.
    const Case cases[] = {
        {"rest", Pad(0, 0, 0, 0, 0), true, 0, 0, {127, 127, 127, 127}, {127, 127, 127, 127}, 0},
        {"small circle", Pad(0, AxisForX(130), AxisForY(120)), true, 0, 0, {127, 127, 127, 127}, {127, 127, 127, 127}, 0},
        {"just outside", Pad(0, AxisForX(127), AxisForY(192)), true, 0, 0, {127, 127, 127, 192}, {127, 127, 127, 192}, kButtonDown},
        {"full left in menu", Pad(0, -32768), true, 0, 0, {127, 127, 0, 127}, {127, 127, 0, 127}, kButtonLeft},
        {"full left in play", Pad(0, -32768), false, 0, 0, {127, 127, 0, 127}, {127, 127, 0, 127}, 0},
        {"raw X of 0 reads 127", Pad(0, 0, 0, 0, 32767), false, 0, 0, {127, 0, 127, 127}, {127, 0, 127, 127}, 0},
        {"raw X of 1 reads 128", Pad(0, 0, 0, 1, 32767), false, 0, 0, {128, 0, 127, 127}, {128, 0, 127, 127}, 0},
        {"inverted Y at 0", Pad(0, 0, 0, 0, 32767), false, 1, 0, {127, 0, 127, 127}, {127, 254, 127, 127}, 0},
        {"inverted Y at 255", Pad(0, 0, 0, 0, -32768), false, 1, 0, {127, 255, 127, 127}, {127, 0, 127, 127}, 0},
        {"inverted X at 255", Pad(0, 0, 0, 32767, 0), false, 0, 1, {255, 127, 127, 127}, {0, 127, 127, 127}, 0},
        {"inverted at rest", Pad(0, 0, 0, 0, 0), false, 1, 1, {127, 127, 127, 127}, {127, 127, 127, 127}, 0},
    };
    haveOptions = true;
    Plug(1);
    for (const Case& c : cases) {
        options[kOptionInvertRightY] = c.invertY;
        options[kOptionInvertRightX] = c.invertX;
        pads->SetMenuMode(c.menu);
        plat::InputPadChanged(1, c.pad);
        Step();
        for (std::uint32_t a = 0; a < 4; ++a) {
            EXPECT_EQ(pads->GetRawStick(0, a), c.raw[a]) << c.name << " axis " << a;
            EXPECT_EQ(pads->GetGameStick(0, a), c.game[a]) << c.name << " axis " << a;
        }
        EXPECT_EQ(pads->GetHeld(0) & kButtonDirections, c.directions) << c.name;
    }
    pads->SetGameStickEnabled(0);
    Step();
    EXPECT_EQ(pads->GetGameStick(0, kStickRightX), 127u);
}

// A byte of 179 is 52 from the centre, and a pad's stick there would be reset to 127. Motion is
// also used up by the update that reads it, so the second update reports no movement.
TEST_F(PadManagerTest, MouseMotionSkipsTheRightStickDeadZone) {
    plat::InputMouseMotion(1, 0); // 0.4 of full deflection: inside the dead zone
    Step();
    EXPECT_TRUE(pads->MouseMoved());
    EXPECT_EQ(pads->GetRawStick(0, kStickRightX), 179u); // (13106 + 32768) >> 8
    Step();
    EXPECT_FALSE(pads->MouseMoved());
}

// The alternative input is the right stick moved by the keyboard or the mouse in the
// last update: the default map's L (38) and I (23) keys, a mouse button bound to a right
// stick direction, the mouse's motion. A pad's right stick, a key of another input and an
// update after the key was let go leave it off.
TEST_F(PadManagerTest, TheKeyboardAndTheMouseMovingTheRightStickAreTheAlternativeInput) {
    Plug(1);
    std::uint8_t map[kKeyMapSize];
    ASSERT_TRUE(pads->GetKeyMap(map));
    SetMouseBinding(map, kPadInputRightStickLeft, 3);
    pads->SetKeyMap(map);
    pads->SetMenuMode(0);
    struct Case {
        const char* name;
        int key;         // held through the update, -1 none
        int mouseButton; // held through the update, -1 none
        int mouseX;
        std::int16_t padRx;
        bool alternative;
        std::uint32_t rawX;
    };
    // The last row depends on the one before it: it sends nothing and checks that the mouse's
    // motion is not carried over. In the row with the pad held left, the key must win outright,
    // giving 255 and not a sum near the centre.
    const Case cases[] = {
        {"nothing", -1, -1, 0, 0, false, 127},
        {"the pad's right stick", -1, -1, 0, 32767, false, 255},
        {"L: right stick right", 38, -1, 0, 0, true, 255},
        {"I: right stick up", 23, -1, 0, 0, true, 127},
        {"W: left stick up", 17, -1, 0, 0, false, 127},
        {"L over the pad's stick held left", 38, -1, 0, -32768, true, 255},
        {"mouse button 3: right stick left", -1, 3, 0, 0, true, 0},
        {"a slow mouse", -1, -1, 1, 0, true, 179},
        {"after the mouse", -1, -1, 0, 0, false, 127},
    };
    for (const Case& c : cases) {
        plat::InputPadChanged(1, Pad(0, 0, 0, c.padRx));
        if (c.key >= 0) plat::InputKeyEvent(c.key, true);
        if (c.mouseButton >= 0) plat::InputMouseButton(c.mouseButton, true);
        if (c.mouseX != 0) plat::InputMouseMotion(c.mouseX, 0);
        Step();
        EXPECT_EQ(pads->IsAlternativeInput() != 0, c.alternative) << c.name;
        EXPECT_EQ(pads->GetRawStick(0, kStickRightX), c.rawX) << c.name;
        if (c.key >= 0) plat::InputKeyEvent(c.key, false);
        if (c.mouseButton >= 0) plat::InputMouseButton(c.mouseButton, false);
        // The pad's stick keeps its position through this second update, so the check also covers
        // a deflected pad stick taking over again from a released key.
        Step();
        EXPECT_FALSE(pads->IsAlternativeInput()) << c.name << ": let go";
    }
}

// The repeat timer advances by the frame step, not by one per update. After the first press it
// fires at a count of 16 and then every 4: with step 1 at updates 16, 20 and 24, with step 2 at
// updates 8, 10, 12 and 14, where the count is 16, 20, 24 and 28.
TEST_F(PadManagerTest, RepeatCountsFrameSteps) {
    for (std::uint32_t step : {1u, 2u}) {
        SetFrameStep(step);
        Plug(1, Pad(plat::kPadA));
        std::vector<int> repeats;
        for (int update = 1; update <= 14; ++update) {
            Step();
            if (pads->GetRepeat(0) & kButtonFaceBottom) repeats.push_back(update);
        }
        const std::vector<int> expected = step == 1 ? std::vector<int>{1} : std::vector<int>{1, 8, 10, 12, 14};
        EXPECT_EQ(repeats, expected) << step;
        // Step 1 needs more than 14 updates to reach its first repeat at 16, so only that round
        // goes on.
        for (int update = 15; update <= 24 && step == 1; ++update) {
            Step();
            if (pads->GetRepeat(0) & kButtonFaceBottom) repeats.push_back(update);
        }
        if (step == 1) {
            EXPECT_EQ(repeats, (std::vector<int>{1, 16, 20, 24}));
        }
        plat::InputPadRemoved(1);
        Step();
        EXPECT_EQ(pads->GetReleased(0), kButtonFaceBottom); // the slot falls to the keyboard
        EXPECT_EQ(pads->GetHeld(0), 0u);
    }
}

// Each option entry holds the action bit for one button, so A sets bit 2, B sets bit 3 and the 31
// for Y adds nothing. Bits 33 and 34 lie beyond 32 bits, hence the 1ull constants.
TEST_F(PadManagerTest, ActionBitsAndTheRestrictedActions) {
    haveOptions = true;
    options[14] = 2; // FaceBottom (A)
    options[13] = 3; // FaceRight (B)
    options[12] = 31; // FaceTop: none
    pads->SetActionMapEnabled(1);
    Plug(1, Pad(plat::kPadA | plat::kPadB | plat::kPadY));
    Step();
    EXPECT_EQ(pads->GetActionBits(0), (1ull << 2) | (1ull << 3) | (1ull << 33) | (1ull << 34));
    pads->SetAllActionsEnabled(0);
    Step(); // held only now
    EXPECT_EQ(pads->GetActionBits(0), 1ull << 33);
    // This clears the action bits straight away, with no update in between.
    pads->ClearPressedAllPads();
    EXPECT_EQ(pads->GetActionBits(0), 0u);
    // Without options there is no action map to read, so the next update yields no bits although
    // the buttons are still down.
    haveOptions = false;
    Step();
    EXPECT_EQ(pads->GetActionBits(0), 0u);
}

// Up comes from the pad's own direction button and Left from the right stick acting as one.
// Clearing drops the hold counters together with the bits, which is why inputs still held count as
// newly pressed in the next update. Clearing directions must leave the trigger's counter, index 8,
// at 1.
TEST_F(PadManagerTest, ClearingDirectionsTriggersAndRightStickDirections) {
    pads->SetMenuMode(0);
    pads->SetRightStickAsDpad(1);
    plat::PadState s = Pad(plat::kPadUp, 0, 0, -32768, 0);
    s.leftTrigger = 200;
    Plug(1, s);
    Step();
    EXPECT_EQ(pads->GetHeld(0) & (kButtonDirections | 0x30000), kButtonUp | kButtonLeft | 0x10000u);
    pads->ClearDirections(0);
    EXPECT_EQ(pads->GetHeld(0) & kButtonDirections, 0u);
    EXPECT_EQ(pads->Record(0)->holdCounter[4], 0u);
    EXPECT_EQ(pads->Record(0)->holdCounter[8], 1u);
    pads->ClearPadTriggers();
    EXPECT_EQ(pads->GetHeld(0) & 0x10000u, 0u);
    EXPECT_EQ(pads->Record(0)->holdCounter[8], 0u);
    Step(); // still held: pressed again, as after a fresh press
    EXPECT_EQ(pads->GetPressed(0) & (kButtonDirections | 0x30000), kButtonUp | kButtonLeft | 0x10000u);
    pads->SetRightStickAsDpad(0, 0);
    Step();
    EXPECT_EQ(pads->GetHeld(0) & kButtonDirections, kButtonUp);
}

// Return is held so that the real slots are not neutral: an index that wrongly fell back to slot 0
// would report decide. Neutral means 0 for buttons and 127 for sticks, and a bad axis number reads
// 127 too. The two clear calls only have to return.
TEST_F(PadManagerTest, OutOfRangePadsReadNeutral) {
    plat::InputKeyEvent(28, true);
    Step();
    for (std::uint32_t pad : {2u, 1000u}) {
        EXPECT_FALSE(pads->IsConnected(pad));
        EXPECT_EQ(pads->GetHeld(pad) | pads->GetPressed(pad) | pads->GetRepeat(pad), 0u);
        EXPECT_EQ(pads->GetGameStick(pad, 0), 127u);
        EXPECT_EQ(pads->GetRawStick(0, 9), 127u);
        EXPECT_FALSE(pads->IsDecidePressed(pad));
        pads->ClearPressed(pad);
        pads->ClearDirections(pad);
    }
    EXPECT_EQ(CPadManager::GetButtonBit(15), 0x800000u);
    EXPECT_EQ(CPadManager::GetButtonBit(16), 0u);
}

TEST_F(PadManagerTest, LifeCycleHooksAndTheKeyMapStore) {
    EXPECT_EQ(GetKeyMapStore(), static_cast<IKeyMapStore*>(pads));
    ASSERT_NE(GameWindow().isPadMenuMode, nullptr);
    EXPECT_TRUE(GameWindow().isPadMenuMode());
    pads->SetMenuMode(0);
    EXPECT_FALSE(GameWindow().isPadMenuMode());
    Step();
    EXPECT_EQ(dlcPolls, 1);
    // Ending the manager must also take back the key map store and the window hook, or both would
    // still lead to an object that is gone. pads is stale from here until it is fetched again at
    // the end.
    TermPadManager();
    EXPECT_EQ(GetKeyMapStore(), nullptr);
    EXPECT_EQ(GameWindow().isPadMenuMode, nullptr);
    UpdateInput(); // without a manager only the job is polled
    EXPECT_EQ(dlcPolls, 2);
    std::uint8_t pad, key, mouse;
    EXPECT_FALSE(CaptureKeyForConfig(0, &pad, &key, &mouse));
    EXPECT_EQ(key, 255);
    InitPadManager();
    pads = CPadManager::Instance();
}

} // namespace

namespace {

// The save worker loads and writes the key map while frame steps keep merging it.
TEST_F(PadManagerTest, KeyMapLoadOnAWorkerWhileFramesStep) {
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp then replaces the six X characters
    // inside pattern itself, so the paths must be built after it.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ovt_padload_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string written = pattern + "/w/";
    std::uint8_t map[kKeyMapSize];
    DefaultKeyMap(map);
    SetKeyboardBinding(map, kPadInputUp, 0, 17);
    ASSERT_TRUE(WriteKeyMapBytes(map, (pattern + "/").c_str()));

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            IKeyMapStore* store = GetKeyMapStore();
            ASSERT_NE(store, nullptr);
            store->ReadKeyMapFile((pattern + "/").c_str());
            store->WriteKeyMapFile(written.c_str());
        }
        done = true;
    });
    plat::InputKeyEvent(17, true);
    int steps = 0;
    // Updates go on until the worker has finished its 50 rounds, and for at least 20 steps even if
    // it is quick, so that loading and merging can overlap.
    while (!done || steps < 20) {
        Step();
        ++steps;
    }
    worker.join();
    // One more update after the join merges the map loaded last, so the held key 17 must now give
    // Up on the keyboard slot.
    Step();
    EXPECT_TRUE(pads->GetHeld(1) & kButtonUp);
    std::uint8_t back[kKeyMapSize];
    ASSERT_TRUE(ReadKeyMapFile(back, written.c_str(), kKeyMapFileName));
    EXPECT_EQ(std::memcmp(back, map, kKeyMapSize), 0);
    std::system(("rm -rf '" + pattern + "'").c_str());
}

} // namespace
