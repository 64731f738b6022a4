#include "sound/EndOfFrame.h"

// Least slice: the sound library's frame update and the graphics device's present
// arrive with their own subsystems. Until then a frame ends with nothing to update
// and nothing drawn to present.
void EndOfFrame(fzgl::CSoundDevice* sound, const void* presentArgument) {
    (void)sound;
    (void)presentArgument;
}
