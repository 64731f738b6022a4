#pragma once
// The battle scene's own sound rules over the game-wide managers: battle sounds are
// refused while the battle is muted or stopped, the battle music is kept playing, the
// reverb and ambient loops follow the field area under the players, the stage's sound
// points start one-shots, two voice lines follow their actors, unit voices are delayed
// and rate-limited, and in split screen positions near the second player are mapped
// into the first player's listener frame. Lives while a battle scene is set up.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct AreaSoundInfo {
    std::uint8_t reverbPreset;  // 0..4, 255 = none
    std::uint8_t flags;         // bits 0..3: time of day 0..3; bit 4: while the weather holds
};

struct BattleVoiceLine {
    std::uint32_t voice;
    std::uint8_t pending;
    std::uint8_t tracked;
    Vector4 position;
    std::uint32_t actor;
};

struct DelayedUnitVoice {
    std::uint32_t delay;  // sixtieths; 0 = free
    std::uint32_t index;
    float volume;
    std::uint32_t actor;
};

struct PointSound {
    Vector4 position;
    std::uint32_t handle;
};

struct RandomAmbientSound {
    std::uint32_t point;  // 65535 = free
    std::uint32_t handle;
};

struct TrackedSound {
    std::uint32_t id;  // 0xFFFFFFFF = free
    std::uint32_t handle;
    Vector4 position;
};

class CBattleSoundManager {
public:
    static constexpr std::uint32_t kAreaFirst = 256, kAreaCount = 128;
    static constexpr std::uint32_t kAreaTableFile = 6032;
    static constexpr std::uint32_t kNoActor = 316;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kFreePoint = 65535;
    static constexpr std::uint32_t kDelayedVoices = 10, kRandomSounds = 10, kTrackedSounds = 50;
    static constexpr std::uint32_t kLastPointSoundId = 78591;
    static constexpr std::uint32_t kMusicHold = 600;
    static constexpr std::uint32_t kVoiceCooldown = 30;
    static constexpr float kCellSize = 500.0f;
    static constexpr std::uint64_t kFlagBlocked = 1ull << 1;
    static constexpr std::uint64_t kFlagField = 1ull << 10;
    static constexpr std::uint64_t kFlagCamera = 1ull << 51;
    static constexpr std::uint64_t kBarredFlags = 0x8000000000400ull;
    static constexpr std::uint64_t kMusicHoldFlags = 0x8000000000440ull | (1ull << 20) | (1ull << 52);

    CBattleSoundManager();
    virtual ~CBattleSoundManager() = default;
    CBattleSoundManager(const CBattleSoundManager&) = delete;
    CBattleSoundManager& operator=(const CBattleSoundManager&) = delete;

    void Reset();
    void LoadAreaTable();
    // Parses an "XL" table of area rows; false for bytes that are not one.
    bool LoadAreaTableFrom(const void* bytes, std::uint32_t size);
    void UpdateListener();
    void Update();

    bool PlaySE(std::uint32_t id, float volume, float pitch);
    bool PlaySEAtPosition(std::uint32_t id, const Vector4& position, std::uint32_t flags, const Vector4* velocity,
                          std::uint32_t* handle, float volume, float pitch);
    bool PlaySEAtActor(std::uint32_t id, const Vector4& position, std::uint32_t actor, const Vector4* velocity,
                       std::uint32_t* handle, float volume, float pitch);
    bool PlayActorVoiceByIndex(std::uint32_t index, std::uint32_t actor, std::uint32_t delay, const Vector4* velocity,
                               std::uint32_t* handle, float volume, float pitch, const Vector4* position);
    bool PlayVoiceLine(std::uint32_t channel, std::uint32_t id, float volume, float pan, float value);
    bool PlayVoiceLineAt(std::uint32_t channel, std::uint32_t id, std::uint32_t actor, const Vector4* velocity,
                         float volume, float value);
    void StopVoiceLine(std::uint32_t channel, std::uint32_t fadeMs);
    void StopVoiceLines();

    void Mute();
    void Unmute();
    bool IsMuted() const { return m_muted != 0; }
    void Stop();
    void Resume();
    bool IsStopped() const { return m_stopped != 0; }

    void SetBattleBGM(std::uint32_t id);
    void SetCurrentBGM(std::uint32_t id);
    std::uint32_t GetBattleBGM() const { return m_battleMusic; }
    std::uint32_t GetCurrentBGM() const { return m_currentMusic; }
    void RestartBGMTimer() { m_musicTimer = 0; }
    std::uint32_t GetBGMTimer() const { return m_musicTimer; }
    void SetVoiceChannel(std::int32_t channel);
    std::int32_t GetVoiceChannel() const { return m_voiceChannel; }
    bool IsVoiceLine0Busy() const { return m_lines[0].voice != kNone; }
    bool IsVoiceLine1Busy() const { return m_lines[1].voice != kNone; }
    const BattleVoiceLine& GetVoiceLine(std::uint32_t channel) const { return m_lines[channel & 1]; }
    bool IsListenerInArea259Or260() const;
    void ClearAmbientHandles();
    std::int32_t GetAreaReverbPreset(std::uint32_t id) const;
    std::int32_t GetReverbPresetInUse() const { return m_reverbPreset; }
    // Unit voices the sound-effect manager took from a character voice bank.
    std::uint32_t GetUnitVoicesPlayed() const { return m_unitVoicesPlayed; }
    bool IsAreaSoundEnabled(std::uint32_t id) const;
    Vector4 TransformForSplitScreen(const Vector4& position) const;
    const Matrix44& GetSplitScreenMatrix() const { return m_splitScreen; }
    std::uint32_t GetAmbientLoopHandle(std::uint32_t id) const;
    bool TrackSound(std::uint32_t id, std::uint32_t handle, const Vector4& position);
    const DelayedUnitVoice& GetDelayedVoice(std::uint32_t i) const { return m_delayed[i % kDelayedVoices]; }

    // A main area code (0..8) or neighbour code (0..7) as its sound id; kNone otherwise.
    static std::uint32_t MainAreaSoundId(std::uint8_t code);
    static std::uint32_t NeighbourAreaSoundId(std::uint8_t code);

private:
    bool IsRefused(bool positioned) const;
    void UpdateVoiceLines();
    void SweepHandles();
    void UpdateMusic();
    void UpdateReverb();
    void UpdateAmbientLoops();
    void LogAmbientLoopChange(const bool* wanted);
    void UpdateDelayedVoices();
    void UpdateRandomAmbient();
    void UpdatePointSounds();
    void ResetVoiceLine(std::uint32_t channel);
    std::uint32_t MainAreaIdAt(const Vector4& position) const;
    // The nearest player actor's distance to a position; false without players.
    bool NearestPlayerDistance(const Vector4& position, float* distance) const;

    AreaSoundInfo m_areas[kAreaCount];
    std::uint8_t m_muted = 0;
    std::uint8_t m_stopped = 0;
    std::uint32_t m_battleMusic = kNone;
    std::uint32_t m_currentMusic = kNone;
    std::uint32_t m_musicTimer = 0;
    std::int32_t m_reverbPreset = -1;
    Matrix44 m_splitScreen;
    std::int32_t m_voiceChannel = -1;
    BattleVoiceLine m_lines[2];
    std::uint32_t m_spareHandle = 0;
    std::uint32_t m_loopHandles[kAreaCount];
    // The area loops the last update wanted: a change (the players moving into another
    // area, the time of day or the weather turning) is logged once.
    bool m_loopsWanted[kAreaCount] = {};
    RandomAmbientSound m_random[kRandomSounds];
    PointSound m_points[2][4];
    DelayedUnitVoice m_delayed[kDelayedVoices];
    std::uint32_t m_cooldown[2];
    TrackedSound m_tracked[kTrackedSounds];
    std::uint32_t m_unitVoicesPlayed = 0;
};

CBattleSoundManager* GetBattleSoundManager();

// The battle scene's free functions; each does nothing (false) without the manager.
bool CreateBattleSoundManager();
void DestroyBattleSoundManager();
void ResetBattleSound();
void LoadBattleAreaSoundTable();
void RestartBattleBGMTimer();
void StopBattleSounds();
void UpdateBattleSound();
bool BattleSoundPlaySE(std::uint32_t id, float volume, float pitch);
bool BattleSoundPlaySEAtPosition(std::uint32_t id, const Vector4& position, std::uint32_t flags,
                                 const Vector4* velocity, std::uint32_t* handle, float volume, float pitch);
bool BattleSoundPlaySEAt(std::uint32_t id, const Vector4& position, std::uint32_t actor, const Vector4* velocity,
                         std::uint32_t* handle, float volume, float pitch);
bool BattleSoundPlaySEEx(std::uint32_t index, std::uint32_t actor, std::uint32_t delay, const Vector4* velocity,
                         std::uint32_t* handle, float volume, float pitch, const Vector4* position);
bool BattleSoundPlayVoice(std::uint32_t id);
bool BattleSoundPlayUnitVoice(std::uint32_t id, std::uint32_t actor);
bool IsBattleSoundMuted();
void MuteBattleSound();
void UnmuteBattleSound();
void SetBattleBGM(std::uint32_t id);
