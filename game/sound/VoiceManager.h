#pragma once
// The game's longer spoken lines on two voice channels: an entry of the voice archive
// of the chosen voice set is read whole into the channel's buffer (at once or on the
// background-read thread) and played from memory through the sound manager's
// in-memory player, plain or positioned. A voice that has played 1200 sixtieths
// without pause counts as finished. A headless run (the fixed step of a sixtieth a frame)
// times its voices by the step count instead of by the threads: the voice is read when it
// is asked for, and it ends when its play time reaches its own length, so a talk waiting
// on it shows and closes at the same step whatever the machine's load. A voice whose stream
// gives no length ends as the player's slot says.
#include "engine/math/MathTypes.h"
#include "game/main/PackedContainer.h"

#include <cstdint>

namespace fzgl {
class CSoundStreamset;
}

struct VoiceChannel {
    std::uint8_t* buffer;
    std::uint32_t size;
    std::uint8_t* header;
    fzgl::CSoundStreamset* set;
    std::uint32_t id;
    float volume;
    float value;
    std::uint8_t flagByte;
    std::uint32_t flags;
    std::uint32_t playTime;
    float pan;
    Vector4 position;
    Vector4 velocity;
    // The voice's own length in sixtieths, read from its stream as it starts (0: unknown).
    std::uint32_t length;
};

class CVoiceManager {
public:
    static constexpr std::uint32_t kChannels = 2;
    static constexpr std::uint32_t kBufferBytes = 209920;
    static constexpr std::uint32_t kLastVoiceId = 3264;
    static constexpr std::uint32_t kNoVoice = 0xFFFFFFFFu;
    static constexpr std::uint32_t kPlayTimeLimit = 1200;
    static constexpr std::uint32_t kNoReadFile = 7509;
    static constexpr std::uint32_t kSet1Archive = 6788, kSet0Archive = 6789;
    // Channel flags.
    static constexpr std::uint32_t kPositioned = 0x1, kLoading = 0x2, kPlaying = 0x4, kHeld = 0x8,
                                   kLongFade = 0x10, kPaused = 0x20, kPauseRequest = 0x40,
                                   kResumeRequest = 0x80, kTalk = 0x100, kRequested = 0x200,
                                   // A headless run's step count ended the voice: the channel is free
                                   // though the player's slot may take a while yet to let it go.
                                   kStepEnded = 0x400;

    CVoiceManager();
    virtual ~CVoiceManager();
    CVoiceManager(const CVoiceManager&) = delete;
    CVoiceManager& operator=(const CVoiceManager&) = delete;

    static CVoiceManager* CreateObject();
    static void DestroyObject();

    void Initialize();
    bool OpenArchives();
    void Update();
    void Terminate();

    bool VoiceExists(std::uint32_t id);
    bool Prepare(std::uint32_t channel, std::uint32_t id);
    bool PrepareHeld(std::uint32_t channel, std::uint32_t id);
    void SetRequest(std::uint32_t channel, bool longFade, float volume, float pan, float value, std::uint8_t flagByte);
    void SetRequestAt(std::uint32_t channel, const Vector4& position, const Vector4* velocity, float volume,
                      float value, std::uint8_t flagByte);
    std::int32_t PlayAuto(std::uint32_t id, bool longFade, float volume, float pan, float value,
                          std::uint8_t flagByte);
    std::int32_t PlayAtAuto(std::uint32_t id, const Vector4& position, const Vector4* velocity, float volume,
                            float value, std::uint8_t flagByte);
    bool PlayOnChannel(std::uint32_t channel, std::uint32_t id, bool longFade, float volume, float pan, float value,
                       std::uint8_t flagByte);
    bool PlayAtOnChannel(std::uint32_t channel, std::uint32_t id, const Vector4& position, const Vector4* velocity,
                         float volume, float value, std::uint8_t flagByte);
    bool PlayPrepared(std::uint32_t channel, float volume, float pan, float value, std::uint8_t flagByte);
    bool PlayPreparedAt(std::uint32_t channel, const Vector4& position, const Vector4* velocity, float volume,
                        float value, std::uint8_t flagByte);
    void StopChannel(std::uint32_t channel, std::uint32_t fadeMs);
    void StopAll();
    bool SetPaused(std::uint32_t channel, bool pause);
    void SetVoiceVolume(float volume, std::uint32_t fadeMs);
    float GetVoiceVolume() const { return m_voiceVolume; }
    void SetPan(std::uint32_t channel, float pan);
    void SetPosition(std::uint32_t channel, const Vector4& position);

    bool IsChannelActive(std::uint32_t channel);
    bool IsPlayingWithoutPosition(std::uint32_t channel);
    bool IsPositioned(std::uint32_t channel);
    bool IsAnyActive();
    bool IsStreamPaused(std::uint32_t channel);
    bool IsAnyStreamPaused();
    bool IsBusy(std::uint32_t channel) const;
    bool IsAnyBusy() const;
    // A play request that has not started yet: a voice loading for a play (a prepared,
    // held voice is no request) or a read still in flight, which refuses the next load.
    bool IsAnyRequestPending() const;
    // The voice a talk speaks: raised by the talk while its text comes up, lowered
    // once the text is up. It belongs to the channel's voice and goes with it.
    void SetTalkFlag(std::uint32_t channel, bool on);
    bool IsTalkFlagSet(std::uint32_t channel) const;
    std::int32_t FindFreeChannel() const;
    const VoiceChannel* GetChannel(std::uint32_t channel) const { return channel < kChannels ? &m_channels[channel] : nullptr; }

    void SetBackgroundLoading(bool on) { m_backgroundLoading = on ? 1 : 0; }
    bool GetBackgroundLoading() const { return m_backgroundLoading != 0; }
    void RequestInterrupt(std::uint32_t channel);
    void RequestAllInterrupt();
    void WaitAllStopped();

    // Group 0 only, in the container of the current voice set.
    bool ResolveVoiceId(std::uint32_t id, std::uint32_t* group, std::uint32_t* index);
    std::uint32_t GetVoiceCount(std::uint32_t group);
    std::uint32_t GetVoiceSize(std::uint32_t group, std::uint32_t index);
    static void AdvancePlayTime(VoiceChannel& channel, std::uint32_t step);
    static bool IsPlayTimeOver(const VoiceChannel& channel) { return channel.playTime >= kPlayTimeLimit; }
    // The play time at which a step-timed voice has ended: its length, within the limit.
    static std::uint32_t StepTimedEnd(const VoiceChannel& channel);
    // The background-read job: reads the pending piece into the pending buffer.
    static void ReadPendingVoice();

private:
    CPackedContainer& CurrentArchive();
    void ResetChannel(VoiceChannel& channel);
    // The channel's stream file is read by the library no more (bounded wait after a
    // stop); only then may its buffer be written.
    bool WaitBufferFree(VoiceChannel& channel);
    bool IsReadDone() const;
    void StartChannel(std::uint32_t index);
    void DropLoadingChannels();
    float ChannelGain(const VoiceChannel& channel) const;

    CPackedContainer m_set1Archive;
    VoiceChannel m_channels[kChannels];
    float m_minDistance = 400.0f, m_maxDistance = 10000.0f;
    std::uint32_t m_readFile = kNoReadFile;
    std::uint8_t* m_readBuffer = nullptr;
    std::uint32_t m_readIndex = 0;
    std::uint32_t m_readSize = 0;
    // A read waiting for its channel's buffer to be let go by the library.
    std::uint8_t m_readWaiting = 0;
    std::uint8_t m_readFailed = 0;
    std::uint8_t m_cancel = 0;
    std::uint8_t m_backgroundLoading = 1;
    float m_voiceVolume = 1.0f;
    CPackedContainer m_set0Archive;
    bool m_initialized = false;
};

CVoiceManager* GetVoiceManager();
