#pragma once
// Inside the input layer: what the backends share. Only platform/ includes this.
#include <cstdint>

namespace plat {

bool HasRumbleSink();
// Applies the script's events of the frame step that begins now.
void RunHeadlessInputScript();
void ResetHeadlessInputScript();
// A PC set-1 code for an SDL scancode and key symbol; 0 for keys without one.
std::uint8_t KeyCodeFromSdl(int scancode, int symbol);

} // namespace plat

union SDL_Event;
namespace plat {
// The SDL side of input, present when SDL2 is built in. Start runs once the video
// subsystem is up; Dispatch answers whether the event was an input event.
void StartSdlInput();
bool DispatchSdlInputEvent(const SDL_Event& event);
} // namespace plat
