/*
 * Turns the buffers queued on a source voice into one pass of interleaved floats at the mix rate.
 * MixerRenderSource pulls input frames through SourceNextFrame, which hands starts, loop wraps and
 * buffer ends to SourceFetchFrame; both decode through SourceReadFrame. The read position, the
 * resampler's two frames and the ADPCM block cache live in MixerVoiceState, so rendering carries
 * on across passes. Nothing here takes the engine lock, and voice callbacks run in the middle of a
 * fetch, where they may change the queue.
 */
#include "platform/snd/MixerInternal.h"

#include <algorithm>
#include <cstring>

namespace plat::snd {

namespace {

// Scales by the type's negative full range, so 16-bit -32768 becomes -1.0 and 32767 stays just
// below 1.0. Eight-bit data is unsigned with silence at 128. Any width other than 8, 16 or 24 is
// read as 32-bit integers.
void SourceDecodeFrame(const WaveFormat& f, const std::uint8_t* frame, float* out) {
    const std::uint16_t tag = EffectiveFormatTag(f);
    const std::uint32_t channels = f.channels;
    if (tag == kFormatFloat) {
        std::memcpy(out, frame, channels * sizeof(float));
        return;
    }
    switch (f.bitsPerSample) {
        case 8:
            for (std::uint32_t c = 0; c < channels; ++c) out[c] = (static_cast<int>(frame[c]) - 128) / 128.0f;
            break;
        case 16:
            for (std::uint32_t c = 0; c < channels; ++c) {
                const auto v = static_cast<std::int16_t>(frame[2 * c] | (frame[2 * c + 1] << 8));
                out[c] = v / 32768.0f;
            }
            break;
        case 24:
            for (std::uint32_t c = 0; c < channels; ++c) {
                const std::uint8_t* p = frame + 3 * c;
                std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                // Extends the sign by hand: 0xFFFFFF is 16777215, and taking away 16777216 gives
                // -1.
                if (v & 0x800000) v -= 0x1000000;
                out[c] = static_cast<float>(v) / 8388608.0f;
            }
            break;
        default:
            for (std::uint32_t c = 0; c < channels; ++c) {
                const std::uint8_t* p = frame + 4 * c;
                const std::uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
                out[c] = static_cast<float>(static_cast<std::int32_t>(u)) / 2147483648.0f;
            }
            break;
    }
}

// One frame of the buffer at its cursor; ADPCM frames come from the decoded block,
// which is decoded again only when the cursor enters another block.
void SourceReadFrame(MixerVoiceState* v, const MixerQueuedBuffer& q, float* out) {
    const WaveFormat& f = v->format;
    if (v->wma) {
        MixerWmaReadFrame(v, q, out);
        return;
    }
    if (EffectiveFormatTag(f) != kFormatAdpcm) {
        SourceDecodeFrame(f, q.buffer.audioData + static_cast<std::size_t>(q.cursor) * f.blockAlign, out);
        return;
    }
    const std::uint32_t block = q.cursor / f.samplesPerBlock;
    const std::uint32_t ch = f.channels;
    // The cache is keyed by data pointer and block index. A caller may refill the same memory, so
    // submitting or flushing clears adpcmData to force a fresh decode.
    if (v->adpcmData != q.buffer.audioData || v->adpcmBlockIndex != block || v->adpcmBlock.empty()) {
        std::vector<std::int16_t>& samples = v->adpcmSamples;
        samples.resize(static_cast<std::size_t>(f.samplesPerBlock) * ch);
        const std::uint64_t at = static_cast<std::uint64_t>(block) * f.blockAlign;
        // The last block may be cut short: with blockAlign 70 and 100 bytes, block 1 starts at 70
        // and has 30 bytes left.
        const std::uint32_t bytes = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(f.blockAlign, q.buffer.audioBytes - at));
        const std::uint32_t frames = MixerAdpcmDecodeBlock(f, q.buffer.audioData + at, bytes, samples.data());
        // Zeroed first, so frames a short block does not yield play as silence.
        v->adpcmBlock.assign(static_cast<std::size_t>(f.samplesPerBlock) * ch, 0.0f);
        for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * ch; ++i) v->adpcmBlock[i] = samples[i] / 32768.0f;
        v->adpcmData = q.buffer.audioData;
        v->adpcmBlockIndex = block;
    }
    const std::size_t first = static_cast<std::size_t>(q.cursor % f.samplesPerBlock) * ch;
    for (std::uint32_t c = 0; c < ch; ++c) out[c] = v->adpcmBlock[first + c];
}

// Takes the next input frame across buffer ends and loop wraps, announcing each on
// the way; false when the queue has run dry.
bool SourceFetchFrame(MixerVoiceState* v, float* out) {
    while (!v->queue.empty()) {
        MixerQueuedBuffer& q = v->queue.front();
        if (!q.started) {
            // Set before the callback so the start is announced once. The callback may flush the
            // queue, hence the check below that q is still the front.
            q.started = true;
            if (v->callback) v->callback->OnBufferStart(q.buffer.context);
            if (v->queue.empty() || &v->queue.front() != &q) continue;
        }
        // Tested before playEnd, so a loop ending where play ends still wraps. With loopStart 100,
        // loopEnd 200 and loopsLeft 2, frames 100 to 199 are heard three times, then play runs on
        // to playEnd.
        if (q.loopsLeft > 0 && q.cursor == q.loopEnd) {
            q.cursor = q.loopStart;
            if (q.loopsLeft != kLoopInfinite) --q.loopsLeft;
            if (v->callback) v->callback->OnLoopEnd(q.buffer.context);
            continue;
        }
        if (q.cursor < q.playEnd) {
            SourceReadFrame(v, q, out);
            ++q.cursor;
            ++v->samplesPlayed;
            return true;
        }
        // Copied out because pop_front destroys q before the callbacks need them. The WMA step
        // reads q, so it too comes before the pop.
        void* context = q.buffer.context;
        const bool endOfStream = (q.buffer.flags & kEndOfStream) != 0;
        MixerWmaBufferEnded(v, q);
        v->queue.pop_front();
        if (endOfStream) v->samplesPlayed = 0;
        // A callback may queue the next buffer here; the loop reads on from it.
        if (v->callback) {
            v->callback->OnBufferEnd(context);
            if (endOfStream) v->callback->OnStreamEnd();
        }
    }
    return false;
}

// The common case inline: the next frame lies inside the buffer being played, with no
// start, loop wrap or end to announce.
inline bool SourceNextFrame(MixerVoiceState* v, float* out) {
    if (!v->queue.empty()) {
        MixerQueuedBuffer& q = v->queue.front();
        // Must refuse exactly the cases SourceFetchFrame announces; otherwise a callback would be
        // skipped or a loop overrun.
        if (q.started && q.cursor < q.playEnd && !(q.loopsLeft > 0 && q.cursor == q.loopEnd)) {
            if (v->format.channels == 1 && v->format.bitsPerSample == 16 && EffectiveFormatTag(v->format) == kFormatPcm) {
                const std::uint8_t* frame = q.buffer.audioData + static_cast<std::size_t>(q.cursor) * 2;
                *out = static_cast<std::int16_t>(frame[0] | (frame[1] << 8)) / 32768.0f;
            } else {
                SourceReadFrame(v, q, out);
            }
            ++q.cursor;
            ++v->samplesPlayed;
            return true;
        }
    }
    return SourceFetchFrame(v, out);
}

} // namespace

// Makes the next render fetch two new frames, so audio from before a flush or rate change is not
// blended into what follows.
void MixerResetResampler(MixerVoiceState* v) {
    v->primed = false;
    v->haveNext = false;
    v->fraction = 0.0;
}

// Linear interpolation between the two frames around the read position. At ratio 1
// the position never leaves whole frames, so the output is an exact copy.
bool MixerRenderSource(MixerVoiceState* v, float* out) {
    const std::uint32_t ch = v->inputChannels;
    // Input frames consumed per output frame. At half the mix rate and ratio 1 it is 0.5, giving
    // one interpolated frame between each pair; at 2.5 the loop below moves on two or three input
    // frames at a time.
    const double step = static_cast<double>(v->ratio) * v->inputRate / kMixRate;
    bool produced = false;
    std::uint32_t f = 0;
    for (; f < kPassFrames; ++f) {
        // A feeder that was a frame late is picked up again without a gap.
        if (v->primed && !v->haveNext) v->haveNext = SourceNextFrame(v, v->next.data());
        if (!v->primed) {
            if (!SourceNextFrame(v, v->previous.data())) break;
            v->haveNext = SourceNextFrame(v, v->next.data());
            v->fraction = 0.0;
            v->primed = true;
        }
        const float t = static_cast<float>(v->fraction);
        float* o = out + static_cast<std::size_t>(f) * ch;
        if (v->haveNext) {
            for (std::uint32_t c = 0; c < ch; ++c) o[c] = v->previous[c] + (v->next[c] - v->previous[c]) * t;
        } else {
            // With no next frame the last one slides towards zero: at step 0.5 a final 0.8 gives
            // 0.8, then 0.4.
            for (std::uint32_t c = 0; c < ch; ++c) o[c] = v->previous[c] - v->previous[c] * t;
        }
        produced = true;
        v->fraction += step;
        while (v->fraction >= 1.0) {
            v->fraction -= 1.0;
            if (!v->haveNext) {
                // Leaves only the inner loop. The next output frame tries to prime again, and if
                // the queue is still dry the pass ends there.
                v->primed = false;
                break;
            }
            v->previous.swap(v->next);
            v->haveNext = SourceNextFrame(v, v->next.data());
        }
    }
    // Here f is the first unwritten frame, so a pass that ran dry is padded with silence and a
    // full one clears nothing.
    std::memset(out + static_cast<std::size_t>(f) * ch, 0, static_cast<std::size_t>(kPassFrames - f) * ch * sizeof(float));
    return produced;
}

} // namespace plat::snd
