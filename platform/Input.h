#pragma once
// Keyboard, mouse and game pads for the game's input devices. The window backends
// feed events in as they arrive (SDL2 from its event dispatcher, headless from a
// per-frame script); the devices read them back once per frame step.
//
// Keyboard records carry PC scan-code set 1 numbers (extended keys + 0x80), the
// numbers the key map file stores. Mouse records carry an offset (0 X motion, 4 Y
// motion, 8 wheel, 12 + b button b) and a value (motion counts, wheel steps with
// forward positive, 0x80 or 0 for a button).
#include <cstdint>

namespace plat {

struct InputRecord {
    std::uint32_t offset;
    std::int32_t data;
};

enum class InputDevice { Keyboard, Mouse };

constexpr std::uint32_t kMouseOffsetX = 0;
constexpr std::uint32_t kMouseOffsetY = 4;
constexpr std::uint32_t kMouseOffsetWheel = 8;
constexpr std::uint32_t kMouseOffsetButton0 = 12;
constexpr int kMouseButtonCount = 5; // left, right, middle, back, forward

// The open input system; devices are read only while one is open. Open and close
// are counted, so a second user shares the first one's system.
struct InputSystem;
InputSystem* OpenInputSystem();
void CloseInputSystem(InputSystem* system);

// Starts one frame step's reading: the headless script of this step is applied.
void BeginInputUpdate();

// Takes at most `max` records in arrival order; the rest wait for the next call.
// Mouse motion since the last call comes first as one X and one Y record. Answers
// -1 while the device is lost (the window has no focus, or more arrived than can be
// held): everything queued is gone then, so a key let go meanwhile cannot stick.
int ReadInputRecords(InputDevice device, InputRecord* out, int max);

// A game pad in the layout the pad layer merges: buttons as pad button bits, Y up.
struct PadState {
    std::uint16_t buttons;
    std::uint8_t leftTrigger, rightTrigger; // 0..255
    std::int16_t lx, ly, rx, ry;
};
constexpr std::uint16_t kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008;
constexpr std::uint16_t kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftThumb = 0x0040, kPadRightThumb = 0x0080;
constexpr std::uint16_t kPadLeftShoulder = 0x0100, kPadRightShoulder = 0x0200;
constexpr std::uint16_t kPadA = 0x1000, kPadB = 0x2000, kPadX = 0x4000, kPadY = 0x8000;

constexpr int kMaxPads = 4;
// Connected pads are numbered 0, 1, ... without gaps: when one goes, the later ones
// move down. False when no pad has that number (or no input system is open).
bool GetPadState(int index, PadState* out);
// Motor levels 0..65535 (low-frequency, high-frequency). The backend keeps them only
// briefly, so a caller that wants them kept sends them every update. False without a
// pad at that number.
bool SetPadRumble(int index, std::uint16_t low, std::uint16_t high);

// The feeding side, used by the backends (and tests). Pads are named by the
// backend's own device id.
void InputKeyEvent(std::uint8_t code, bool down);
void InputMouseMotion(std::int32_t dx, std::int32_t dy);
void InputMouseButton(int button, bool down);
void InputMouseWheel(std::int32_t steps);
void InputFocus(bool focused);
bool InputPadAdded(std::int64_t id);
void InputPadRemoved(std::int64_t id);
void InputPadChanged(std::int64_t id, const PadState& state);
using RumbleSink = void (*)(std::int64_t id, std::uint16_t low, std::uint16_t high);
void SetRumbleSink(RumbleSink sink);

// Forgets queues, pads, focus loss and the headless script (tests).
void ResetInputForTest();

} // namespace plat
