#pragma once
// Music, the voice stream and the effect pauses as the game asks for them. Until the
// music manager exists the calls are recorded (one line each, in order) and the
// current music id is kept, so callers that decide by it can be checked.
#include <cstdint>
#include <string>

constexpr std::uint32_t kNoMusic = 0xFFFFFFFFu;

// Starts music `id` at `volume` (0..1) as the current piece.
void RequestBGM(std::uint32_t id, float volume);
void StopBGM(std::uint32_t fadeMs);
void PauseBGM(std::uint32_t fadeMs);
void ResumeBGM(std::uint32_t fadeMs);
void SetBGMVolume(float volume, std::uint32_t fadeMs);
// kNoMusic when none plays.
std::uint32_t GetCurrentBGMId();
// The music manager's second stream (a movie's voice track).
void RequestSecondStream(std::uint32_t id, float volume);
void StopSecondStream();
void StopVoices();
void PauseAllSE();
void ResumeAllSE();
void PlaySystemSE(std::uint32_t id);
// One update of the sound library outside the frame's own.
void UpdateSoundLibrary();

// The recorded lines ("RequestBGM 12 0.4975", "StopBGM 500", ...); tests read and clear.
std::string RecordedMusicRequests();
// Clears the record and the current id.
void ResetMusicRequests();
