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

// One line per rumble request: "pad <id> <low> <high>".
std::string HeadlessVibrationLog();
// Installs the logging rumble sink (done by ResetInputForTest and when no other
// backend installed one).
void UseHeadlessRumble();

} // namespace plat
