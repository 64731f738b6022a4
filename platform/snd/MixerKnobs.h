#pragma once
// Settings that choose the mixer's sink and let tests make its platform calls fail.
#include "platform/snd/AudioResult.h"

#include <cstdint>

namespace plat::snd {

enum class SinkKind : std::uint32_t {
    kAudioDevice,  // the machine's audio output
    kNullStepped,  // captures the mix; passes run only through RunPasses
    kNullPaced,    // captures nothing; a thread runs a pass every 10 ms
};

struct MixerKnobs {
    SinkKind sink = SinkKind::kAudioDevice;
    // Null sinks: the described output.
    std::uint32_t nullChannels = 2;
    std::uint32_t nullChannelMask = 0x3;
    // Failures to inject: the engine's creation, the k-th voice created (1-based, 0
    // none), every effect-parameter call.
    HResult engineFailure = kOk;
    std::uint32_t failVoiceNumber = 0;
    HResult effectParameterFailure = kOk;
};

void SetMixerKnobs(const MixerKnobs& knobs);
MixerKnobs GetMixerKnobs();

// The speaker mask of an audio device with this many channels.
std::uint32_t DeviceChannelMask(std::uint32_t channels);

} // namespace plat::snd
