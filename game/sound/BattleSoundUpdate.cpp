// The battle step's sound work: voice lines following actors, stale handles, music,
// reverb, ambient loops, delayed voices and the stage's sound points.
#include "game/sound/BattleSoundManager.h"

#include "game/sound/BGMManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/SoundWorld.h"
#include "game/sound/VoiceManager.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"
#include "sound/MusicRequests.h"

#include <cmath>
#include <cstdio>

namespace {

// Players must be nearer than this for a sound point to start a random sound. The range for the
// fixed point sounds below is wider.
constexpr float kBattleRandomRange = 3000.0f;
constexpr float kBattlePointRange = 5000.0f;

std::uint64_t BattleUpdateFlags() {
    std::uint64_t flags = 0;
    GetSoundWorld().GetBattleFlags(&flags);
    return flags;
}

// Subtracts without wrapping below zero: 5 less 2 gives 3, while 2 less 5 gives 0 and not a huge
// unsigned number.
std::uint32_t BattleStepDown(std::uint32_t value, std::uint32_t step) { return value > step ? value - step : 0; }

// Forgets the handle of a sound that has ended, which keeps the rule that 0 means nothing is
// playing.
void BattleSweep(std::uint32_t& handle) {
    if (handle != 0 && !IsSEPlaying(handle)) handle = 0;
}

} // namespace

// Voice lines and handles are looked after in every state, since they must notice sounds that end
// even while the rest is held. The later steps depend on swept handles.
void CBattleSoundManager::Update() {
    UpdateVoiceLines();
    if (m_voiceChannel >= 0) {
        CVoiceManager* voices = GetVoiceManager();
        const auto channel = static_cast<std::uint32_t>(m_voiceChannel);
        // The channel is given up only when it is neither busy nor active, or when there is no
        // voice manager. After that PlayVoiceLineAt has no line to give way to.
        if (!voices || (!voices->IsBusy(channel) && !voices->IsChannelActive(channel))) m_voiceChannel = -1;
    }
    SweepHandles();
    const std::uint64_t flags = BattleUpdateFlags();
    // With the field flag set, no camera flag and the battle not stopped, the step ends here, so
    // cooldowns and delayed voices stand still as well.
    if ((flags & kFlagField) && !(flags & kFlagCamera) && !m_stopped) return;
    const std::uint32_t step = GetFrameStep();
    UpdateMusic();
    UpdateReverb();
    UpdateAmbientLoops();
    UpdateDelayedVoices();
    m_cooldown[0] = BattleStepDown(m_cooldown[0], step);
    m_cooldown[1] = BattleStepDown(m_cooldown[1], step);
    UpdateRandomAmbient();
    UpdatePointSounds();
}

// A line goes from empty to pending, then running, then empty again. Pending ends when the channel
// first reports active, and only from the next update on can silence end the line or its position
// follow the actor.
void CBattleSoundManager::UpdateVoiceLines() {
    CVoiceManager* voices = GetVoiceManager();
    for (std::uint32_t channel = 0; channel < 2; ++channel) {
        BattleVoiceLine& line = m_lines[channel];
        if (line.voice == kNone) continue;
        const bool active = voices && voices->IsChannelActive(channel);
        if (line.pending) {
            if (active) line.pending = 0;
            continue;
        }
        // A line ends with its voice whether or not it follows a speaker: a talk's line left
        // busy would hold back every request that waits for both lines (the level-up cheers)
        // for the rest of the battle.
        if (!active) {
            ResetVoiceLine(channel);
            continue;
        }
        if (!line.tracked || line.actor >= kNoActor) continue;
        Vector4 at;
        if (GetSoundWorld().GetActorPosition(line.actor, &at)) {
            line.position = {at.x, at.y, at.z, 1.0f};
            // Here voices cannot be null, because active was true. The stored position stays
            // untransformed and only the copy sent out is adjusted for the split screen.
            voices->SetPosition(channel, TransformForSplitScreen(line.position));
        } else {
            // The speaker is gone: its line must not go on from where it stood.
            voices->StopChannel(channel, 0);
            // Without an actor the lookup is not tried again. The line itself is reset by a later
            // update, once the channel is no longer active.
            line.actor = kNoActor;
        }
    }
}

void CBattleSoundManager::SweepHandles() {
    BattleSweep(m_spareHandle);
    for (std::uint32_t& h : m_loopHandles) BattleSweep(h);
    for (RandomAmbientSound& r : m_random) BattleSweep(r.handle);
    for (auto& player : m_points)
        for (PointSound& p : player) BattleSweep(p.handle);
    // Tracked sounds are re-placed only in two-player mode. With one player the list is left
    // untouched here.
    if (!GetSoundWorld().IsTwoPlayer()) return;
    CSEManager* effects = GetSEManager();
    for (TrackedSound& t : m_tracked) {
        if (t.id == kNone) continue;
        if (!IsSEPlaying(t.handle)) {
            t = {kNone, 0, {0, 0, 0, 1}};
        } else if (effects) {
            effects->SetPosition(t.handle, TransformForSplitScreen(t.position));
        }
    }
}

// Requests the wanted track once it differs from the target and the timer has run out. Holds,
// special tracks and movie replay each end the method before any request.
void CBattleSoundManager::UpdateMusic() {
    ISoundWorld& world = GetSoundWorld();
    if (!world.IsBattleFrame()) return;
    if (IsBGMPlaying() && GetBGMVolume() != kNormalBGMVolume) SetBGMVolume(kNormalBGMVolume, 3000);
    const std::uint32_t step = GetFrameStep();
    std::uint64_t flags = 0;
    const bool inBattle = world.GetBattleFlags(&flags);
    std::uint32_t state = 0, counter = 0;
    world.GetBattleState(&state, &counter);
    if ((flags & kMusicHoldFlags) || (inBattle && counter <= 5)) {
        // While music is held the timer is kept at one step. With a step of 2, the first update
        // after the hold counts 2 down to 0 and returns, and the one after that makes the request.
        // IsParagraphFlag1Set skips this wait.
        m_musicTimer = step;
        return;
    }
    if (state == 0 && (world.SceneStateCheckA() || world.SceneStateCheckB())) {
        m_musicTimer = step;
        return;
    }
    const std::uint32_t target = GetTargetBGMId();
    if (IsSpecialBGM(target) || IsMovieReplayMode()) return;
    // A battle track below 240 wins over the current one. Any other value means none is set.
    const std::uint32_t wanted = m_battleMusic < 240 ? m_battleMusic : m_currentMusic;
    if (wanted > 239 || wanted == target) return;
    if (m_musicTimer != 0 && !world.IsParagraphFlag1Set()) {
        m_musicTimer = m_musicTimer > step ? m_musicTimer - step : 0;
        return;
    }
    RequestBGM(wanted, kNormalBGMVolume, true, false, false, nullptr);
    // Restarting the timer puts a pause between one request and the next change of track.
    m_musicTimer = kMusicHold;
}

// Chooses one preset for all effects, since the players may stand in different areas. The lowest
// valid number wins: presets 3 and 1 give 1. If nobody has a valid preset, -1 is sent. The setting
// is passed on only when it changes.
void CBattleSoundManager::UpdateReverb() {
    ISoundWorld& world = GetSoundWorld();
    const std::uint32_t players = world.IsBattleFrame() ? world.GetPlayerCount() : 1;
    std::int32_t best = -1;
    for (std::uint32_t player = 0; player < players && player < 2; ++player) {
        Vector4 at, ref;
        if (!world.GetPlayerPosition(player, &at, &ref)) continue;
        const std::int32_t preset = GetAreaReverbPreset(MainAreaIdAt(at));
        if (preset >= 0 && preset < 5 && (best < 0 || preset < best)) best = preset;
    }
    if (best == m_reverbPreset) return;
    SetSEReverbPreset(best);
    m_reverbPreset = best;
}

// Writes a log line only when the set of wanted loops changes, since it is called in every ambient
// update. m_loopsWanted serves this comparison, while the loops themselves go by m_loopHandles.
void CBattleSoundManager::LogAmbientLoopChange(const bool* wanted) {
    bool changed = false;
    for (std::uint32_t i = 0; i < kAreaCount; ++i) changed = changed || wanted[i] != m_loopsWanted[i];
    if (!changed) return;
    // Four characters for each area cover a space and three digits. snprintf returns the length it
    // wanted, not what fitted, so longer ids would need a larger buffer to keep the offset inside
    // it.
    char ids[kAreaCount * 4 + 8] = {};
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < kAreaCount; ++i) {
        m_loopsWanted[i] = wanted[i];
        if (wanted[i]) at += static_cast<std::size_t>(std::snprintf(ids + at, sizeof(ids) - at, " %u", kAreaFirst + i));
    }
    LogPrintf(GetLog(), "Battle Sound : area loops now%s, %s\n", at != 0 ? ids : " none",
              GetSoundWorld().IsStageWeatherHolding() ? "while it rains" : "in dry weather");
}

// Collects the areas around both players into one set, so an area both can hear has a single loop.
// Loops are then started or stopped to match the set.
void CBattleSoundManager::UpdateAmbientLoops() {
    ISoundWorld& world = GetSoundWorld();
    bool wanted[kAreaCount] = {};
    // With the camera flag both passes read view 0, so the second adds nothing new.
    const bool fromCamera = (BattleUpdateFlags() & kFlagCamera) != 0;
    for (std::uint32_t player = 0; player < 2; ++player) {
        Vector4 at, ref;
        const bool placed = fromCamera ? world.GetCameraView(0, &at, &ref) : world.GetPlayerPosition(player, &at, &ref);
        if (!placed) continue;
        // Dividing by the cell size and dropping the fraction gives the cell: a coordinate of two
        // and a half cells lies in cell 2.
        std::uint8_t main = 255, neighbours[4];
        if (!world.GetFieldAreaCodes(static_cast<std::int32_t>(at.x / kCellSize),
                                     static_cast<std::int32_t>(at.z / kCellSize), &main, neighbours))
            continue;
        std::uint32_t ids[5] = {MainAreaSoundId(main), NeighbourAreaSoundId(neighbours[0]),
                                NeighbourAreaSoundId(neighbours[1]), NeighbourAreaSoundId(neighbours[2]),
                                NeighbourAreaSoundId(neighbours[3])};
        // The range test must come before the subtraction, which would otherwise index outside the
        // array.
        for (std::uint32_t id : ids)
            if (id >= kAreaFirst && id < kAreaFirst + kAreaCount && IsAreaSoundEnabled(id)) wanted[id - kAreaFirst] = true;
    }
    LogAmbientLoopChange(wanted);
    for (std::uint32_t i = 0; i < kAreaCount; ++i) {
        std::uint32_t& handle = m_loopHandles[i];
        if (wanted[i]) {
            // A wanted loop that has ended by itself is started again here. It plays without a
            // position, so it needs no moving later.
            if (handle == 0 || !IsSEPlaying(handle)) ::PlaySE(kAreaFirst + i, 1, &handle, 1.0f, 0.0f, 60, 0.0f);
        } else if (handle != 0) {
            StopSE(handle);
            handle = 0;
        }
    }
}

// With a delay of 5 and a step of 2, an entry counts 3, 1, 0 and plays on the third update. A
// voice that comes due while sounds are refused is dropped, not kept for later.
void CBattleSoundManager::UpdateDelayedVoices() {
    const std::uint32_t step = GetFrameStep();
    for (DelayedUnitVoice& d : m_delayed) {
        if (d.delay == 0) continue;
        d.delay = BattleStepDown(d.delay, step);
        if (d.delay != 0) continue;
        // Copied and freed before playing, so the entry is open again during the call. Passing
        // delay 0 makes the voice play now and not queue a second time.
        const DelayedUnitVoice due = d;
        d = {0, kNone, 1.0f, kNone};
        if (!IsRefused(false)) PlayActorVoiceByIndex(due.index, due.actor, 0, nullptr, nullptr, due.volume, 0.0f, nullptr);
    }
}

void CBattleSoundManager::UpdateRandomAmbient() {
    if (m_stopped || (BattleUpdateFlags() & kFlagCamera)) return;
    // Frees entries whose sound has ended, and also those whose start was refused, since their
    // handle is still 0.
    for (RandomAmbientSound& r : m_random)
        if (r.point != kFreePoint && (r.handle == 0 || !IsSEPlaying(r.handle))) r = {kFreePoint, 0};
    ISoundWorld& world = GetSoundWorld();
    std::uint32_t candidates[kRandomSounds];
    std::uint32_t found = 0;
    const std::uint32_t count = world.GetSoundPointCount();
    for (std::uint32_t s = 0; s < count; ++s) {
        std::uint32_t id = 0;
        Vector4 at;
        if (!world.GetSoundPoint(s, &id, &at)) continue;
        RandomAmbientSound* playing = nullptr;
        for (RandomAmbientSound& r : m_random)
            if (r.point == s) playing = &r;
        // A point that already sounds is no candidate. It is cut off only when its area sound is
        // no longer enabled, not when the players walk away.
        if (playing) {
            if (!IsAreaSoundEnabled(id)) {
                StopSE(playing->handle);
                *playing = {kFreePoint, 0};
            }
            continue;
        }
        float distance = 0.0f;
        // The random draw stands last, so it is made only for points that pass the other tests.
        // The count test keeps candidates within its array.
        if (found < kRandomSounds && id <= kLastPointSoundId && IsAreaSoundEnabled(id) &&
            NearestPlayerDistance(at, &distance) && distance < kBattleRandomRange && RandomChance(10))
            candidates[found++] = s;
    }
    for (std::uint32_t c = 0; c < found; ++c) {
        RandomAmbientSound* free = nullptr;
        for (RandomAmbientSound& r : m_random)
            if (!free && r.point == kFreePoint) free = &r;
        // Candidates left without a free entry are not remembered. They have to win a new draw in
        // a later update.
        if (!free) return;
        std::uint32_t id = 0;
        Vector4 at;
        world.GetSoundPoint(candidates[c], &id, &at);
        free->point = candidates[c];
        PlaySEAtPosition(id, {at.x, at.y, at.z, 1.0f}, 0, nullptr, &free->handle, 1.0f, 0.0f);
    }
}

// Keeps up to four positioned sounds for each player, one for each near point the world reports. A
// sound stops once its point is out of range, disabled or no longer reported.
void CBattleSoundManager::UpdatePointSounds() {
    if (m_stopped || (BattleUpdateFlags() & kFlagCamera)) return;
    ISoundWorld& world = GetSoundWorld();
    CSEManager* effects = GetSEManager();
    for (std::uint32_t player = 0; player < 2; ++player) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            PointSound& p = m_points[player][k];
            if (p.handle != 0 && !IsSEPlaying(p.handle)) p = {{0, 0, 0, 1}, 0};
            std::uint32_t id = 0;
            Vector4 at;
            float distance = 0.0f;
            // When the world reports no point, the later tests are skipped and the values it would
            // have filled in are not used.
            const bool near = world.GetNearSoundPoint(player, k, &id, &at, &distance) && id <= kLastPointSoundId &&
                              IsAreaSoundEnabled(id) && distance < kBattlePointRange;
            if (!near) {
                if (p.handle != 0) StopSE(p.handle);
                p = {{0, 0, 0, 1}, 0};
                continue;
            }
            p.position = {at.x, at.y, at.z, 1.0f};
            if (p.handle != 0) {
                if (effects) effects->SetPosition(p.handle, TransformForSplitScreen(p.position));
            } else {
                // Takes the untransformed position, because PlaySEAtPosition applies the
                // split-screen transform itself. The SetPosition call above needs it done by hand.
                PlaySEAtPosition(id, p.position, 0, nullptr, &p.handle, 1.0f, 0.0f);
            }
        }
    }
}
