// The music manager's requests and its frame update, on the main thread.
#include "game/main/Main.h"
#include "game/sound/BGMManager.h"
#include "game/sound/SEManager.h"
#include "source/system/FrameStep.h"
#include "sound/SoundStreamPlayer.h"

#include <atomic>

namespace {

std::atomic<BGMBattlePhaseQuery> g_bgmBattlePhase{nullptr};

bool BGMInBattleEndPhase() {
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // replaces the query in between.
    const BGMBattlePhaseQuery query = g_bgmBattlePhase.load();
    return query && query();
}

// Special means kind 1 in the music data. The empty request's id, -1, is never special.
bool BGMIsSpecialId(std::int32_t id) { return id >= 0 && CBGMManager::GetKind(static_cast<std::uint32_t>(id)) == 1; }

void BGMFadeSE(float target) {
    if (CSEManager* effects = GetSEManager()) effects->FadeSEMasterVolume(target, 500);
}

// Holds the manager's state lock for a scope.
class BGMStateScope {
public:
    // Methods here call one another while holding this scope, as Request does with Stop, so the
    // lock must allow the same thread to enter again.
    explicit BGMStateScope(plat::CriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
    ~BGMStateScope() { m_lock.Leave(); }
    BGMStateScope(const BGMStateScope&) = delete;
    BGMStateScope& operator=(const BGMStateScope&) = delete;

private:
    plat::CriticalSection& m_lock;
};

// The special piece that leaves sound effects audible: neither Request nor RestoreSE treats it as
// one that mutes them.
constexpr std::uint32_t kBGMSpecialButStill = 41;
constexpr std::uint32_t kBGMPauseFadeCap = 30000;

} // namespace

void SetBGMBattlePhaseQuery(BGMBattlePhaseQuery query) { g_bgmBattlePhase.store(query); }

// Looks at the current request to decide whether effects were faded out, so it has to run before
// that request is replaced or emptied.
void CBGMManager::RestoreSE() {
    if (BGMIsSpecialId(m_currentRequest.id) && m_currentRequest.id != static_cast<std::int32_t>(kBGMSpecialButStill))
        BGMFadeSE(1.0f);
}

// Waits before taking the lock, because the threads need the lock to finish their work.
void CBGMManager::WaitStartsIdle() {
    if (m_startThread.HasThread()) m_startThread.WaitIdle();
    if (m_movieThread.HasThread()) m_movieThread.WaitIdle();
    BGMStateScope scope(m_stateLock);
    m_startPending = 0;
    m_movieStartPending = 0;
}

// A start in hand reads the next request, plays it and then records it as current and
// clears the next one: a request or stop made meanwhile would be undone, the new piece
// lost and the started one left playing. Whatever changes the requests lets it finish
// first. The caller holds the state lock once.
void CBGMManager::FinishStartInHand() {
    // Leave undoes one level only. With the lock held twice the start thread could not enter it
    // and the wait would not end. The nested calls, Stop from Request or Update, come when no
    // start is pending and return here.
    if (!m_startPending) return;
    m_stateLock.Leave();
    m_startThread.WaitIdle();
    m_stateLock.Enter();
    m_startPending = 0;
}

// Only a cross-fade starts its piece here. Other requests are stored, and Update starts them once
// the current player has stopped or, for an interrupt, has gone silent.
void CBGMManager::Request(std::uint32_t id, bool loop, bool crossFade, bool interrupt, const BGMPlayParams* params,
                          float musicVolume) {
    if (id >= kBGMIdCount || !m_initialized) return;
    BGMStateScope scope(m_stateLock);
    FinishStartInHand();
    // A special piece cannot be replaced by a request while it plays; the request is dropped, not
    // queued. A Stop lifts this.
    if (IsCurrentPlaying() && !m_stopping && BGMIsSpecialId(m_currentRequest.id)) return;
    BGMPlayParams p;
    // Given params replace the musicVolume argument and the cross-fade's default times as a whole.
    if (params) {
        p = *params;
    } else {
        p.fadeInMs = crossFade ? 5000 : 0;
        p.fadeOutMs = crossFade ? 5000 : 500;
        p.musicVolume = musicVolume;
    }
    if (BGMInBattleEndPhase() && IsCurrentPlaying() && m_currentRequest.id == 34 && id == 33) {
        std::uint32_t position = GetPositionMs();
        // Folds a position that has looped back into the first pass: the loop begins at 7079 and
        // is 90762 long, so it first ends at 97841. For example 185000 becomes 177921 % 90762 +
        // 7079 = 94238, which is late enough, while 190000 becomes 8476 and is refused. The
        // refused request is not kept, so the caller has to ask again.
        if (position >= 97841) position = (position - 7079) % 90762 + 7079;
        if (position < 93800) return;
        p.fadeOutMs = 280;
    }
    if (m_paused) {
        // Volume goes to zero before the resume, so the paused piece is not heard again on its way
        // out.
        SetFadeVolume(0.0f, 0);
        Resume(0);
        // Without this the same id would pass for a piece already playing, below, and would not
        // start anew.
        if (static_cast<std::int32_t>(id) == m_currentRequest.id) Stop(0);
    }
    BGMFadeSE(BGMIsSpecialId(static_cast<std::int32_t>(id)) && id != kBGMSpecialButStill ? 0.0f : 1.0f);
    BGMRequest request;
    request.id = static_cast<std::int32_t>(id);
    request.volumeScale = p.volumeScale;
    request.pitch = p.pitch;
    request.fadeInMs = p.fadeInMs;
    request.startPosition = p.startPosition;
    request.loop = loop ? 1 : 0;
    request.ended = 0;
    request.channel0 = p.channel0;
    request.channel1 = p.channel1;
    request.musicVolume = p.musicVolume;
    if (crossFade) {
        // Stop acts on the current player and empties the current request, so it comes before the
        // switch and before the new request is recorded.
        if (IsCurrentPlaying()) Stop(p.fadeOutMs);
        SwitchPlayer();
        m_currentRequest = request;
        Start(static_cast<std::uint32_t>(m_current), request);
        return;
    }
    // Asking again for the piece that is playing does not restart it; only its volumes move. One
    // marked as ended does not count and takes the full path.
    if (IsCurrentPlaying() && request.id == m_currentRequest.id && !m_currentRequest.ended) {
        if (request.volumeScale != m_currentRequest.volumeScale ||
            request.musicVolume != m_currentRequest.musicVolume) {
            m_currentRequest.volumeScale = request.volumeScale;
            SetVolume(request.musicVolume, 3000);
        }
        if (request.channel0 != m_currentRequest.channel0) {
            m_currentRequest.channel0 = request.channel0;
            // The negative start means from the present value, and 120 counts frame steps, not
            // milliseconds.
            SetFade(1, -1.0f, request.channel0, 120);
        }
        if (request.channel1 != m_currentRequest.channel1) {
            m_currentRequest.channel1 = request.channel1;
            SetFade(2, -1.0f, request.channel1, 120);
        }
        return;
    }
    if (IsCurrentPlaying() && !m_stopping) {
        if (interrupt) {
            // The piece is faded to silence but not stopped, so it runs on unheard and can be
            // faded up again after the interruption.
            SetFadeVolume(0.0f, p.fadeOutMs);
            m_state = kFadingForInterrupt;
        } else {
            Stop(p.fadeOutMs);
        }
    }
    // Comes after Stop, which empties both slots. If 5 and then 7 are requested before an Update,
    // 5 sits in the next slot and 7 in the queue; KickNext then moves 7 over 5, so the latest
    // wins.
    if (m_nextRequest.id == -1) {
        m_nextRequest = request;
    } else {
        m_queuedRequest = request;
        m_queuedFadeOutMs = p.fadeOutMs;
    }
}

// The caller holds the state lock. The flag is set before the kick because the thread does nothing
// without it.
void CBGMManager::KickNext() {
    if (m_nextRequest.id == -1 && m_queuedRequest.id == -1) return;
    if (m_queuedRequest.id != -1) {
        m_nextRequest = m_queuedRequest;
        m_queuedRequest = BGMRequest{};
    }
    m_startPending = 1;
    m_startThread.Kick();
}

void CBGMManager::Update() {
    if (!m_initialized) return;
    BGMStateScope scope(m_stateLock);
    // Countdown, fades and pending starts all stand still while suspended or paused.
    if (m_suspended || m_paused) return;
    const std::uint32_t step = GetFrameStep();
    if (m_stopping && !m_startPending) {
        // A stop is over when the player falls silent by itself or when the countdown runs out,
        // whichever comes first.
        bool done = !IsCurrentPlaying();
        if (!done) {
            m_stopCountdown = m_stopCountdown > step ? m_stopCountdown - step : 0;
            done = m_stopCountdown == 0;
        }
        if (done) {
            RestoreSE();
            m_stopping = 0;
            m_stopCountdown = 0;
            ReleaseOpened();
        }
    }
    if (m_state == kFadingForInterrupt) {
        if (!m_startPending && IsSilent()) {
            // Saved before the start thread records the interrupting piece as current. The switch
            // comes before the kick because the thread plays on whichever player is current.
            m_savedRequest = m_currentRequest;
            m_state = kInterrupting;
            SwitchPlayer();
            KickNext();
        }
    } else if (m_state == kInterrupting) {
        // While m_hold is set the interruption does not end, even after its piece has finished.
        if (!IsCurrentPlaying() && !m_startPending && !m_hold) {
            ReleaseOpened();
            RestoreSE();
            m_state = kNormal;
            // SetFadeVolume works on the current player with the current request's volume and
            // factor, so both have to be restored before it is called.
            SwitchPlayer();
            m_currentRequest = m_savedRequest;
            SetFadeVolume(1.0f, GetResumeFadeTime(static_cast<std::uint32_t>(m_savedRequest.id)));
        }
    }
    const std::int32_t movie = m_movieRequest.id;
    // Movie ids outside these two ranges are never started. On the frame of a kick the rest of the
    // update, fades included, is skipped.
    if (((movie >= 103 && movie <= 168) || (movie >= 173 && movie <= 238)) && !m_movieStartPending) {
        m_movieStartPending = 1;
        m_movieThread.Kick();
        return;
    }
    // The thread clears its own flag; an idle thread never leaves it set.
    if (m_movieStartPending && m_movieThread.IsIdle()) m_movieStartPending = 0;
    // The usual way a stored request starts: nothing plays, no stop is running down and no start
    // is in hand. It also marks a piece that ran to its end.
    if (!IsCurrentPlaying() && !m_stopping && !m_startPending) {
        RestoreSE();
        m_currentRequest.ended = 1;
        KickNext();
    }
    if (m_startPending && m_startThread.IsIdle()) m_startPending = 0;
    // A request that arrived while a start was in hand waited in the queue: once the
    // start is done it takes its turn as if it had come now, or a looping piece would
    // keep it out for good.
    if (!m_startPending && m_queuedRequest.id != -1 && IsCurrentPlaying() && !m_stopping) {
        // Copied first because Stop empties the queue and the next slot; a later frame starts the
        // piece once the stop is done.
        const BGMRequest queued = m_queuedRequest;
        Stop(m_queuedFadeOutMs);
        m_nextRequest = queued;
    }
    // After a plain Stop the current request is empty, so a running fade would put the outgoing
    // player at the default volume instead of the piece's own.
    if (!m_stopping) AdvanceFades();
    ReleaseQueued();
}

// Moves each running fade linearly by the frame step. From 1 to 0 over 120, elapsed 30 gives (90 *
// 1 + 30 * 0) / 120 = 0.75. Slot 0 is the overall volume, slots 1 and 2 are output channels 0 and
// 1.
void CBGMManager::AdvanceFades() {
    const std::uint32_t step = GetFrameStep();
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        const std::uint32_t duration = m_fades.duration[slot];
        if (duration == 0 || m_fades.elapsed[slot] >= duration) continue;
        std::uint32_t elapsed = m_fades.elapsed[slot] + step;
        // Ends exactly on the target and keeps the unsigned duration - elapsed from wrapping below
        // zero.
        if (elapsed > duration) elapsed = duration;
        m_fades.elapsed[slot] = elapsed;
        const float value = (static_cast<float>(duration - elapsed) * m_fades.start[slot] +
                             static_cast<float>(elapsed) * m_fades.target[slot]) /
                            static_cast<float>(duration);
        if (slot == 0) {
            SetFadeVolume(value, 0);
        } else {
            if (fzgl::CSoundStreamPlayer* player = m_players[m_current]) player->SetOutputVolume(slot - 1, value, 0);
            m_fades.present[slot] = value;
        }
    }
}

void CBGMManager::StopStream(std::uint32_t playerIndex, std::uint32_t fadeMs) {
    if (fzgl::CSoundStreamPlayer* player = GetPlayer(playerIndex)) player->Stop(fadeMs, 0);
}

void CBGMManager::Stop(std::uint32_t fadeMs) {
    if (!m_initialized) return;
    BGMStateScope scope(m_stateLock);
    FinishStartInHand();
    RestoreSE();
    if (m_paused) {
        // Pause held both players, so both are resumed here; the music is silenced first so that
        // it does not sound before it stops.
        SetFadeVolume(0.0f, 0);
        if (m_moviePlayer) m_moviePlayer->Resume(0);
        if (m_players[m_current]) m_players[m_current]->Resume(0);
        Commit();
        m_paused = 0;
    }
    if (!m_currentRequest.ended) {
        StopStream(static_cast<std::uint32_t>(m_current), fadeMs);
        m_currentRequest.ended = 1;
        Commit();
    }
    m_currentRequest = BGMRequest{};
    m_nextRequest = BGMRequest{};
    m_queuedRequest = BGMRequest{};
    m_stopping = 1;
    // The fade in steps of a sixtieth of a second, plus 30 to spare: 500 ms gives 30 + 30 = 60.
    // The 64-bit product keeps very long fades from overflowing.
    m_stopCountdown = static_cast<std::uint32_t>(std::uint64_t{fadeMs} * 60 / 1000) + 30;
}

// The value stands in the place of volumeScale: 0.4975 * 0.5 with factor 0.8 gives 0.199. The
// player does the fading over fadeMs, while the stored present value jumps to the target at once.
void CBGMManager::SetFadeVolume(float value, std::uint32_t fadeMs) {
    float base = kNormalBGMVolume, factor = 1.0f;
    if (IsCurrentPlaying() && m_currentRequest.id != -1) {
        base = m_currentRequest.musicVolume;
        factor = FactorOf(m_currentRequest.id);
    }
    if (fzgl::CSoundStreamPlayer* player = m_players[m_current]) player->SetVolume(base * value * factor, fadeMs);
    m_fades.present[0] = value;
}

void CBGMManager::SetVolume(float volume, std::uint32_t fadeMs) {
    if (!m_initialized) return;
    BGMStateScope scope(m_stateLock);
    if (!IsCurrentPlaying() || volume == m_currentRequest.musicVolume) return;
    m_currentRequest.musicVolume = volume;
    // The player needs no null test, as IsCurrentPlaying answers false for a missing one.
    m_players[m_current]->SetVolume(m_currentRequest.volumeScale * volume * FactorOf(m_currentRequest.id), fadeMs);
}

// Kind 0 takes the music gain and kind 1 the special gain; a player of another kind is left alone.
// A fade of 0 is passed on as 1.
void CBGMManager::ApplyVolumes(std::uint32_t fadeMs) {
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (!m_players[i] || m_kind[i] < 0 || m_kind[i] > 1) continue;
        m_players[i]->SetMasterVolume(m_kind[i] == 0 ? m_musicVolume : m_specialVolume, fadeMs ? fadeMs : 1);
    }
}

void CBGMManager::SetOptionVolumes(float music, float special, std::uint32_t fadeMs) {
    BGMStateScope scope(m_stateLock);
    m_musicVolume = music;
    m_specialVolume = special;
    ApplyVolumes(fadeMs);
}

void CBGMManager::SetChannelVolume(std::uint32_t channel, float volume, std::uint32_t fadeMs) {
    if (channel > 1 || !m_initialized) return;
    BGMStateScope scope(m_stateLock);
    if (fzgl::CSoundStreamPlayer* player = m_players[m_current]) player->SetOutputVolume(channel, volume, fadeMs);
    // Stored so that a later SetFade with a negative start begins from this volume.
    m_fades.present[channel + 1] = volume;
}

void CBGMManager::SetFade(std::uint32_t slot, float start, float target, std::uint32_t duration) {
    if (slot > 2) return;
    BGMStateScope scope(m_stateLock);
    m_fades.start[slot] = start < 0.0f ? m_fades.present[slot] : start;
    m_fades.target[slot] = target;
    // A duration of 0 would mark the slot as idle and the target would never be reached, so it
    // becomes 1.
    m_fades.duration[slot] = duration ? duration : 1;
    m_fades.elapsed[slot] = 0;
}

float CBGMManager::GetFadeValue(std::uint32_t slot) const { return slot < 3 ? m_fades.present[slot] : 0.0f; }

void CBGMManager::Pause(std::uint32_t fadeMs) {
    if (!m_initialized || m_paused) return;
    BGMStateScope scope(m_stateLock);
    if (fadeMs > kBGMPauseFadeCap) fadeMs = kBGMPauseFadeCap;
    if (m_players[m_current]) m_players[m_current]->Pause(fadeMs);
    if (m_moviePlayer) m_moviePlayer->Pause(fadeMs);
    Commit();
    m_paused = 1;
}

void CBGMManager::Resume(std::uint32_t fadeMs) {
    if (!m_initialized || !m_paused) return;
    BGMStateScope scope(m_stateLock);
    if (fadeMs > kBGMPauseFadeCap) fadeMs = kBGMPauseFadeCap;
    if (m_moviePlayer) m_moviePlayer->Resume(fadeMs);
    if (m_players[m_current]) m_players[m_current]->Resume(fadeMs);
    Commit();
    m_paused = 0;
}

// Suspend(false) only lets Update run again and does not restart the stopped piece; Update then
// finds nothing playing and goes on to the next request, if there is one.
void CBGMManager::Suspend(bool on) {
    if (!on) {
        m_suspended = 0;
        return;
    }
    m_suspended = 1;
    fzgl::CSoundStreamPlayer* player = m_players[m_current];
    if (!player) return;
    player->Stop(0, 0);
    // Waits about 100 ms at most, so a stream that does not stop cannot hang the caller, and gives
    // up early when the game is quitting.
    for (std::uint32_t round = 0; round < 101; ++round) {
        if ((fzsl::FzslStreamGetState(player->GetHandle()) & 3) == 0) break;
        Commit();
        if (CMain::Instance() && CMain::Instance()->GetQuitFlag()) break;
        // The stream stops on its channel's thread: give it a millisecond a round.
        SleepMs(1);
    }
}

void CBGMManager::RequestMovie(std::uint32_t id, bool loop, bool longFadeIn, float musicVolume) {
    if (!m_initialized) return;
    BGMStateScope scope(m_stateLock);
    // Only stores the request, replacing one not yet taken; Update hands it to the movie thread.
    // The values follow the field order of BGMRequest and have to change with it.
    m_movieRequest = BGMRequest{static_cast<std::int32_t>(id), 1.0f, 0.0f, longFadeIn ? 5000u : 0u, 0,
                                static_cast<std::uint8_t>(loop ? 1 : 0), 0, 1.0f, 1.0f, musicVolume};
}

void CBGMManager::StopMovie(std::uint32_t fadeMs) {
    if (!m_initialized) return;
    BGMStateScope scope(m_stateLock);
    if (m_moviePlayer) m_moviePlayer->Stop(fadeMs, 0);
    // Emptied so that a movie piece not yet started is not kicked by the next Update.
    m_movieRequest = BGMRequest{};
}

float CBGMManager::GetVolume() { return IsCurrentPlaying() ? m_currentRequest.musicVolume : kNormalBGMVolume; }

bool CBGMManager::IsPlaying() { return IsCurrentPlaying(); }

bool CBGMManager::IsSilent() {
    fzsl::SStreamChannelStatus status;
    fzgl::CSoundStreamPlayer* player = m_players[m_current];
    // A missing player or failed status counts as silent, so a waiting interrupt still goes ahead.
    return !player || !player->GetStatus(&status) || status.stream <= 0.0f;
}

std::uint32_t CBGMManager::GetCurrentId() {
    BGMStateScope scope(m_stateLock);
    // An empty request's -1 converts to the same all-ones value as an ended one.
    return m_currentRequest.ended ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m_currentRequest.id);
}

// Answers the piece that will play once everything waiting has been taken: the queued one replaces
// the next, which replaces the current.
std::uint32_t CBGMManager::GetTargetId() {
    BGMStateScope scope(m_stateLock);
    if (m_queuedRequest.id != -1) return static_cast<std::uint32_t>(m_queuedRequest.id);
    if (m_nextRequest.id != -1) return static_cast<std::uint32_t>(m_nextRequest.id);
    return m_currentRequest.ended ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m_currentRequest.id);
}

std::uint32_t CBGMManager::GetPositionMs() {
    fzsl::SStreamChannelStatus status;
    fzgl::CSoundStreamPlayer* player = m_players[m_current];
    if (!player || !player->GetStatus(&status) || status.info[1] == 0) return 0;
    // 96000 samples with info[1] at 48000 give 2000. The zero test above keeps this from dividing
    // by zero.
    return static_cast<std::uint32_t>(status.samplesPlayed * 1000 / status.info[1]);
}

void CBGMManager::IncrementUseCount() {
    BGMStateScope scope(m_stateLock);
    ++m_useCount;
}

void CBGMManager::DecrementUseCount() {
    BGMStateScope scope(m_stateLock);
    // An extra decrement stays at 0 instead of wrapping to the largest value.
    if (m_useCount) --m_useCount;
}
