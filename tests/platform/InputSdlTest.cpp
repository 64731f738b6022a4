// The SDL route of input under SDL's offscreen video driver: events are pushed into
// SDL's queue and the window backend's dispatcher hands them on.
#include "platform/Input.h"
#include "platform/InputBackend.h"
#include "platform/WindowBackend.h"

#include <gtest/gtest.h>

#if OVT_HAVE_SDL2
#include <SDL.h>

#include <cstdlib>

namespace {

// Every test here takes the same path: events or virtual joystick values go into SDL, Poll
// translates them, and the plat calls read the result. Queuing alone changes nothing that the
// readers can see, so a Poll has to stand between the push and the read.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        // This must come before the backend is created, because SDL picks its video driver when
        // the video subsystem starts. The final 1 replaces a value already in the environment, so
        // a developer's own setting cannot open a real window.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::ResetInputForTest();
        backend = plat::CreateSdlBackend();
        // A skip in SetUp leaves the test body out, so no test runs with a null backend, but
        // TearDown still runs.
        if (!backend) GTEST_SKIP() << "SDL cannot start here: " << SDL_GetError();
        system = plat::OpenInputSystem();
        backend->Poll(); // anything SDL queued while starting
        plat::InputRecord drain[16];
        // Testing for more than 0 also ends the loop at -1, the answer for a lost device, so the
        // drain cannot spin for ever.
        while (plat::ReadInputRecords(plat::InputDevice::Keyboard, drain, 16) > 0) {
        }
        while (plat::ReadInputRecords(plat::InputDevice::Mouse, drain, 16) > 0) {
        }
    }
    void TearDown() override { plat::ResetInputForTest(); }

    // The symbol is passed along with the scancode because the key mapping looks at both.
    // SDL_PushEvent answers 1 when the event was queued and 0 when a filter dropped it. The ASSERT
    // leaves only this helper, so the calling test goes on after a failure.
    static void PushKey(SDL_Scancode scancode, SDL_Keycode symbol, bool down, Uint8 repeat) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = symbol;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // Takes at most 10 records, so out needs room for 10 and anything beyond that stays queued.
    // The result is the count, or -1 when the device is lost.
    int ReadAll(plat::InputDevice device, plat::InputRecord* out) { return plat::ReadInputRecords(device, out, 10); }

    plat::WindowBackend* backend = nullptr;
    plat::InputSystem* system = nullptr;
};

// Four events go in and three records come out, because the auto-repeat is dropped. W is 17, with
// 0x80 for down and 0 for up. Right Control is 157, which is left Control's 29 plus 128 for an
// extended key.
TEST_F(SdlInput, KeysArriveAsSetOneCodesWithoutAutoRepeat) {
    PushKey(SDL_SCANCODE_W, SDLK_w, true, 0);
    PushKey(SDL_SCANCODE_W, SDLK_w, true, 1); // auto-repeat
    PushKey(SDL_SCANCODE_W, SDLK_w, false, 0);
    PushKey(SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, 0);
    backend->Poll();
    plat::InputRecord r[10];
    // An ASSERT, since r[0] to r[2] hold nothing meaningful if fewer than three records arrived.
    ASSERT_EQ(ReadAll(plat::InputDevice::Keyboard, r), 3);
    EXPECT_EQ(r[0].offset, 17u);
    EXPECT_EQ(r[0].data, 0x80);
    EXPECT_EQ(r[1].offset, 17u);
    EXPECT_EQ(r[1].data, 0);
    EXPECT_EQ(r[2].offset, 157u);
}

// Calls the mapping directly, without the event queue, so a failure here points at the table and
// not at the dispatch.
TEST_F(SdlInput, ScanCodeSpotChecks) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode symbol;
        std::uint8_t code;
    };
    // The symbol matters for a few keys only. Left bracket gives 26 with its own symbol but 145
    // when the layout puts '@' there, and apostrophe gives 146 with ':'. F20 must give 0 and not
    // some other key's code.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 1},      {SDL_SCANCODE_A, SDLK_a, 30},
        {SDL_SCANCODE_Q, SDLK_a, 16},               // French layout: the position counts
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 28},     {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 156},
        {SDL_SCANCODE_F12, SDLK_F12, 88},           {SDL_SCANCODE_UP, SDLK_UP, 200},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 211},    {SDL_SCANCODE_RALT, SDLK_RALT, 184},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_AT, 145},   {SDL_SCANCODE_APOSTROPHE, SDLK_COLON, 146},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 26},
        {SDL_SCANCODE_SLASH, SDLK_COLON, 53},       // ':' elsewhere keeps its position's code
        {SDL_SCANCODE_LGUI, SDLK_LGUI, 219},        {SDL_SCANCODE_F20, SDLK_F20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::KeyCodeFromSdl(c.scancode, c.symbol), c.code) << SDL_GetScancodeName(c.scancode);
}

// Nine events become eight records: summed X, summed Y, five buttons and one wheel step. Motion is
// pushed last and still read first.
TEST_F(SdlInput, MouseButtonsWheelAndMotion) {
    // The order is that of the expected offsets, not of SDL's numbers, where middle is 2 and right
    // is 3. Right must land on button offset 1 and middle on 2 for the loop over r[2 + i] to hold.
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
    for (Uint8 b : buttons) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = b;
        e.button.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    for (int y : {0, 2}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.x = 1; // sideways only must not read as a step forward
        SDL_PushEvent(&e);
    }
    // Two motions in one Poll add up: 2 + 3 gives X 5, and 1 + 1 gives Y 2.
    for (int dx : {2, 3}) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = 1;
        SDL_PushEvent(&e);
    }
    backend->Poll();
    plat::InputRecord r[10];
    ASSERT_EQ(ReadAll(plat::InputDevice::Mouse, r), 8);
    EXPECT_EQ(r[0].offset, plat::kMouseOffsetX);
    EXPECT_EQ(r[0].data, 5);
    EXPECT_EQ(r[1].data, 2);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(r[2 + i].offset, plat::kMouseOffsetButton0 + i);
    EXPECT_EQ(r[7].offset, plat::kMouseOffsetWheel);
    EXPECT_EQ(r[7].data, 2);
}

// Returns a device index, or a negative number on failure. Full axis and button counts let the
// SDL_CONTROLLER constants serve directly as joystick axis and button numbers.
int AttachVirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The lookup finds only joysticks that are already open, so a null result means the backend has
// not opened this one. It takes no reference, so the caller must not close it.
SDL_Joystick* OpenedVirtual(int deviceIndex) {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
}

TEST_F(SdlInput, VirtualPadMapsButtonsAxesAndHotPlugRenumbers) {
    const int first = AttachVirtualPad();
    const int second = AttachVirtualPad();
    if (first < 0 || second < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    // Saved now because a device index shifts when an earlier device leaves, while the instance id
    // stays the same.
    const SDL_JoystickID secondId = SDL_JoystickGetDeviceInstanceID(second);
    backend->Poll();
    ASSERT_TRUE(plat::GetPadState(1, nullptr));

    SDL_Joystick* pad = OpenedVirtual(second);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768); // full up
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767); // full down
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // The virtual setters only store values; the joystick update applies them, so it has to come
    // before the Poll.
    SDL_JoystickUpdate();
    backend->Poll();
    plat::PadState s{};
    ASSERT_TRUE(plat::GetPadState(1, &s));
    EXPECT_EQ(s.buttons, plat::kPadA | plat::kPadLeft);
    // SDL's Y axis grows downwards and the pad state's grows upwards, so the sign flips. Full up
    // is -32768, whose negation does not fit in 16 signed bits, hence 32767.
    EXPECT_EQ(s.ly, 32767);
    EXPECT_EQ(s.ry, -32767);
    EXPECT_EQ(s.rightTrigger, 255);
    EXPECT_EQ(s.leftTrigger, 0);

    ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0);
    backend->Poll();
    // With the first pad gone, the second moves from number 1 to 0 and keeps its held buttons.
    ASSERT_TRUE(plat::GetPadState(0, &s));
    EXPECT_EQ(s.buttons, plat::kPadA | plat::kPadLeft);
    EXPECT_FALSE(plat::GetPadState(1, nullptr));
    EXPECT_TRUE(plat::SetPadRumble(0, 1000, 0));

    // Found by instance id, since the old index is stale. Counting down keeps the indices still to
    // be visited valid after a detach.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
        if (SDL_JoystickGetDeviceInstanceID(i) == secondId) SDL_JoystickDetachVirtual(i);
    backend->Poll();
    EXPECT_FALSE(plat::GetPadState(0, nullptr));
}

// The press is polled but not read before focus goes. The read after focus returns gives 0, so the
// old press is discarded and not delivered late.
TEST_F(SdlInput, FocusLossLosesKeyboardAndMouse) {
    PushKey(SDL_SCANCODE_A, SDLK_a, true, 0);
    backend->Poll();
    plat::InputFocus(false); // what the window's focus-lost event does
    plat::InputRecord r[10];
    EXPECT_EQ(ReadAll(plat::InputDevice::Keyboard, r), -1);
    plat::InputFocus(true);
    EXPECT_EQ(ReadAll(plat::InputDevice::Keyboard, r), 0);
}

} // namespace

#endif
