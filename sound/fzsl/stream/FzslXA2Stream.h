#pragma once
// One decoded stream played through one mixer source voice by a stream thread of its
// own. Every control call is a synchronous command: the caller writes it into the
// one-slot command block, wakes the thread and waits until the thread has run it, so
// every voice and reader call happens on the stream thread.
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/snd/Mixer.h"
#include "sound/fzsl/fx/FzslFilterDesign.h"
#include "sound/fzsl/reader/FzslStreamTypes.h"
#include "sound/fzsl/voice/FzslStreamVoiceCore.h"

#include <atomic>
#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;
class CFzslStreamSource;

class CFzslXA2Stream {
public:
    enum State : std::uint32_t { kStopped = 0, kPlaying = 1, kPaused = 2, kError = 3 };
    enum StartFlags : std::uint32_t { kStartPaused = 0x1, kCentreMono = 0x2, kWithMeter = 0x4, kPositional = 0x8 };
    enum CallbackKind : std::uint32_t { kStateChanged = 0, kLoopNotice = 4 };
    using Callback = void (*)(std::uint32_t kind, std::uint32_t value, void* user);

    static constexpr std::uint32_t kBufferBytes = 32768;
    static constexpr std::uint32_t kBufferCount = 4;

    CFzslXA2Stream();
    ~CFzslXA2Stream();
    CFzslXA2Stream(const CFzslXA2Stream&) = delete;
    CFzslXA2Stream& operator=(const CFzslXA2Stream&) = delete;

    std::int32_t Initialize(CFzslDeviceCore* device);
    std::int32_t Terminate();
    std::int32_t Play(CFzslStreamSource* source, std::uint32_t voiceFlags, float volume, float frequencyRatio,
                      std::int32_t loopCount, std::uint32_t startFlags, std::uint8_t route);
    std::int32_t Stop();
    std::int32_t SetPaused(std::uint32_t pause);
    std::int32_t SetVolume(float volume);
    std::int32_t SetTrackVolume(std::uint32_t track, float volume);
    std::int32_t SetPitch(float octaves);
    std::int32_t SetFrequencyRatio(float ratio);
    std::int32_t SetPan(float pan);
    std::int32_t SetPan3D(float x, float y);
    std::int32_t SetLoopCount(std::int32_t loopCount);
    std::int32_t SetSendLevel(float level);
    std::int32_t SetLowPassCutoff(std::uint32_t hz);
    std::int32_t SetHighPassCutoff(std::uint32_t hz);
    std::int32_t SetFilter(std::uint32_t slot, const SFzslFilterParams& description);
    // matrix: 64 levels, or null for the identity.
    std::int32_t SetChannelMatrix(const float* matrix);
    void SetCallback(Callback callback, void* user);
    std::uint32_t GetStatus(std::int32_t* loopCount, std::uint32_t* progress, std::uint64_t* samplesPlayed,
                            float* level);
    std::uint32_t GetPlayPosition(std::uint64_t* samplesPlayed);
    // Buffers the voice still holds (0 without one), and whether the last buffer of the
    // data has been handed over: what a stepped mixer needs to keep pace.
    std::uint32_t GetQueuedBuffers(bool* endOfData);
    bool IsInitialized() const { return m_device.load(std::memory_order_acquire) != nullptr; }

private:
    enum Type : std::uint32_t {
        kPlay = 0, kStop, kSetPaused, kSetVolume, kSetTrackVolume, kSetPitch, kSetFrequencyRatio, kSetPan,
        kSetPan3D, kSetLoopCount, kSetSendLevel, kSetLowPass, kSetHighPass, kSetFilter, kSetMatrix, kQuit
    };
    struct SCommand {
        std::uint32_t type = 0;
        std::int32_t result = 0;
        CFzslStreamSource* source = nullptr;
        std::uint32_t voiceFlags = 0, startFlags = 0, track = 0, value = 0;
        float volume = 0.0f, ratio = 0.0f, x = 0.0f, y = 0.0f;
        std::int32_t loopCount = 0;
        std::uint8_t route = 0;
        SFzslBiquadCoefficients coefficients = {};
        float matrix[64] = {};
        bool hasMatrix = false;
    };

    class StreamingVoiceContext final : public plat::snd::IVoiceCallback {
    public:
        void OnVoiceProcessingPassStart(std::uint32_t) override {}
        void OnVoiceProcessingPassEnd() override {}
        void OnStreamEnd() override {}
        void OnBufferStart(void* context) override;
        void OnBufferEnd(void* context) override;
        void OnLoopEnd(void*) override {}
        void OnVoiceError(void*, plat::snd::HResult) override {}
        std::atomic<plat::Semaphore*> semaphore{nullptr};
        std::atomic<std::uint32_t> lastFrames{0}, lastEndPosition{0};
    };

    std::int32_t Send(SCommand& command);
    static std::uint32_t ThreadMain(void* self);
    std::int32_t RunStart();
    std::int32_t Dispatch();
    std::int32_t SubmitNextBuffer();
    void StreamingLoop();
    void SetState(std::uint32_t state);
    // Every end of a playback: the status block cleared, no voice, no semaphore.
    void ClearStatusAndVoice();
    std::uint32_t WrappedPosition(std::uint64_t samplesPlayed) const;
    void RemakeSemaphore();
    void CloseSemaphore();
    void StopAndFlush();

    // Callers take it around a whole round trip, so two callers can never both pass
    // the done wait and write the one block; the stream thread never takes it.
    plat::CriticalSection m_callerLock;
    plat::CriticalSection m_commandLock;
    plat::CriticalSection m_statusLock;
    plat::Thread* m_thread = nullptr;
    plat::Event* m_commandEvent = nullptr;
    plat::Event* m_doneEvent = nullptr;
    std::atomic<CFzslDeviceCore*> m_device{nullptr};
    CFzslStreamVoiceCore m_core;
    StreamingVoiceContext m_voiceContext;
    CFzslStreamSource* m_source = nullptr;
    std::uint32_t m_decodeBufferIndex = 0, m_submitIndex = 0, m_completeIndex = 0;
    std::atomic<Callback> m_callback{nullptr};
    std::atomic<void*> m_user{nullptr};
    // Status block (under the status lock).
    std::uint32_t m_state = kStopped;
    std::uint32_t m_position = 0;
    std::uint64_t m_samplesPlayed = 0;
    float m_level = 0.0f;
    std::uint32_t m_totalFrames = 0;
    std::int32_t m_loopCount = 0;
    // Stream-thread state.
    std::uint32_t m_loopStart = 0, m_startFlags = 0, m_startOffset = 0;
    bool m_looping = false;
    std::atomic<bool> m_endOfData{false};
    SCommand m_command;
    SStreamBufferContext m_contexts[kBufferCount];
    alignas(16) std::uint8_t m_buffers[kBufferCount][kBufferBytes];
};

} // namespace fzsl
