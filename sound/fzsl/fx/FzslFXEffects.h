/*
 * Declares the effect classes and the plain blocks of values they take in or give out. Each
 * constructor passes its registration record and block size to CFzslFXParametersBase, and each
 * Process works from that block plus the private state kept between passes. The static_asserts pin
 * the block sizes, so a field added by accident stops the build.
 */
#pragma once
// The library's effects: biquad filter, four-band equaliser, level meter, limiter and
// level detector. All process 32-bit float frames in place.
#include "sound/fzsl/fx/FzslBiquadRun.h"
#include "sound/fzsl/fx/FzslFXBase.h"

#include <cstdint>

namespace fzsl {

// Its parameter block is a single SFzslBiquadCoefficients, whose valid field at 0 turns the filter
// off.
class CFzslFXBiquadFilter final : public CFzslFXParametersBase {
public:
    explicit CFzslFXBiquadFilter(std::uint32_t cpuFeatures);
    plat::snd::HResult LockForProcess(std::uint32_t inputCount, const plat::snd::LockParameters* inputs,
                                      std::uint32_t outputCount, const plat::snd::LockParameters* outputs) override;
    void Process(std::uint32_t inputCount, const plat::snd::ProcessBuffer* inputs, std::uint32_t outputCount,
                 plat::snd::ProcessBuffer* outputs, bool enabled) override;

private:
    // Carries the filter's past samples over to the next buffer; without it each buffer would
    // start with a click.
    SFzslBiquadHistory m_history{};
};

// One coefficient record per band, applied in index order; a band with valid 0 is skipped.
struct SFzslParamEQBlock {
    SFzslBiquadCoefficients bands[4];
};
static_assert(sizeof(SFzslParamEQBlock) == 96);

class CFzslFXParamEQ final : public CFzslFXParametersBase {
public:
    explicit CFzslFXParamEQ(std::uint32_t cpuFeatures);
    void Process(std::uint32_t inputCount, const plat::snd::ProcessBuffer* inputs, std::uint32_t outputCount,
                 plat::snd::ProcessBuffer* outputs, bool enabled) override;

private:
    SFzslBiquadHistory m_history[4]{};
};

// Written by the meter itself. Entries from channelCount upwards are 0, and with more than 8
// channels both arrays are all 0.
struct SFzslLevelMeterBlock {
    float peak[8];
    float rms[8];
    std::uint32_t channelCount;
};
static_assert(sizeof(SFzslLevelMeterBlock) == 68);

class CFzslFXLevelMeter final : public CFzslFXParametersBase {
public:
    explicit CFzslFXLevelMeter(std::uint32_t cpuFeatures);
    void Process(std::uint32_t inputCount, const plat::snd::ProcessBuffer* inputs, std::uint32_t outputCount,
                 plat::snd::ProcessBuffer* outputs, bool enabled) override;

protected:
    // Reading the parameters restarts the peak hold. It only raises a flag, and Process clears the
    // held peaks itself, so m_heldPeak is touched in one place.
    void OnGetParameters() override { m_resetRequested.store(true, std::memory_order_release); }

private:
    // Number of passes the rms is averaged over.
    static constexpr std::uint32_t kHistory = 30;
    float m_heldPeak[8] = {};
    // Mean square per channel and pass, used as a ring with m_passCounter as the next slot.
    float m_power[8][kHistory] = {};
    std::uint32_t m_passCounter = 0;
    std::atomic<bool> m_resetRequested{false};
};

struct SFzslLimiterBlock {
    float keepRatio;    // 0 hard limit, 1 or more no limiting
    float thresholdDb;
    // Attack and release share one time unit, in which a pass counts as 0.02; values up to 0.02
    // act at once.
    float attack;
    float release;
    // Multiplied onto the limiter's gain after smoothing, so it can lift the result above the
    // threshold again.
    float outputGain;
};
static_assert(sizeof(SFzslLimiterBlock) == 20);

class CFzslFXSimpleLimiter final : public CFzslFXParametersBase {
public:
    // report receives the applied output value every pass.
    CFzslFXSimpleLimiter(std::uint32_t cpuFeatures, std::atomic<float>* report);
    void Process(std::uint32_t inputCount, const plat::snd::ProcessBuffer* inputs, std::uint32_t outputCount,
                 plat::snd::ProcessBuffer* outputs, bool enabled) override;

private:
    // Not owned and may be null; otherwise it must outlive the effect, because Process stores
    // through it.
    std::atomic<float>* m_report;
    // Smoothed gain before outputGain; 1 means no reduction.
    float m_gain = 1.0f;
};

struct SFzslDetectorBlock {
    float threshold;  // linear peak
    float holdTime;   // seconds
};
static_assert(sizeof(SFzslDetectorBlock) == 8);

class CFzslFXLevelDetector final : public CFzslFXParametersBase {
public:
    // report receives the peak while something is detected, else the negated peak.
    CFzslFXLevelDetector(std::uint32_t cpuFeatures, std::atomic<float>* report);
    void Process(std::uint32_t inputCount, const plat::snd::ProcessBuffer* inputs, std::uint32_t outputCount,
                 plat::snd::ProcessBuffer* outputs, bool enabled) override;

private:
    std::atomic<float>* m_report;
    // What is left of holdTime; 0 means nothing is detected.
    float m_hold = 0.0f;
};

} // namespace fzsl
