#pragma once
// Sound effects the system layer asks for. Every call is recorded, so menus that ask
// for them can be checked, and handed to the game's sound-effect manager when it has
// installed itself.
#include <cstdint>
#include <string>

// Stops every playing effect, fading over `fadeFrames` frame steps (0 at once).
void StopAllSE(std::uint32_t fadeFrames);
// Asks the game for its cancel sound (system sound 5); recorded as "PlayCancelSE".
void RequestCancelSE();

// The game's handlers; a null table (or a null member) records only.
struct SoundEffectHooks {
    void (*stopAll)(std::uint32_t fade);
    void (*playCancel)();
    void (*pauseAll)();
    void (*resumeAll)();
};
void SetSoundEffectHooks(const SoundEffectHooks* hooks);
const SoundEffectHooks* GetSoundEffectHooks();

// One line per call in order ("StopAllSE 0", "PlayCancelSE"); tests read and clear it.
std::string RecordedSoundEffects();
void ClearRecordedSoundEffects();
