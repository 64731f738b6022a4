#pragma once
// The platform mixer: an engine of source, submix and mastering voices that mixes
// 32-bit float audio in passes of 480 frames at 48 kHz and hands each pass to a sink
// (an audio device, or a null sink that captures the mix for tests and headless runs).
//
// Calls that take an operation set (opSet) apply at once when it is 0; otherwise they
// wait until CommitChanges names their set (or kCommitAll) and then land together at
// the start of the next pass.
#include "platform/snd/AudioEffect.h"
#include "platform/snd/AudioResult.h"
#include "platform/snd/WaveFormat.h"

#include <cstdint>

namespace plat::snd {

inline constexpr std::uint32_t kMixRate = 48000;
inline constexpr std::uint32_t kPassFrames = 480;
inline constexpr std::uint32_t kMaxVoiceChannels = 16;
inline constexpr std::uint32_t kCommitNow = 0;
inline constexpr std::uint32_t kCommitAll = 0xFFFFFFFFu;
inline constexpr std::uint32_t kLoopInfinite = 255;
inline constexpr std::uint32_t kMaxLoopCount = 254;
inline constexpr std::uint32_t kMaxQueuedBuffers = 64;
inline constexpr float kMaxVolume = 16777216.0f;  // 2^24
inline constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;
inline constexpr float kMaxFrequencyRatio = 1024.0f;
inline constexpr float kDefaultFrequencyRatio = 2.0f;

// Voice creation flags.
inline constexpr std::uint32_t kVoiceNoPitch = 0x2;
inline constexpr std::uint32_t kVoiceNoSampleRateConversion = 0x4;
inline constexpr std::uint32_t kVoiceUseFilter = 0x8;
// Buffer flags.
inline constexpr std::uint32_t kEndOfStream = 0x40;
// Stop flags.
inline constexpr std::uint32_t kPlayTails = 0x20;

class Voice;
class SourceVoice;
class SubmixVoice;
class MasteringVoice;

struct SendDescriptor {
    std::uint32_t flags;
    Voice* outputVoice;
};

// A null list sends to the mastering voice; a list with count 0 sends nowhere.
struct VoiceSends {
    std::uint32_t sendCount;
    const SendDescriptor* sends;
};

struct EffectDescriptor {
    IAudioEffect* effect;
    bool initialState;
    std::uint32_t outputChannels;
};

struct EffectChain {
    std::uint32_t effectCount;
    const EffectDescriptor* effects;
};

struct VoiceDetails {
    std::uint32_t creationFlags;
    std::uint32_t inputChannels;
    std::uint32_t inputSampleRate;
};

struct DeviceDetails {
    char deviceId[64];
    char displayName[64];
    std::uint32_t role;
    WaveFormat outputFormat;  // extensible: the channel mask names the speakers
};

struct AudioBuffer {
    std::uint32_t flags;  // kEndOfStream
    std::uint32_t audioBytes;
    const std::uint8_t* audioData;
    std::uint32_t playBegin;   // frames
    std::uint32_t playLength;  // 0 = to the end
    std::uint32_t loopBegin;
    std::uint32_t loopLength;  // 0 = to the end of the play region (when looping)
    std::uint32_t loopCount;   // 0 none, 1..254, kLoopInfinite
    void* context;
};

// Compressed buffers name how much PCM their packets decode to: entry k is the
// decoded bytes (at the format's bits per sample) of packets 0..k of the buffer.
struct AudioBufferWma {
    const std::uint32_t* decodedPacketCumulativeBytes;
    std::uint32_t packetCount;
};

struct VoiceState {
    void* currentBufferContext;
    std::uint32_t buffersQueued;
    std::uint64_t samplesPlayed;
};

// Called on the mixer's thread, during the pass that consumes the sample concerned.
class IVoiceCallback {
public:
    virtual void OnVoiceProcessingPassStart(std::uint32_t bytesRequired) = 0;
    virtual void OnVoiceProcessingPassEnd() = 0;
    virtual void OnStreamEnd() = 0;
    virtual void OnBufferStart(void* context) = 0;
    virtual void OnBufferEnd(void* context) = 0;
    virtual void OnLoopEnd(void* context) = 0;
    virtual void OnVoiceError(void* context, HResult error) = 0;

protected:
    ~IVoiceCallback() = default;
};

class IEngineCallback {
public:
    virtual void OnProcessingPassStart() = 0;
    virtual void OnProcessingPassEnd() = 0;
    virtual void OnCriticalError(HResult error) = 0;

protected:
    ~IEngineCallback() = default;
};

struct MixerEngine;
struct MixerVoiceState;

class Voice {
public:
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    void GetVoiceDetails(VoiceDetails* details) const;
    HResult SetOutputVoices(const VoiceSends* sends);
    HResult SetEffectChain(const EffectChain* chain);
    HResult EnableEffect(std::uint32_t index, std::uint32_t opSet = kCommitNow);
    HResult DisableEffect(std::uint32_t index, std::uint32_t opSet = kCommitNow);
    void GetEffectState(std::uint32_t index, bool* enabled) const;
    HResult SetEffectParameters(std::uint32_t index, const void* parameters, std::uint32_t bytes,
                                std::uint32_t opSet = kCommitNow);
    HResult GetEffectParameters(std::uint32_t index, void* parameters, std::uint32_t bytes);
    HResult SetVolume(float volume, std::uint32_t opSet = kCommitNow);
    void GetVolume(float* volume) const;
    HResult SetChannelVolumes(std::uint32_t channels, const float* volumes, std::uint32_t opSet = kCommitNow);
    void GetChannelVolumes(std::uint32_t channels, float* volumes) const;
    // Levels are destination-major: entry destination x sourceChannels + source.
    HResult SetOutputMatrix(Voice* destination, std::uint32_t sourceChannels, std::uint32_t destinationChannels,
                            const float* levels, std::uint32_t opSet = kCommitNow);
    void GetOutputMatrix(Voice* destination, std::uint32_t sourceChannels, std::uint32_t destinationChannels,
                         float* levels) const;
    // After it returns the voice's buffers are never read again.
    void DestroyVoice();

protected:
    explicit Voice(MixerVoiceState* state) : m_state(state) {}
    HResult SetEffectEnabled(std::uint32_t index, bool enabled, std::uint32_t opSet);
    ~Voice() = default;
    MixerVoiceState* m_state;
    friend struct MixerEngine;
};

class SourceVoice : public Voice {
public:
    HResult Start(std::uint32_t flags = 0, std::uint32_t opSet = kCommitNow);
    HResult Stop(std::uint32_t flags = 0, std::uint32_t opSet = kCommitNow);
    // Compressed voices need the packet table; the mixer keeps its own copy.
    HResult SubmitSourceBuffer(const AudioBuffer* buffer, const AudioBufferWma* wma = nullptr);
    // After it returns the flushed buffers are never read again; their end callbacks
    // follow in the next pass.
    HResult FlushSourceBuffers();
    HResult Discontinuity();
    HResult ExitLoop(std::uint32_t opSet = kCommitNow);
    void GetState(VoiceState* state) const;
    HResult SetFrequencyRatio(float ratio, std::uint32_t opSet = kCommitNow);
    void GetFrequencyRatio(float* ratio) const;
    HResult SetSourceSampleRate(std::uint32_t rate);

private:
    using Voice::Voice;
    friend struct MixerEngine;
};

class SubmixVoice : public Voice {
    using Voice::Voice;
    friend struct MixerEngine;
};

class MasteringVoice : public Voice {
    using Voice::Voice;
    friend struct MixerEngine;
};

class Engine {
public:
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::uint32_t AddRef();
    std::uint32_t Release();
    HResult GetDeviceCount(std::uint32_t* count);
    HResult GetDeviceDetails(std::uint32_t index, DeviceDetails* details);
    HResult Initialize(std::uint32_t flags, std::uint32_t processor);
    HResult RegisterForCallbacks(IEngineCallback* callback);
    void UnregisterForCallbacks(IEngineCallback* callback);
    HResult CreateSourceVoice(SourceVoice** voice, const WaveFormat* format, std::uint32_t flags, float maxRatio,
                              IVoiceCallback* callback, const VoiceSends* sends, const EffectChain* chain);
    HResult CreateSubmixVoice(SubmixVoice** voice, std::uint32_t channels, std::uint32_t rate, std::uint32_t flags,
                              std::uint32_t stage, const VoiceSends* sends, const EffectChain* chain);
    HResult CreateMasteringVoice(MasteringVoice** voice, std::uint32_t channels, std::uint32_t rate,
                                 std::uint32_t flags, std::uint32_t deviceIndex, const EffectChain* chain);
    HResult CommitChanges(std::uint32_t opSet);

private:
    explicit Engine(MixerEngine* engine) : m_engine(engine) {}
    ~Engine() = default;
    MixerEngine* m_engine;
    friend struct MixerEngine;
    friend HResult CreateEngine(Engine** engine);
};

// Makes an engine with the sink and details of the current knobs.
HResult CreateEngine(Engine** engine);

// Null sink, stepped: runs n passes on the calling thread (the engine's thread for
// their duration). kInvalidCall for any other sink or without a mastering voice.
HResult RunPasses(Engine* engine, std::uint32_t passes);
// Moves the frames the null sink captured since the last call into out (interleaved,
// the mastering voice's channels) and answers the frame count.
std::uint32_t TakeCapturedMix(Engine* engine, float* out, std::uint32_t maxFrames);
// Passes finished so far.
std::uint64_t PassCount(Engine* engine);

} // namespace plat::snd
