// The battle's play rules: refused sounds, voice lines and unit voices.
#include "game/sound/BattleSoundManager.h"

#include "game/sound/BGMManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/SoundWorld.h"
#include "game/sound/VoiceManager.h"
#include "game/sound/VoicePlay.h"
#include "sound/MusicRequests.h"

namespace {

constexpr std::uint32_t kBattleLineFadeMs = 1000;
constexpr std::uint32_t kBattleResumeFade = 120;

// The flags start at zero, so if the world writes nothing, every flag test sees a clear bit.
std::uint64_t BattlePlayFlags() {
    std::uint64_t flags = 0;
    GetSoundWorld().GetBattleFlags(&flags);
    return flags;
}

bool BattleVoiceActive(std::uint32_t channel) {
    CVoiceManager* voices = GetVoiceManager();
    return voices && voices->IsChannelActive(channel);
}

} // namespace

// Plays without a position. Priority sounds are turned away here because PlaySEAtPosition is where
// they get tracked, and tracking needs a place.
bool CBattleSoundManager::PlaySE(std::uint32_t id, float volume, float pitch) {
    if (IsRefused(false) || IsPrioritySE(id)) return false;
    return ::PlaySE(id, 0, nullptr, volume, 0.0f, 60, pitch);
}

bool CBattleSoundManager::PlaySEAtPosition(std::uint32_t id, const Vector4& position, std::uint32_t flags,
                                           const Vector4* velocity, std::uint32_t* handle, float volume, float pitch) {
    // Cleared before any refusal, so a caller that ignores the result still finds 0, which the
    // rest of the battle sound code reads as no sound.
    if (handle) *handle = 0;
    if (IsRefused(true)) return false;
    // TrackSound needs a handle even when the caller asked for none, so a local one stands in.
    std::uint32_t local = 0;
    std::uint32_t* place = handle ? handle : &local;
    const Vector4 at = TransformForSplitScreen(position);
    const bool played = PlaySEAt(id, at, flags, velocity, place, volume, 60, pitch);
    // The position kept is the untransformed one. SweepHandles runs TransformForSplitScreen on it
    // again at each update, so storing the transformed place would apply the transform twice.
    if (played && IsPrioritySE(id)) TrackSound(id, *place, position);
    return played;
}

// The actor argument is unnamed and ignored: the sound stays at the given position and does not
// follow anyone.
bool CBattleSoundManager::PlaySEAtActor(std::uint32_t id, const Vector4& position, std::uint32_t, const Vector4* velocity,
                                        std::uint32_t* handle, float volume, float pitch) {
    return PlaySEAtPosition(id, position, 0, velocity, handle, volume, pitch);
}

// True does not promise a sound: it also covers a cry dropped by the cooldown and a voice put in
// the delay queue. In both cases the handle stays 0.
bool CBattleSoundManager::PlayActorVoiceByIndex(std::uint32_t index, std::uint32_t actor, std::uint32_t delay,
                                                const Vector4* velocity, std::uint32_t* handle, float volume,
                                                float pitch, const Vector4* position) {
    if (handle) *handle = 0;
    if (actor >= kNoActor || IsRefused(true)) return false;
    ISoundWorld& world = GetSoundWorld();
    // Indexes 4 to 6 share one cooldown for each player, so index 5 soon after index 4 from the
    // same actor is dropped. The cooldown starts before the voice is known to play. Actors that
    // belong to neither player pass through the loop untouched.
    if (index >= 4 && index <= 6) {
        for (std::uint32_t player = 0; player < 2; ++player) {
            if (world.GetPlayerActor(player) != static_cast<std::int32_t>(actor)) continue;
            // A hurt or effort cry right after another one of the same player is dropped.
            if (m_cooldown[player] != 0) return true;
            m_cooldown[player] = kVoiceCooldown;
        }
    }
    // The first entry with delay 0 is free and takes the request. Velocity, pitch, handle and
    // position are not kept, so the voice later plays from where the actor stands then. If every
    // entry is in use, the voice plays at once.
    if (delay != 0) {
        for (DelayedUnitVoice& d : m_delayed) {
            if (d.delay != 0) continue;
            d = {delay, index, volume, actor};
            return true;
        }
    }
    const std::uint32_t bank = world.GetActorVoiceBank(actor);
    if (bank >= 300) return false;
    Vector4 at{0, 0, 0, 1};
    if (position) {
        at = *position;
    } else {
        if (!world.GetActorPosition(actor, &at)) return false;
        at.w = 1.0f;
    }
    const bool played = PlayBankVoiceAt(bank, index, TransformForSplitScreen(at), velocity, volume, pitch, handle);
    if (played) ++m_unitVoicesPlayed;
    return played;
}

// Does not check the channel, so callers must have limited it to 0 or 1. The kNone in the voice
// field is what marks the line as empty for UpdateVoiceLines.
void CBattleSoundManager::ResetVoiceLine(std::uint32_t channel) {
    m_lines[channel] = {kNone, 0, 0, {0, 0, 0, 1}, kNone};
}

// Starts a line that takes precedence: whatever runs on the other channel is faded out, whereas
// PlayVoiceLineAt gives way instead. The xor turns channel 0 into 1 and 1 into 0.
bool CBattleSoundManager::PlayVoiceLine(std::uint32_t channel, std::uint32_t id, float volume, float pan,
                                        float value) {
    if (channel > 1 || id > CVoiceManager::kLastVoiceId) return false;
    const std::uint32_t other = channel ^ 1;
    // Pending is tested as well, because a line that was only just requested does not show as
    // active yet.
    if (BattleVoiceActive(other) || m_lines[other].pending) StopVoiceLine(other, kBattleLineFadeMs);
    ResetVoiceLine(channel);
    m_lines[channel].voice = id;
    // Pending covers the gap until the channel reports active. Without it the next
    // UpdateVoiceLines would take the silent channel for a finished line and reset it.
    m_lines[channel].pending = 1;
    PlayVoiceOnChannel(channel, id, true, volume, pan, value, 1);
    // Remembered so that PlayVoiceLineAt can see which line it has to give way to.
    m_voiceChannel = static_cast<std::int32_t>(channel);
    return true;
}

// Plays an actor's line only when the channel in m_voiceChannel is idle. Otherwise it returns true
// with nothing started, so the caller sees no failure. It does not set m_voiceChannel itself.
bool CBattleSoundManager::PlayVoiceLineAt(std::uint32_t channel, std::uint32_t id, std::uint32_t actor,
                                          const Vector4* velocity, float volume, float value) {
    if (channel > 1) return false;
    if (m_voiceChannel >= 0) {
        const auto busy = static_cast<std::uint32_t>(m_voiceChannel);
        if (BattleVoiceActive(busy) || m_lines[busy].pending) return true;
    }
    ResetVoiceLine(channel);
    BattleVoiceLine& line = m_lines[channel];
    line.voice = id;
    line.pending = 1;
    // The range test comes first, so the world is not asked about an actor number that means
    // nobody. If the lookup fails, tracked stays 0 and the line plays without a position.
    if (actor < kNoActor && GetSoundWorld().GetActorPosition(actor, &line.position)) {
        line.position.w = 1.0f;
        line.tracked = 1;
    }
    line.actor = actor;
    if (line.tracked) {
        PlayVoiceAtOnChannel(channel, id, TransformForSplitScreen(line.position), velocity, volume, value, 0);
    } else {
        PlayVoiceOnChannel(channel, id, false, volume, 0.0f, value, 0);
    }
    return true;
}

// The record is cleared at once even when a fade was asked for, so the line counts as free while
// its voice may still be fading.
void CBattleSoundManager::StopVoiceLine(std::uint32_t channel, std::uint32_t fadeMs) {
    if (channel > 1) return;
    StopVoiceChannel(channel, fadeMs);
    ResetVoiceLine(channel);
}

void CBattleSoundManager::StopVoiceLines() {
    StopVoiceLine(0, 0);
    StopVoiceLine(1, 0);
}

// Channel 0 is paused so that Unmute can let it go on, while the line on channel 1 is stopped and
// lost. The m_muted guard makes repeated calls harmless to that state.
void CBattleSoundManager::Mute() {
    if (m_muted) return;
    MuteNonSystemSE();
    CSoundManager* sound = GetSoundManager();
    if (sound && sound->GetVoicePlayer() && IsVoicePlaying(0)) SetVoicePaused(0, true);
    StopVoiceLine(1, 0);
    m_muted = 1;
}

void CBattleSoundManager::Unmute() {
    if (!m_muted) return;
    // With kFlagField set the effects are left as they are. The voice goes on and m_muted clears
    // either way, so a second call does nothing more.
    if (!(BattlePlayFlags() & kFlagField)) UnmuteNonSystemSE();
    SetVoicePaused(0, false);
    m_muted = 0;
}

// Queued voices and cooldowns are cleared too, so nothing asked for before the stop is heard after
// Resume.
void CBattleSoundManager::Stop() {
    if (m_stopped) return;
    FadeOutFieldSE();
    for (DelayedUnitVoice& d : m_delayed) d = {0, kNone, 1.0f, kNone};
    m_cooldown[0] = m_cooldown[1] = 0;
    StopVoiceLines();
    m_stopped = 1;
}

void CBattleSoundManager::Resume() {
    if (!m_stopped) return;
    // Must be cleared before the Update call below, since UpdateRandomAmbient and
    // UpdatePointSounds return at once while it is set. It also stays cleared when the field flag
    // ends the method early.
    m_stopped = 0;
    if (BattlePlayFlags() & kFlagField) return;
    RestoreFieldSE();
    Update();
    // Read after Update, because UpdateMusic may already have asked for another track or volume.
    const std::uint32_t current = GetCurrentBGMId();
    if (!IsBGMPlaying() || current > 239) return;
    // At normal volume only the fade can hold the music down, so it is raised from where it
    // stands, for example from 0.25 to 1.0. At another volume the same track is requested again at
    // the normal one.
    if (GetBGMVolume() == kNormalBGMVolume) {
        const float fade = GetBGMFadeValue(0);
        if (fade != 1.0f) SetBGMFade(0, fade, 1.0f, kBattleResumeFade);
    } else {
        RequestBGM(current, kNormalBGMVolume, true, false, false, nullptr);
    }
}

// The free functions from here on spare callers the test for a manager: without one they do
// nothing, or return false.
void ResetBattleSound() {
    if (CBattleSoundManager* m = GetBattleSoundManager()) m->Reset();
}

void LoadBattleAreaSoundTable() {
    if (CBattleSoundManager* m = GetBattleSoundManager()) m->LoadAreaTable();
}

void RestartBattleBGMTimer() {
    if (CBattleSoundManager* m = GetBattleSoundManager()) m->RestartBGMTimer();
}

void StopBattleSounds() {
    if (!GetBattleSoundManager()) return;
    StopNonSystemSE();
    GetBattleSoundManager()->StopVoiceLines();
    ApplySoundVolumeSettings();
}

void UpdateBattleSound() {
    CBattleSoundManager* m = GetBattleSoundManager();
    if (!m) return;
    // The listener is updated before Update starts or moves this step's sounds.
    m->UpdateListener();
    m->Update();
}

bool BattleSoundPlaySE(std::uint32_t id, float volume, float pitch) {
    CBattleSoundManager* m = GetBattleSoundManager();
    return m && m->PlaySE(id, volume, pitch);
}

bool BattleSoundPlaySEAtPosition(std::uint32_t id, const Vector4& position, std::uint32_t flags,
                                 const Vector4* velocity, std::uint32_t* handle, float volume, float pitch) {
    CBattleSoundManager* m = GetBattleSoundManager();
    return m && m->PlaySEAtPosition(id, position, flags, velocity, handle, volume, pitch);
}

bool BattleSoundPlaySEAt(std::uint32_t id, const Vector4& position, std::uint32_t actor, const Vector4* velocity,
                         std::uint32_t* handle, float volume, float pitch) {
    CBattleSoundManager* m = GetBattleSoundManager();
    return m && m->PlaySEAtActor(id, position, actor, velocity, handle, volume, pitch);
}

bool BattleSoundPlaySEEx(std::uint32_t index, std::uint32_t actor, std::uint32_t delay, const Vector4* velocity,
                         std::uint32_t* handle, float volume, float pitch, const Vector4* position) {
    CBattleSoundManager* m = GetBattleSoundManager();
    return m && m->PlayActorVoiceByIndex(index, actor, delay, velocity, handle, volume, pitch, position);
}

// Uses channel 0 and the call that takes precedence, so it cuts off a unit voice running on
// channel 1.
bool BattleSoundPlayVoice(std::uint32_t id) {
    CBattleSoundManager* m = GetBattleSoundManager();
    return m && m->PlayVoiceLine(0, id, 1.0f, 0.0f, 0.0f);
}

// Uses channel 1 and the call that gives way, so true may mean that another line was busy and this
// one was skipped.
bool BattleSoundPlayUnitVoice(std::uint32_t id, std::uint32_t actor) {
    CBattleSoundManager* m = GetBattleSoundManager();
    return m && m->PlayVoiceLineAt(1, id, actor, nullptr, 1.0f, 0.0f);
}

bool IsBattleSoundMuted() {
    CBattleSoundManager* m = GetBattleSoundManager();
    return m && m->IsMuted();
}

void MuteBattleSound() {
    if (CBattleSoundManager* m = GetBattleSoundManager()) m->Mute();
}

void UnmuteBattleSound() {
    if (CBattleSoundManager* m = GetBattleSoundManager()) m->Unmute();
}

void SetBattleBGM(std::uint32_t id) {
    if (CBattleSoundManager* m = GetBattleSoundManager()) m->SetBattleBGM(id);
}
