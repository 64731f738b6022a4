#pragma once
// Scripted input for runs without a display: events are handed to the input layer
// at the start of the frame step they name (1 = the first BeginInputUpdate after a
// reset), and pad vibration is written to a log instead of a motor.
#include "platform/Input.h"

#include <string>

namespace plat {

void HeadlessInputKey(int frame, std::uint8_t code, bool down);
void HeadlessInputMotion(int frame, std::int32_t dx, std::int32_t dy);
void HeadlessInputMouseButton(int frame, int button, bool down);
void HeadlessInputWheel(int frame, std::int32_t steps);
void HeadlessInputFocus(int frame, bool focused);
// Pads are named by an id of the script's choosing.
void HeadlessInputPadConnect(int frame, std::int64_t id, bool connected);
void HeadlessInputPad(int frame, std::int64_t id, const PadState& state);
int HeadlessInputFrame();
// Called at the start of each frame step with its number, before that step's events
// are handed over, so a script can queue its next press by what the screens show
// instead of at a fixed frame (windows open in as many steps as they take). Null
// removes it; a reset removes it too.
using HeadlessFrameHook = void (*)(int frame);
void SetHeadlessInputFrameHook(HeadlessFrameHook hook);

// One line per rumble request: "pad <id> <low> <high>".
std::string HeadlessVibrationLog();
// Installs the logging rumble sink (done by ResetInputForTest and when no other
// backend installed one).
void UseHeadlessRumble();

} // namespace plat
