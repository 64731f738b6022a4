#pragma once
// The end of every frame step: the sound library's frame update, then the present.

namespace fzgl {
class CSoundDevice;
}

// With no sound device the update is skipped and the frame is still presented.
void EndOfFrame(fzgl::CSoundDevice* sound, const void* presentArgument);
