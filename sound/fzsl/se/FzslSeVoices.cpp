// The life of one voice: prepared from its layer at play, given a mixer voice and
// started by the tick, stepped through delay and fades, paused, stopped, finished.
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/se/FzslSeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzsl::impl::se {

using namespace plat::snd;

namespace {

// Bank floats can be NaN or infinite, and std::clamp lets NaN through, so they become 0 before any
// arithmetic.
float SeVoiceFinite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Reuse needs every field but the rate to agree: the tag alone would miss the ADPCM
// block geometry and the channel layout.
bool SeVoiceSameButRate(const WaveFormat& a, const WaveFormat& b) {
    // Formats of 22050 and 48000 Hz with the same layout match, while mono and stereo do not.
    WaveFormat x = a, y = b;
    x.samplesPerSec = y.samplesPerSec = 0;
    x.avgBytesPerSec = y.avgBytesPerSec = 0;
    return x.formatTag == y.formatTag && x.channels == y.channels && x.blockAlign == y.blockAlign &&
           x.bitsPerSample == y.bitsPerSample && x.cbSize == y.cbSize &&
           x.validBitsPerSample == y.validBitsPerSample && x.channelMask == y.channelMask &&
           x.subFormatTag == y.subFormatTag && x.samplesPerBlock == y.samplesPerBlock &&
           x.numCoefficients == y.numCoefficients && std::memcmp(x.coefficients, y.coefficients, sizeof x.coefficients) == 0;
}

} // namespace

// Fixes the voice's random volume, pitch, cutoff and delay once at play, so they hold for its
// whole life. The limit is read here and has to be set beforehand. No mixer voice is touched; that
// waits for CreateSourceVoice in the tick.
bool CSeEngine::PrepareVoice(SSeInstance* inst, CSeVoice* v, const std::uint8_t* layer, const SBankEntry& entry,
                             std::uint32_t startMs) {
    const SLayerRecord l = ReadLayerRecord(layer);
    const float bankVolume = SeVoiceFinite(ReadBankHeader(entry.images.header).volume);
    v->layer = layer;
    // A layer that cannot be played gets a null wave, which makes CreateSourceVoice finish the
    // voice.
    v->wave = LayerPlayable(entry.images, l) ? entry.images.data + l.dataOffset : nullptr;
    float volume = SeVoiceFinite(l.volume);
    float pitch = SeVoiceFinite(l.pitch);
    const float volumeRange = SeVoiceFinite(l.volumeRange), pitchRange = SeVoiceFinite(l.pitchRange);
    if (l.flags & kLayerOneDraw) {
        // One draw serves both ranges, so volume and pitch vary together; the other branch draws
        // for each separately.
        const float r = RandomUnit();
        if (volumeRange > 0.0f) volume += r * volumeRange;
        if (pitchRange > 0.0f) pitch += r * pitchRange;
    } else {
        // The factor is about 1/32767, so a draw of 16384 with a range of 0.5 adds about 0.25.
        if (volumeRange > 0.0f) volume += float(Random15()) * 3.051851e-5f * volumeRange;
        if (pitchRange > 0.0f) pitch += float(Random15()) * 3.051851e-5f * pitchRange;
    }
    v->volume = volume * bankVolume;
    // Note 60 leaves the pitch alone and 72 raises it one octave, a ratio of 2. The clamp keeps
    // the ratio between 0.25 and 4.
    pitch += (float(inst->note) - 60.0f) / 12.0f;
    pitch = std::clamp(pitch, -2.0f, 2.0f);
    v->pitchRatio = std::exp2(pitch);
    v->panX = SeVoiceFinite(l.panX);
    v->panY = SeVoiceFinite(l.panY);
    const bool spread = inst->is3D ? (ReadSoundRecord(SoundOf(*inst)).flags & kSoundSpread3D) != 0
                                   : (l.flags & kLayerSpread) != 0;
    v->centreWeight = spread ? 1.0f : 0.0f;
    v->sendScale = float(l.sendScale) * 0.01f;
    v->cutoff = BasePlusRange(l.cutoff, l.cutoffRange);
    const std::uint32_t d = BasePlusRange(l.delayMs, l.delayRange);
    v->ignorePan = (!inst->is3D && (l.flags & kLayerIgnorePan)) ? 1 : 0;
    v->fadeFrom = v->fadeTo = v->envelope = 1.0f;
    v->fadeDuration = 0;
    v->fadeStartPending = 1;
    v->paused = 0;
    v->startOffset = 0.0f;
    v->timeStamp = 0;
    v->context.playing.store(0, std::memory_order_release);
    // A start time inside the sound first uses up the delay. A delay of 300 with startMs 100
    // leaves 200. A delay of 100 with startMs 300 skips 200 ms of sound: a limit of 500 drops to
    // 300, one of 150 leaves the voice idle, and at 48000 Hz the offset is 9600 samples.
    if (startMs == 0 || d >= startMs) {
        v->delay = d - startMs;
    } else {
        v->delay = 0;
        const std::uint32_t skipped = startMs - d;
        if (v->limit != 0) {
            if (skipped >= v->limit) {
                v->state = kVoiceIdle;
                return true;
            }
            v->limit -= skipped;
        }
        v->startOffset = float(l.rate) * float(skipped) * 0.001f;
    }
    v->state = kVoicePrepared;
    return true;
}

void CSeEngine::DestroyOwned(CSeVoice* v) {
    if (v->owned) v->owned->DestroyVoice();
    v->owned = nullptr;
    v->submitted = false;
    // The voice core holds pointers of its own to the mixer voice, and they must not outlive it.
    v->core.ForgetVoice();
    v->core.ForgetKeptVoice();
    v->core.ForgetNewVoice();
}

void CSeEngine::CreateSourceVoice(SSeInstance* inst, CSeVoice* v, std::uint32_t opSet) {
    const SBankEntry* e = Entry(inst->slot, inst->bank);
    HResult hr = kFail;
    if (e && v->wave) {
        const SLayerRecord l = ReadLayerRecord(v->layer);
        WaveFormat f;
        std::uint32_t mask = 0;
        BuildLayerFormat(l, inst->panned3D != 0, &f, &mask);
        // An owned voice is reused only if it is the one the core keeps and its format differs at
        // most in rate; otherwise it is destroyed before a new one is made.
        const bool reuse = v->owned && v->owned == v->core.KeptVoice() && SeVoiceSameButRate(v->ownedFormat, f);
        hr = kOk;
        if (!reuse) {
            DestroyOwned(v);
            // Plain formats are kept for the next sound; the voice core keeps no
            // extensible one, which is then made anew each time.
            if (f.formatTag != kFormatExtensible) {
                hr = v->core.CreateKeptVoice(m_device, &f, kVoiceUseFilter, 4.0f, &v->context, inst->route);
                if (Succeeded(hr)) v->owned = v->core.KeptVoice();
            }
        }
        if (Succeeded(hr))
            hr = v->core.CreateOrReuseVoice(m_device, &f, mask, float(l.lfe) * 0.01f, inst->route, kVoiceUseFilter,
                                            4.0f, &v->context, opSet);
        if (Succeeded(hr) && v->core.Voice()) {
            v->owned = v->core.Voice();
            v->ownedFormat = f;
        } else if (Succeeded(hr)) {
            // Success without a mixer voice counts as failure, so the voice is finished below
            // instead of waiting in the prepared state.
            hr = kFail;
        }
    }
    if (Failed(hr)) {
        v->paused = 0;
        StopSource(v, opSet);
        FinishVoice(v);
        return;
    }
    v->core.SetSendLevel(std::clamp(inst->sendLevel * v->sendScale, 0.0f, 1.0f), opSet);
    v->core.SetLowPassCutoff(v->cutoff, opSet);
    v->state = kVoiceCreated;
}

void CSeEngine::StopSource(CSeVoice* v, std::uint32_t opSet) {
    // A resume calls Start without submitting the buffer again, so a pause relies on Stop leaving
    // the queued data in place.
    if (v->owned && v->core.Voice()) v->core.Voice()->Stop(0, opSet);
}

void CSeEngine::FinishVoice(CSeVoice* v) {
    v->state = kVoiceIdle;
    v->context.playing.store(0, std::memory_order_release);
    // Buffers are flushed only if one was submitted. The mixer voice itself stays owned, ready for
    // the next sound of a matching format.
    if (v->owned && v->core.Voice() && v->submitted) v->core.Voice()->FlushSourceBuffers();
    v->submitted = false;
}

void CSeEngine::StartVoice(SSeInstance* inst, CSeVoice* v, std::uint32_t now, std::uint32_t opSet) {
    const SLayerRecord l = ReadLayerRecord(v->layer);
    const bool loops = (l.flags & kLayerLoop) != 0;
    // The skipped time was measured at normal speed, and a higher pitch uses up samples faster:
    // 9600 samples at a ratio of 2 become 19200.
    double b = std::trunc(double(v->startOffset) * double(v->pitchRatio) * double(inst->pitchRatio));
    // Written as a negation so that NaN also lands here and ends the voice.
    if (!(b < double(l.length))) {
        if (!loops || !std::isfinite(b)) {
            v->paused = 0;
            FinishVoice(v);
            return;
        }
        // Wraps a position past the end into the loop. With length 10000, loop start 2000 and b at
        // 19200, the remainder of 17200 by 8000 is 1200, so playback begins at 3200.
        b = double(l.loopStart) + std::fmod(b - double(l.loopStart), double(l.length - l.loopStart));
    }
    // A loop of zero length makes fmod return NaN, which also becomes 0 here.
    if (!(b >= 0.0)) b = 0.0;
    AudioBuffer buffer{};
    buffer.flags = kEndOfStream;
    buffer.audioBytes = l.dataSize;
    buffer.audioData = v->wave;
    buffer.playBegin = static_cast<std::uint32_t>(b);
    if (loops) {
        buffer.loopBegin = l.loopStart;
        buffer.loopLength = l.length - l.loopStart;
        buffer.loopCount = kLoopInfinite;
    }
    SourceVoice* source = v->core.Voice();
    if (!source || Failed(source->SubmitSourceBuffer(&buffer))) {
        v->paused = 0;
        FinishVoice(v);
        return;
    }
    v->submitted = true;
    v->context.playing.store(1, std::memory_order_release);
    v->timeStamp = now;
    v->fadeStartPending = 1;
    if (inst->fadeInMs > 0) {
        v->fadeFrom = 0.0f;
        v->fadeTo = 1.0f;
        v->fadeDuration = inst->fadeInMs;
        v->envelope = 0.0f;
        // ApplyVoice ran just before with the envelope still at 1, so the level has to be zeroed
        // or the fade-in would open at full volume.
        source->SetVolume(0.0f, opSet);
    } else {
        v->envelope = 1.0f;
    }
    // The buffer is already queued; StepVoice starts the source once the delay has passed.
    if (v->delay) {
        v->state = kVoiceDelayed;
        return;
    }
    v->state = kVoicePlaying;
    // A paused voice is started by its resume.
    if (!v->paused) {
        v->fadeStart = now;
        v->fadeStartPending = 0;
        source->Start(0, opSet);
    }
}

// Advances the delay and the fade, and returns whether the envelope moved so that the caller can
// send the new volume. It may also finish the voice, so the caller has to check the state
// afterwards.
bool CSeEngine::StepVoice(CSeVoice* v, std::uint32_t now, std::uint32_t opSet) {
    if (v->state == kVoiceDelayed && now - v->timeStamp >= v->delay) {
        v->timeStamp = now;
        if (v->fadeStartPending) {
            v->fadeStart = now;
            v->fadeStartPending = 0;
        }
        v->state = kVoicePlaying;
        if (v->core.Voice()) v->core.Voice()->Start(0, opSet);
    }
    bool changed = false, ended = false;
    if (v->fadeDuration && !v->fadeStartPending) {
        const std::uint32_t p = now - v->fadeStart;
        const float before = v->envelope;
        if (p < v->fadeDuration) {
            v->envelope = v->fadeFrom + (v->fadeTo - v->fadeFrom) * float(p) / float(v->fadeDuration);
        } else {
            v->envelope = v->fadeTo;
            v->fadeDuration = 0;
            ended = true;
        }
        changed = v->envelope != before;
    }
    // A finished fade ends the voice only if it reached silence, so a completed fade-in plays on.
    // A stopping voice ends as soon as no fade time is left.
    if ((ended && v->envelope < 0.00001f) || (v->state == kVoiceStopping && v->fadeDuration == 0)) {
        StopSource(v, opSet);
        if (!v->paused) FinishVoice(v);
    }
    return changed;
}

void CSeEngine::PauseVoice(CSeVoice* v, std::uint32_t now, std::uint32_t opSet) {
    // A second pause would repeat the timeStamp subtraction below and lose the elapsed time.
    if (v->paused) return;
    v->paused = 1;
    if (v->fadeDuration && !v->fadeStartPending) {
        const std::uint32_t p = now - v->fadeStart;
        if (p >= v->fadeDuration) {
            v->envelope = v->fadeTo;
            v->fadeDuration = 0;
        } else {
            // Freezes the fade and keeps the rest for the resume. A fade from 1 to 0 over 400 ms,
            // paused after 100, continues from 0.75 with 300 ms to go.
            v->envelope = v->fadeFrom + (v->fadeTo - v->fadeFrom) * float(p) / float(v->fadeDuration);
            v->fadeFrom = v->envelope;
            v->fadeDuration -= p;
            v->fadeStartPending = 1;
        }
    }
    // From here until the resume this is elapsed time, not a clock value: started at 1000 and
    // paused at 1400, it holds 400.
    v->timeStamp = now - v->timeStamp;
    // A delayed voice has not been started, so there is nothing to stop.
    if (v->state == kVoicePlaying || v->state == kVoiceStopping) StopSource(v, opSet);
}

} // namespace fzsl::impl::se
