/*
 * Runs audio effects over interleaved float buffers, changing or measuring the samples in place.
 * Process copies flags and frame count to the output and then works on inputs[0]. The filters,
 * limiter and detector first fetch their settings through BeginProcessParameters, while the meter
 * fills a block from ProducerBlock and closes it with EndProcessParameters. Filter history,
 * limiter gain and detector hold time live in members between passes and go back to their start
 * values when the effect is disabled. The limiter and the detector also publish one float per pass
 * through an optional atomic.
 */
#include "sound/fzsl/fx/FzslFXEffects.h"

#include "sound/fzsl/fx/FzslFXRegistry.h"

#include <cmath>
#include <cstring>

namespace fzsl {

using namespace plat::snd;

namespace {

// A buffer whose flags are anything but kValid counts as silence, and its samples are not read.
bool EffectsBufferValid(std::uint32_t inputCount, const ProcessBuffer* inputs) {
    return inputCount >= 1 && inputs && inputs[0].buffer && inputs[0].flags == BufferFlags::kValid;
}

// Takes the largest magnitude over all samples, whichever channel they belong to. No samples give
// 0, and a NaN fails the comparison and is skipped.
float EffectsPeak(const float* samples, std::uint32_t count) {
    float peak = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float a = std::fabs(samples[i]);
        if (a > peak) peak = a;
    }
    return peak;
}

// The in-place result keeps the input's flags and frame count.
void EffectsPassThrough(std::uint32_t inputCount, const ProcessBuffer* inputs, std::uint32_t outputCount,
                        ProcessBuffer* outputs) {
    if (inputCount >= 1 && outputCount >= 1 && inputs && outputs) {
        outputs[0].flags = inputs[0].flags;
        outputs[0].validFrameCount = inputs[0].validFrameCount;
    }
}

} // namespace

CFzslFXBiquadFilter::CFzslFXBiquadFilter(std::uint32_t cpuFeatures)
    : CFzslFXParametersBase(&kFzslBiquadFilterProperties, sizeof(SFzslBiquadCoefficients), false) {
    m_cpuFeatures = cpuFeatures;
}

HResult CFzslFXBiquadFilter::LockForProcess(std::uint32_t inputCount, const LockParameters* inputs,
                                            std::uint32_t outputCount, const LockParameters* outputs) {
    const HResult hr = CFzslFXBase::LockForProcess(inputCount, inputs, outputCount, outputs);
    // Cleared whatever the base returned, so the first pass after a lock starts from silence.
    FzslClearHistory(&m_history);
    return hr;
}

void CFzslFXBiquadFilter::Process(std::uint32_t inputCount, const ProcessBuffer* inputs, std::uint32_t outputCount,
                                  ProcessBuffer* outputs, bool enabled) {
    const auto* c = static_cast<const SFzslBiquadCoefficients*>(BeginProcessParameters());
    EffectsPassThrough(inputCount, inputs, outputCount, outputs);
    const std::uint32_t channels = m_lockedFormat.channels;
    // Above the channel limit the frames stay as they came, because the work is done in place.
    if (channels > kFzslMaxFilterChannels) return;
    // A silent buffer or a bypass record restarts the filter from silence, so a
    // filter switched back on never rings with stale history.
    if (!enabled || !EffectsBufferValid(inputCount, inputs) || c->valid == 0) {
        FzslClearHistory(&m_history);
        return;
    }
    FzslRunBiquad(*c, &m_history, static_cast<float*>(inputs[0].buffer), inputs[0].validFrameCount, channels);
}

CFzslFXParamEQ::CFzslFXParamEQ(std::uint32_t cpuFeatures)
    : CFzslFXParametersBase(&kFzslParamEQProperties, sizeof(SFzslParamEQBlock), false) {
    m_cpuFeatures = cpuFeatures;
}

void CFzslFXParamEQ::Process(std::uint32_t inputCount, const ProcessBuffer* inputs, std::uint32_t outputCount,
                             ProcessBuffer* outputs, bool enabled) {
    const auto* block = static_cast<const SFzslParamEQBlock*>(BeginProcessParameters());
    EffectsPassThrough(inputCount, inputs, outputCount, outputs);
    const std::uint32_t channels = m_lockedFormat.channels;
    if (channels > kFzslMaxFilterChannels) return;
    if (!enabled || !EffectsBufferValid(inputCount, inputs)) {
        for (auto& h : m_history) FzslClearHistory(&h);
        return;
    }
    // The bands run in series on one buffer, so band 1 filters what band 0 left. Each needs its
    // own history, since the delayed samples belong to that band's input and output.
    for (int band = 0; band < 4; ++band) {
        if (block->bands[band].valid == 0) continue;
        FzslRunBiquad(block->bands[band], &m_history[band], static_cast<float*>(inputs[0].buffer),
                      inputs[0].validFrameCount, channels);
    }
}

CFzslFXLevelMeter::CFzslFXLevelMeter(std::uint32_t cpuFeatures)
    : CFzslFXParametersBase(&kFzslLevelMeterProperties, sizeof(SFzslLevelMeterBlock), true) {
    m_cpuFeatures = cpuFeatures;
}

void CFzslFXLevelMeter::Process(std::uint32_t inputCount, const ProcessBuffer* inputs, std::uint32_t outputCount,
                                ProcessBuffer* outputs, bool enabled) {
    EffectsPassThrough(inputCount, inputs, outputCount, outputs);
    // Leaves before the reset flag is taken, so a pending reset waits for the next enabled pass.
    if (!enabled) return;
    auto* block = static_cast<SFzslLevelMeterBlock*>(ProducerBlock());
    // Zeroed first, so channels that are not measured, or a channel count above 8, read as 0.
    std::memset(block, 0, sizeof *block);
    const std::uint32_t channels = m_lockedFormat.channels;
    block->channelCount = channels;
    // The exchange takes a request exactly once; a request arriving after it is kept for the next
    // pass.
    const bool reset = m_resetRequested.exchange(false, std::memory_order_acq_rel);
    if (channels <= 8) {
        const bool valid = EffectsBufferValid(inputCount, inputs) && inputs[0].validFrameCount > 0;
        // An invalid or empty buffer still counts as a pass: with 0 frames it stores power 0, so
        // the rms falls while the held peak stays.
        const std::uint32_t frames = valid ? inputs[0].validFrameCount : 0;
        const float* samples = valid ? static_cast<const float*>(inputs[0].buffer) : nullptr;
        for (std::uint32_t ch = 0; ch < channels; ++ch) {
            float sum = 0.0f, peak = 0.0f;
            for (std::uint32_t i = 0; i < frames; ++i) {
                const float x = samples[i * channels + ch];
                sum += x * x;
                const float a = std::fabs(x);
                if (a > peak) peak = a;
            }
            // The peak holds its maximum over passes until a reset, after which it starts again
            // from this pass alone.
            if (!reset && m_heldPeak[ch] > peak) peak = m_heldPeak[ch];
            m_heldPeak[ch] = peak;
            // Stores the mean square of this pass in the slot shared by all channels. The rms is
            // the root of the mean over all kHistory slots, so one pass of power 0.3 among 29
            // silent ones gives 0.3 / 30 = 0.01 and an rms of 0.1. Slots not yet written count as
            // silence, so the value climbs over the first 30 passes.
            m_power[ch][m_passCounter] = frames ? sum / static_cast<float>(frames) : 0.0f;
            float mean = 0.0f;
            for (float p : m_power[ch]) mean += p;
            mean /= static_cast<float>(kHistory);
            block->peak[ch] = peak;
            // A mean of 0.00001 or less, an rms of about 0.003, is reported as plain 0.
            block->rms[ch] = mean > 0.00001f ? std::sqrt(mean) : 0.0f;
        }
        // Advanced once after the channel loop, so that all channels write the same slot in a
        // pass.
        m_passCounter = (m_passCounter + 1) % kHistory;
    }
    EndProcessParameters();
}

CFzslFXSimpleLimiter::CFzslFXSimpleLimiter(std::uint32_t cpuFeatures, std::atomic<float>* report)
    : CFzslFXParametersBase(&kFzslSimpleLimiterProperties, sizeof(SFzslLimiterBlock), false), m_report(report) {
    m_cpuFeatures = cpuFeatures;
}

// Works out one gain per pass from the peak of the whole buffer, moves m_gain towards it, and
// scales all channels alike, which keeps their balance.
void CFzslFXSimpleLimiter::Process(std::uint32_t inputCount, const ProcessBuffer* inputs, std::uint32_t outputCount,
                                   ProcessBuffer* outputs, bool enabled) {
    const auto* p = static_cast<const SFzslLimiterBlock*>(BeginProcessParameters());
    EffectsPassThrough(inputCount, inputs, outputCount, outputs);
    if (!enabled) {
        m_gain = 1.0f;
        if (m_report) m_report->store(1.0f, std::memory_order_relaxed);
        return;
    }
    const bool valid = EffectsBufferValid(inputCount, inputs);
    const std::uint32_t count = valid ? inputs[0].validFrameCount * m_lockedFormat.channels : 0;
    float* samples = valid ? static_cast<float*>(inputs[0].buffer) : nullptr;
    float target = 1.0f;
    // With a keepRatio of 1 or more, or without samples, the target stays 1 and an earlier
    // reduction is released.
    if (valid && p->keepRatio < 1.0f) {
        const float peak = EffectsPeak(samples, count);
        // The floor of -100 dB keeps log10 away from 0.
        const float level = peak > 0.00001f ? 20.0f * std::log10(peak) : -100.0f;
        // Only the part above the threshold is reduced. With a threshold of -6 dB and a peak of
        // 1.0 (0 dB), keepRatio 0 gives 10^(-6/20), about 0.5, and keepRatio 0.5 gives 10^(-3/20),
        // about 0.71.
        if (level > p->thresholdDb) target = std::pow(10.0f, (p->thresholdDb - level) * (1.0f - p->keepRatio) / 20.0f);
    }
    const float d = target - m_gain;
    if (d < -0.001f) {
        // Each pass closes 0.02 / attack of the gap, so an attack of 0.1 closes a fifth of it. At
        // 0.02 or below the gain jumps, which also avoids overshoot and a division by 0.
        m_gain = p->attack > 0.02f ? m_gain + d * 0.02f / p->attack : target;
    } else if (d > 0.001f) {
        m_gain = p->release > 0.02f ? m_gain + d * 0.02f / p->release : target;
    } else {
        // Within 0.001 the gain snaps to the target; closing a fraction of the gap would only
        // creep towards it, and the skip for an output of exactly 1 would be missed.
        m_gain = target;
    }
    const float output = m_gain * p->outputGain;
    if (valid) {
        if (output == 0.0f) {
            std::memset(samples, 0, count * sizeof(float));
        } else if (output != 1.0f) {
            for (std::uint32_t i = 0; i < count; ++i) samples[i] *= output;
        }
    }
    if (m_report) m_report->store(output, std::memory_order_relaxed);
}

CFzslFXLevelDetector::CFzslFXLevelDetector(std::uint32_t cpuFeatures, std::atomic<float>* report)
    : CFzslFXParametersBase(&kFzslLevelDetectorProperties, sizeof(SFzslDetectorBlock), false), m_report(report) {
    m_cpuFeatures = cpuFeatures;
}

void CFzslFXLevelDetector::Process(std::uint32_t inputCount, const ProcessBuffer* inputs, std::uint32_t outputCount,
                                   ProcessBuffer* outputs, bool enabled) {
    const auto* p = static_cast<const SFzslDetectorBlock*>(BeginProcessParameters());
    EffectsPassThrough(inputCount, inputs, outputCount, outputs);
    if (!enabled) {
        m_hold = 0.0f;
        // The negative zero fits the sign convention of the report: it equals 0 but carries the
        // sign of nothing detected.
        if (m_report) m_report->store(-0.0f, std::memory_order_relaxed);
        return;
    }
    float peak = 0.0f;
    if (EffectsBufferValid(inputCount, inputs))
        peak = EffectsPeak(static_cast<const float*>(inputs[0].buffer),
                           inputs[0].validFrameCount * m_lockedFormat.channels);
    float report = peak;
    // A peak above the threshold reloads the hold. Quieter passes take 0.01 off it and still
    // report a positive peak until it runs out, so a holdTime of 0.05 bridges about four passes.
    // From then on the peak is negated.
    if (peak > p->threshold) {
        m_hold = p->holdTime;
    } else {
        m_hold -= 0.01f;
        if (m_hold <= 0.0f) {
            m_hold = 0.0f;
            report = -peak;
        }
    }
    if (m_report) m_report->store(report, std::memory_order_relaxed);
}

} // namespace fzsl
