#pragma once
// Records of the device family of the flat interface.
#include "engine/math/MathTypes.h"
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <cstdint>

namespace fzsl {

inline constexpr std::uint32_t kFzslDeviceLimiter = 0x80000;
inline constexpr std::uint32_t kFzslDeviceEqualiser = 0x100000;
inline constexpr std::uint32_t kFzslDeviceMeters = 0x200000;
inline constexpr std::uint32_t kFzslDeviceEightStreams = 0x2000000;

struct SFzslDeviceConfig {
    std::uint32_t flags;
    std::uint32_t outputIndex;     // 0 = the default output
    std::uint32_t outputChannels;  // 2, 6 or 8
    std::uint32_t unused3, unused4, unused5;
    std::uint32_t auxCount;        // 0..4 auxiliary submixes
    std::uint32_t unused7;
};

struct SFzslListenerRecord {
    Vector4 position, velocity, front, top;
    float unitScale, rolloffFactor, dopplerFactor;
};

inline constexpr std::uint32_t kFzslListenerPosition = 0x01;
inline constexpr std::uint32_t kFzslListenerVelocity = 0x02;
inline constexpr std::uint32_t kFzslListenerFront = 0x04;
inline constexpr std::uint32_t kFzslListenerTop = 0x08;
inline constexpr std::uint32_t kFzslListenerUnitScale = 0x10;
inline constexpr std::uint32_t kFzslListenerRolloff = 0x20;
inline constexpr std::uint32_t kFzslListenerDoppler = 0x40;

// An equaliser band: centre frequency, linear gain, bandwidth in octaves.
struct SFzslEqBand {
    float frequency, gain, bandwidth;
};

// One level set: a word (0) and eight values.
struct SFzslLevelSet {
    std::uint32_t reserved;
    float values[8];
};

struct SFzslDetectorState {
    float thresholdDb;
    float holdTime;
    float levelDb;
    std::uint32_t detected;
};

// Eleven room values in this order: room, room high-frequency, decay time, decay
// high-frequency ratio, reflections, reflections delay, reverb, reverb delay,
// diffusion, density, high-frequency reference.
struct SFzslReverbValues {
    float values[11];
};

// The registered objects' frame phases, driven by the device update.
class IFzslDeviceClient {
public:
    virtual void UpdateFirstPhase() = 0;
    virtual void UpdateSecondPhase() = 0;

protected:
    ~IFzslDeviceClient() = default;
};

} // namespace fzsl
