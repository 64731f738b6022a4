#pragma once
// One streamed sound: a stream source, a streaming voice and a worker thread that takes
// commands from a one-record mailbox, runs the faders and reacts to the voice's events.
// Volume heard = stream x master x envelope x pause (x the emitter's gain in 3D).
#include "platform/ConditionVariable.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "sound/fzsl/device/FzslListener3D.h"
#include "sound/fzsl/reader/FzslStreamSource.h"
#include "sound/fzsl/stream/FzslStreamCommand.h"
#include "sound/fzsl/stream/FzslStreamFaders.h"
#include "sound/fzsl/stream/FzslXA2Stream.h"

#include <cstddef>
#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;

struct SStreamChannelConfig {
    std::uint8_t route = 0;
    std::uint8_t* ringBuffer = nullptr;
    std::uint32_t ringBytes = 0;
};

// The status record, word by word (4-byte words, no gaps): callers index it as
// such, so the 64-bit sample count sits at word 11 without 8-byte alignment.
#pragma pack(push, 4)
struct SStreamChannelStatus {
    std::uint32_t status = 0;                           // 0
    float master = 0.0f, stream = 0.0f, pitch = 0.0f;   // 1..3
    float bufferFill = 0.0f;                            // 4
    std::uint32_t decodeStartFrame = 0;                 // 5
    std::uint32_t info[3] = {0, 0, 0};                  // 6..8: codec and channels, rate, total frames
    std::int32_t loopCount = 0;                         // 9
    float progress = 0.0f;                              // 10: fraction of the length
    std::uint64_t samplesPlayed = 0;                    // 11..12
    std::uint32_t stepMs = 0;                           // 13: library time of the channel's last fader step
    // 14: the frame a start at an offset actually began from; the stream manager has
    // none to give and answers -1.
    std::int32_t startPosition = -1;
};
#pragma pack(pop)
static_assert(sizeof(SStreamChannelStatus) == 15 * 4);
static_assert(offsetof(SStreamChannelStatus, bufferFill) == 4 * 4);
static_assert(offsetof(SStreamChannelStatus, loopCount) == 9 * 4);
static_assert(offsetof(SStreamChannelStatus, samplesPlayed) == 11 * 4);
static_assert(offsetof(SStreamChannelStatus, stepMs) == 13 * 4);
static_assert(offsetof(SStreamChannelStatus, startPosition) == 14 * 4);

class CStreamChannel {
public:
    enum Status : std::uint32_t {
        kPlaying = 0x1, kLooping = 0x4, kPaused = 0x8, kFadeIn = 0x100, kStopFade = 0x200, kStreamFade = 0x400,
        kPitchFade = 0x800, kPausePending = 0x1000, kResumeFade = 0x2000, kEnded = 0x8000
    };
    static constexpr std::uint32_t kStartPending = 3;

    explicit CStreamChannel(CFzslDeviceCore* device);
    ~CStreamChannel();
    CStreamChannel(const CStreamChannel&) = delete;
    CStreamChannel& operator=(const CStreamChannel&) = delete;

    std::int32_t Start(const SStreamChannelConfig& config);
    std::int32_t Shutdown();
    // 0 posted (or nothing to post), 1 busy: the mailbox still holds a command.
    std::int32_t Post(const SStreamCommand& command, const SStream3DBlock* block, bool wait);
    void Update3D(const SStream3DBlock& block);
    std::int32_t SetMuted(bool on);
    std::int32_t GetStatus(SStreamChannelStatus* out, float* level);
    std::uint32_t GetStatusWord();
    // Reads a stream file's format without playing it; needs no channel state.
    static std::int32_t ProbeSource(CFzslStrFile* source, std::uint32_t argument, SStreamInfo* out);
    float GetVolume() const;
    std::int32_t OnHold() { return 0; }
    std::int32_t OnRelease() { return 0; }
    std::int32_t OnSlotAssigned() { return 0; }
    bool IsRunning() const { return m_thread != nullptr; }

private:
    static std::uint32_t ThreadMain(void* self);
    static void OnCoreEvent(std::uint32_t kind, std::uint32_t value, void* self);
    void Loop();
    // Answers whether the loop must end.
    bool TakeCommands(std::uint32_t now);
    void HandleCoreEvent();
    void Apply(SStreamCommand& command, std::uint32_t now);
    void RunStart(SStreamCommand& command);
    void StopNow();
    void StopFade(std::uint32_t fadeMs, std::uint32_t mode, std::uint32_t curve, std::uint32_t now);
    void Pause(std::uint32_t fadeMs, std::uint32_t now);
    void PauseNow(std::uint32_t now);
    void Resume(std::uint32_t fadeMs, std::uint32_t now);
    void SetMaster(float value, std::uint32_t fadeMs, std::uint32_t now);
    bool BeginLiveFade(SLinearFade& fader, float value, std::uint32_t fadeMs, std::uint32_t now, std::uint32_t fadeBit);
    void SetStreamVolume(float value, std::uint32_t fadeMs, std::uint32_t now);
    void SetPitchValue(float value, std::uint32_t fadeMs, std::uint32_t now);
    void SetChannelVolumes(const SStreamCommand& command, std::uint32_t now);
    // Answers whether fades still run.
    bool StepFaders(std::uint32_t now);
    float VoiceVolume() const;  // under the lock
    void ApplyVolume();
    void ApplyPitch();
    void ApplyPan3D();
    void ApplyFilters();
    std::uint32_t Now() const;
    void ReleaseStartSource(SStreamCommand& command);
    void CloseThreadObjects();

    CFzslDeviceCore* m_device;
    CFzslStreamSource m_source;
    CFzslXA2Stream m_core;
    mutable plat::CriticalSection m_lock;
    SStreamCommand m_mailbox;
    // On m_lock: the thread took the mailbox, or stopped taking commands.
    plat::ConditionVariable m_mailboxTaken;
    SStreamCommand m_work;  // the command being applied (thread only)
    CFzslEmitter3D m_emitter;
    bool m_is3D = false;
    bool m_3DValid = false;
    SLinearFade m_master;
    SCurvedFade m_envelope;
    SLinearFade m_pause;
    SLinearFade m_stream;
    SLinearFade m_pitch;
    SLinearFade m_channels[6];
    float m_sendLevel = 0.0f;
    float m_pan = 0.0f;
    SFzslFilterParams m_filters[2] = {};
    float m_matrix[64] = {};
    bool m_muted = false;
    bool m_accepting = false;  // under the lock: a thread runs and takes commands
    std::uint32_t m_status = 0;
    std::uint32_t m_stepMs = 0;
    std::uint32_t m_pendingStart = 0;
    std::uint8_t m_defaultRoute = 0;
    plat::Thread* m_thread = nullptr;
    plat::Event* m_commandEvent = nullptr;
    plat::Event* m_doneEvent = nullptr;
    plat::Semaphore* m_eventSemaphore = nullptr;
    struct SCoreEvent {
        std::uint32_t kind, value;
    };
    // Written by the voice's thread, read by the channel's; the semaphore counts the
    // unread ones, so a full ring drops the newest event rather than overwrite one.
    SCoreEvent m_events[16] = {};
    std::uint32_t m_eventWrite = 0, m_eventRead = 0;
    plat::CriticalSection m_eventLock;
};

} // namespace fzsl
