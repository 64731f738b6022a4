#pragma once
// The four volume settings of the sound system, 0..10 each: music, effects, voices and
// the fourth slot of the options record. The game hands them over from the options in
// force whenever those change hands (a slot loaded or closed); the mixer reads them.
#include <cstdint>

constexpr std::uint32_t kSoundVolumeCount = 4;
constexpr std::int32_t kMaxSoundVolume = 10;

// Values outside 0..10 are held within it.
void SetSoundVolumes(const std::int32_t (&volumes)[kSoundVolumeCount]);
// 0 for an index past the last.
std::int32_t GetSoundVolumeSetting(std::uint32_t index);
