#pragma once
// The system part of every frame step, always on the main thread.

namespace fzgl {
class CSoundDevice;
}

// One window message, the cursor clip and visibility, the platform service's
// callbacks, then the end of the frame (sound update and present).
void SystemTick(fzgl::CSoundDevice* sound, const void* presentArgument);
