/*
 * Hands the sound device and present argument to one library call.
 */
#include "sound/EndOfFrame.h"

#include "sound/SoundDevice.h"

void EndOfFrame(fzgl::CSoundDevice* sound, const void* presentArgument) {
    fzgl::UpdateSoundAndPresent(nullptr, sound, presentArgument);
}
