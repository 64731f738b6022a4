/*
 * Runs a streamed sound on a worker thread: callers leave a command in a one-record mailbox, and
 * the thread applies it to the decoding source and the voice. The voice reports back through a
 * small event ring, and a semaphore wakes the same thread to read it. Status, mailbox and fader
 * values are shared under m_lock, while the ring has a lock of its own. Starting and stopping drop
 * m_lock around the source and voice calls, so state can change in between and the command loop
 * looks at the mailbox again afterwards. Posting succeeds only between a successful Start and
 * Shutdown.
 */
#include "sound/fzsl/stream/FzslStreamChannel.h"

#include "platform/Com.h"
#include "platform/WaitAny.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslStrFile.h"

#include <algorithm>
#include <cmath>

namespace fzsl {

namespace {
constexpr std::size_t kChannelThreadStack = 65536;
constexpr int kChannelThreadAboveNormal = 4;
// The worker's wait timeout while a fade runs; with no fade running it waits without limit.
constexpr std::uint32_t kFadeStepMs = 5;
constexpr std::int32_t kChannelFail = -4;
constexpr std::int32_t kChannelBadArgument = -5;
} // namespace

CStreamChannel::CStreamChannel(CFzslDeviceCore* device) : m_device(device) {
    m_lock.Initialize();
    m_mailboxTaken.Initialize();
    m_eventLock.Initialize();
    m_envelope.curve = 1;
}

// Shutdown still takes m_lock and wakes waiters on m_mailboxTaken, so it has to finish before the
// sync objects are deleted.
CStreamChannel::~CStreamChannel() {
    Shutdown();
    m_eventLock.Delete();
    m_mailboxTaken.Delete();
    m_lock.Delete();
}

// Fader time advances in steps of 10: 250 passes give 2500. Two wake-ups 5 ms apart can therefore
// see the same time.
std::uint32_t CStreamChannel::Now() const { return m_device->EngineCallback().PassCount() * 10u; }

// Fails without touching anything if a thread already exists or there is no device. Faders are
// reset to neutral here: 1 for the volume factors and 0 for pitch.
std::int32_t CStreamChannel::Start(const SStreamChannelConfig& config) {
    if (m_thread || !m_device) return kChannelFail;
    {
        plat::Lock guard(m_lock);
        m_status = m_pendingStart = 0;
        m_master.Reset(1.0f);
        m_envelope.Reset(1.0f);
        m_pause.Reset(1.0f);
        m_stream.Reset(1.0f);
        m_pitch.Reset(0.0f);
        for (SLinearFade& f : m_channels) f.Reset(1.0f);
        m_defaultRoute = config.route;
        m_eventWrite = m_eventRead = 0;
    }
    m_commandEvent = plat::CreateEvent(false, false);
    m_doneEvent = plat::CreateEvent(false, false);
    // The maximum of 16 matches the event ring, so the count can cover a full ring.
    m_eventSemaphore = plat::CreateSemaphore(0, 16);
    // The chain stops at the first failure, and Shutdown below then clears up whatever was made
    // before it.
    bool ok = m_commandEvent && m_doneEvent && m_eventSemaphore &&
              m_source.SetDecodeMemory(config.ringBuffer, config.ringBytes) >= 0 && m_core.Initialize(m_device) >= 0;
    if (ok) {
        m_core.SetCallback(&CStreamChannel::OnCoreEvent, this);
        // Created suspended, so that m_thread, the priority and m_accepting are all set before
        // Loop runs its first instruction.
        m_thread = plat::CreateThreadSuspended(&CStreamChannel::ThreadMain, this, kChannelThreadStack);
        ok = m_thread != nullptr;
    }
    if (!ok) {
        Shutdown();
        return kChannelFail;
    }
    plat::SetThreadPriorityIndex(m_thread, kChannelThreadAboveNormal);
    {
        plat::Lock guard(m_lock);
        m_accepting = true;
    }
    plat::ResumeThread(m_thread);
    return 0;
}

// May be called repeatedly, and also after a Start that failed halfway: without a thread the quit
// handshake is skipped and the rest is still released.
std::int32_t CStreamChannel::Shutdown() {
    if (m_thread) {
        {
            plat::Lock guard(m_lock);
            m_accepting = false;
            // Callers asleep in Post or Update3D wake, find m_accepting false and leave, instead
            // of waiting for a thread that is about to end.
            m_mailboxTaken.WakeAll();
            // The quit bit is added to whatever is waiting, not written over it, so a start still
            // in the mailbox keeps its file pointer and TakeCommands can release that reference.
            m_mailbox.flags |= SStreamCommand::kQuit;
            plat::SetEvent(m_commandEvent);
        }
        // Joined outside m_lock, because the thread needs the lock to take the quit command.
        plat::JoinThread(m_thread);
        plat::CloseThread(m_thread);
        m_thread = nullptr;
    }
    // A start the thread never took still holds its file.
    ReleaseStartSource(m_mailbox);
    m_mailbox.flags = 0;
    // The voice's thread ends here, and with it every core event.
    m_core.Terminate();
    m_source.Close();
    // The semaphore has to outlive the voice, since OnCoreEvent releases it.
    CloseThreadObjects();
    plat::Lock guard(m_lock);
    m_accepting = false;
    m_status = m_pendingStart = 0;
    return 0;
}

// Clearing the handles lets the destructor run Shutdown again after an explicit one without
// closing anything twice.
void CStreamChannel::CloseThreadObjects() {
    if (m_commandEvent) plat::CloseEvent(m_commandEvent);
    if (m_doneEvent) plat::CloseEvent(m_doneEvent);
    if (m_eventSemaphore) plat::CloseSemaphore(m_eventSemaphore);
    m_commandEvent = m_doneEvent = nullptr;
    m_eventSemaphore = nullptr;
}

// Gives back the file reference a start command carries. The pointer is cleared, so a second call
// on the same record does not drop the reference twice.
void CStreamChannel::ReleaseStartSource(SStreamCommand& command) {
    if ((command.flags & SStreamCommand::kStart) && command.start.source) command.start.source->RemoveUser();
    command.start.source = nullptr;
}

// A return of 1 means nothing was taken: the mailbox was full with wait off, or the channel does
// not accept commands. The file reference in a start then stays with the caller; once the record
// is copied into the mailbox, it belongs to the channel. An empty command returns 0 without waking
// the thread.
std::int32_t CStreamChannel::Post(const SStreamCommand& command, const SStream3DBlock* block, bool wait) {
    if (command.flags == 0) return 0;
    m_lock.Enter();
    for (;;) {
        if (!m_accepting) {
            m_lock.Leave();
            return 1;
        }
        if (m_mailbox.flags == 0) break;
        if (!wait) {
            m_lock.Leave();
            return 1;
        }
        m_mailboxTaken.Sleep(m_lock, plat::kInfinite);
    }
    // Accepting a new command withdraws the report of an earlier end.
    m_status &= ~kEnded;
    // The value 3 includes the playing bit, so the status word already reads as playing while the
    // thread has yet to open the file.
    if (command.flags & SStreamCommand::kStart) m_pendingStart = kStartPending;
    if (block) {
        m_emitter.position = block->position;
        m_emitter.velocity = block->velocity;
        m_emitter.minDistance = block->minDistance;
        m_emitter.maxDistance = block->maxDistance;
        m_emitter.distancesInMetres = 0;
        m_is3D = true;
        m_3DValid = false;
        Compute3D(&m_emitter, m_device->Listener());
        m_3DValid = true;
    } else {
        // The block decides the mode at each post: a command without one switches the channel back
        // to plain panning, even if it changes nothing but the volume.
        m_is3D = false;
    }
    m_mailbox = command;
    // A count of 9 becomes 6, which keeps later loops inside the pairs array.
    m_mailbox.start.pairCount = std::min(command.start.pairCount, SStreamCommand::kMaxPairs);
    plat::SetEvent(m_commandEvent);
    m_lock.Leave();
    return 0;
}

// Waits until the thread has taken the queued command, so the caller can block here. It then
// writes straight to the voice without using the mailbox, and does nothing if the last accepted
// post had no block.
void CStreamChannel::Update3D(const SStream3DBlock& block) {
    m_lock.Enter();
    while (m_accepting && m_mailbox.flags != 0) m_mailboxTaken.Sleep(m_lock, plat::kInfinite);
    if (m_is3D) {
        m_emitter.position = block.position;
        m_emitter.velocity = block.velocity;
        m_emitter.minDistance = block.minDistance;
        m_emitter.maxDistance = block.maxDistance;
        Compute3D(&m_emitter, m_device->Listener());
        m_3DValid = true;
        ApplyVolume();
        ApplyPitch();
        ApplyPan3D();
    }
    m_lock.Leave();
}

// Muting replaces only the volume sent to the voice. The faders keep moving and GetVolume keeps
// reporting their product, so unmuting lands on the level reached by then.
std::int32_t CStreamChannel::SetMuted(bool on) {
    plat::Lock guard(m_lock);
    if (m_muted != on) {
        m_muted = on;
        ApplyVolume();
    }
    return 0;
}

std::uint32_t CStreamChannel::GetStatusWord() {
    plat::Lock guard(m_lock);
    return m_status | m_pendingStart;
}

std::int32_t CStreamChannel::GetStatus(SStreamChannelStatus* out, float* level) {
    if (!out) return kChannelBadArgument;
    plat::Lock guard(m_lock);
    out->status = m_status | m_pendingStart;
    out->stepMs = m_stepMs;
    out->master = m_master.current;
    out->stream = m_stream.current;
    out->pitch = m_pitch.current;
    out->bufferFill = m_source.GetBufferFillRatio();
    out->decodeStartFrame = m_source.GetDecodeStartFrame();
    SStreamInfo info{};
    if (m_source.GetInfo(&info)) {
        // Packs three values into one word: codecKind 1, two channels and reserved 0 give
        // 0x00020001.
        out->info[0] = info.codecKind | (static_cast<std::uint32_t>(info.channels) << 16) |
                       (static_cast<std::uint32_t>(info.reserved) << 24);
        out->info[1] = info.sampleRate;
        out->info[2] = info.totalFrames;
    } else {
        out->info[0] = out->info[1] = out->info[2] = 0;
    }
    std::uint32_t progress = 0;
    std::uint64_t samplesPlayed = 0;  // the record's copy is not 8-byte aligned
    m_core.GetStatus(&out->loopCount, &progress, &samplesPlayed, level);
    out->samplesPlayed = samplesPlayed;
    // The voice counts progress in ten-thousandths: 5000 becomes 0.5.
    out->progress = static_cast<float>(progress) * 0.0001f;
    return 0;
}

// Works on a temporary source, so no channel is disturbed. It does not call RemoveUser, so the
// caller keeps its reference.
std::int32_t CStreamChannel::ProbeSource(CFzslStrFile* source, std::uint32_t argument, SStreamInfo* out) {
    if (!source || !out || !source->IsOpen()) return kChannelBadArgument;
    CFzslStreamSource probe;
    return probe.QueryInfo(out, source, argument) ? 0 : kChannelFail;
}

float CStreamChannel::GetVolume() const {
    plat::Lock guard(m_lock);
    return VoiceVolume();
}

// With stream 0.5, master 0.8, and envelope and pause at 1 the result is 0.4; an emitter gain of
// 0.5 makes it 0.2.
float CStreamChannel::VoiceVolume() const {
    const float v = m_stream.current * m_master.current * m_envelope.current * m_pause.current;
    return m_is3D ? v * m_emitter.gain : v;
}

void CStreamChannel::ApplyVolume() { m_core.SetVolume(m_muted ? 0.0f : VoiceVolume()); }

// In 3D the pitch, counted in octaves, is turned into a ratio so that Doppler can be multiplied
// in: pitch 1 with a Doppler ratio of 1.1 gives 2 x 1.1 = 2.2.
void CStreamChannel::ApplyPitch() {
    if (m_is3D)
        m_core.SetFrequencyRatio(std::exp2(m_pitch.current) * m_emitter.dopplerRatio);
    else
        m_core.SetPitch(m_pitch.current);
}

void CStreamChannel::ApplyPan3D() { m_core.SetPan3D(m_emitter.panX, m_emitter.panY); }

void CStreamChannel::ApplyFilters() {
    for (std::uint32_t i = 0; i < 2; ++i) m_core.SetFilter(i, m_filters[i]);
}

// Called from the voice's thread. It takes m_eventLock and not m_lock, so the voice does not have
// to wait for a command being applied.
void CStreamChannel::OnCoreEvent(std::uint32_t kind, std::uint32_t value, void* self) {
    auto* c = static_cast<CStreamChannel*>(self);
    plat::Lock guard(c->m_eventLock);
    // Sixteen unread events fill the ring: the newest is dropped, none overwritten.
    if (c->m_eventWrite - c->m_eventRead >= 16) return;
    // The counters run on freely and only the index is reduced: with 18 written and 5 read, 13 are
    // unread and the next goes to slot 2. Unsigned subtraction keeps this right when the counters
    // wrap.
    c->m_events[c->m_eventWrite % 16] = {kind, value};
    ++c->m_eventWrite;
    plat::ReleaseSemaphore(c->m_eventSemaphore, 1, nullptr);
}

std::uint32_t CStreamChannel::ThreadMain(void* self) {
    const bool com = plat::InitializeCom();
    static_cast<CStreamChannel*>(self)->Loop();
    if (com) plat::UninitializeCom();
    return 0;
}

// Each wake-up, whether by command, voice event or timeout, ends in a fader step, and that step's
// answer picks the next timeout. The guard lives inside the loop body, so the lock is free during
// the wait.
void CStreamChannel::Loop() {
    const plat::WaitTarget targets[2] = {{m_commandEvent, nullptr}, {nullptr, m_eventSemaphore}};
    bool fading = false;
    for (;;) {
        std::uint32_t index = 0;
        const plat::WaitResult r = plat::WaitAny(targets, 2, fading ? kFadeStepMs : plat::kInfinite, &index);
        plat::Lock guard(m_lock);
        bool quit = false;
        if (r == plat::WaitResult::Signalled && index == 0) quit = TakeCommands(Now());
        if (r == plat::WaitResult::Signalled && index == 1) HandleCoreEvent();
        if (quit) return;
        fading = StepFaders(Now());
    }
}

// Empties the mailbox before applying the command, so a waiting caller can post the next one at
// once. Applying can drop m_lock, hence the loop: a command that arrived meanwhile is taken in the
// same call.
bool CStreamChannel::TakeCommands(std::uint32_t now) {
    bool quit = false;
    while (m_mailbox.flags != 0 && !quit) {
        m_work = m_mailbox;
        m_mailbox.flags = 0;
        // The file reference now belongs to m_work alone.
        m_mailbox.start.source = nullptr;
        m_mailboxTaken.WakeAll();
        if (m_work.flags & SStreamCommand::kQuit) {
            ReleaseStartSource(m_work);
            StopNow();
            m_status = 0;
            quit = true;
        } else {
            Apply(m_work, now);
            // A start can take a while to open its file, so the next command's fades need a fresh
            // time.
            now = Now();
        }
    }
    plat::SetEvent(m_doneEvent);
    return quit;
}

// Handles one event per semaphore count. The event is copied out first, so m_eventLock is free
// again before the voice is asked for its state.
void CStreamChannel::HandleCoreEvent() {
    SCoreEvent e{};
    {
        plat::Lock guard(m_eventLock);
        if (m_eventRead == m_eventWrite) return;
        e = m_events[m_eventRead % 16];
        ++m_eventRead;
    }
    if (!(m_status & kPlaying)) return;
    if (e.kind == CFzslXA2Stream::kLoopNotice)
        m_status = e.value != 0 ? m_status | kLooping : m_status & ~kLooping;
    // Asked after any kind of event, so the end is recognised by the voice's state and not by the
    // event's kind.
    const std::uint32_t state = m_core.GetStatus(nullptr, nullptr, nullptr, nullptr);
    if (state == CFzslXA2Stream::kError || state == CFzslXA2Stream::kStopped) {
        // Our own stops clear the playing bit first, so this is the voice's own end.
        StopNow();
        m_status = kEnded;
    }
}

// The order matters when one command carries several changes: start comes first so the rest acts
// on the new sound, resume follows pause, and stop comes last.
void CStreamChannel::Apply(SStreamCommand& c, std::uint32_t now) {
    using C = SStreamCommand;
    if (c.flags & C::kStart) {
        RunStart(c);
        now = Now();
    }
    if (c.flags & C::kPause) Pause(c.pauseFadeMs, now);
    if (c.flags & C::kResume) Resume(c.resumeFadeMs, now);
    if (c.flags & C::kMasterVolume) SetMaster(c.master.value, c.master.fadeMs, now);
    if (c.flags & C::kStreamVolume) SetStreamVolume(c.stream.value, c.stream.fadeMs, now);
    if (c.flags & C::kPitch) SetPitchValue(c.pitch.value, c.pitch.fadeMs, now);
    // Post recomputed the emitter without touching the voice, so gain, Doppler and pan are sent
    // from here. A plain pan value in the command is ignored in 3D.
    if (m_is3D) {
        if (!(c.flags & (C::kMasterVolume | C::kStreamVolume))) ApplyVolume();
        if (!(c.flags & C::kPitch)) ApplyPitch();
        ApplyPan3D();
    } else if (c.flags & C::kPan) {
        m_pan = c.pan;
        m_core.SetPan(m_pan);
    }
    if (c.flags & C::kLoopCount) m_core.SetLoopCount(static_cast<std::int32_t>(c.loopCount));
    if (c.flags & C::kChannelVolumes) SetChannelVolumes(c, now);
    if (c.flags & C::kSendLevel) {
        m_sendLevel = c.sendLevel;
        m_core.SetSendLevel(m_sendLevel);
    }
    if (c.flags & C::kFilters) {
        // A mask of 2 replaces the second filter and keeps the first; ApplyFilters then sends
        // both.
        for (std::uint32_t i = 0; i < 2; ++i)
            if (c.filters.mask & (1u << i)) m_filters[i] = c.filters.params[i];
        ApplyFilters();
    }
    if (c.flags & C::kMatrix) {
        std::copy(std::begin(c.matrix), std::end(c.matrix), m_matrix);
        m_core.SetChannelMatrix(m_matrix);
    }
    if (c.flags & C::kStop) {
        if (c.stop.fadeMs == 0)
            StopNow();
        else
            StopFade(c.stop.fadeMs, c.stop.mode & 3, c.stop.curve, now);
    }
}

// Entered and left with m_lock held, but drops it while opening and while starting the voice. Pan
// and filters are stored now and sent once the voice exists; their flags are cleared so that Apply
// does not send them again.
void CStreamChannel::RunStart(SStreamCommand& c) {
    using C = SStreamCommand;
    StopNow();
    m_status = 0;
    if (c.flags & C::kPan) {
        m_pan = c.pan;
        c.flags &= ~C::kPan;
    }
    m_stream.JumpToTarget();
    m_pitch.JumpToTarget();
    if (c.start.flags & C::kInitialVolume) m_stream.Reset(c.start.volume);
    if (c.start.flags & C::kInitialPitch) m_pitch.Reset(c.start.pitch);
    if (c.start.flags & C::kInitialSendLevel) m_sendLevel = c.start.sendLevel;
    if (c.flags & C::kFilters) {
        for (std::uint32_t i = 0; i < 2; ++i)
            if (c.filters.mask & (1u << i)) m_filters[i] = c.filters.params[i];
        c.flags &= ~C::kFilters;
    }
    // Channels not named in a pair keep their earlier volume, numbers from 6 up are skipped, and
    // of two pairs for one channel the later wins.
    for (std::uint32_t i = 0; i < c.start.pairCount && i < C::kMaxPairs; ++i)
        if (c.start.pairs[i].channel < 6) m_channels[c.start.pairs[i].channel].Reset(c.start.pairs[i].volume);

    // Bits 14 and 15 of the start flags hold the unit: flags of 0x8001 give unit 2, with the
    // start-paused bit set besides.
    SStreamPosition position{(c.start.flags & C::kUnitMask) >> C::kUnitShift, {c.start.position}};
    CFzslStrFile* file = c.start.source;
    c.start.source = nullptr;
    // Opening and seeking run without the lock, so callers can post or ask for status meanwhile.
    m_lock.Leave();
    std::int32_t r = file ? m_source.Open(file, c.start.argument) : kChannelBadArgument;
    // The command's reference is returned whether or not the open succeeded.
    if (file) file->RemoveUser();
    if (r >= 0) r = m_source.Seek(position);
    m_lock.Enter();

    const bool startPaused = (c.start.flags & C::kStartPaused) != 0;
    if (r >= 0) {
        if (c.start.fadeInMs) m_status |= kFadeIn;
        m_envelope.Begin(c.start.fadeInMs, 0.0f, 1.0f, c.start.fadeInCurve);
        if (c.start.loopCount) m_status |= kLooping;
        if (startPaused) m_status |= kPaused;
        m_pause.Reset(startPaused ? 0.0f : 1.0f);
        // The voice starts paused even for an immediate start, so volume, filters and matrix are
        // in place before it is let go below.
        std::uint32_t voiceStart = CFzslXA2Stream::kStartPaused;
        if (c.start.flags & C::kVoiceFlag2) voiceStart |= 2;
        if (c.start.flags & C::kVoiceFlag4) voiceStart |= 4;
        if (m_is3D) voiceStart |= CFzslXA2Stream::kPositional;
        // A route of 0 in the command selects the one given to Start.
        const std::uint8_t route = c.start.route ? c.start.route : m_defaultRoute;
        const float volume = VoiceVolume();
        m_lock.Leave();
        r = m_core.Play(&m_source, 8, volume, 1.0f, static_cast<std::int32_t>(c.start.loopCount), voiceStart, route);
        m_lock.Enter();
    }
    // A failed open, seek or play is reported as ended, not left pending. The playing bit stays
    // clear, so a pause, resume or stop fade in the same command does nothing.
    if (r < 0) {
        m_lock.Leave();
        m_core.Stop();
        m_source.StopDecoding();
        m_lock.Enter();
        m_source.Close();
        m_status = kEnded;
        m_pendingStart = 0;
        return;
    }
    m_status |= kPlaying;
    m_core.SetSendLevel(m_sendLevel);
    ApplyFilters();
    if (c.flags & C::kMatrix) {
        std::copy(std::begin(c.matrix), std::end(c.matrix), m_matrix);
        m_core.SetChannelMatrix(m_matrix);
    }
    if (!startPaused) {
        // Read again after the file was opened: otherwise a 200 ms fade-in whose file took 150 ms
        // to open would be three quarters over at the first sound.
        const std::uint32_t now = Now();
        m_envelope.Continue(now);
        for (std::uint32_t i = 0; i < 6; ++i) m_core.SetTrackVolume(i, m_channels[i].current);
        ApplyVolume();
        ApplyPitch();
        m_core.SetPaused(0);
    }
    if (m_is3D)
        ApplyPan3D();
    else
        m_core.SetPan(m_pan);
    m_pendingStart = 0;
}

// The caller must hold m_lock, and must treat state read before the call as stale, because the
// lock is released while the voice and the decoder stop.
void CStreamChannel::StopNow() {
    m_lock.Leave();
    m_core.Stop();
    m_source.StopDecoding();
    m_lock.Enter();
    m_source.Close();
    // Fades cut short end at their targets, so a stream fade from 1.0 to 0.2 stopped at 0.6 leaves
    // 0.2 for the next start.
    m_envelope.JumpToTarget();
    m_stream.JumpToTarget();
    m_pitch.JumpToTarget();
    for (SLinearFade& f : m_channels) f.JumpToTarget();
    // A stopped channel no longer plays; only a past end stays reported.
    m_status &= kEnded;
}

// Only starts the fade; StepFaders does the actual stop when the envelope reaches zero.
void CStreamChannel::StopFade(std::uint32_t fadeMs, std::uint32_t mode, std::uint32_t curve, std::uint32_t now) {
    if (!(m_status & kPlaying)) return;
    fadeMs = std::min(fadeMs, SStreamCommand::kMaxStopFadeMs);
    if (m_status & kStopFade) {
        // Decides between a running stop fade and the new one. With 800 ms left and 300 ms asked
        // for, mode 1 keeps the running fade, as the longer, mode 2 takes the new one, as the
        // shorter, mode 3 keeps the running one regardless and mode 0 replaces it.
        const std::uint32_t left = m_envelope.Remaining(now);
        if (mode == 3 || (mode == 1 && left > fadeMs) || (mode == 2 && left < fadeMs)) return;
    }
    // Begins at the present level, so a stop during a fade-in does not jump. In a pause the fade
    // waits for Resume to continue it.
    m_envelope.Begin(fadeMs, m_envelope.current, 0.0f, curve);
    m_status = (m_status & ~kFadeIn) | kStopFade;
    if (!(m_status & kPaused)) {
        m_envelope.Continue(now);
        ApplyVolume();
    }
}

// With a fade, the voice runs on until the pause factor reaches zero, and StepFaders then calls
// PauseNow. If Begin leaves nothing to run, the pause takes effect at once.
void CStreamChannel::Pause(std::uint32_t fadeMs, std::uint32_t now) {
    if (!(m_status & kPlaying) || (m_status & kPaused)) return;
    if (fadeMs) {
        m_pause.Begin(fadeMs, 0.0f);
        if (m_pause.Running()) {
            m_pause.StartAt(now);
            m_status = (m_status & ~kResumeFade) | kPausePending;
            return;
        }
    }
    m_pause.Reset(0.0f);
    PauseNow(now);
}

// Freezing keeps the time spent paused from using up these fades. The master is left out, since
// StepFaders goes on stepping it during a pause.
void CStreamChannel::PauseNow(std::uint32_t now) {
    m_stream.Freeze(now);
    m_pitch.Freeze(now);
    for (SLinearFade& f : m_channels) f.Freeze(now);
    m_core.SetPaused(1);
    m_status = (m_status & ~kPausePending) | kPaused;
}

// If a pause fade is still under way, this turns the level back up and cancels the pending pause;
// the voice was not paused yet, so the rest is skipped.
void CStreamChannel::Resume(std::uint32_t fadeMs, std::uint32_t now) {
    if (!(m_status & kPlaying)) return;
    if (fadeMs) {
        m_pause.Begin(fadeMs, 1.0f);
        if (m_pause.Running()) m_status |= kResumeFade;
    } else {
        m_pause.Reset(1.0f);
        m_status &= ~kResumeFade;
        ApplyVolume();
    }
    m_status &= ~kPausePending;
    if (!(m_status & kPaused)) return;
    // Fades frozen by the pause take their start now and go on with their remaining time.
    m_envelope.Continue(now);
    // Channel volumes, stream volume and pitch set during the pause were held back from the voice,
    // so they are sent before it runs again.
    for (std::uint32_t i = 0; i < 6; ++i) m_core.SetTrackVolume(i, m_channels[i].current);
    ApplyVolume();
    ApplyPitch();
    m_core.SetPaused(0);
    m_status &= ~kPaused;
}

// Unlike the stream volume, the master fade starts at once even when the channel is paused or
// stopped.
void CStreamChannel::SetMaster(float value, std::uint32_t fadeMs, std::uint32_t now) {
    m_master.Begin(fadeMs, value);
    m_master.StartAt(now);
    ApplyVolume();
}

// Returns true if the caller should send the value to the voice now. Status 0x1 counts as live;
// 0x9, playing and paused, does not, so the value is kept for Resume.
bool CStreamChannel::BeginLiveFade(SLinearFade& fader, float value, std::uint32_t fadeMs, std::uint32_t now,
                                   std::uint32_t fadeBit) {
    fader.Begin(fadeMs, value);
    m_status = fader.Running() ? m_status | fadeBit : m_status & ~fadeBit;
    // Paused or stopped, the fade takes its start at the resume.
    if ((m_status & (kPlaying | kPaused)) != kPlaying) return false;
    fader.StartAt(now);
    return true;
}

void CStreamChannel::SetStreamVolume(float value, std::uint32_t fadeMs, std::uint32_t now) {
    if (BeginLiveFade(m_stream, value, fadeMs, now, kStreamFade)) ApplyVolume();
}

void CStreamChannel::SetPitchValue(float value, std::uint32_t fadeMs, std::uint32_t now) {
    if (BeginLiveFade(m_pitch, value, fadeMs, now, kPitchFade)) ApplyPitch();
}

// Mask 0x05 changes channels 0 and 2. Paused, the new volumes are stored and Resume sends them;
// stopped, they still go to the voice, but the fade gets no start time.
void CStreamChannel::SetChannelVolumes(const SStreamCommand& c, std::uint32_t now) {
    const bool live = (m_status & (kPlaying | kPaused)) == kPlaying;
    for (std::uint32_t i = 0; i < 6; ++i) {
        if (!(c.channelVolumes.mask & (1u << i))) continue;
        SLinearFade& f = m_channels[i];
        f.Begin(c.channelVolumes.fadeMs[i], c.channelVolumes.values[i]);
        if (live) f.StartAt(now);
        if (!(m_status & kPaused)) m_core.SetTrackVolume(i, f.current);
    }
}

// The master moves in any state, the other faders only while playing and not paused. When stopped,
// the others jump to their targets; when paused, they are left as they are.
bool CStreamChannel::StepFaders(std::uint32_t now) {
    m_stepMs = now;
    bool changed = m_master.pending ? false : m_master.Step(now);
    const bool live = (m_status & (kPlaying | kPaused)) == kPlaying;
    if (live) {
        bool envelopeDone = false;
        changed |= m_envelope.Step(now, &envelopeDone);
        const bool pauseWasRunning = m_pause.Running();
        changed |= m_pause.Step(now);
        const bool pauseDone = pauseWasRunning && !m_pause.Running();
        changed |= m_stream.Step(now);
        if (m_pitch.Step(now)) ApplyPitch();
        for (std::uint32_t i = 0; i < 6; ++i)
            if (m_channels[i].Step(now)) m_core.SetTrackVolume(i, m_channels[i].current);
        // Fade-in and stop fade share the envelope, so its final level tells them apart: near zero
        // means the stop is complete, anything else merely clears the bits. After StopNow only the
        // master can still be running.
        if (envelopeDone && (m_status & (kFadeIn | kStopFade))) {
            if (m_envelope.current < 0.00001f) {
                StopNow();
                return m_master.Running();
            }
            m_status &= ~(kFadeIn | kStopFade);
        }
        // The pause factor has just arrived. The pending bit tells the direction: set, it went
        // down and the voice is paused now; clear, it was a resume and only its bit goes.
        if (pauseDone) {
            if (m_status & kPausePending)
                PauseNow(now);
            else
                m_status &= ~kResumeFade;
        }
    } else if (!(m_status & kPlaying)) {
        m_envelope.JumpToTarget();
        m_pause.JumpToTarget();
        m_stream.JumpToTarget();
        m_pitch.JumpToTarget();
        for (SLinearFade& f : m_channels) f.JumpToTarget();
    }
    if (changed) ApplyVolume();
    if (!m_stream.Running()) m_status &= ~kStreamFade;
    if (!m_pitch.Running()) m_status &= ~kPitchFade;
    // Frozen fades do not count during a pause, so the worker can wait without a timeout; the
    // resume command wakes it.
    bool running = m_master.Running();
    if ((m_status & (kPlaying | kPaused)) == kPlaying) {
        running = running || m_envelope.Running() || m_pause.Running() || m_stream.Running() || m_pitch.Running();
        for (const SLinearFade& f : m_channels) running = running || f.Running();
    }
    return running;
}

} // namespace fzsl
