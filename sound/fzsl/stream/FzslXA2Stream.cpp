/*
 * Plays a sound by queuing its data on a source voice, either whole or decoded piece by piece into
 * a small ring of buffers. Initialize starts a thread that waits in ThreadMain until Send posts a
 * command. A Play command runs RunStart, which makes the voice and queues the first buffers;
 * StreamingLoop then refills the ring as buffers end and answers further commands in between. The
 * voice's buffer-end callback reaches that loop through a semaphore. The command lock guards the
 * single command block, and the status lock guards the values that GetStatus reports.
 */
#include "sound/fzsl/stream/FzslXA2Stream.h"

#include "platform/Com.h"
#include "platform/WaitAny.h"
#include "sound/fzsl/reader/FzslStreamSource.h"

#include <cmath>
#include <cstring>

namespace fzsl {

namespace {

using plat::snd::HResult;

// These have the top bit set, so they are negative as std::int32_t results. That keeps them apart
// from 0 and from the 1 that Dispatch returns when a command does not apply.
constexpr HResult kStreamNotInitialised = static_cast<HResult>(0x800401F0u);
constexpr HResult kStreamPointer = static_cast<HResult>(0x80004003u);
constexpr HResult kStreamUnexpected = static_cast<HResult>(0x8000FFFFu);
constexpr std::size_t kStreamThreadStack = 65536;
constexpr int kStreamThreadHighest = 5;
// The start waits for the first buffers and the ring at most this many 2 ms polls: a
// source that never fills then starves the voice instead of holding the caller.
constexpr int kStreamStartPolls = 2500;

} // namespace

void CFzslXA2Stream::StreamingVoiceContext::OnBufferStart(void* context) {
    if (context) static_cast<SStreamBufferContext*>(context)->state.store(SStreamBufferContext::kStarted);
}

// Runs for buffers that played and for buffers that were flushed. Only a buffer that OnBufferStart
// marked as started leaves its frame count behind; for one dropped before it played, lastFrames
// stays 0.
void CFzslXA2Stream::StreamingVoiceContext::OnBufferEnd(void* context) {
    lastFrames.store(0);
    if (auto* c = static_cast<SStreamBufferContext*>(context)) {
        if (c->state.load() == SStreamBufferContext::kStarted) {
            lastFrames.store(c->frames);
            lastEndPosition.store(c->endPosition);
        }
        c->state.store(SStreamBufferContext::kEnded);
    }
    // The release comes after the store of kEnded because StreamingLoop checks for that state as
    // soon as it wakes, and would take any other state for an error.
    if (plat::Semaphore* s = semaphore.load()) plat::ReleaseSemaphore(s, 1, nullptr);
}

CFzslXA2Stream::CFzslXA2Stream() {
    m_callerLock.Initialize();
    m_commandLock.Initialize();
    m_statusLock.Initialize();
}

// Terminate joins the stream thread first, so that thread no longer uses the voice or the locks
// when they are destroyed.
CFzslXA2Stream::~CFzslXA2Stream() {
    Terminate();
    CloseSemaphore();
    m_core.DestroyVoice();
    m_statusLock.Delete();
    m_commandLock.Delete();
    m_callerLock.Delete();
}

// Can be called again on a running stream, since it shuts the old thread down first. A null device
// therefore also ends any playback before the error is returned. The callback is cleared here, so
// SetCallback has to follow Initialize.
std::int32_t CFzslXA2Stream::Initialize(CFzslDeviceCore* device) {
    Terminate();
    if (!device) return kStreamPointer;
    m_device.store(device, std::memory_order_release);
    m_callback.store(nullptr);
    {
        plat::Lock guard(m_statusLock);
        m_totalFrames = 0;
    }
    m_commandEvent = plat::CreateEvent(true, false);
    // The done event starts out signalled because Send waits on it before it writes a command;
    // otherwise the first command would wait forever.
    m_doneEvent = plat::CreateEvent(true, true);
    if (m_commandEvent && m_doneEvent)
        m_thread = plat::CreateThreadSuspended(&CFzslXA2Stream::ThreadMain, this, kStreamThreadStack);
    if (!m_thread) {
        Terminate();
        return plat::snd::kFail;
    }
    // The thread is created suspended so that its priority is set before it runs any code.
    plat::SetThreadPriorityIndex(m_thread, kStreamThreadHighest);
    plat::ResumeThread(m_thread);
    return 0;
}

std::int32_t CFzslXA2Stream::Terminate() {
    // The quit command goes through Send, which refuses to work without a device. m_device is
    // therefore cleared only at the end; clearing it earlier would leave JoinThread waiting for a
    // thread that was never told to quit.
    if (m_thread) {
        SCommand quit;
        quit.type = kQuit;
        Send(quit);
        plat::JoinThread(m_thread);
        plat::CloseThread(m_thread);
        m_thread = nullptr;
    }
    if (m_commandEvent) plat::CloseEvent(m_commandEvent);
    if (m_doneEvent) plat::CloseEvent(m_doneEvent);
    m_commandEvent = m_doneEvent = nullptr;
    m_device.store(nullptr, std::memory_order_release);
    return 0;
}

// One round trip: wait until the block is free, write it, wake the thread, wait for the answer.
// The result is the one the stream thread stored, or kStreamNotInitialised if there is no thread
// to ask.
std::int32_t CFzslXA2Stream::Send(SCommand& command) {
    if (!IsInitialized() || !m_doneEvent) return kStreamNotInitialised;
    plat::Lock caller(m_callerLock);
    plat::WaitEvent(m_doneEvent, plat::kInfinite);
    {
        plat::Lock guard(m_commandLock);
        m_command = command;
        // Without this reset the second wait would pass at once on the signal left by the previous
        // command, and the caller would read a result that is not its own.
        plat::ResetEvent(m_doneEvent);
        plat::SetEvent(m_commandEvent);
    }
    plat::WaitEvent(m_doneEvent, plat::kInfinite);
    // The stream thread signals done while it still holds the command lock, so this blocks until
    // it reaches its next wait. The caller lock is still held, so no other caller can have
    // overwritten the result.
    plat::Lock guard(m_commandLock);
    return m_command.result;
}

std::int32_t CFzslXA2Stream::Play(CFzslStreamSource* source, std::uint32_t voiceFlags, float volume,
                                  float frequencyRatio, std::int32_t loopCount, std::uint32_t startFlags,
                                  std::uint8_t route) {
    if (!IsInitialized()) return kStreamNotInitialised;
    if (!source) return plat::snd::kInvalidArg;
    SCommand c;
    c.type = kPlay;
    c.source = source;
    c.voiceFlags = voiceFlags;
    c.volume = volume;
    c.ratio = frequencyRatio;
    c.loopCount = loopCount;
    c.startFlags = startFlags;
    c.route = route;
    return Send(c);
}

// Expands to the whole body of a control call. The trailing argument is code that fills the local
// command c, which is why the setters below can name c without declaring it.
#define FZSL_STREAM_COMMAND(kind, ...)        \
    do {                                     \
        SCommand c;                          \
        c.type = (kind);                     \
        __VA_ARGS__;                         \
        return Send(c);                      \
    } while (0)

std::int32_t CFzslXA2Stream::Stop() { FZSL_STREAM_COMMAND(kStop, (void)0); }
std::int32_t CFzslXA2Stream::SetPaused(std::uint32_t pause) { FZSL_STREAM_COMMAND(kSetPaused, c.value = pause); }
std::int32_t CFzslXA2Stream::SetVolume(float volume) { FZSL_STREAM_COMMAND(kSetVolume, c.volume = volume); }
std::int32_t CFzslXA2Stream::SetTrackVolume(std::uint32_t track, float volume) {
    FZSL_STREAM_COMMAND(kSetTrackVolume, c.track = track; c.volume = volume);
}
std::int32_t CFzslXA2Stream::SetPitch(float octaves) { FZSL_STREAM_COMMAND(kSetPitch, c.x = octaves); }
std::int32_t CFzslXA2Stream::SetFrequencyRatio(float ratio) {
    FZSL_STREAM_COMMAND(kSetFrequencyRatio, c.ratio = ratio);
}
std::int32_t CFzslXA2Stream::SetPan(float pan) { FZSL_STREAM_COMMAND(kSetPan, c.x = pan); }
std::int32_t CFzslXA2Stream::SetPan3D(float x, float y) { FZSL_STREAM_COMMAND(kSetPan3D, c.x = x; c.y = y); }
std::int32_t CFzslXA2Stream::SetLoopCount(std::int32_t loopCount) {
    FZSL_STREAM_COMMAND(kSetLoopCount, c.loopCount = loopCount);
}
std::int32_t CFzslXA2Stream::SetSendLevel(float level) { FZSL_STREAM_COMMAND(kSetSendLevel, c.x = level); }
std::int32_t CFzslXA2Stream::SetLowPassCutoff(std::uint32_t hz) { FZSL_STREAM_COMMAND(kSetLowPass, c.value = hz); }
std::int32_t CFzslXA2Stream::SetHighPassCutoff(std::uint32_t hz) {
    FZSL_STREAM_COMMAND(kSetHighPass, c.value = hz);
}
// A non-null matrix must point to 64 readable floats, as the copy takes the full 256 bytes. Null
// is carried as hasMatrix = false, which Dispatch turns back into a null pointer.
std::int32_t CFzslXA2Stream::SetChannelMatrix(const float* matrix) {
    FZSL_STREAM_COMMAND(kSetMatrix, c.hasMatrix = matrix != nullptr;
                        if (matrix) std::memcpy(c.matrix, matrix, sizeof(c.matrix)));
}
#undef FZSL_STREAM_COMMAND

// The coefficients are worked out on the calling thread, so a description that cannot be designed
// is rejected without waking the stream thread.
std::int32_t CFzslXA2Stream::SetFilter(std::uint32_t slot, const SFzslFilterParams& description) {
    if (!IsInitialized()) return kStreamNotInitialised;
    SCommand c;
    c.type = kSetFilter;
    c.value = slot;
    if (!FzslDesignFilter(description, &c.coefficients)) return plat::snd::kInvalidArg;
    return Send(c);
}

// The user pointer is stored first because the stream thread loads the callback before the user
// pointer. A newly set callback is then never called with the previous user pointer.
void CFzslXA2Stream::SetCallback(Callback callback, void* user) {
    m_user.store(user);
    m_callback.store(callback);
}

// Turns the count of samples played, which keeps growing through loops, into a frame position in
// the source. With 1000 frames, a loop start of 200 and a start at 0, 1900 samples played give 200
// + 1700 % 800 = 300. Callers hold the status lock, since m_totalFrames is read here.
std::uint32_t CFzslXA2Stream::WrappedPosition(std::uint64_t samplesPlayed) const {
    std::uint64_t pos = m_startOffset + samplesPlayed;
    // Without frames behind the loop start there is nothing to wrap into.
    if (pos >= m_totalFrames && m_totalFrames > m_loopStart)
        pos = m_loopStart + (pos - m_loopStart) % (m_totalFrames - m_loopStart);
    return static_cast<std::uint32_t>(pos);
}

std::uint32_t CFzslXA2Stream::GetStatus(std::int32_t* loopCount, std::uint32_t* progress, std::uint64_t* samplesPlayed,
                                        float* level) {
    plat::Lock guard(m_statusLock);
    if (loopCount) *loopCount = m_loopCount;
    // Progress is in ten-thousandths: position 24000 of 96000 gives 2500. The product is formed in
    // 64 bits because 32 bits would overflow beyond 429496 frames. Zero total frames, as after a
    // playback has ended, reports 0 instead of dividing.
    if (progress)
        *progress = m_totalFrames == 0 ? 0
                                       : static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_position) * 10000 /
                                                                    m_totalFrames);
    if (samplesPlayed) *samplesPlayed = m_samplesPlayed;
    if (level) *level = m_level;
    return m_state;
}

// Asks the voice itself, so the answer is fresher than the m_samplesPlayed of GetStatus, which is
// only updated once per pass of StreamingLoop. samplesPlayed is the raw count; the return value is
// wrapped into the loop.
std::uint32_t CFzslXA2Stream::GetPlayPosition(std::uint64_t* samplesPlayed) {
    // Under the status lock: the stream thread destroys the voice under it too.
    plat::Lock guard(m_statusLock);
    if (!m_core.Voice()) {
        if (samplesPlayed) *samplesPlayed = 0;
        return 0;
    }
    plat::snd::VoiceState state{};
    m_core.Voice()->GetState(&state);
    if (samplesPlayed) *samplesPlayed = state.samplesPlayed;
    return WrappedPosition(state.samplesPlayed);
}

std::uint32_t CFzslXA2Stream::GetQueuedBuffers(bool* endOfData) {
    plat::Lock guard(m_statusLock);
    if (endOfData) *endOfData = m_endOfData.load();
    if (!m_core.Voice()) return 0;
    plat::snd::VoiceState state{};
    m_core.Voice()->GetState(&state);
    return state.buffersQueued;
}

// The callback fires only on a real change and after the status lock is released. It runs on the
// stream thread, so a control call made from inside it would wait for an answer that this same
// thread has to give, and would never return.
void CFzslXA2Stream::SetState(std::uint32_t state) {
    bool changed;
    {
        plat::Lock guard(m_statusLock);
        changed = m_state != state;
        m_state = state;
    }
    if (changed) {
        if (Callback cb = m_callback.load()) cb(kStateChanged, state, m_user.load());
    }
}

void CFzslXA2Stream::ClearStatusAndVoice() {
    {
        plat::Lock guard(m_statusLock);
        m_position = 0;
        m_samplesPlayed = 0;
        m_level = 0.0f;
        m_totalFrames = 0;
        // The voice goes before the semaphore because its buffer-end callback releases that
        // semaphore. The status lock keeps GetPlayPosition and GetQueuedBuffers from using the
        // voice while it is destroyed.
        m_core.DestroyVoice();
    }
    CloseSemaphore();
}

// A new semaphore for each playback drops counts left by buffers of the one before, which would
// otherwise look like finished buffers of the new one. The maximum of 5 lies above the four
// buffers that can be outstanding.
void CFzslXA2Stream::RemakeSemaphore() {
    CloseSemaphore();
    m_voiceContext.semaphore.store(plat::CreateSemaphore(0, 5));
}

void CFzslXA2Stream::CloseSemaphore() {
    if (plat::Semaphore* s = m_voiceContext.semaphore.exchange(nullptr)) plat::CloseSemaphore(s);
}

// The stop has to come first: flushing a running voice keeps the buffer that is playing.
void CFzslXA2Stream::StopAndFlush() {
    if (plat::snd::SourceVoice* v = m_core.Voice()) {
        v->Stop(0, plat::snd::kCommitNow);
        v->FlushSourceBuffers();
    }
}

// Holds the command lock at all times except while waiting for a command, so Send can write the
// block only then. StreamingLoop is entered and left with the lock held, which keeps the Leave at
// the top of the loop balanced.
std::uint32_t CFzslXA2Stream::ThreadMain(void* self) {
    auto* s = static_cast<CFzslXA2Stream*>(self);
    const bool com = plat::InitializeCom();
    s->m_commandLock.Enter();
    for (;;) {
        s->m_commandLock.Leave();
        plat::WaitEvent(s->m_commandEvent, plat::kInfinite);
        s->m_commandLock.Enter();
        plat::ResetEvent(s->m_commandEvent);
        if (s->m_command.type == kQuit) break;
        s->m_command.result = s->m_command.type == kPlay ? s->RunStart() : s->Dispatch();
        plat::SetEvent(s->m_doneEvent);
        std::uint32_t state;
        {
            plat::Lock guard(s->m_statusLock);
            state = s->m_state;
        }
        // Only a successful Play leaves the state playing or paused here. Other commands that
        // arrive while idle fall through to the next wait.
        if (state == kPlaying || state == kPaused) s->StreamingLoop();
    }
    s->m_command.result = 0;
    plat::SetEvent(s->m_doneEvent);
    s->m_commandLock.Leave();
    if (com) plat::UninitializeCom();
    return 0;
}

// Returns 0 when a buffer was queued; RunStart treats 1 as not ready yet and a negative value as
// failure. The indices advance only on 0, so a retry uses the same buffer and context again.
std::int32_t CFzslXA2Stream::SubmitNextBuffer() {
    std::int32_t loops;
    {
        plat::Lock guard(m_statusLock);
        // The source works on a copy of the loop count so that the status lock is not held while
        // it decodes. No update is lost, as m_loopCount is written only on the stream thread.
        loops = m_loopCount;
    }
    SStreamBufferContext& context = m_contexts[m_submitIndex];
    const std::int32_t r =
        m_source->SubmitNext(&m_core, m_buffers[m_decodeBufferIndex], kBufferBytes, &context, &loops);
    {
        plat::Lock guard(m_statusLock);
        m_loopCount = loops;
    }
    if (r == 0) {
        m_submitIndex = (m_submitIndex + 1) % kBufferCount;
        m_decodeBufferIndex = (m_decodeBufferIndex + 1) % kBufferCount;
        if (context.flags & SStreamBufferContext::kLast) m_endOfData = true;
        if (context.flags & SStreamBufferContext::kWrapped) {
            if (Callback cb = m_callback.load()) cb(kLoopNotice, m_state, m_user.load());
        }
    }
    return r;
}

// Runs on the stream thread while the Play caller waits. Voice, ring state and semaphore must all
// be ready before the first buffer is submitted, because its callback may come as soon as the
// voice starts.
std::int32_t CFzslXA2Stream::RunStart() {
    const SCommand c = m_command;
    m_source = c.source;
    {
        plat::Lock guard(m_statusLock);
        m_position = 0;
        m_samplesPlayed = 0;
        m_level = 0.0f;
        m_totalFrames = m_source->GetTotalSamples();
    }
    m_startFlags = c.startFlags;
    m_loopStart = m_source->GetLoopStart();
    m_startOffset = m_source->GetSeekPosition();
    const plat::snd::WaveFormat* format = m_source->GetWaveFormat();
    if (!format) return kStreamUnexpected;
    const std::uint32_t channels = m_source->GetChannelCount();
    if (channels == 0) return kStreamUnexpected;
    SFzslStreamVoiceParams params{};
    params.format = format;
    // A mono source gets the front-centre bit only if kCentreMono is set without kPositional:
    // flags 0x2 give 4, flags 0xA give 0. With both set, kCentreMono instead selects the centre
    // fold in the 3D pan.
    params.maskHint = channels == 1 && (m_startFlags & (kCentreMono | kPositional)) == kCentreMono ? 4u : 0u;
    params.vorbisOrder = m_source->UsesVorbisChannelOrder();
    params.tracks = m_source->GetTrackCount();
    params.lfeLevel = 1.0f;
    params.filterCount = 2;
    params.flags = c.voiceFlags;
    params.maxRatio = 2.0f;
    params.callback = &m_voiceContext;
    params.route = c.route;
    params.withMeter = (m_startFlags & kWithMeter) != 0;
    if (const HResult hr = m_core.CreateVoice(m_device.load(), params, 0); plat::snd::Failed(hr)) return hr;
    m_core.Voice()->SetVolume(c.volume);
    m_core.Voice()->SetFrequencyRatio(c.ratio);

    m_looping = m_source->GetLoopLength() != 0;
    {
        plat::Lock guard(m_statusLock);
        // A source without a loop length cannot repeat, so the requested count is replaced by 0.
        m_loopCount = m_looping ? c.loopCount : 0;
    }
    m_endOfData = false;
    m_submitIndex = m_completeIndex = 0;
    for (SStreamBufferContext& ctx : m_contexts) {
        ctx.state.store(0);
        ctx.flags = 0;
        ctx.packetCount = 0;
        ctx.decodedBytes = ctx.frames = ctx.endPosition = 0;
    }
    RemakeSemaphore();

    std::int32_t result = 0;
    bool submittedWhole = false;
    if (m_source->IsFileInMemory()) {
        // Data that is in memory and does not loop is handed over in one piece. It takes context 0
        // and is at once the end of the data. If the source declines, the buffer ring is used
        // instead.
        if (!m_looping && m_source->SubmitInMemory(&m_core, &m_contexts[0]) == 0) {
            m_submitIndex = 1;
            m_endOfData = true;
            submittedWhole = true;
        }
        if (!submittedWhole) {
            m_decodeBufferIndex = 0;
            // At most three of the four buffers are queued here, and StreamingLoop adds no more
            // than one for each that ends, so one stays out of the queue.
            for (int i = 0; i < 3 && !m_endOfData; ++i) {
                result = SubmitNextBuffer();
                if (result < 0) return result;
                if (result != 0) break;
            }
        }
    } else {
        m_decodeBufferIndex = 0;
        int submitted = 0, polls = 0;
        while (submitted < 3 && !m_endOfData && polls < kStreamStartPolls) {
            result = SubmitNextBuffer();
            if (result < 0) return result;
            if (result == 1) {
                plat::SleepMs(2);
                ++polls;
                continue;
            }
            ++submitted;
        }
        // This wait has its own budget of 2500 polls of 2 ms, about 5 seconds, on top of the one
        // above. Running out is not an error; playback starts with what is there.
        if (!m_endOfData) {
            m_source->WakeDecoder();
            for (int i = 0; i < kStreamStartPolls && !m_source->IsBufferedEnough(); ++i) plat::SleepMs(2);
        }
        // A 1 left over from the last poll only means that the source was not ready, so it is not
        // passed on as the result of Play.
        result = 0;
    }

    // The buffers are already queued, so a later SetPaused(0) only has to start the voice.
    if (m_startFlags & kStartPaused) {
        SetState(kPaused);
        return result;
    }
    const HResult started = m_core.Voice() ? m_core.Voice()->Start(0, plat::snd::kCommitNow) : 1;
    if (plat::snd::Failed(started)) {
        ClearStatusAndVoice();
        return started;
    }
    SetState(kPlaying);
    return started;
}

// Runs a command that needs no change of playback state. Stop also ends up here, in the default
// case: StreamingLoop has already ended the playback by then, so Stop returns 1.
std::int32_t CFzslXA2Stream::Dispatch() {
    const SCommand& c = m_command;
    plat::snd::SourceVoice* voice = m_core.Voice();
    switch (c.type) {
    case kSetVolume: return voice ? voice->SetVolume(c.volume) : 1;
    case kSetTrackVolume: return m_core.SetTrackVolume(static_cast<std::int32_t>(c.track), c.volume, 0);
    case kSetPitch: return m_core.SetPitch(c.x);
    case kSetFrequencyRatio: return voice ? voice->SetFrequencyRatio(c.ratio) : 1;
    // kPositional, fixed at Play, decides which pan applies: SetPan is ignored with it and
    // SetPan3D without it, each returning 1.
    case kSetPan: return (m_startFlags & kPositional) ? 1 : m_core.SetPan(c.x, 0);
    case kSetPan3D:
        return (m_startFlags & kPositional) ? m_core.SetPan3D(c.x, c.y, (m_startFlags & kCentreMono) != 0, 0) : 1;
    case kSetLoopCount:
        if (m_looping) {
            {
                plat::Lock guard(m_statusLock);
                m_loopCount = c.loopCount;
            }
            if (Callback cb = m_callback.load()) cb(kLoopNotice, m_state, m_user.load());
        }
        return 1;
    case kSetSendLevel: return m_core.SetSendLevel(c.x, 0);
    case kSetLowPass: return m_core.SetLowPassCutoff(c.value, 0);
    case kSetHighPass: return m_core.SetHighPassCutoff(c.value, 0);
    case kSetFilter: return m_core.SetCoefficients(c.value, c.coefficients, 0);
    case kSetMatrix: return m_core.SetChannelMatrix(c.hasMatrix ? c.matrix : nullptr, 0);
    default: return 1;
    }
}

// Runs one playback from the first queued buffer to its end, an error or an ending command. On
// return the voice and semaphore are gone and the command lock is held again.
void CFzslXA2Stream::StreamingLoop() {
    if (!m_core.Voice()) return;
    bool draining = false;
    bool ended = false;
    std::uint32_t pendingRefills = 0;
    std::uint64_t lastSamples = 0;
    for (;;) {
        plat::WaitTarget targets[2];
        targets[0].semaphore = m_voiceContext.semaphore.load();
        targets[1].event = m_commandEvent;
        std::uint32_t index = 0;
        // The lock is released only for the wait, which gives Send its chance to write a command.
        m_commandLock.Leave();
        const plat::WaitResult wait = plat::WaitAny(targets, 2, draining ? 50 : 10, &index);
        m_commandLock.Enter();

        plat::snd::VoiceState vs{};
        m_core.Voice()->GetState(&vs);
        float level = 0.0f;
        m_core.GetMeterLevel(&level);
        {
            plat::Lock guard(m_statusLock);
            m_samplesPlayed = vs.samplesPlayed;
            m_level = level;
            m_position = WrappedPosition(vs.samplesPlayed);
        }
        const bool commandWake = wait == plat::WaitResult::Signalled && index == 1;
        // Quit, Play and Stop are not answered here. Their event stays signalled, so ThreadMain
        // picks up the same command once this playback is cleaned up. A Play during playback thus
        // first reports kStopped for the old sound.
        const bool endingCommand =
            commandWake && (m_command.type == kQuit || m_command.type == kPlay || m_command.type == kStop);

        if (draining) {
            if (vs.samplesPlayed <= lastSamples) {
                m_core.Voice()->Stop(0, plat::snd::kCommitNow);
                ended = true;
                break;
            }
            lastSamples = vs.samplesPlayed;
            if (endingCommand) {
                StopAndFlush();
                ended = true;
                break;
            }
            continue;
        }
        // Nothing happened within the wait, so refills the source could not deliver earlier are
        // tried again until one is refused.
        if (wait == plat::WaitResult::TimedOut) {
            while (pendingRefills > 0 && SubmitNextBuffer() == 0) --pendingRefills;
            continue;
        }
        if (wait != plat::WaitResult::Signalled) continue;
        if (index == 0) {
            SStreamBufferContext& done = m_contexts[m_completeIndex];
            m_completeIndex = (m_completeIndex + 1) % kBufferCount;
            // Buffers end in the order they were submitted, so the oldest context must be the one
            // that ended. Anything else means the ring and the voice disagree, and playback stops
            // with kError.
            if (done.state.load() != SStreamBufferContext::kEnded) {
                StopAndFlush();
                SetState(kError);
                break;
            }
            done.state.store(SStreamBufferContext::kFree);
            if (!m_endOfData) {
                if (SubmitNextBuffer() != 0) ++pendingRefills;
            } else {
                m_core.Voice()->GetState(&vs);
                // A buffer ended without a single sample played, so there is nothing to drain.
                if (vs.samplesPlayed == 0) {
                    ended = true;
                    break;
                }
                if (vs.buffersQueued > 0) continue;
                // The queue is empty, but playback counts as over only when the sample count stops
                // moving. With 95000 here, later passes reading 96000 and 96000 end it on the
                // second.
                draining = true;
                lastSamples = vs.samplesPlayed;
            }
            continue;
        }
        // The command event.
        if (endingCommand) {
            StopAndFlush();
            ended = true;
            break;
        }
        bool finish = false;
        std::int32_t result = 1;
        // Acts only on a real change: pausing a paused stream leaves the result at 1. If the voice
        // refuses, the caller is still answered before the loop ends.
        if (m_command.type == kSetPaused) {
            std::uint32_t state;
            {
                plat::Lock guard(m_statusLock);
                state = m_state;
            }
            HResult hr = 0;
            bool acted = false;
            if (m_command.value != 0 && state == kPlaying) {
                hr = m_core.Voice()->Stop(0, plat::snd::kCommitNow);
                acted = true;
                if (plat::snd::Succeeded(hr)) SetState(kPaused);
            } else if (m_command.value == 0 && state == kPaused) {
                hr = m_core.Voice()->Start(0, plat::snd::kCommitNow);
                acted = true;
                if (plat::snd::Succeeded(hr)) SetState(kPlaying);
            }
            if (acted) result = hr;
            if (plat::snd::Failed(hr)) {
                StopAndFlush();
                SetState(kError);
                finish = true;
            }
        } else {
            result = Dispatch();
        }
        m_command.result = result;
        // The event stays signalled until it is reset, so without this the next wait would return
        // at once and run the same command again.
        plat::ResetEvent(m_commandEvent);
        plat::SetEvent(m_doneEvent);
        if (finish) break;
    }
    // The state changes before the cleanup, so the callback can still read the final position.
    // After an error, ended is false and kError remains.
    if (ended) SetState(kStopped);
    ClearStatusAndVoice();
}

} // namespace fzsl
