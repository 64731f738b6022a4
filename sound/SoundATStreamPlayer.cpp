/*
 * Splits playback between calling threads and one worker. Play stores its arguments in m_request
 * and sets kNew, while the setters leave a value and a command bit in m_commands, under m_lock.
 * The worker's Step moves the request into m_current (BeginRequest), waits for an engine channel
 * and starts the stream (TryStart), then applies commands and advances the faders turn by turn
 * (PlayTurn) until the stream ends, when EndRequest gives up the set and goes back to idle.
 * Pending unfaded values are folded into a request before it starts, so a setting made ahead of
 * Play still counts. The faders and m_phase belong to the worker, so they need no lock.
 */
#include "sound/SoundATStreamPlayer.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/SimpleThread.h"
#include "engine/core/System.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "sound/SoundATStreamEngine.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamPlayer.h"
#include "sound/SoundStreamset.h"
#include "sound/fzsl/device/FzslDevice.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Copied into m_manual once, in Create, so a change affects players created afterwards and leaves
// existing ones as they are.
std::atomic<bool> g_atPlayerManualSteps{false};
// In milliseconds. Stop, Pause, Resume and the timed setters refuse a longer fade instead of
// clamping it.
constexpr std::uint32_t kATPlayerMaxFade = 30000;
constexpr std::uint32_t kATPlayerHeadRead = 64;
// Returned by Step in place of a sleep time. WorkerEntry must test for it before sleeping, because
// as a number of milliseconds it would be a sleep of weeks.
constexpr std::uint32_t kATPlayerWait = 0xFFFFFFFFu;
constexpr float kATPlayerPi = 3.14159265358979f;

using fzsl::SStreamPlayRecord;

} // namespace

// --- faders ---

float ATFader::Curve(std::uint32_t kind, float v) {
    // The curve bends the interpolated value itself, not the progress of the fade. The kinds agree
    // at 0 and 1 and differ between: 0.5 becomes about 0.71 for kind 2, 0.25 for kind 3 and 0.5
    // for kind 4. The player starts its own fades with kind 1, which is linear and so also suits
    // values outside 0..1.
    switch (kind) {
    case 2: return std::sin(v * kATPlayerPi / 2.0f);
    case 3: return v * v;
    case 4: return (std::sin((v - 0.5f) * kATPlayerPi) + 1.0f) / 2.0f;
    default: return v;
    }
}

void ATFader::Init(float value) {
    // Leaves the fader at rest on the value: a duration of 0 makes Running false, so Step and
    // Begin have nothing to do. The curve of the last Start stays in force.
    from = to = value;
    output = Curve(curve, value);
    duration = 0;
    waiting = 1;
}

// Arms a fade without starting its clock; time counts from the later Begin. With ms 0 the output
// is the target at once and the fader is not Running.
void ATFader::Start(std::uint32_t ms, float fromValue, float toValue, std::uint32_t kind) {
    curve = kind;
    duration = ms;
    from = fromValue;
    to = toValue;
    output = Curve(kind, ms ? fromValue : toValue);
    waiting = 1;
}

void ATFader::Begin(std::uint32_t now) {
    waiting = 0;
    startTick = now;
}

float ATFader::ValueAt(std::uint32_t t) const {
    // t is not clamped, so callers pass a time below duration. A fade from 1 to 0 over 200 ms
    // gives 0.75 at t = 50. The test for 0 also avoids a division by zero.
    return duration ? from + (to - from) * float(t) / float(duration) : to;
}

bool ATFader::Step(std::uint32_t now) {
    // The result tells the caller that output was updated and has to be passed on to the engine.
    // It is true on the finishing turn too, otherwise the exact target would not reach the engine.
    if (waiting || !duration) return false;
    // Unsigned subtraction survives a wrap of the millisecond clock: a start at 0xFFFFFFF0 and a
    // now of 0x10 give 32 ms.
    const std::uint32_t elapsed = now - startTick;
    if (elapsed >= duration) {
        output = Curve(curve, to);
        duration = 0;
    } else {
        output = Curve(curve, ValueAt(elapsed));
    }
    return true;
}

// Turns a fade in progress into a shorter waiting one that goes on from the present value. A fade
// from 0 to 1 over 1000 ms, frozen after 250 ms, becomes 0.25 to 1 over 750 ms, so it keeps its
// slope after the next Begin.
void ATFader::Freeze(std::uint32_t now) {
    if (waiting) return;
    const std::uint32_t elapsed = now - startTick;
    if (duration && elapsed < duration) {
        // ValueAt reads from and duration as they were at the start of the fade, so it has to run
        // before the duration is shortened.
        from = ValueAt(elapsed);
        duration -= elapsed;
        output = Curve(curve, from);
    } else {
        duration = 0;
        output = Curve(curve, to);
    }
    waiting = 1;
}

// --- creation and teardown ---

void CSoundATStreamPlayer::SetManualSteps(bool manual) { g_atPlayerManualSteps.store(manual); }

// Builds the player in one allocation: the object, then the lookup records, then the head buffer,
// the first two padded to 16 bytes. With 3 channels the 60 bytes of records take 64, and headBytes
// of 3000 becomes 4096. A null result means that a precondition or one of the creation steps
// failed.
CSoundATStreamPlayer* CSoundATStreamPlayer::Create(const ATStreamPlayerDesc& desc, IMemoryAllocator* allocator) {
    CDX11System* system = GetSystem();
    if (!desc.device || !system || desc.channels < 2 || desc.channels > 4) return nullptr;
    if (!allocator) allocator = system->m_allocator;
    if (!allocator || !allocator->IsThreadSafe()) return nullptr;
    // A head buffer of 0 would take the 64-byte head read: at least one unit.
    std::uint64_t headSize = (std::uint64_t(desc.headBytes) + 2047) & ~std::uint64_t{2047};
    if (headSize < 2048) headSize = 2048;
    const std::uint64_t fixed = (sizeof(CSoundATStreamPlayer) + 15) & ~std::uint64_t{15};
    const std::uint64_t lookupBytes = (sizeof(ATLookupRecord) * desc.channels + 15) & ~std::uint64_t{15};
    auto* block = static_cast<std::uint8_t*>(
        allocator->AllocZeroed(fixed + lookupBytes + headSize, S_ALLOC_INFO{kSoundAllocTag, 0, 0}));
    if (!block) return nullptr;
    auto* player = new (block) CSoundATStreamPlayer;
    player->m_device = desc.device;
    player->m_allocator = allocator;
    player->m_lookup = reinterpret_cast<ATLookupRecord*>(block + fixed);
    player->m_lookupCount = desc.channels;
    player->m_head = block + fixed + lookupBytes;
    player->m_headSize = static_cast<std::uint32_t>(headSize);
    player->m_manual = g_atPlayerManualSteps.load();
    player->m_volume.Init(1.0f);
    player->m_pitch.Init(0.0f);
    for (ATFader& f : player->m_outputs) f.Init(1.0f);
    player->m_pause.Init(1.0f);
    ATStreamEngineDesc engineDesc;
    engineDesc.device = desc.device;
    engineDesc.channels = desc.channels;
    engineDesc.marginMs = 1000;
    engineDesc.modeA = desc.modeA;
    engineDesc.modeB = desc.modeB;
    engineDesc.priorityIndex = desc.priorityIndex;
    engineDesc.threadWord = desc.threadWord;
    player->m_engine = CSoundATStreamEngine::Create(engineDesc, allocator);
    // Engine, lock and thread are created in a chain where a failure skips the rest, so the single
    // test of m_thread further down covers the three.
    if (player->m_engine) player->m_lock = system->CreateCriticalSection();
    if (player->m_lock) {
        // The worker loop ends when it reads kStopped, which is the field's initial value, so the
        // state has to change before the worker runs.
        player->m_state.store(kIdle);
        player->m_thread = system->CreateThread(&CSoundATStreamPlayer::WorkerEntry, player, 0x10000,
                                                desc.priorityIndex, desc.threadWord, "ATStreamPlayer");
    }
    player->m_seed = plat::MillisecondsSinceStart();
    // Taken before the failure test because Destroy releases the device reference on that path as
    // well.
    AddRefLocked(desc.device);
    player->m_refCount = 1;
    if (!player->m_thread) {
        player->m_state.store(kStopped);
        // Destroy copes with a half-built player: it tests lock, thread and engine for null before
        // using them.
        player->Destroy();
        return nullptr;
    }
    player->m_thread->Start();
    return player;
}

void CSoundATStreamPlayer::Destroy() {
    if (m_lock) {
        // kStopped is set under the lock so that it cannot fall in the middle of a locked step of
        // the worker, such as EndRequest testing the state and then writing kIdle.
        plat::Lock hold(m_lock->m_section);
        m_state.store(kStopped);
    }
    if (m_thread) {
        // Here Start serves to wake a worker waiting on its start event. The worker must be joined
        // before the channel, the sets, the lock and the engine are released, since it uses them
        // without holding references of its own.
        m_thread->Start();
        m_thread->Join();
        ReleaseRefLocked(m_thread);
        m_thread = nullptr;
    }
    // A worker stopped in the middle of a request leaves its channel and set here.
    if (m_channel && m_engine) m_engine->ReturnChannel(false, nullptr);
    m_channel = nullptr;
    for (SRequest* r : {&m_request, &m_current}) {
        if (r->set) ReleaseRefLocked(r->set);
        r->set = nullptr;
    }
    if (m_lock) ReleaseRefLocked(m_lock);
    if (m_engine) ReleaseRefLocked(m_engine);
    // Copied to locals because the members end with the destructor. Free on the object's address
    // also gives back the lookup records and the head buffer, which share its block.
    CSoundDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundATStreamPlayer();
    allocator->Free(this);
    ReleaseRefLocked(device);
}

std::uint32_t CSoundATStreamPlayer::WorkerEntry(CDX11SimpleThread* thread, void* argument) {
    auto* player = static_cast<CSoundATStreamPlayer*>(argument);
    while (player->m_state.load() != kStopped) {
        // With manual steps the thread stays alive but idle, so that Step can be called from
        // outside without two threads driving the phases; it still notices kStopped within about 5
        // ms.
        if (player->m_manual) {
            plat::SleepMs(5);
            continue;
        }
        const std::uint32_t ms = player->Step(plat::MillisecondsSinceStart());
        // The 50 ms limit means a request or a stop is noticed even without a wake-up. A result of
        // 0 goes straight into the next turn.
        if (ms == kATPlayerWait) plat::WaitEvent(thread->m_startEvent, 50);
        else if (ms) plat::SleepMs(ms);
    }
    return 0;
}

// --- requests ---

void CSoundATStreamPlayer::AddPair(SRequest& r, std::uint32_t output, float level, bool replace) {
    // Keeps one entry per output, at most six. With replace false an entry already in the list
    // wins, which suits filling gaps; with replace true the new level wins, which suits a later
    // call by the user.
    SStreamPlayRecord& p = r.record.play;
    for (std::uint32_t i = 0; i < p.pairCount; ++i) {
        if (r.pairs[i].channel != output) continue;
        if (replace) r.pairs[i].volume = level;
        return;
    }
    if (p.pairCount < 6) r.pairs[p.pairCount++] = {output, level};
    p.pairs = r.pairs;
}

void CSoundATStreamPlayer::FoldPending(SRequest& r, bool withPauseResume) {
    // Moves pending values into a request that has not started. The flag bits mark which fields
    // the request sets itself: 0x8 volume, 0x10 pitch, 0x20 float parameter, 0x40 low-pass, and
    // 0x1 a paused start. A field already set keeps its value and the command is dropped. Timed
    // changes stay pending: after SetVolume(0.5, 0) a stream without 0x8 starts at 0.5, while
    // after SetVolume(0.5, 200) it starts at its usual level and PlayTurn runs the fade.
    SStreamPlayRecord& p = r.record.play;
    if ((m_commands & kVolume) && m_volumeTarget.ms == 0) {
        if (!(p.flags & 0x8)) p.volume = m_volumeTarget.value, p.flags |= 0x8;
        m_commands &= ~kVolume;
    }
    if ((m_commands & kPitch) && m_pitchTarget.ms == 0) {
        if (!(p.flags & 0x10)) p.pitch = m_pitchTarget.value, p.flags |= 0x10;
        m_commands &= ~kPitch;
    }
    if (m_commands & kFloat) {
        if (!(p.flags & 0x20)) p.floatParam = m_floatValue, p.flags |= 0x20;
        m_commands &= ~kFloat;
    }
    if (m_commands & kLowPass) {
        if (!(p.flags & 0x40)) p.lowPassHz = m_lowPassValue, p.flags |= 0x40;
        m_commands &= ~kLowPass;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t bit = kOutput0 << i;
        if (!(m_commands & bit) || m_outputTargets[i].ms != 0) continue;
        AddPair(r, i, m_outputTargets[i].level, false);
        m_commands &= ~bit;
    }
    // The fade times of Pause and Resume play no part here, since a stream that has not started
    // has nothing to fade: Pause(500) at this point simply makes it start paused.
    if (withPauseResume) {
        if (m_commands & kPauseCmd) p.flags |= 0x1;
        if (m_commands & kResumeCmd) p.flags &= ~0x1u;
        m_commands &= ~(kPauseCmd | kResumeCmd);
    }
}

// Records the request and returns; 1 means queued, not playing. A stream that later fails its head
// check or does not start is dropped by the worker without a further report. A request that the
// worker has not taken up yet is replaced by the new one.
std::int32_t CSoundATStreamPlayer::Play(CSoundStreamset* set, std::uint32_t index, const ATPlayRecord* record,
                                        std::uint32_t userWord) {
    // The arguments are checked before the lock is taken and before anything is changed, so a
    // refused call leaves an earlier pending request in place.
    if (!set || !record || record->play.pairCount > 6 || (record->play.pairCount && !record->play.pairs)) return -5;
    bool seen[6] = {};
    for (std::uint32_t i = 0; i < record->play.pairCount; ++i) {
        const std::uint32_t o = record->play.pairs[i].channel;
        if (o >= 6 || seen[o]) return -5;
        seen[o] = true;
    }
    plat::Lock hold(m_lock->m_section);
    if (m_state.load() == kStopped) return -5;
    if (m_request.set) ReleaseRefLocked(m_request.set);
    m_request = SRequest{};
    m_request.set = set;
    m_request.index = index;
    m_request.record = *record;
    for (std::uint32_t i = 0; i < record->play.pairCount; ++i) m_request.pairs[i] = record->play.pairs[i];
    // The copied record still points at the caller's list. Pointing it at the request's own copy
    // lets the caller's array go away after the call.
    m_request.record.play.pairs = m_request.pairs;
    m_request.userWord = userWord;
    // A new request cancels an older stop, pause or resume, which would otherwise hit the new
    // stream. Volume, pitch and the other settings stay and are folded in next.
    m_commands = (m_commands & ~(kStop | kPauseCmd | kResumeCmd)) | kNew;
    FoldPending(m_request, false);
    // The loop count comes with the record, so a SetLoop still waiting for the previous stream
    // must not carry over.
    m_commands &= ~kLoopCmd;
    // This reference belongs to the request. It passes to m_current in BeginRequest and is
    // released by EndRequest, or earlier if the request is replaced or cancelled.
    AddRefLocked(set);
    // A wake-up is needed just in the idle state; while preparing or playing, the worker looks at
    // kNew on its own turns.
    if (m_state.load() == kIdle && m_thread) m_thread->Start();
    return 1;
}

std::int32_t CSoundATStreamPlayer::Play(CSoundStreamset* set, std::uint32_t index,
                                        const fzsl::SFzslStreamShortPlay* record, std::uint32_t userWord) {
    if (!record) return -5;
    // The fields not copied keep their defaults, among them a handOverMs of 0, so a stream
    // replaced this way is cut off without a fade.
    ATPlayRecord full;
    full.play.flags = record->flags;
    full.play.route = record->route;
    full.play.position = record->position;
    full.play.fadeInMs = record->fadeInMs;
    full.play.fadeInCurve = record->fadeInCurve;
    full.play.volume = record->volume;
    full.play.pitch = record->pitch;
    full.play.loopCount = record->loopCount;
    return Play(set, index, &full, userWord);
}

std::int32_t CSoundATStreamPlayer::Play(CSoundStreamset* set, std::uint32_t index, bool loop, std::uint32_t userWord) {
    ATPlayRecord full;
    full.play.loopCount = loop ? -1 : 0;
    return Play(set, index, &full, userWord);
}

bool CSoundATStreamPlayer::Stop(std::uint32_t fadeMs, std::uint32_t mode, std::uint32_t stopFlags) {
    if (fadeMs > kATPlayerMaxFade) return false;
    {
        plat::Lock hold(m_lock->m_section);
        // A request not yet taken up is cancelled here, while kStop is left for a stream already
        // preparing or playing. If there is none, the bit stays set until the next Play clears it.
        if (m_commands & kNew) {
            if (m_request.set) ReleaseRefLocked(m_request.set);
            m_request = SRequest{};
            m_commands &= ~kNew;
        }
        m_commands |= kStop;
        m_stop.fade = fadeMs;
        m_stop.mode = mode;
        m_stop.flags = stopFlags;
        // This reaches the engine during the call, whereas the rest of the stop waits for the
        // worker's next turn.
        if (stopFlags & 1) m_engine->StopAllFade(fadeMs);
    }
    return true;
}

bool CSoundATStreamPlayer::Pause(std::uint32_t fadeMs) {
    if (fadeMs > kATPlayerMaxFade) return false;
    plat::Lock hold(m_lock->m_section);
    if (!Settable()) return false;
    // The flag makes a waiting request start paused. The command bit is set as well, and setting
    // it clears the resume bit, so the later of two opposite calls wins.
    if (fadeMs == 0 && (m_commands & kNew)) m_request.record.play.flags |= 0x1;
    m_commands = (m_commands | kPauseCmd) & ~kResumeCmd;
    m_pauseFade = fadeMs;
    return true;
}

bool CSoundATStreamPlayer::Resume(std::uint32_t fadeMs) {
    if (fadeMs > kATPlayerMaxFade) return false;
    plat::Lock hold(m_lock->m_section);
    if (!Settable()) return false;
    if (fadeMs == 0 && (m_commands & kNew)) m_request.record.play.flags &= ~0x1u;
    m_commands = (m_commands | kResumeCmd) & ~kPauseCmd;
    m_resumeFade = fadeMs;
    return true;
}

bool CSoundATStreamPlayer::SetVolume(float level, std::uint32_t ms) {
    plat::Lock hold(m_lock->m_section);
    if (!Settable() || ms > kATPlayerMaxFade) return false;
    // A waiting request takes an unfaded level into its record. The command then finds flag 0x8
    // set in FoldPending and is dropped without effect. A timed change leaves the record alone and
    // fades once the stream plays. SetPitch works the same way.
    if (ms == 0 && (m_commands & kNew)) m_request.record.play.volume = level, m_request.record.play.flags |= 0x8;
    m_commands |= kVolume;
    m_volumeTarget = {level, ms};
    return true;
}

bool CSoundATStreamPlayer::SetPitch(float value, std::uint32_t ms) {
    plat::Lock hold(m_lock->m_section);
    if (!Settable() || ms > kATPlayerMaxFade) return false;
    if (ms == 0 && (m_commands & kNew)) m_request.record.play.pitch = value, m_request.record.play.flags |= 0x10;
    m_commands |= kPitch;
    m_pitchTarget = {value, ms};
    return true;
}

bool CSoundATStreamPlayer::SetMasterVolume(float level, std::uint32_t ms) {
    plat::Lock hold(m_lock->m_section);
    if (!Settable() || ms > kATPlayerMaxFade) return false;
    // Handed to the engine directly, with no command bit, so it neither waits for a worker turn
    // nor becomes part of a request.
    m_engine->SetMasterVolume(level, ms);
    return true;
}

bool CSoundATStreamPlayer::SetFloatParam(float value) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(value >= 0.0f && value <= 1.0f)) return false;
    plat::Lock hold(m_lock->m_section);
    if (!Settable()) return false;
    if (m_commands & kNew) m_request.record.play.floatParam = value, m_request.record.play.flags |= 0x20;
    m_floatValue = value;
    m_commands |= kFloat;
    return true;
}

bool CSoundATStreamPlayer::SetLowPass(std::uint32_t hz) {
    plat::Lock hold(m_lock->m_section);
    if (!Settable()) return false;
    if (m_commands & kNew) m_request.record.play.lowPassHz = hz, m_request.record.play.flags |= 0x40;
    m_lowPassValue = hz;
    m_commands |= kLowPass;
    return true;
}

bool CSoundATStreamPlayer::SetLoop(std::int32_t count) {
    plat::Lock hold(m_lock->m_section);
    if (!Settable()) return false;
    // The count goes to one place, the waiting request or the current stream, because it belongs
    // to a single stream. The level setters differ in that they update the record and set a
    // command.
    if (m_commands & kNew) {
        m_request.record.play.loopCount = count;
    } else {
        m_commands |= kLoopCmd;
        m_loopValue = count;
    }
    return true;
}

bool CSoundATStreamPlayer::SetOutputVolumes(std::uint32_t count, const fzsl::SStreamChannelPair* entries,
                                            std::uint32_t ms) {
    if (ms > kATPlayerMaxFade) return false;
    plat::Lock hold(m_lock->m_section);
    if (!Settable() || (count && !entries)) return false;
    if (ms == 0 && (m_commands & kNew))
        for (std::uint32_t i = 0; i < count; ++i)
            if (entries[i].channel < 6) AddPair(m_request, entries[i].channel, entries[i].volume, true);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t o = entries[i].channel;
        // Entries for outputs above 5 are skipped and do not make the call fail, unlike in Play.
        if (o >= 6) continue;
        m_outputTargets[o] = {entries[i].volume, ms};
        // Only outputs 0 to 3 have a command bit: 0x80 << 4 would be 0x800, which is kPauseCmd.
        if (o < 4) m_commands |= kOutput0 << o;
    }
    return true;
}

bool CSoundATStreamPlayer::SetOutputVolume(std::uint32_t output, float level, std::uint32_t ms) {
    const fzsl::SStreamChannelPair entry{output, level};
    return SetOutputVolumes(1, &entry, ms);
}

bool CSoundATStreamPlayer::SetAllOutputVolumes(const float levels[6], std::uint32_t ms) {
    fzsl::SStreamChannelPair entries[6];
    for (std::uint32_t i = 0; i < 6; ++i) entries[i] = {i, levels[i]};
    return SetOutputVolumes(6, entries, ms);
}

void CSoundATStreamPlayer::SetUserWord(std::uint32_t word) {
    plat::Lock hold(m_lock->m_section);
    const std::uint32_t state = m_state.load();
    if (state < kIdle || state > kPlaying) return;
    m_userWord = word;
    // The request's word has to change too, because BeginRequest copies it over m_userWord.
    if (m_commands & kNew) m_request.userWord = word;
}

std::uint32_t CSoundATStreamPlayer::GetUserWord() {
    plat::Lock hold(m_lock->m_section);
    return m_userWord;
}

std::uint32_t CSoundATStreamPlayer::FindEntry(std::uint32_t key) {
    // A key of 0 counts as not found, so a zeroed record does not match. The not-found result is
    // 0xFFFFFFFF, which a caller cannot tell from a stored value of the same bits.
    if (key == 0) return 0xFFFFFFFFu;
    for (std::uint32_t i = 0; i < m_lookupCount; ++i)
        if (m_lookup[i].kind == 1 && m_lookup[i].key == key) return m_lookup[i].value;
    return 0xFFFFFFFFu;
}

void CSoundATStreamPlayer::SetRandomSeed(std::uint32_t seed) { m_seed = seed; }

std::uint32_t CSoundATStreamPlayer::Random() {
    // A linear congruential step modulo 2^32. The result comes from bits 16 to 30 because the low
    // bits of such a generator repeat quickly, and lies in 0..32767. A seed of 1 gives 16838
    // first.
    m_seed = m_seed * 1103515245u + 12345u;
    return (m_seed >> 16) & 0x7FFF;
}

// --- status ---

bool CSoundATStreamPlayer::GetStatus(fzsl::SStreamChannelStatus* out) {
    if (!out) return false;
    plat::Lock hold(m_lock->m_section);
    const std::uint32_t state = m_state.load();
    if (state == kStopped) return false;
    *out = fzsl::SStreamChannelStatus{};
    // Supplies the levels from the engine when no channel can be asked for them.
    auto fromEngine = [&] {
        out->master = m_engine->GetFirstChannelValue();
        out->stream = m_engine->GetVolume();
        out->pitch = m_engine->GetPitch();
    };
    // A waiting request hides the stream still playing: callers see the state of what they asked
    // for last. 11 is 3 with the pause bit 8.
    if (m_commands & kNew) {
        out->status = (m_request.record.play.flags & 0x1) ? 11 : 3;
        fromEngine();
    } else if (state == kPreparing) {
        out->status = m_extra | 3;
        fromEngine();
    } else if (state == kPlaying) {
        // The channel can be null while the state is still kPlaying, between PlayTurn handing it
        // back and EndRequest setting kIdle.
        if (m_channel) {
            fzsl::FzslStreamGetStatus(m_channel->GetHandle(), out);
        } else if (m_engine->GetStatus(out)) {
            out->status += 1 | m_extra;
        } else {
            out->status = 1 | m_extra;
            fromEngine();
        }
    }
    // A pause or resume that the worker has not carried out yet already shows in the reported
    // status.
    if (m_commands & kPauseCmd) out->status |= 0x8;
    if (m_commands & kResumeCmd) out->status &= ~0x8u;
    return true;
}

std::uint32_t CSoundATStreamPlayer::GetState() {
    plat::Lock hold(m_lock->m_section);
    const std::uint32_t state = m_state.load();
    if (state == kStopped) return 0;
    std::uint32_t word = 0;
    if (m_commands & kNew) {
        word = ((m_request.record.play.flags & 0x1) || (m_commands & kPauseCmd)) ? 11 : 3;
        return word;
    }
    // Pending pause and resume bits are merged into words made up here. A word read from the
    // channel is returned as the library gives it.
    bool pauseApplies = false;
    if (state == kPreparing) {
        word = m_extra | 3;
        pauseApplies = true;
    } else if (state == kPlaying) {
        if (m_channel) {
            word = fzsl::FzslStreamGetState(m_channel->GetHandle());
        } else {
            word = 1 | m_extra;
            pauseApplies = true;
        }
    }
    if (pauseApplies && (m_commands & kPauseCmd)) word |= 0x8;
    if (pauseApplies && (m_commands & kResumeCmd)) word &= ~0x8u;
    return word;
}

// --- heads ---

std::uint32_t CSoundATStreamPlayer::CheckHead(CSoundStreamset* set, std::uint32_t offset) {
    // Overwrites the start of m_head and takes no lock. BeginRequest calls it between its two
    // locked sections, so that a slow file read does not hold up callers.
    if (!set || set->GetStreamFile()->Read(m_head, kATPlayerHeadRead, offset, nullptr) != 0) return 0xFFFFFFFFu;
    // The version byte at offset 15 does not matter: both formats are refused.
    if (std::memcmp(m_head, "ATSP", 4) == 0 || std::memcmp(m_head, "ATSL", 4) == 0) return 0xFFFFFFFFu;
    return 0;
}

void CSoundATStreamPlayer::SwapHeadWords(std::uint32_t* head) {
    // Needs 14 words. Word 0 stays in file order, since CheckHead compares those bytes as text.
    for (int i = 1; i <= 13; ++i) head[i] = __builtin_bswap32(head[i]);
}

void CSoundATStreamPlayer::SwapHeadWordsVersioned(std::uint32_t* head) {
    for (int i = 1; i <= 8; ++i) head[i] = __builtin_bswap32(head[i]);
    // Word 3 is tested after the loop has swapped it, and word 9 is touched just from 0x01020000
    // on. GetHeadWord9 makes the same test, so it expects a head that has already been swapped.
    if (head[3] >= 0x01020000u) head[9] = __builtin_bswap32(head[9]);
}

std::uint32_t CSoundATStreamPlayer::GetHeadWord9(const std::uint32_t* head) {
    return head[3] >= 0x01020000u ? head[9] : 0;
}

// --- the worker ---

std::uint32_t CSoundATStreamPlayer::Step(std::uint32_t now) {
    // A request taken up in this turn makes its first attempt to start in the same turn. While no
    // channel is free the phase stays kAcquiring and later turns come back to TryStart.
    switch (m_phase) {
    case Phase::kWaiting:
        if (!BeginRequest()) return kATPlayerWait;
        m_phase = Phase::kAcquiring;
        [[fallthrough]];
    case Phase::kAcquiring: return TryStart(now);
    case Phase::kPlaying: return PlayTurn(now);
    }
    return kATPlayerWait;
}

// Works in two locked sections with the head check between them. False means there is nothing to
// start; m_current is then empty again if it had been filled.
bool CSoundATStreamPlayer::BeginRequest() {
    {
        plat::Lock hold(m_lock->m_section);
        if (m_state.load() == kStopped || !(m_commands & kNew)) return false;
        m_current = m_request;
        // The copied pointer still leads to the list inside m_request, which the next line clears.
        // The set's reference moves along with the copy, so it is not counted again.
        m_current.record.play.pairs = m_current.pairs;
        m_request = SRequest{};
        m_commands &= ~kNew;
        m_offset = m_current.set->GetStreamOffset(m_current.index);
        m_state.store(kPreparing);
        m_userWord = m_current.userWord;
    }
    if (m_offset == 0xFFFFFFFFu || CheckHead(m_current.set, m_offset) != 0) {
        EndRequest();
        return false;
    }
    plat::Lock hold(m_lock->m_section);
    // A newer Play or a shutdown may have come in during the head read, and then this request is
    // dropped before it takes a channel.
    if (m_state.load() == kStopped || (m_commands & kNew)) {
        // EndRequest releases the set and takes the lock itself, so it is called with the lock
        // left. Entering again restores what the destructor of hold expects to leave.
        m_lock->m_section.Leave();
        EndRequest();
        m_lock->m_section.Enter();
        return false;
    }
    FoldPending(m_current, true);
    const SStreamPlayRecord& p = m_current.record.play;
    // Without a value of its own the stream starts from the fader's target, not its present
    // output: a fade from 1.0 to 0.2 cut off at 0.6 gives 0.2 here. Pitch and outputs follow the
    // same rule.
    m_volume.Init((p.flags & 0x8) ? p.volume : m_volume.to);
    m_pitch.Init((p.flags & 0x10) ? p.pitch : m_pitch.to);
    for (std::uint32_t i = 0; i < 6; ++i) {
        float level = m_outputs[i].to;
        for (std::uint32_t k = 0; k < p.pairCount; ++k)
            if (m_current.pairs[k].channel == i) level = m_current.pairs[k].volume;
        m_outputs[i].Init(level);
    }
    const bool paused = (p.flags & 0x1) != 0;
    // The pause fader is a factor from 0 to 1 on the volume. m_extra carries the pause bit 8 for
    // the status calls while there is no channel yet.
    m_pause.Init(paused ? 0.0f : 1.0f);
    m_extra = paused ? 8 : 0;
    return true;
}

std::uint32_t CSoundATStreamPlayer::TryStart(std::uint32_t now) {
    (void)now;
    // The lock is held from acquiring the channel to setting kPlaying, so callers do not see a
    // channel without its state. A stop or newer request that arrives before this point is not
    // tested when a channel is free; the first PlayTurn deals with it.
    m_lock->m_section.Enter();
    CSoundStreamPlayer* channel = m_engine->AcquireChannel();
    if (!channel) {
        m_lock->m_section.Leave();
        // Commit is called with the lock left, so the conditions have to be read afresh
        // afterwards.
        m_engine->Commit();
        m_lock->m_section.Enter();
        const bool stopAsked = (m_commands & kStop) != 0;
        // With no stream started there is nothing else for the stop to act on, so it is used up by
        // giving up the request.
        m_commands &= ~kStop;
        const bool giveUp = m_state.load() != kPreparing || (m_commands & kNew) || stopAsked;
        m_lock->m_section.Leave();
        if (giveUp) {
            EndRequest();
            m_phase = Phase::kWaiting;
            return 0;
        }
        return 10;
    }
    SStreamPlayRecord& p = m_current.record.play;
    // Completes the record with the current values where the request left fields open, and adds
    // the missing outputs up to six, so the stream starts with the settings the player already
    // has.
    if (!(p.flags & 0x8)) p.volume = m_volume.output, p.flags |= 0x8;
    if (!(p.flags & 0x10)) p.pitch = m_pitch.output, p.flags |= 0x10;
    if (!(p.flags & 0x20)) p.floatParam = m_currentFloat, p.flags |= 0x20;
    if (!(p.flags & 0x40)) p.lowPassHz = m_currentLowPass, p.flags |= 0x40;
    for (std::uint32_t i = 0; i < 6; ++i) AddPair(m_current, i, m_outputs[i].output, false);
    const bool paused = (p.flags & 0x1) != 0;
    if (!paused) {
        m_engine->SetVolume(0.0f, m_volume.output);
        m_engine->ResumeAll();
    }
    if (fzsl::FzslStreamPlay(channel->GetHandle(), m_current.set->GetStreamFile(), m_offset, &p) != 0) {
        m_engine->ReturnChannel(false, nullptr);
        m_lock->m_section.Leave();
        EndRequest();
        m_phase = Phase::kWaiting;
        return 0;
    }
    m_channel = channel;
    m_state.store(kPlaying);
    m_playingMarker = 0;
    // From here the status calls read the pause state from the channel, so the bit kept for the
    // preparing time is cleared.
    m_extra = 0;
    if (paused) m_engine->PauseAll();
    else m_engine->ResumeAll();
    m_handOver = false;
    m_replacedOnce = false;
    m_lock->m_section.Leave();
    m_phase = Phase::kPlaying;
    return 0;
}

std::uint32_t CSoundATStreamPlayer::PlayTurn(std::uint32_t now) {
    // A turn has three parts: commands are applied under the lock, the faders advance without it,
    // and when the stream has ended or must give way the channel goes back to the engine.
    bool leave = false;
    fzsl::CFzslStreamManager* handle = m_channel->GetHandle();
    {
        plat::Lock hold(m_lock->m_section);
        const std::int32_t slot = fzsl::FzslStreamGetDeviceSlot(handle);
        // Slot 3 gives 0x800. A slot outside 0..7 gives 0, which names no slot.
        const std::uint32_t slotBit = slot >= 0 && slot < 8 ? 0x100u << slot : 0;
        if (!m_replacedOnce && (m_commands & kNew)) {
            m_replacedOnce = true;
            const std::uint32_t handOver = m_request.record.handOverMs;
            // The hand-over time comes from the new request. A fully paused stream makes no sound
            // to fade, so it is stopped at once whatever the time.
            if (m_pause.output == 0.0f || handOver == 0) {
                CSoundStreamPlayer::Stop(handle, 0, 0);
            } else {
                CSoundStreamPlayer::Stop(handle, handOver, 0);
                // Remembered so that the channel is returned together with its set, leaving the
                // old stream to fade out on the engine while the new one is prepared.
                m_handOver = true;
            }
            fzsl::FzslDeviceUpdate(m_device->GetLibraryDevice(), slotBit);
            leave = true;
        } else if (m_state.load() != kPlaying) {
            CSoundStreamPlayer::Stop(handle, 0, 0);
            fzsl::FzslDeviceUpdate(m_device->GetLibraryDevice(), slotBit);
            leave = true;
        }
        if (!leave) {
            // A stop does not leave the turn loop. The stream goes on being served until its state
            // shows the end, which gives the stop fade time to play.
            if (m_commands & kStop) {
                const fzsl::SFzslStreamStop stop{m_stop.mode, m_stop.fade, 0};
                fzsl::FzslStreamStop(handle, &stop);
            }
            if (m_commands & kVolume) {
                if (m_volumeTarget.ms) {
                    // Starts from the present output, so a new fade takes over from an unfinished
                    // one without a jump: at 0.4 on the way down, a change to 1.0 runs from 0.4 to
                    // 1.0.
                    m_volume.Start(m_volumeTarget.ms, m_volume.output, m_volumeTarget.value, 1);
                } else {
                    m_volume.Init(m_volumeTarget.value);
                    m_engine->SetVolume(m_volumeTarget.value, m_volumeTarget.value);
                }
            }
            if (m_commands & kPitch) {
                if (m_pitchTarget.ms) {
                    m_pitch.Start(m_pitchTarget.ms, m_pitch.output, m_pitchTarget.value, 1);
                } else {
                    m_pitch.Init(m_pitchTarget.value);
                    m_engine->SetPitch(m_pitchTarget.value);
                }
            }
            // The applied value is kept so that TryStart can give it to a later stream that brings
            // none. The low-pass value is kept likewise.
            if (m_commands & kFloat) m_engine->SetFloatParam(m_currentFloat = m_floatValue);
            if (m_commands & kLowPass) m_engine->SetLowPass(m_currentLowPass = m_lowPassValue);
            if (m_commands & kLoopCmd) fzsl::FzslStreamSetLoop(handle, m_loopValue);
            for (std::uint32_t i = 0; i < 4; ++i) {
                if (!(m_commands & (kOutput0 << i))) continue;
                if (m_outputTargets[i].ms) {
                    m_outputs[i].Start(m_outputTargets[i].ms, m_outputs[i].output, m_outputTargets[i].level, 1);
                } else {
                    m_outputs[i].Init(m_outputTargets[i].level);
                    m_engine->SetOutputVolume(i, m_outputTargets[i].level);
                }
            }
            if (m_commands & kPauseCmd) {
                if (m_pauseFade) {
                    // The engine runs on while the fade goes down and is paused below, once the
                    // fader has reached 0.
                    m_pause.Start(m_pauseFade, m_pause.output, 0.0f, 1);
                } else {
                    m_pause.Init(0.0f);
                    m_engine->PauseAll();
                }
            }
            if (m_commands & kResumeCmd) {
                // Comes before the fade because a paused engine would keep the rising level
                // silent.
                m_engine->ResumeAll();
                if (m_resumeFade) m_pause.Start(m_resumeFade, m_pause.output, 1.0f, 1);
                else m_pause.Init(1.0f);
            }
            // Cleared under the same lock that covered the reading, so a command recorded later is
            // kept for the next turn. kNew is left for BeginRequest.
            m_commands &= kNew;
        }
    }
    if (!leave) {
        bool begun = false, running = false;
        bool pauseMoved = false;
        if (m_pause.waiting && m_pause.Running()) {
            // A waiting fader gets its start tick from this turn and first moves on the next one,
            // so time spent waiting does not count as progress.
            m_pause.Begin(now);
            begun = true;
        } else if (m_pause.Running()) {
            pauseMoved = m_pause.Step(now);
            if (!m_pause.Running() && m_pause.to == 0.0f) m_engine->PauseAll();
        }
        const bool paused = !m_pause.Running() && m_pause.output == 0.0f;
        bool moved[8] = {};  // volume, pitch, outputs 0..5
        ATFader* faders[8] = {&m_volume, &m_pitch, &m_outputs[0], &m_outputs[1],
                              &m_outputs[2], &m_outputs[3], &m_outputs[4], &m_outputs[5]};
        for (int i = 0; i < 8; ++i) {
            ATFader& f = *faders[i];
            // While paused, the other fades are frozen with their remaining time and become
            // waiting; they begin again on the first turn after the pause. The frozen value is
            // marked as moved so that the engine holds exactly that level.
            if (paused) {
                if (f.Running() && !f.waiting) {
                    f.Freeze(now);
                    moved[i] = true;
                }
            } else if (f.waiting && f.Running()) {
                f.Begin(now);
                begun = true;
            } else if (f.Running()) {
                moved[i] = f.Step(now);
            }
            running = running || (f.Running() && !f.waiting);
        }
        running = running || (m_pause.Running() && !m_pause.waiting);
        // The first level includes the pause factor, the second does not: volume 0.8 halfway
        // through a pause fade gives 0.4 and 0.8.
        if (pauseMoved || moved[0]) m_engine->SetVolume(m_volume.output * m_pause.output, m_volume.output);
        for (std::uint32_t i = 0; i < 6; ++i)
            if (moved[2 + i]) m_engine->SetOutputVolume(i, m_outputs[i].output);
        if (moved[1]) m_engine->SetPitch(m_pitch.output);
        const std::uint32_t state = fzsl::FzslStreamGetState(handle);
        // Either of the two low bits means the stream is still active. Turns come every 10 ms
        // during a fade for smooth steps and otherwise every 50 ms, which is also about how long a
        // command may wait.
        if (state & 0x3) return begun || running ? 10 : 50;
    }
    {
        plat::Lock hold(m_lock->m_section);
        if (m_handOver) m_engine->ReturnChannel(true, m_current.set);
        else m_engine->ReturnChannel(false, nullptr);
        // Cleared under the lock because GetStatus and GetState use the channel from other
        // threads.
        m_channel = nullptr;
    }
    EndRequest();
    m_phase = Phase::kWaiting;
    return 0;
}

void CSoundATStreamPlayer::EndRequest() {
    // Ends the current request on success and failure alike, and must be called without the lock
    // because it takes it below. The set's reference is given up before the lock is taken.
    if (m_current.set) ReleaseRefLocked(m_current.set);
    m_current = SRequest{};
    plat::Lock hold(m_lock->m_section);
    const std::uint32_t state = m_state.load();
    // A state of kStopped must not be overwritten: the worker loop would go on and the Join in
    // Destroy would not return.
    if (state == kPreparing || state == kPlaying) m_state.store(kIdle);
    m_extra = 0;
    m_playingMarker = -1;
    // Play does not wake the worker while it is preparing or playing, so a request that came in
    // then is signalled here; the worker's next wait ends at once.
    if (((m_commands & kNew) || m_state.load() == kStopped) && m_thread) m_thread->Start();
}

} // namespace fzgl
