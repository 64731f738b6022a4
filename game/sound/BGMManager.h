#pragma once
// The game's music: pieces streamed from ".g1l" stream-set files through two players
// used in turn (a new piece starts on one while the last fades out on the other), a
// third player for movie soundtracks, interrupting pieces, special music, per-piece
// volume factors and three timed fades. Opening and starting a piece runs on two
// service threads so the frame does not wait for the disk.
#include "platform/Sync.h"
#include "source/system/ThreadObject.h"

#include <cstdint>

namespace fzgl {
class CDX11CriticalSection;
class CExclusiveSafeMemoryAllocator;
class CSoundStreamPlayer;
class CSoundStreamset;
}

constexpr float kNormalBGMVolume = 0.4975f;
constexpr std::uint32_t kBGMIdCount = 240;

struct BGMRequest {
    std::int32_t id = -1;
    float volumeScale = 1.0f;
    float pitch = 0.0f;
    std::uint32_t fadeInMs = 0;
    std::uint32_t startPosition = 0;
    std::uint8_t loop = 0;
    std::uint8_t ended = 0;
    float channel0 = 1.0f;
    float channel1 = 1.0f;
    float musicVolume = kNormalBGMVolume;
};

struct BGMPlayParams {
    float volumeScale = 1.0f;
    float pitch = 0.0f;
    std::uint32_t startPosition = 0;
    std::uint32_t fadeInMs = 0;
    std::uint32_t fadeOutMs = 0;
    float channel0 = 1.0f;
    float channel1 = 1.0f;
    float musicVolume = kNormalBGMVolume;
};

struct BGMFade {
    float present[3];
    float start[3];
    float target[3];
    std::uint32_t duration[3];
    std::uint32_t elapsed[3];
};

class CBGMManager {
public:
    static constexpr std::uint32_t kHeadBytes = 28;
    static constexpr std::uint32_t kReleaseQueue = 4;
    static constexpr std::uint32_t kFactors = 100;
    static constexpr std::uint32_t kVolumeFile = 124;
    // Interrupt states.
    static constexpr std::uint32_t kNormal = 0, kFadingForInterrupt = 1, kInterrupting = 2;

    CBGMManager();
    virtual ~CBGMManager();
    CBGMManager(const CBGMManager&) = delete;
    CBGMManager& operator=(const CBGMManager&) = delete;

    static CBGMManager* CreateObject();
    static void DestroyObject();

    void Initialize();
    void Terminate();
    void LoadVolumeTable();
    void Update();

    void Request(std::uint32_t id, bool loop, bool crossFade, bool interrupt, const BGMPlayParams* params,
                 float musicVolume);
    void Stop(std::uint32_t fadeMs);
    void RequestMovie(std::uint32_t id, bool loop, bool longFadeIn, float musicVolume);
    void StopMovie(std::uint32_t fadeMs);
    void Pause(std::uint32_t fadeMs);
    void Resume(std::uint32_t fadeMs);
    void Suspend(bool on);
    void SetChannelVolume(std::uint32_t channel, float volume, std::uint32_t fadeMs);
    void SetVolume(float volume, std::uint32_t fadeMs);
    void SetFadeVolume(float value, std::uint32_t fadeMs);
    void SetFade(std::uint32_t slot, float start, float target, std::uint32_t duration);
    float GetFadeValue(std::uint32_t slot) const;
    float GetVolume();
    bool IsPlaying();
    bool IsPaused() const { return m_paused != 0; }
    bool IsSilent();
    std::uint32_t GetCurrentId();
    std::uint32_t GetTargetId();
    std::uint32_t GetPositionMs();
    void ApplyVolumes(std::uint32_t fadeMs);
    // The option gains of ordinary and of special music.
    void SetOptionVolumes(float music, float special, std::uint32_t fadeMs);
    void SetHold(bool on) { m_hold = on ? 1 : 0; }
    void IncrementUseCount();
    void DecrementUseCount();
    std::uint32_t GetUseCount() const { return m_useCount; }
    std::uint32_t GetState() const { return m_state; }
    std::uint32_t GetStopCountdown() const { return m_stopCountdown; }
    bool IsStartPending() const { return m_startPending != 0; }
    // Null for ids of 100 and above: their table has no factor for them.
    float* GetVolumeFactorPtr(std::uint32_t id);
    static bool IsValidId(std::uint32_t id) { return id < kBGMIdCount; }
    static std::uint8_t GetKind(std::uint32_t id);
    static std::uint32_t GetResumeFadeTime(std::uint32_t id) { return id == 48 ? 2000 : 1000; }
    fzgl::CSoundStreamPlayer* GetPlayer(std::uint32_t index) const { return index < 2 ? m_players[index] : nullptr; }
    fzgl::CSoundStreamPlayer* GetMoviePlayer() const { return m_moviePlayer; }
    std::uint32_t GetCurrentPlayerIndex() const { return static_cast<std::uint32_t>(m_current); }
    // Waits (bounded) until neither service thread has a start in hand.
    void WaitStartsIdle();

private:
    static std::uint32_t PlayStartMain(void* self);
    static std::uint32_t PlayStartMainMovieSound(void* self);
    void FinishStartInHand();
    bool Open(std::int32_t id);
    void ReleaseOpened();
    void ReleaseQueued();
    void Start(std::uint32_t player, const BGMRequest& request);
    void StartMovie(const BGMRequest& request);
    bool IsPlayerPlaying(fzgl::CSoundStreamPlayer* player) const;
    bool IsCurrentPlaying() { return IsPlayerPlaying(m_players[m_current]); }
    void SwitchPlayer() { m_current = (m_current + 1) % 2; }
    void StopStream(std::uint32_t player, std::uint32_t fadeMs);
    void RestoreSE();
    void ResetFades();
    void AdvanceFades();
    float FactorOf(std::int32_t id) const;
    // Moves the queued request into the next one (when one is queued) and starts it.
    void KickNext();
    void Commit();

    // Guards the requests, fades, opened set and release queue between the main
    // thread and the start threads. Not the arena's lock: the library frees sets into
    // the arena while holding locks of its own.
    plat::CriticalSection m_stateLock;
    fzgl::CDX11CriticalSection* m_arenaLock = nullptr;
    std::uint8_t m_head[32] = {};
    std::uint8_t m_headLoaded = 0;
    std::uint8_t* m_arena = nullptr;
    fzgl::CExclusiveSafeMemoryAllocator* m_allocator = nullptr;
    fzgl::CSoundStreamset* m_opened = nullptr;
    fzgl::CSoundStreamset* m_releaseQueue[kReleaseQueue] = {};
    std::int32_t m_current = 0;
    fzgl::CSoundStreamPlayer* m_players[2] = {};
    fzgl::CSoundStreamPlayer* m_moviePlayer = nullptr;
    std::int32_t m_kind[2] = {};
    float m_factors[kFactors];
    BGMRequest m_currentRequest, m_nextRequest;
    std::uint8_t m_suspended = 0;
    std::uint32_t m_state = kNormal;
    std::uint8_t m_hold = 0, m_stopping = 0;
    std::uint32_t m_stopCountdown = 0;
    std::uint8_t m_paused = 0;
    float m_musicVolume = 1.0f, m_specialVolume = 1.0f;
    std::uint32_t m_useCount = 0;
    BGMFade m_fades{};
    CThreadObject m_startThread;
    std::uint8_t m_startPending = 0;
    BGMRequest m_queuedRequest, m_savedRequest;
    std::uint32_t m_queuedFadeOutMs = 0;
    CThreadObject m_movieThread;
    std::uint8_t m_movieStartPending = 0;
    BGMRequest m_movieRequest;
    bool m_initialized = false;
};

CBGMManager* GetBGMManager();

// Paths of music ids; false (nothing written) for a soundtrack id without a file.
const char* GetMusicFolderName();
void FormatDecimalDigits(char* buffer, std::uint32_t value, std::uint32_t count);
std::int32_t GetSoundtrackFileNumber(std::uint32_t index);
bool GetMusicFilePath(std::uint32_t id, char* buffer, std::uint32_t size, std::uint64_t* option);
void GetMusicHeadFilePath(char* buffer, std::uint32_t size);

// The battle's paragraph phase in which music 34 may only give way to 33 near its
// end; until the battle installs its own answer there is no battle.
using BGMBattlePhaseQuery = bool (*)();
void SetBGMBattlePhaseQuery(BGMBattlePhaseQuery query);
