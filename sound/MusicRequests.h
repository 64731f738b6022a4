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

// The game's music manager, once it exists: each call is still recorded, then handed
// on. A null table (or member) records only.
struct MusicHooks {
    void (*request)(std::uint32_t id, float volume);
    void (*stop)(std::uint32_t fadeMs);
    void (*pause)(std::uint32_t fadeMs);
    void (*resume)(std::uint32_t fadeMs);
    void (*setVolume)(float volume, std::uint32_t fadeMs);
    std::uint32_t (*currentId)();
    void (*requestSecond)(std::uint32_t id, float volume);
    void (*stopSecond)();
    void (*stopVoices)();
};
void SetMusicHooks(const MusicHooks* hooks);
const MusicHooks* GetMusicHooks();

// The recorded lines ("RequestBGM 12 0.4975", "StopBGM 500", ...); tests read and clear.
std::string RecordedMusicRequests();
// Clears the record and the current id.
void ResetMusicRequests();
