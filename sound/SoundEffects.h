#pragma once
// Sound effects the system layer asks for. Until the sound-effect player exists the
// calls are only recorded, so menus that ask for them can be checked.
#include <cstdint>
#include <string>

// Stops every playing effect, fading over `fadeFrames` frame steps (0 at once).
void StopAllSE(std::uint32_t fadeFrames);
// The menus' cancel sound.
void PlayCancelSE();

// One line per call in order ("StopAllSE 0", "PlayCancelSE"); tests read and clear it.
std::string RecordedSoundEffects();
void ClearRecordedSoundEffects();
