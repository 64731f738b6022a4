#pragma once
// The machine's audio output for movie sound: a queue the decode thread pushes blocks
// into at the movie's own rate and channels. Without an audio library or device,
// opening fails and movies play silently.
#include <cstdint>

namespace plat {

struct MovieAudioDevice;

MovieAudioDevice* OpenMovieAudioDevice(std::int32_t sampleRate, std::int32_t channels);
bool MovieAudioDeviceMatches(const MovieAudioDevice* device, std::int32_t sampleRate, std::int32_t channels);
// Interleaved samples at the device's channels; false when the output refused them.
bool QueueMovieAudio(MovieAudioDevice* device, const float* samples, std::uint32_t count);
void ClearMovieAudio(MovieAudioDevice* device);
void CloseMovieAudioDevice(MovieAudioDevice* device);

} // namespace plat
