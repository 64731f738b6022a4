#pragma once
// The one record a stream channel's mailbox holds: every change a caller wants at once.
#include "engine/math/MathTypes.h"
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <cstdint>

namespace fzsl {

class CFzslStrFile;

struct SStreamChannelPair {
    std::uint32_t channel;
    float volume;
};

// Where a positioned stream sounds from; the distances are in world units.
struct SStream3DBlock {
    Vector4 position{0, 0, 0, 0};
    Vector4 velocity{0, 0, 0, 0};
    float minDistance = 1.0f, maxDistance = 1.0e9f;
    std::uint32_t reserved[2] = {0, 0};
};

struct SStreamCommand {
    enum Flags : std::uint32_t {
        kStart = 0x1, kStop = 0x2, kPause = 0x4, kResume = 0x8, kMasterVolume = 0x10, kStreamVolume = 0x20,
        kPitch = 0x40, kPan = 0x80, kLoopCount = 0x100, kChannelVolumes = 0x200, kSendLevel = 0x400,
        kFilters = 0x2000, kMatrix = 0x4000, kQuit = 0x40000000
    };
    enum StartFlags : std::uint32_t {
        kStartPaused = 0x1, kVoiceFlag2 = 0x2, kVoiceFlag4 = 0x4, kInitialVolume = 0x8, kInitialPitch = 0x10,
        kInitialSendLevel = 0x20, kUnitShift = 14, kUnitMask = 0xC000
    };
    static constexpr std::uint32_t kMaxPairs = 6;
    static constexpr std::uint32_t kMaxStopFadeMs = 30000;

    std::uint32_t flags = 0;
    struct {
        // Holds one user reference to the file; the channel releases it after opening.
        CFzslStrFile* source = nullptr;
        std::uint32_t argument = 0;
        std::uint32_t flags = 0;
        std::uint8_t route = 0;
        union {
            std::uint32_t position = 0;
            float fraction;
        };
        std::uint32_t fadeInMs = 0, fadeInCurve = 0;
        float volume = 1.0f, pitch = 0.0f, sendLevel = 0.0f;
        std::uint32_t lowPassHz = 0;  // the stream manager's; the channel does not read it
        std::uint32_t loopCount = 0;
        // Held by value, so a caller may rewrite its own copy while the channel reads.
        std::uint32_t pairCount = 0;
        SStreamChannelPair pairs[kMaxPairs] = {};
    } start;
    struct {
        std::uint32_t mode = 0, fadeMs = 0, curve = 0;
    } stop;
    std::uint32_t pauseFadeMs = 0, resumeFadeMs = 0;
    struct SValueFade {
        float value = 1.0f;
        std::uint32_t fadeMs = 0;
    };
    SValueFade master, stream;
    struct {
        std::uint32_t mask = 0;
        float values[6] = {};
        std::uint32_t fadeMs[6] = {};
    } channelVolumes;
    SValueFade pitch{0.0f, 0};
    float pan = 0.0f;
    std::uint32_t loopCount = 0;
    float sendLevel = 0.0f;
    struct {
        std::uint32_t mask = 0;
        SFzslFilterParams params[2] = {};
    } filters;
    float matrix[64] = {};
};

} // namespace fzsl
