/*
 * Hands out the option values by reading each volume from the sound side at every call, through
 * fixed slots, while the voice set is kept here.
 */
#include "game/sound/SoundSettings.h"

#include "sound/SoundVolumes.h"

#include <atomic>
#include <cmath>

namespace {

// The sound side keeps music, effects, voices and the fourth option volume, in that order.
constexpr std::uint32_t kSettingsMusicSlot = 0;
constexpr std::uint32_t kSettingsSESlot = 1;
constexpr std::uint32_t kSettingsVoiceSlot = 2;
constexpr std::uint32_t kSettingsSpecialSlot = 3;

std::atomic<std::uint8_t> g_voiceSetOption{1};

} // namespace

float SoundVolumeGain(std::int32_t setting) {
    if (setting <= 0) return 0.0f;
    if (setting > 10) setting = 10;
    // Setting 6 gives -4 x 1.5 = -6 dB, a gain of about 0.50. Setting 1 still gives about 0.21, so
    // silence needs 0 or less.
    return static_cast<float>(std::pow(10.0, (setting - 10) * 1.5 / 20.0));
}

std::int32_t GetMusicVolumeSetting() { return GetSoundVolumeSetting(kSettingsMusicSlot); }
std::int32_t GetSpecialMusicVolumeSetting() { return GetSoundVolumeSetting(kSettingsSpecialSlot); }
std::int32_t GetSEVolumeSetting() { return GetSoundVolumeSetting(kSettingsSESlot); }
std::int32_t GetVoiceVolumeSetting() { return GetSoundVolumeSetting(kSettingsVoiceSlot); }
std::uint8_t GetVoiceSetOption() { return g_voiceSetOption.load(std::memory_order_relaxed); }
// Stores any nonzero value as 1, because the voice manager compares the option with 1.
void SetVoiceSetOption(std::uint8_t set) { g_voiceSetOption.store(set ? 1 : 0, std::memory_order_relaxed); }
