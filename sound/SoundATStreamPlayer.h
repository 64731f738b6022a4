#pragma once
// Plays one stream of a stream set at a time on a channel borrowed from its own AT
// stream engine, with volume, pitch, pause and output-volume changes that fade on the
// player's clock. Callers record requests under the player's lock; a worker carries
// them out (lock order: player, then engine). A stream whose head is "ATSP" or "ATSL"
// is not played. Step is one turn of the worker; tests that turn the worker's own
// turns off call it at a time of their choosing.
#include "engine/core/Resource.h"
#include "sound/fzsl/stream/FzslStream.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CDX11CriticalSection;
class CDX11SimpleThread;
class CSoundATStreamEngine;
class CSoundDevice;
class CSoundStreamPlayer;
class CSoundStreamset;
class IMemoryAllocator;

struct ATStreamPlayerDesc {
    CSoundDevice* device = nullptr;
    std::uint32_t headBytes = 2048;  // rounded up to a multiple of 2048, at least 2048
    std::uint32_t channels = 2;      // 2..4
    std::uint32_t modeA = 0, modeB = 0;
    std::uint32_t priorityIndex = 3;
    std::uint32_t threadWord = 0;
};

// The full play record and the hand-over time: how long the stream it replaces may
// fade out on the engine (0: stopped at once).
struct ATPlayRecord {
    fzsl::SStreamPlayRecord play;
    std::uint32_t handOverMs = 0;
};

struct ATFader {
    std::uint32_t curve = 1;  // 2 sine, 3 squared, 4 S-curve, else linear
    std::uint32_t duration = 0;
    std::uint32_t startTick = 0;
    float from = 0.0f, to = 0.0f, output = 0.0f;
    std::uint8_t waiting = 0;

    static float Curve(std::uint32_t kind, float v);
    void Init(float value);
    void Start(std::uint32_t ms, float fromValue, float toValue, std::uint32_t kind);
    void Begin(std::uint32_t now);
    bool Step(std::uint32_t now);
    void Freeze(std::uint32_t now);
    float ValueAt(std::uint32_t t) const;
    bool Running() const { return duration != 0; }
};

struct ATLookupRecord {
    std::uint32_t key, kind, word2, value, word4;
};

class CSoundATStreamPlayer final : public CSafeResource {
public:
    enum State : std::uint32_t { kStopped = 0, kIdle = 1, kPreparing = 2, kPlaying = 3 };
    enum Command : std::uint32_t {
        kNew = 1, kStop = 2, kVolume = 4, kPitch = 8, kFloat = 16, kLowPass = 32, kLoopCmd = 64,
        kOutput0 = 0x80, kPauseCmd = 0x800, kResumeCmd = 0x1000
    };

    static CSoundATStreamPlayer* Create(const ATStreamPlayerDesc& desc, IMemoryAllocator* allocator);
    void Destroy() override;
    static void SetManualSteps(bool manual);
    // One turn of the worker at millisecond tick `now`: the milliseconds it would
    // sleep before the next, or 0xFFFFFFFF when it waits for a request.
    std::uint32_t Step(std::uint32_t now);

    // 1, or -5 for an output list naming an output above 5 or one output twice.
    std::int32_t Play(CSoundStreamset* set, std::uint32_t index, const ATPlayRecord* record, std::uint32_t userWord);
    std::int32_t Play(CSoundStreamset* set, std::uint32_t index, const fzsl::SFzslStreamShortPlay* record,
                      std::uint32_t userWord);
    std::int32_t Play(CSoundStreamset* set, std::uint32_t index, bool loop, std::uint32_t userWord);
    bool Stop(std::uint32_t fadeMs, std::uint32_t mode, std::uint32_t stopFlags);
    bool Pause(std::uint32_t fadeMs);
    bool Resume(std::uint32_t fadeMs);
    bool SetVolume(float level, std::uint32_t ms);
    bool SetPitch(float value, std::uint32_t ms);
    bool SetMasterVolume(float level, std::uint32_t ms);
    bool SetFloatParam(float value);
    bool SetLowPass(std::uint32_t hz);
    bool SetLoop(std::int32_t count);
    bool SetOutputVolumes(std::uint32_t count, const fzsl::SStreamChannelPair* entries, std::uint32_t ms);
    bool SetOutputVolume(std::uint32_t output, float level, std::uint32_t ms);
    bool SetAllOutputVolumes(const float levels[6], std::uint32_t ms);
    bool GetStatus(fzsl::SStreamChannelStatus* out);
    std::uint32_t GetState();
    void SetUserWord(std::uint32_t word);
    std::uint32_t GetUserWord();
    std::uint32_t FindEntry(std::uint32_t key);
    void SetRandomSeed(std::uint32_t seed);
    std::uint32_t Random();
    // 0 when the stream may play; 0xFFFFFFFF when its head cannot be read or names a
    // format this player refuses.
    std::uint32_t CheckHead(CSoundStreamset* set, std::uint32_t offset);

    static void SwapHeadWords(std::uint32_t* head);
    static void SwapHeadWordsVersioned(std::uint32_t* head);
    static std::uint32_t GetHeadWord9(const std::uint32_t* head);

    CSoundATStreamEngine* GetEngine() const { return m_engine; }
    ATLookupRecord* GetLookupTable() const { return m_lookup; }
    const fzsl::SStreamPlayRecord& PendingRecord() const { return m_request.record.play; }
    std::uint32_t CommandBits() const { return m_commands; }

private:
    struct SRequest {
        CSoundStreamset* set = nullptr;
        std::uint32_t index = 0;
        ATPlayRecord record;
        fzsl::SStreamChannelPair pairs[6] = {};
        std::uint32_t userWord = 0;
    };
    enum class Phase { kWaiting, kAcquiring, kPlaying };

    CSoundATStreamPlayer() = default;
    static std::uint32_t WorkerEntry(CDX11SimpleThread* thread, void* argument);
    void FoldPending(SRequest& r, bool withPauseResume);
    void AddPair(SRequest& r, std::uint32_t output, float level, bool replace);
    bool BeginRequest();
    std::uint32_t TryStart(std::uint32_t now);
    std::uint32_t PlayTurn(std::uint32_t now);
    void EndRequest();
    bool Settable() const { return m_state != kStopped; }

    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CSoundATStreamEngine* m_engine = nullptr;
    CDX11CriticalSection* m_lock = nullptr;
    CDX11SimpleThread* m_thread = nullptr;
    std::uint32_t m_seed = 0;
    std::int32_t m_playingMarker = -1;
    std::uint8_t* m_head = nullptr;
    std::uint32_t m_headSize = 0;
    std::uint32_t m_offset = 0;
    CSoundStreamPlayer* m_channel = nullptr;
    std::uint32_t m_userWord = 0;
    std::uint32_t m_extra = 0;
    std::atomic<std::uint32_t> m_state{kStopped};
    std::uint32_t m_commands = 0;
    SRequest m_request;
    SRequest m_current;
    struct { std::uint32_t fade = 0, mode = 0, flags = 0; } m_stop;
    struct { float value = 0.0f; std::uint32_t ms = 0; } m_volumeTarget, m_pitchTarget;
    float m_floatValue = 0.0f;
    std::uint32_t m_lowPassValue = 0;
    std::int32_t m_loopValue = 0;
    struct { float level = 1.0f; std::uint32_t ms = 0; } m_outputTargets[6];
    std::uint32_t m_pauseFade = 0, m_resumeFade = 0;
    ATFader m_volume, m_pitch, m_outputs[6], m_pause;
    float m_currentFloat = 0.0f;
    std::uint32_t m_currentLowPass = 0;
    ATLookupRecord* m_lookup = nullptr;
    std::uint32_t m_lookupCount = 0;
    Phase m_phase = Phase::kWaiting;
    bool m_handOver = false;
    bool m_replacedOnce = false;
    bool m_manual = false;
};

} // namespace fzgl
