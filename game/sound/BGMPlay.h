#pragma once
// The free functions music is asked for through. Without the music manager (no sound
// device) each does nothing and answers false, 0 or none. StopBGM, PauseBGM,
// ResumeBGM, SetBGMVolume and GetCurrentBGMId are the system layer's (sound/), which
// hands them to the manager while it exists.
#include <cstdint>

struct BGMPlayParams;

void RequestBGM(std::uint32_t id, float musicVolume, bool loop, bool crossFade, bool interrupt,
                const BGMPlayParams* params);
// The byte and pointer in the places of RequestBGM's interrupt flag and parameters are
// not used.
void RequestMovieSound(std::uint32_t id, float musicVolume, bool loop, bool longFadeIn, std::uint8_t unused,
                       const void* unusedParams);
void StopMovieSound(std::uint32_t fadeMs);
void SetBGMChannelVolume(std::uint32_t channel, float level, std::uint32_t fadeMs);
bool IsBGMPlaying();
bool IsBGMPaused();
std::uint32_t GetTargetBGMId();
void SuspendBGM(bool on);
void IncrementBGMUseCount();
void DecrementBGMUseCount();
void SetBGMFade(std::uint32_t slot, float start, float target, std::uint32_t duration);
float GetBGMFadeValue(std::uint32_t slot);
float GetBGMVolume();
bool IsValidBGMId(std::uint32_t id);
bool IsSpecialBGM(std::uint32_t id);
bool IsSpecialBGMButNot41(std::uint32_t id);
void SetBGMHold(bool on);
std::uint32_t GetBGMPosition();
float* GetBGMVolumeFactor(std::uint32_t id);

// One run-log line: the music now playing under `scene`, its id and position.
void LogBGMState(const char* scene);

bool CreateBGMManager();
void LoadBGMVolumeTable();
void DestroyBGMManager();
void UpdateBGMManager();

// The theater's replay of a movie: while set, the scene's music selection leaves the
// music the movie asked for.
void SetMovieReplayMode(bool on);
bool IsMovieReplayMode();
