#pragma once
// The option values the sound managers read: four volume settings 0..10 and the voice
// set. Until the option block is reachable from here they come from the sound side's
// volume settings and a voice set that defaults to 1.
#include <cstdint>

// 0 for 0, else 10^((v - 10) x 1.5 / 20): each step below 10 is 1.5 dB.
float SoundVolumeGain(std::int32_t setting);

std::int32_t GetMusicVolumeSetting();
std::int32_t GetSpecialMusicVolumeSetting();
std::int32_t GetSEVolumeSetting();
std::int32_t GetVoiceVolumeSetting();
// 1 plays the first copy of every voice block, 0 the second.
std::uint8_t GetVoiceSetOption();
void SetVoiceSetOption(std::uint8_t set);
