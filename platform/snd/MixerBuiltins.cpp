/*
 * Implements the mixer's two built-in effects, a stereo-to-six-channel reverb and a level meter,
 * and converts I3DL2 reverb settings to the native ones. A factory hands out an effect with one
 * reference, and QueryInterface gives access to its parameter face. LockForProcess must come
 * before Process, since it checks or records the channel layout and clears the running state. Each
 * Process call then reads the stored parameters (reverb) or updates the levels that GetParameters
 * later returns (meter).
 */
#include "platform/TaskMemory.h"
#include "platform/snd/MixerEffects.h"
#include "platform/snd/MixerInternal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace plat::snd {

namespace {

// Decibels to linear amplitude: 20 dB gives 10, -100 dB gives 0.00001.
float BuiltinDb(float db) { return std::pow(10.0f, db / 20.0f); }

// Shared plumbing of the two built-ins: reference count, format checks, a parameter
// face. Both are made on the heap and delete themselves on their last release.
class BuiltinEffect : public IAudioEffect, public IAudioEffectParameters {
public:
    explicit BuiltinEffect(const RegistrationProperties& props) : m_props(props) {}
    // Virtual because Release deletes through this class, while the derived effect has to be
    // destroyed.
    virtual ~BuiltinEffect() = default;

    // The two faces are separate base subobjects with different addresses, so each pointer handed
    // out is cast to the face asked for. Every success adds a reference the caller must release;
    // an unknown id yields null and adds none.
    HResult QueryInterface(InterfaceId id, void** out) override {
        if (!out) return kInvalidArg;
        if (id == InterfaceId::kEffectParameters) {
            AddRef();
            *out = static_cast<IAudioEffectParameters*>(this);
            return kOk;
        }
        if (id == InterfaceId::kEffect || id == InterfaceId::kUnknown) {
            AddRef();
            *out = static_cast<IAudioEffect*>(this);
            return kOk;
        }
        *out = nullptr;
        return kNoInterface;
    }
    std::uint32_t AddRef() override { return m_refs.fetch_add(1) + 1; }
    std::uint32_t Release() override {
        // The count is kept in a local because no member may be touched after the delete.
        const std::uint32_t left = m_refs.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }
    // The caller gets its own allocation, so it may outlive the effect. If memory runs out, the
    // caller's pointer is left as it was.
    HResult GetRegistrationProperties(RegistrationProperties** out) override {
        if (!out) return kInvalidArg;
        auto* copy = static_cast<RegistrationProperties*>(TaskMemAlloc(sizeof(RegistrationProperties)));
        if (!copy) return kOutOfMemory;
        *copy = m_props;
        *out = copy;
        return kOk;
    }
    // Judges the sample type alone and never suggests a substitute, so the out pointer becomes
    // null even on refusal. Channel counts are dealt with in LockForProcess.
    HResult IsInputFormatSupported(const WaveFormat*, const WaveFormat* requested, WaveFormat** out) override {
        if (out) *out = nullptr;
        return requested && EffectiveFormatTag(*requested) == kFormatFloat ? kOk : kFormatUnsupported;
    }
    HResult IsOutputFormatSupported(const WaveFormat*, const WaveFormat* requested, WaveFormat** out) override {
        return IsInputFormatSupported(nullptr, requested, out);
    }
    HResult Initialize(const void*, std::uint32_t) override { return kOk; }
    void Reset() override {}
    void UnlockForProcess() override {}
    std::uint32_t CalcInputFrames(std::uint32_t n) override { return n; }
    std::uint32_t CalcOutputFrames(std::uint32_t n) override { return n; }

private:
    RegistrationProperties m_props;
    // Starts at 1: the creator already holds a reference and must not add one for itself.
    std::atomic<std::uint32_t> m_refs{1};
};

constexpr RegistrationProperties kBuiltinReverbProps = {
    {0x6A93130E, 0x1D53, 0x41D1, {0xA9, 0xCF, 0xE7, 0x58, 0x80, 0x0B, 0xB1, 0x79}}, "Reverb", "", 1, 0, 0x3, 1, 1, 1, 1};
// 0x3F sets all six registration flags, in-place required among them. That fits a meter which
// reads samples and never writes them.
constexpr RegistrationProperties kBuiltinMeterProps = {
    {0xC0C56F46, 0x29B1, 0x44E9, {0x99, 0x39, 0xA3, 0x2C, 0xE8, 0x68, 0x67, 0xDB}}, "VolumeMeter", "", 1, 0, 0x3F, 1, 1, 1, 1};

// Our own room: reflections per side from a tapped delay, a late tail of four
// feedback combs and two all-passes, rear channels taken later from the tail.
// Everything is sample-exact and free of randomness, so a mix is reproducible.
class BuiltinReverb final : public BuiltinEffect {
public:
    // Defaults until SetParameters is called: fully wet, 5 ms delays, a one-second decay and the
    // largest room.
    BuiltinReverb() : BuiltinEffect(kBuiltinReverbProps) {
        ReverbParameters p{};
        p.wetDryMix = 100;
        p.reflectionsDelay = 5;
        p.reverbDelay = 5;
        p.rearDelay = 5;
        p.positionLeft = p.positionRight = 6;
        p.positionMatrixLeft = p.positionMatrixRight = 27;
        p.earlyDiffusion = p.lateDiffusion = 8;
        p.lowEQGain = 8;
        p.lowEQCutoff = 4;
        p.highEQGain = 8;
        p.highEQCutoff = 4;
        p.roomFilterFreq = 5000;
        p.roomFilterMain = 0;
        p.roomFilterHF = 0;
        p.reflectionsGain = 0;
        p.reverbGain = 0;
        p.decayTime = 1;
        p.density = 100;
        p.roomSize = 100;
        m_params = p;
    }

    // The channel layout is fixed because Process steps through the buffers two floats in and six
    // out per frame. Clearing here makes every lock start from silence, with no tail left from
    // earlier audio.
    HResult LockForProcess(std::uint32_t inCount, const LockParameters* in, std::uint32_t outCount,
                           const LockParameters* out) override {
        if (inCount != 1 || outCount != 1 || !in || !out || in[0].format->channels != 2 || out[0].format->channels != 6)
            return kFormatUnsupported;
        Clear();
        return kOk;
    }

    // A block of any other size is ignored and the old settings stay. Values are stored raw;
    // Process limits the ones it uses on every call, so GetParameters returns exactly what was
    // set.
    void SetParameters(const void* data, std::uint32_t bytes) override {
        if (!data || bytes != sizeof(ReverbParameters)) return;
        std::memcpy(&m_params, data, sizeof m_params);
    }
    void GetParameters(void* data, std::uint32_t bytes) override {
        if (data && bytes == sizeof(ReverbParameters)) std::memcpy(data, &m_params, sizeof m_params);
    }

    // Signal path: room filter, pre-delay lines, then reflections taken directly and a tail
    // through four parallel combs and one all-pass per side. Silent input is run as zeros, not
    // skipped, so the tail keeps ringing after the source stops.
    void Process(std::uint32_t, const ProcessBuffer* in, std::uint32_t, ProcessBuffer* out, bool enabled) override {
        const float* x = static_cast<const float*>(in[0].buffer);
        float* y = static_cast<float*>(out[0].buffer);
        // A count of zero, as a silent buffer may carry, stands for a full pass.
        const std::uint32_t frames = in[0].validFrameCount ? in[0].validFrameCount : kPassFrames;
        const bool valid = in[0].flags == BufferFlags::kValid;
        out[0].validFrameCount = frames;
        if (!enabled) {
            // Bypassed: the pair passes to the front speakers.
            for (std::uint32_t f = 0; f < frames; ++f) {
                y[f * 6 + 0] = valid ? x[f * 2] : 0.0f;
                y[f * 6 + 1] = valid ? x[f * 2 + 1] : 0.0f;
                for (int c = 2; c < 6; ++c) y[f * 6 + c] = 0.0f;
            }
            out[0].flags = in[0].flags;
            return;
        }
        const ReverbParameters& p = m_params;
        const float wet = std::clamp(p.wetDryMix, 0.0f, 100.0f) / 100.0f;
        const float roomGain = BuiltinDb(std::clamp(p.roomFilterMain, -100.0f, 0.0f));
        const float roomHF = BuiltinDb(std::clamp(p.roomFilterHF, -100.0f, 0.0f));
        // One-pole low-pass coefficient for the cutoff at 48 kHz; 5000 Hz gives about 0.48.
        const float lpCoeff = 1.0f - std::exp(-2.0f * 3.1415927f * std::clamp(p.roomFilterFreq, 20.0f, 20000.0f) / 48000.0f);
        const float earlyGain = BuiltinDb(std::clamp(p.reflectionsGain, -100.0f, 20.0f));
        const float lateGain = BuiltinDb(std::clamp(p.reverbGain, -100.0f, 20.0f)) * 0.25f;
        // Delays are in milliseconds, 48 frames each. The limits keep taps inside their lines: at
        // most (300 + 85) * 48 = 18480 of 19200 for the tail, and 240 of 288 for the rear.
        const std::uint32_t earlyTap = std::min<std::uint32_t>(p.reflectionsDelay, 300) * 48;
        const std::uint32_t lateTap = earlyTap + std::min<std::uint32_t>(p.reverbDelay, 85) * 48;
        const std::uint32_t rearTap = std::min<std::uint32_t>(p.rearDelay, 5) * 48;
        const float size = std::clamp(p.roomSize, 1.0f, 100.0f) / 100.0f;
        const float decay = std::max(p.decayTime, 0.1f);
        const float diffusion = std::min<std::uint32_t>(p.lateDiffusion, 15) / 15.0f * 0.7f;
        std::uint32_t combLength[4];
        float feedback[4];
        for (int i = 0; i < 4; ++i) {
            // Room size scales the delays from about a quarter to full length: the first comb runs
            // 1116 frames at size 100 and 287 at size 1. No base exceeds kCombMax.
            combLength[i] = std::max<std::uint32_t>(16, static_cast<std::uint32_t>(kCombBase[i] * (0.25f + 0.75f * size)));
            // Chosen so that the loop falls 60 dB in decay seconds. A 1116-frame comb with a
            // one-second decay repeats about 43 times a second, at a gain of about 0.85 each time.
            feedback[i] = std::pow(10.0f, -3.0f * (combLength[i] / 48000.0f) / decay);
        }
        for (std::uint32_t f = 0; f < frames; ++f) {
            float l = valid ? x[f * 2] : 0.0f, r = valid ? x[f * 2 + 1] : 0.0f;
            // Room filter: the low band at full level, the high band scaled.
            m_lpL += lpCoeff * (l - m_lpL);
            m_lpR += lpCoeff * (r - m_lpR);
            // At 0 dB roomHF is 1, the two bands add up to the input again, and the filter has no
            // effect.
            const float inL = (m_lpL + (l - m_lpL) * roomHF) * roomGain;
            const float inR = (m_lpR + (r - m_lpR) * roomHF) * roomGain;
            // Written before the taps are read, so a delay of 0 returns the current sample. The
            // tail is fed from the mono sum, the reflections from their own side.
            m_pre[m_prePos] = 0.5f * (inL + inR);
            m_preL[m_prePos] = inL;
            m_preR[m_prePos] = inR;
            // Adding the length before subtracting keeps the unsigned index from wrapping below
            // zero.
            const float earlyL = m_preL[(m_prePos + kPreLength - earlyTap) % kPreLength] * earlyGain;
            const float earlyR = m_preR[(m_prePos + kPreLength - earlyTap) % kPreLength] * earlyGain;
            const float lateIn = m_pre[(m_prePos + kPreLength - lateTap) % kPreLength];
            m_prePos = (m_prePos + 1) % kPreLength;
            float tail[4];
            for (int i = 0; i < 4; ++i) {
                std::uint32_t& pos = m_combPos[i];
                // A smaller room size can shorten the comb between passes and leave the position
                // beyond its new end; it then restarts at 0.
                if (pos >= combLength[i]) pos = 0;
                // Read before it is overwritten, so the sample coming out is exactly one comb
                // length old.
                const float out = m_comb[i][pos];
                m_comb[i][pos] = lateIn + out * feedback[i];
                pos = (pos + 1) % combLength[i];
                tail[i] = out;
            }
            // Combs 0 and 2 feed the left side, 1 and 3 the right. Their different lengths make
            // the two sides differ although the input is mono.
            float a = (tail[0] + tail[2]) * lateGain, b = (tail[1] + tail[3]) * lateGain;
            a = AllPass(0, a, diffusion);
            b = AllPass(1, b, diffusion);
            m_rear[m_rearPos] = 0.5f * (a + b);
            const float rear = m_rear[(m_rearPos + kRearLength - rearTap) % kRearLength];
            m_rearPos = (m_rearPos + 1) % kRearLength;
            // The dry share uses the unfiltered input, so the room filter colours the wet part
            // alone.
            y[f * 6 + 0] = l * (1.0f - wet) + wet * (earlyL + a);
            y[f * 6 + 1] = r * (1.0f - wet) + wet * (earlyR + b);
            // Channel 2 carries the average of both sides' reflections and no tail; channel 3
            // stays silent.
            y[f * 6 + 2] = wet * 0.5f * (earlyL + earlyR);
            y[f * 6 + 3] = 0.0f;
            y[f * 6 + 4] = wet * (rear + 0.5f * a);
            y[f * 6 + 5] = wet * (rear + 0.5f * b);
        }
        // Marked valid even for silent input, because the delay lines may still be sounding.
        out[0].flags = BufferFlags::kValid;
    }

private:
    // 400 ms, longer than the largest tail tap of 385 ms; raise it along with the delay limits in
    // Process. The rear line likewise holds 6 ms for a 5 ms tap.
    static constexpr std::uint32_t kPreLength = 48 * 400;
    static constexpr std::uint32_t kRearLength = 48 * 6;
    static constexpr std::uint32_t kCombMax = 1600;
    static constexpr std::uint32_t kAllPassLength[2] = {225, 341};
    static constexpr float kCombBase[4] = {1116, 1188, 1277, 1356};

    // Smears the signal in time while leaving the level of every frequency unchanged. g must stay
    // below 1 or the loop grows; Process passes at most 0.7. With g at 0 it is a plain delay.
    float AllPass(int i, float v, float g) {
        float* line = m_allPass[i];
        std::uint32_t& pos = m_allPassPos[i];
        const float delayed = line[pos];
        const float out = -g * v + delayed;
        line[pos] = v + g * out;
        pos = (pos + 1) % kAllPassLength[i];
        return out;
    }

    // Contents, positions and filter memory are reset together; the parameters are kept.
    void Clear() {
        std::memset(m_pre, 0, sizeof m_pre);
        std::memset(m_preL, 0, sizeof m_preL);
        std::memset(m_preR, 0, sizeof m_preR);
        std::memset(m_comb, 0, sizeof m_comb);
        std::memset(m_allPass, 0, sizeof m_allPass);
        std::memset(m_rear, 0, sizeof m_rear);
        m_prePos = m_rearPos = 0;
        m_combPos[0] = m_combPos[1] = m_combPos[2] = m_combPos[3] = 0;
        m_allPassPos[0] = m_allPassPos[1] = 0;
        m_lpL = m_lpR = 0.0f;
    }

    ReverbParameters m_params;
    // These three lines share m_prePos. They take 230,400 bytes, which makes the object too large
    // to put on a stack casually.
    float m_pre[kPreLength] = {}, m_preL[kPreLength] = {}, m_preR[kPreLength] = {};
    float m_comb[4][kCombMax] = {};
    // Both rows have the longer length; row 0 uses its first 225 entries.
    float m_allPass[2][341] = {};
    float m_rear[kRearLength] = {};
    std::uint32_t m_prePos = 0, m_rearPos = 0, m_combPos[4] = {}, m_allPassPos[2] = {};
    float m_lpL = 0.0f, m_lpR = 0.0f;
};

class BuiltinVolumeMeter final : public BuiltinEffect {
public:
    BuiltinVolumeMeter() : BuiltinEffect(kBuiltinMeterProps) {}

    // Until this has run the channel count is 0, so Process measures nothing and GetParameters
    // fills nothing in. The cap keeps channel indexes inside the level arrays.
    HResult LockForProcess(std::uint32_t inCount, const LockParameters* in, std::uint32_t, const LockParameters*) override {
        if (inCount != 1 || !in || !in[0].format) return kInvalidArg;
        m_channels = std::min<std::uint32_t>(in[0].format->channels, kMaxVoiceChannels);
        std::fill(std::begin(m_peak), std::end(m_peak), 0.0f);
        std::fill(std::begin(m_rms), std::end(m_rms), 0.0f);
        return kOk;
    }

    void SetParameters(const void*, std::uint32_t) override {}
    // The block is both input and output: the caller fills in channelCount and the array pointers,
    // and either pointer may be null. Reading restarts the peak hold: after passes peaking at 0.2,
    // 0.9 and 0.4 it returns 0.9, and the next hold starts from 0.
    void GetParameters(void* data, std::uint32_t bytes) override {
        if (!data || bytes < kVolumeMeterLevelsBytes) return;
        auto* levels = static_cast<VolumeMeterLevels*>(data);
        const std::uint32_t n = std::min(levels->channelCount, m_channels);
        for (std::uint32_t c = 0; c < n; ++c) {
            if (levels->peakLevels) levels->peakLevels[c] = m_peak[c];
            if (levels->rmsLevels) levels->rmsLevels[c] = m_rms[c];
            m_peak[c] = 0.0f;
        }
    }

    // Peaks build up across passes until read, while the RMS covers the latest pass alone. Samples
    // 0.6 and -0.8 give a peak of 0.8 and an RMS of sqrt(1.0 / 2), about 0.71. When disabled, both
    // keep their last values.
    void Process(std::uint32_t, const ProcessBuffer* in, std::uint32_t, ProcessBuffer* out, bool enabled) override {
        out[0].flags = in[0].flags;
        out[0].validFrameCount = in[0].validFrameCount;
        if (!enabled) return;
        const bool valid = in[0].flags == BufferFlags::kValid;
        const auto* x = static_cast<const float*>(in[0].buffer);
        // A silent buffer's samples are not read: its RMS becomes 0 and the held peak stays.
        const std::uint32_t frames = valid ? in[0].validFrameCount : 0;
        for (std::uint32_t c = 0; c < m_channels; ++c) {
            float sum = 0.0f;
            for (std::uint32_t f = 0; f < frames; ++f) {
                const float v = x[f * m_channels + c];
                sum += v * v;
                m_peak[c] = std::max(m_peak[c], std::fabs(v));
            }
            m_rms[c] = frames ? std::sqrt(sum / static_cast<float>(frames)) : 0.0f;
        }
    }

private:
    std::uint32_t m_channels = 0;
    float m_peak[kMaxVoiceChannels] = {};
    float m_rms[kMaxVoiceChannels] = {};
};

// Not-a-number becomes 0, so the cast is always defined.
float BuiltinClampFinite(float v, float hi) { return v > hi ? hi : (v >= 0.0f ? v : 0.0f); }
// Rounds to nearest, so 84.7 becomes 85. hi must not exceed 255, or the result would not fit a
// byte.
std::uint8_t BuiltinClampByte(float v, float hi) { return static_cast<std::uint8_t>(BuiltinClampFinite(v, hi) + 0.5f); }

} // namespace

// Every field is limited to the native range, and the result is built in a local, so out is
// written complete or, when either pointer is null, not at all.
void ReverbConvertI3DL2ToNative(const I3DL2Parameters* in, ReverbParameters* out) {
    if (!in || !out) return;
    ReverbParameters p{};
    p.wetDryMix = std::clamp(in->wetDryMix, 0.0f, 100.0f);
    // I3DL2 levels are in hundredths of a decibel: -1000 becomes -10 dB.
    p.roomFilterMain = std::clamp(in->room / 100.0f, -100.0f, 0.0f);
    p.roomFilterHF = std::clamp(in->roomHF / 100.0f, -100.0f, 0.0f);
    p.reflectionsGain = std::clamp(in->reflections / 100.0f, -100.0f, 20.0f);
    p.reverbGain = std::clamp(in->reverb / 100.0f, -100.0f, 20.0f);
    // Seconds to whole milliseconds, rounded: 0.007 becomes 7.
    p.reflectionsDelay = static_cast<std::uint32_t>(BuiltinClampFinite(in->reflectionsDelay * 1000.0f, 300.0f) + 0.5f);
    p.reverbDelay = BuiltinClampByte(in->reverbDelay * 1000.0f, 85.0f);
    p.roomFilterFreq = std::clamp(in->hfReference, 20.0f, 20000.0f);
    p.decayTime = std::max(in->decayTime, 0.1f);
    p.density = std::clamp(in->density, 0.0f, 100.0f);
    // Percent to the 0..15 scale: 50 gives 7.5, which rounds to 8.
    p.earlyDiffusion = p.lateDiffusion = BuiltinClampByte(in->diffusion * 15.0f / 100.0f, 15.0f);
    // A ratio below 1 means highs die faster, so the gain drops from 8: a ratio of 0.5 gives 4.
    // Ratios of 1 and above all give 8.
    p.highEQGain = in->decayHFRatio < 1.0f ? BuiltinClampByte(8.0f - 8.0f * (1.0f - in->decayHFRatio), 8.0f) : 8;
    // One step per 1000 Hz above 1000: 5000 Hz gives 4, and anything below 1000 Hz gives 0.
    p.highEQCutoff = BuiltinClampByte((in->hfReference - 1000.0f) / 1000.0f, 14.0f);
    // I3DL2 has no counterpart for the fields from here on; they get the same values as the
    // reverb's constructor.
    p.rearDelay = 5;
    p.positionLeft = p.positionRight = 6;
    p.positionMatrixLeft = p.positionMatrixRight = 27;
    p.lowEQGain = 8;
    p.lowEQCutoff = 4;
    p.roomSize = 100;
    *out = p;
}

// The non-throwing new turns a failed allocation into null, reported as kOutOfMemory. On success
// the caller owns the first reference and gives it up with Release.
HResult CreateReverb(IAudioEffect** effect) {
    if (!effect) return kInvalidArg;
    *effect = new (std::nothrow) BuiltinReverb;
    return *effect ? kOk : kOutOfMemory;
}

HResult CreateVolumeMeter(IAudioEffect** effect) {
    if (!effect) return kInvalidArg;
    *effect = new (std::nothrow) BuiltinVolumeMeter;
    return *effect ? kOk : kOutOfMemory;
}

} // namespace plat::snd
