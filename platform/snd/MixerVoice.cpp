/*
 * Implements the calls a program makes on its voices. The setters check their arguments under the
 * engine lock, then either change the voice's state at once or pass the engine a closure together
 * with the caller's operation set. A closure may run after the voice has been altered, so those
 * that index a chain or copy an array check sizes again. SourceVoice adds the buffer queue that
 * the mixing pass drains, and its calls also reset the decoder and resampler state that depends on
 * that queue.
 */
#include "platform/snd/MixerInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace plat::snd {

namespace {

// Volumes outside +-2^24 are clamped; not-a-number is refused.
bool MixerClampVolume(float* v) {
    // Has to come first: comparisons with not-a-number are false, so clamp would let it through.
    // Infinities are clamped like other large values.
    if (std::isnan(*v)) return false;
    *v = std::clamp(*v, -kMaxVolume, kMaxVolume);
    return true;
}

// A null destination matches nothing; the matrix calls handle that case themselves. The result
// points into the sends vector, so use it under the lock and before the sends are replaced.
MixerSend* MixerFindSend(MixerVoiceState* s, const Voice* destination) {
    for (MixerSend& send : s->sends)
        if (destination && send.destination->face == destination) return &send;
    return nullptr;
}

} // namespace

void Voice::GetVoiceDetails(VoiceDetails* details) const {
    if (!details) return;
    details->creationFlags = m_state->flags;
    details->inputChannels = m_state->inputChannels;
    // Follows SetSourceSampleRate, so it can differ from the rate at creation.
    details->inputSampleRate = m_state->inputRate;
}

// Takes effect at once, with no operation set. The new list is built aside and moved in only on
// success, so a refused call leaves the old routing playing. A mastering voice is refused.
HResult Voice::SetOutputVoices(const VoiceSends* sends) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    if (m_state->kind == MixerVoiceKind::kMastering) return kInvalidCall;
    std::vector<MixerSend> built;
    const HResult hr = e->BuildSends(m_state, sends, &built);
    if (Failed(hr)) return hr;
    m_state->sends = std::move(built);
    return kOk;
}

// The new chain is built before the old one is released, so a failure leaves the current effects
// in place.
HResult Voice::SetEffectChain(const EffectChain* chain) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    std::vector<MixerEffectSlot> built;
    const HResult hr = e->BuildChain(m_state, chain, &built);
    if (Failed(hr)) return hr;
    // Read before the swap, because a chain can change how many channels leave the voice and each
    // send matrix is sized by that count.
    const std::uint32_t before = m_state->outputChannels;
    e->ReleaseChain(&m_state->chain);
    m_state->chain = std::move(built);
    e->RecomputeOutputChannels(m_state);
    if (before != m_state->outputChannels) {
        // New width: the send matrices start over as identity.
        std::vector<MixerSend> sends;
        std::vector<SendDescriptor> list;
        // The same destinations in the same order, passed back through BuildSends to get matrices
        // of the new width.
        for (const MixerSend& s : m_state->sends) list.push_back(SendDescriptor{0, s.destination->face});
        const VoiceSends again{static_cast<std::uint32_t>(list.size()), list.data()};
        if (Succeeded(e->BuildSends(m_state, &again, &sends))) m_state->sends = std::move(sends);
    }
    return kOk;
}

HResult Voice::EnableEffect(std::uint32_t index, std::uint32_t opSet) { return SetEffectEnabled(index, true, opSet); }

HResult Voice::DisableEffect(std::uint32_t index, std::uint32_t opSet) { return SetEffectEnabled(index, false, opSet); }

// The index is checked now to answer the caller and again in the closure, since a shorter chain
// may be in place by then. It names a slot, not an effect: a deferred change lands on whatever
// sits there when it runs.
HResult Voice::SetEffectEnabled(std::uint32_t index, bool enabled, std::uint32_t opSet) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    if (index >= m_state->chain.size()) return kInvalidArg;
    MixerVoiceState* s = m_state;
    return e->Enqueue(s, nullptr, opSet, [s, index, enabled] {
        if (index < s->chain.size()) s->chain[index].enabled = enabled;
    });
}

// An index past the end of the chain reads as disabled.
void Voice::GetEffectState(std::uint32_t index, bool* enabled) const {
    if (!enabled) return;
    Lock hold(m_state->engine->lock);
    *enabled = index < m_state->chain.size() && m_state->chain[index].enabled;
}

HResult Voice::SetEffectParameters(std::uint32_t index, const void* parameters, std::uint32_t bytes,
                                   std::uint32_t opSet) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    // The injected failure wins over the argument checks, so a bad index also reports it.
    if (Failed(e->knobs.effectParameterFailure)) return e->knobs.effectParameterFailure;
    if (index >= m_state->chain.size() || !parameters) return kInvalidArg;
    IAudioEffectParameters* target = m_state->chain[index].parameters;
    if (!target) return kFail;
    // An immediate call reads the caller's memory directly. A deferred one needs its own copy, as
    // that memory may be gone when the set is committed.
    if (opSet == kCommitNow) {
        target->SetParameters(parameters, bytes);
        return kOk;
    }
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(parameters),
                                    static_cast<const unsigned char*>(parameters) + bytes);
    MixerVoiceState* s = m_state;
    // Looks the effect up again instead of capturing target, which SetEffectChain may have
    // released in the meantime.
    return e->Enqueue(s, nullptr, opSet, [s, index, copy] {
        if (index < s->chain.size() && s->chain[index].parameters)
            s->chain[index].parameters->SetParameters(copy.data(), static_cast<std::uint32_t>(copy.size()));
    });
}

// Reads the live effect, so parameters still waiting in an operation set do not show yet.
HResult Voice::GetEffectParameters(std::uint32_t index, void* parameters, std::uint32_t bytes) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    if (Failed(e->knobs.effectParameterFailure)) return e->knobs.effectParameterFailure;
    if (index >= m_state->chain.size() || !parameters) return kInvalidArg;
    IAudioEffectParameters* target = m_state->chain[index].parameters;
    if (!target) return kFail;
    target->GetParameters(parameters, bytes);
    return kOk;
}

// The volume is clamped before it is captured, so GetVolume later returns the clamped value, and
// only once the closure has run.
HResult Voice::SetVolume(float volume, std::uint32_t opSet) {
    if (!MixerClampVolume(&volume)) return kInvalidArg;
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    return e->Enqueue(s, nullptr, opSet, [s, volume] { s->volume = volume; });
}

void Voice::GetVolume(float* volume) const {
    if (!volume) return;
    Lock hold(m_state->engine->lock);
    *volume = m_state->volume;
}

HResult Voice::SetChannelVolumes(std::uint32_t channels, const float* volumes, std::uint32_t opSet) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    if (!volumes || channels != m_state->outputChannels) return kInvalidArg;
    std::vector<float> copy(volumes, volumes + channels);
    // The whole copy is checked before anything is queued, so one bad entry refuses the call and
    // no channel changes.
    for (float& v : copy)
        if (!MixerClampVolume(&v)) return kInvalidArg;
    MixerVoiceState* s = m_state;
    return e->Enqueue(s, nullptr, opSet, [s, copy] {
        // A new effect chain may have changed the output width since the call; a stale set of
        // volumes is then dropped.
        if (copy.size() == s->channelVolumes.size()) s->channelVolumes = copy;
    });
}

void Voice::GetChannelVolumes(std::uint32_t channels, float* volumes) const {
    if (!volumes) return;
    Lock hold(m_state->engine->lock);
    // Copies the smaller of the two counts. Asking for 4 from a voice with 2 fills the first two
    // and leaves the rest as they were.
    for (std::uint32_t i = 0; i < channels && i < m_state->channelVolumes.size(); ++i)
        volumes[i] = m_state->channelVolumes[i];
}

HResult Voice::SetOutputMatrix(Voice* destination, std::uint32_t sourceChannels, std::uint32_t destinationChannels,
                               const float* levels, std::uint32_t opSet) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    if (!levels) return kInvalidArg;
    // Without a destination the voice's single send is meant.
    MixerSend* send = destination ? MixerFindSend(m_state, destination)
                                  : (m_state->sends.size() == 1 ? &m_state->sends[0] : nullptr);
    // Both counts must match the voices exactly, because they set how many floats are read from
    // levels: 2 source and 6 destination channels mean 12.
    if (!send || sourceChannels != m_state->outputChannels ||
        destinationChannels != send->destination->inputChannels)
        return kInvalidArg;
    std::vector<float> copy(levels, levels + static_cast<std::size_t>(sourceChannels) * destinationChannels);
    for (float& v : copy)
        if (!MixerClampVolume(&v)) return kInvalidArg;
    MixerVoiceState* s = m_state;
    MixerVoiceState* d = send->destination;
    // Captures the destination rather than the send, since SetOutputVoices may have replaced the
    // vector. If the send has gone or its matrix has another size, nothing changes.
    return e->Enqueue(s, d, opSet, [s, d, copy] {
        for (MixerSend& each : s->sends)
            if (each.destination == d && each.matrix.size() == copy.size()) each.matrix = copy;
    });
}

// On a mismatch levels is left untouched and no error is reported, so callers should fill it
// beforehand if they need to notice.
void Voice::GetOutputMatrix(Voice* destination, std::uint32_t sourceChannels, std::uint32_t destinationChannels,
                            float* levels) const {
    if (!levels) return;
    Lock hold(m_state->engine->lock);
    const MixerSend* send = destination ? MixerFindSend(m_state, destination)
                                        : (m_state->sends.size() == 1 ? &m_state->sends[0] : nullptr);
    if (!send || sourceChannels != m_state->outputChannels || destinationChannels != send->destination->inputChannels)
        return;
    std::memcpy(levels, send->matrix.data(), send->matrix.size() * sizeof(float));
}

// The lock belongs to the engine, so it can still be released after the voice is torn down. Do not
// use m_state after the engine call.
void Voice::DestroyVoice() {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    e->DestroyVoice(m_state);
}

HResult SourceVoice::Start(std::uint32_t, std::uint32_t opSet) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    return e->Enqueue(s, nullptr, opSet, [s] { s->running = true; });
}

// Only the flag changes. Queue, cursor and resampler position are kept, so a later Start can go on
// from the same place.
HResult SourceVoice::Stop(std::uint32_t, std::uint32_t opSet) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    return e->Enqueue(s, nullptr, opSet, [s] { s->running = false; });
}

// Queues a buffer at once, with no operation set. Only the descriptor is copied: the memory behind
// audioData is read during mixing and must stay valid until the buffer ends or is flushed. Every
// check comes before the first change to the voice, so a refused buffer leaves no trace.
HResult SourceVoice::SubmitSourceBuffer(const AudioBuffer* buffer, const AudioBufferWma* wma) {
    if (!buffer || !buffer->audioData || buffer->audioBytes == 0) return kInvalidArg;
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    if (s->queue.size() >= kMaxQueuedBuffers) return kInvalidCall;
    std::vector<std::uint32_t> packetEnds;
    std::uint32_t frames = 0;
    if (s->wma) {
        // The table must name every packet the bytes hold and never step back.
        if (!wma || !wma->decodedPacketCumulativeBytes || wma->packetCount == 0 ||
            std::uint64_t(wma->packetCount) * s->format.blockAlign > buffer->audioBytes)
            return kInvalidArg;
        // Copied because the packet ends are needed for as long as the buffer plays. The order
        // matters, since the reader finds a packet by binary search.
        packetEnds.assign(wma->decodedPacketCumulativeBytes, wma->decodedPacketCumulativeBytes + wma->packetCount);
        if (!std::is_sorted(packetEnds.begin(), packetEnds.end())) return kInvalidArg;
        // The table counts decoded bytes: 16-bit stereo has 4 bytes a frame, so a last entry of
        // 16384 means 4096 frames.
        frames = packetEnds.back() / MixerWmaFrameBytes(s->format);
    } else {
        // A partial frame at the end of PCM data is dropped: 10 bytes at blockAlign 4 give 2
        // frames.
        frames = EffectiveFormatTag(s->format) == kFormatAdpcm ? MixerAdpcmFrames(s->format, buffer->audioBytes)
                                                                : buffer->audioBytes / s->format.blockAlign;
        if (frames == 0) return kInvalidArg;
    }
    MixerQueuedBuffer q{};
    q.buffer = *buffer;
    q.frames = frames;
    // A playLength of zero means up to the end. With 1000 frames and playBegin 200, length 0 gives
    // 1000 and length 300 gives 500. The sum is 64-bit because 10 plus 0xFFFFFFFF would wrap to 9
    // and pass the range check.
    const std::uint64_t playEnd =
        buffer->playLength ? std::uint64_t(buffer->playBegin) + buffer->playLength : std::uint64_t(frames);
    // Packets that decode to nothing yet still go to the decoder, in their turn.
    const bool silentPackets = s->wma && frames == 0 && buffer->playBegin == 0 && buffer->playLength == 0;
    if (!silentPackets && (buffer->playBegin >= frames || playEnd > frames)) return kInvalidArg;
    q.playEnd = static_cast<std::uint32_t>(playEnd);
    if (buffer->loopCount > 0) {
        if (buffer->loopCount > kMaxLoopCount && buffer->loopCount != kLoopInfinite) return kInvalidArg;
        // A loopLength of zero loops up to playEnd. The end is exclusive: loopBegin 100 and length
        // 100 give 200. A buffer of silent packets has playEnd 0, so a loop on it is refused.
        const std::uint64_t loopEnd =
            buffer->loopLength ? std::uint64_t(buffer->loopBegin) + buffer->loopLength : q.playEnd;
        if (buffer->loopBegin >= q.playEnd || loopEnd > q.playEnd || loopEnd <= buffer->loopBegin)
            return kInvalidArg;
        q.loopStart = buffer->loopBegin;
        q.loopEnd = static_cast<std::uint32_t>(loopEnd);
        q.loopsLeft = buffer->loopCount;
    }
    q.cursor = buffer->playBegin;
    q.packetEnds = std::move(packetEnds);
    // Taken only once the buffer is accepted, so serials have no gaps. The WMA decoder relies on
    // this: it expects the buffer after serial 7 to be 8 and then keeps its carried state.
    q.serial = s->nextSerial++;
    // The caller may have refilled memory that was played before, so a block cached under the same
    // address must not be reused.
    s->adpcmData = nullptr;
    s->queue.push_back(std::move(q));
    return kOk;
}

HResult SourceVoice::FlushSourceBuffers() {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    // The buffer being played finishes with the frames already taken from it; the
    // waiting ones are given back unread.
    while (!s->queue.empty()) {
        // OnBufferEnd is not called from here; the contexts are kept aside in queue order.
        s->flushedContexts.push_back(s->queue.front().buffer.context);
        s->queue.pop_front();
    }
    s->adpcmData = nullptr;
    // The next buffer does not follow on from what was decoded, so the decoder must not treat it
    // as a continuation.
    MixerWmaBreak(s);
    MixerResetResampler(s);
    return kOk;
}

// Accepted but does nothing; the end of a stream is marked by kEndOfStream on a buffer.
HResult SourceVoice::Discontinuity() { return kOk; }

HResult SourceVoice::ExitLoop(std::uint32_t opSet) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    return e->Enqueue(s, nullptr, opSet, [s] {
        // Applies to whichever buffer is in front when the closure runs. The cursor stays put, so
        // the current round finishes and play continues past loopEnd to playEnd.
        if (!s->queue.empty()) s->queue.front().loopsLeft = 0;
    });
}

void SourceVoice::GetState(VoiceState* state) const {
    if (!state) return;
    Lock hold(m_state->engine->lock);
    // The front buffer counts as current even before its first frame is read, and buffersQueued
    // includes it.
    state->currentBufferContext = m_state->queue.empty() ? nullptr : m_state->queue.front().buffer.context;
    state->buffersQueued = static_cast<std::uint32_t>(m_state->queue.size());
    // Counts input frames fetched, including the one the resampler reads ahead. It returns to zero
    // when a kEndOfStream buffer ends; a flush leaves it alone.
    state->samplesPlayed = m_state->samplesPlayed;
}

// A ratio of 2 consumes input twice as fast. MixerRenderSource reads the ratio once at the start
// of a pass, so a change is heard from the next pass on.
HResult SourceVoice::SetFrequencyRatio(float ratio, std::uint32_t opSet) {
    if (std::isnan(ratio)) return kInvalidArg;
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    if (s->flags & kVoiceNoPitch) return kInvalidCall;
    // Values out of range are pulled in without an error, up to the voice's own maxRatio.
    ratio = std::clamp(ratio, kMinFrequencyRatio, s->maxRatio);
    return e->Enqueue(s, nullptr, opSet, [s, ratio] { s->ratio = ratio; });
}

void SourceVoice::GetFrequencyRatio(float* ratio) const {
    if (!ratio) return;
    Lock hold(m_state->engine->lock);
    *ratio = m_state->ratio;
}

HResult SourceVoice::SetSourceSampleRate(std::uint32_t rate) {
    MixerEngine* e = m_state->engine;
    Lock hold(e->lock);
    MixerVoiceState* s = m_state;
    if (rate < 1000 || rate > 200000) return kInvalidArg;
    // Queued buffers would change speed part way, so the rate can change only while nothing is
    // queued.
    if (!s->queue.empty()) return kInvalidCall;
    // The resampler steps by inputRate while the decoders use format, so both must change
    // together.
    s->inputRate = rate;
    s->format.samplesPerSec = rate;
    s->format.avgBytesPerSec = rate * s->format.blockAlign;
    // Drops frames still held from the old rate, so the next buffer starts on a whole frame.
    MixerResetResampler(s);
    return kOk;
}

} // namespace plat::snd
