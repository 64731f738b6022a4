/*
 * Holds the volume settings as separate atomics, clamped when stored, so a reader on another
 * thread gets a value within range.
 */
#include "sound/SoundVolumes.h"

#include <atomic>

namespace {

// Read by the mixer's thread while the main thread sets them.
std::atomic<std::int32_t> g_soundVolumes[kSoundVolumeCount] = {kMaxSoundVolume, kMaxSoundVolume, kMaxSoundVolume,
                                                               kMaxSoundVolume};

} // namespace

void SetSoundVolumes(const std::int32_t (&volumes)[kSoundVolumeCount]) {
    for (std::uint32_t i = 0; i < kSoundVolumeCount; ++i) {
        // -3 is stored as 0, 14 as 10, and 7 unchanged.
        const std::int32_t v = volumes[i] < 0 ? 0 : volumes[i] > kMaxSoundVolume ? kMaxSoundVolume : volumes[i];
        // Each slot is stored on its own, so a reader may briefly see new and old settings mixed.
        g_soundVolumes[i].store(v, std::memory_order_relaxed);
    }
}

std::int32_t GetSoundVolumeSetting(std::uint32_t index) {
    return index < kSoundVolumeCount ? g_soundVolumes[index].load(std::memory_order_relaxed) : 0;
}
