/*
 * Runs the audio effects on small hand-made buffers and compares samples, reports and read-back
 * blocks with values worked out from each effect's law. EffectsHolder builds an effect in its own
 * storage, locks it with one float format for both sides, feeds it passes, then unlocks and
 * releases it. Parameters go in through SetParameters before the pass that should use them, and
 * results come back in the buffer, through GetParameters, or through an atomic the effect was
 * given. A pass of 480 frames at 48 kHz lasts 10 ms, which the time-based expectations rely on.
 */
#include "platform/TaskMemory.h"
#include "sound/fzsl/fx/FzslFXEffects.h"
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

using namespace fzsl;
using namespace plat::snd;

// Effects are built in caller storage and end with their last release.
template <typename T>
struct EffectsHolder {
    // The effect lives inside the holder, so the storage must have T's alignment and outlive the
    // last release. Nothing here calls delete or the destructor; Release in the holder's
    // destructor ends the object.
    alignas(T) unsigned char storage[sizeof(T)];
    T* effect;
    template <typename... A>
    explicit EffectsHolder(std::uint16_t channels, A... args) {
        effect = new (storage) T(args...);
        const WaveFormat format = MakeFloatFormat(channels, 48000);
        // Input and output share one description, matching Pass, which hands the effect a single
        // buffer for both sides.
        const LockParameters lock{&format, 480};
        EXPECT_EQ(effect->LockForProcess(1, &lock, 1, &lock), kOk);
    }
    ~EffectsHolder() {
        // Unlocking has to come first, because the release may end the object and leave nothing to
        // call.
        effect->UnlockForProcess();
        effect->Release();
    }
    void Pass(std::vector<float>& samples, std::uint16_t channels, bool enabled = true, bool valid = true) {
        // The same buffer serves as input and output, so the pass overwrites the caller's samples.
        // The frame count is samples divided by channels: 960 interleaved stereo samples make 480
        // frames. The vector must therefore hold whole frames, and channels must not be 0.
        ProcessBuffer buffer{samples.data(), valid ? BufferFlags::kValid : BufferFlags::kSilent,
                             static_cast<std::uint32_t>(samples.size() / channels)};
        effect->Process(1, &buffer, 1, &buffer, enabled);
    }
};

// A start index continues an earlier block: start 480 yields exactly the values that a 960-frame
// sine holds from index 480 on, so split and whole runs can be compared for equality.
std::vector<float> EffectsSine(double hz, std::size_t frames, std::size_t start = 0) {
    std::vector<float> v(frames);
    for (std::size_t i = 0; i < frames; ++i)
        v[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * double(start + i) / 48000.0));
    return v;
}

// Takes the largest magnitude, so a negative swing counts like a positive one. An empty vector
// gives 0.
float EffectsPeakOf(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

TEST(FzslBiquadFilter, FiltersAcrossPassesAndRestartsFromSilenceAfterBypass) {
    SFzslBiquadCoefficients lowPass{};
    // A Q of 1 / sqrt(2) puts the gain at the cut-off at sqrt(0.5), the value the settled sine is
    // checked against below.
    ASSERT_TRUE(FzslDesignFilter(SFzslFilterParams{1, 1000, 0.70710677f, 0}, &lowPass));

    // Two passes of 480 give the same samples as one of 960: history runs on.
    EffectsHolder<CFzslFXBiquadFilter> whole(1, 0u), split(1, 0u);
    whole.effect->SetParameters(&lowPass, sizeof lowPass);
    split.effect->SetParameters(&lowPass, sizeof lowPass);
    std::vector<float> all = EffectsSine(1000, 960), first = EffectsSine(1000, 480), second = EffectsSine(1000, 480, 480);
    whole.Pass(all, 1);
    split.Pass(first, 1);
    split.Pass(second, 1);
    // Only the second half is compared, since it depends on the history carried over from the
    // first pass. The match must be exact because both filters do the same arithmetic on the same
    // input.
    for (std::size_t i = 0; i < 480; ++i) ASSERT_EQ(all[480 + i], second[i]) << i;
    // Settled amplitude at the cut-off is -3 dB.
    EXPECT_NEAR(EffectsPeakOf(second), std::sqrt(0.5f), 0.01f);

    // A bypass record passes audio untouched and forgets the history, so the next
    // valid pass equals a fresh filter's first pass.
    const SFzslBiquadCoefficients bypass = FzslBypassCoefficients();
    split.effect->SetParameters(&bypass, sizeof bypass);
    std::vector<float> untouched = EffectsSine(1000, 480);
    split.Pass(untouched, 1);
    EXPECT_EQ(untouched, EffectsSine(1000, 480));
    split.effect->SetParameters(&lowPass, sizeof lowPass);
    std::vector<float> again = EffectsSine(1000, 480);
    split.Pass(again, 1);
    // Pass filtered the buffer in place, so the start of all is what a new filter made of this
    // same sine.
    EXPECT_EQ(again, std::vector<float>(all.begin(), all.begin() + 480));

    // A block of the wrong size is ignored.
    split.effect->SetParameters(&bypass, sizeof bypass - 1);
    SFzslBiquadCoefficients readBack{};
    split.effect->GetParameters(&readBack, sizeof readBack);
    // readBack starts zeroed, so the 1 has to come from a block that GetParameters wrote, here the
    // low pass that is still set.
    EXPECT_EQ(readBack.valid, 1u);
}

TEST(FzslBiquadFilter, MoreThanTwelveChannelsPassUnchanged) {
    // With only b0 set the filter is a plain gain of 0.5 without memory, so an input of 1.0 must
    // read 0.5 from the first frame if the filter ran at all.
    SFzslBiquadCoefficients half = FzslRawCoefficients(0.5f, 0, 0, 0, 0);
    EffectsHolder<CFzslFXBiquadFilter> wide(13, 0u), twelve(12, 0u);
    wide.effect->SetParameters(&half, sizeof half);
    twelve.effect->SetParameters(&half, sizeof half);
    std::vector<float> a(13 * 4, 1.0f), b(12 * 4, 1.0f);
    wide.Pass(a, 13);
    twelve.Pass(b, 12);
    // Together the two checks pin the limit from both sides: twelve channels are halved, thirteen
    // come back as they went in.
    EXPECT_EQ(a, std::vector<float>(13 * 4, 1.0f));
    EXPECT_EQ(b, std::vector<float>(12 * 4, 0.5f));
}

TEST(FzslParamEQ, ValidBandsRunInSeries) {
    SFzslParamEQBlock block{};
    // Type 8 has its full linear gain of 2 at the centre, which is where the test sine sits. Two
    // such bands in series make 4, so an input peak of 0.1 comes out as 0.4.
    ASSERT_TRUE(FzslDesignFilter(SFzslFilterParams{8, 1000, 1.0f, 2.0f}, &block.bands[0]));
    block.bands[2] = block.bands[0];
    block.bands[1] = FzslRawCoefficients(100.0f, 0, 0, 0, 0);
    // FzslRawCoefficients marks its record valid, so the flag must be cleared by hand. Were this
    // band run, its gain of 100 would swamp the expected 0.4.
    block.bands[1].valid = 0;  // skipped
    EffectsHolder<CFzslFXParamEQ> eq(1, 0u);
    eq.effect->SetParameters(&block, sizeof block);
    std::vector<float> s;
    // Twenty passes of 10 ms let the start-up transient die away; s keeps the last pass alone, and
    // that is the one measured.
    for (int pass = 0; pass < 20; ++pass) {
        s = EffectsSine(1000, 480, 480 * pass);
        for (float& x : s) x *= 0.1f;
        eq.Pass(s, 1);
    }
    EXPECT_NEAR(EffectsPeakOf(s), 0.4f, 0.01f);
}

TEST(FzslLevelMeter, ReportsPeaksRmsAndResetsOnRead) {
    EffectsHolder<CFzslFXLevelMeter> meter(2, 0u);
    std::vector<float> loud(2 * 480), quiet(2 * 480, 0.25f);
    for (std::size_t i = 0; i < loud.size(); i += 2) {
        // Opposite signs on the two channels show that the peak is a magnitude: -0.5 must be
        // reported as 0.5.
        loud[i] = 0.5f;
        loud[i + 1] = -0.5f;
    }
    meter.Pass(loud, 2);
    SFzslLevelMeterBlock a{}, b{};
    meter.effect->GetParameters(&a, sizeof a);
    EXPECT_EQ(a.channelCount, 2u);
    EXPECT_FLOAT_EQ(a.peak[0], 0.5f);
    EXPECT_FLOAT_EQ(a.peak[1], 0.5f);
    // Entries past the channel count stay 0.
    EXPECT_EQ(a.peak[2], 0.0f);
    EXPECT_NEAR(a.rms[0], std::sqrt(0.25 / 30), 1e-6);  // one pass of power 0.25 in a 30-pass window
    // Read again within the same pass: the same block.
    meter.effect->GetParameters(&b, sizeof b);
    // memcmp covers the whole block, including any padding, which is why a and b both start
    // zeroed. It also shows that the reset asked for by the first read waits for the next pass.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // The read asked for a reset: the quieter pass reports its own peak.
    meter.Pass(quiet, 2);
    meter.effect->GetParameters(&a, sizeof a);
    EXPECT_FLOAT_EQ(a.peak[0], 0.25f);
    // Without a read in between, peaks hold.
    meter.Pass(loud, 2);
    meter.Pass(quiet, 2);
    meter.effect->GetParameters(&a, sizeof a);
    // The read just before these two passes asked for a reset, so the loud pass starts a new peak
    // of 0.5 and the quiet one at 0.25 does not lower it.
    EXPECT_FLOAT_EQ(a.peak[0], 0.5f);

    EffectsHolder<CFzslFXLevelMeter> wide(10, 0u);
    std::vector<float> tenChannels(10 * 480, 0.9f);
    wide.Pass(tenChannels, 10);
    wide.effect->GetParameters(&a, sizeof a);
    EXPECT_EQ(a.channelCount, 10u);
    // Above eight channels the count is still reported but the levels are 0. The block a still
    // held peaks from the stereo meter, so the zeros must have been written by this read. Peak and
    // RMS are never negative, so a sum of 0 means both are 0.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.peak[i] + a.rms[i], 0.0f);
}

// One table for the two report-writing effects: each row feeds one pass.
TEST(FzslReportingEffects, LimiterAndDetectorFollowTheirLaws) {
    // The limiter takes all five parameters and reports the gain it applied; the detector takes
    // the first two and reports the level, negative when it is not detecting. With limit -6 dB and
    // attack 0.2, one pass moves the gain a tenth of the way from 1 to 0.501, giving 0.950, while
    // attack 0.02 goes all the way to 0.501.
    struct Row {
        const char* what;
        bool limiter;
        float p0, p1, p2, p3, p4;  // the parameter block
        bool enabled;
        float inputLevel;   // 0 = silent buffer
        float expectReport;
        float expectSample;  // first sample after the pass
    };
    const float minus6 = std::pow(10.0f, -6.0f / 20.0f);
    const Row rows[] = {
        {"limiter hard -6 dB attack 0.2", true, 0, -6, 0.2f, 0.2f, 1, true, 1.0f, 1 + (minus6 - 1) * 0.1f,
         1 + (minus6 - 1) * 0.1f},
        {"limiter no limiting at k 1", true, 1, -6, 0.2f, 0.2f, 1, true, 1.0f, 1.0f, 1.0f},
        {"limiter output gain 0", true, 1, 0, 0, 0, 0, true, 0.7f, 0.0f, 0.0f},
        {"limiter disabled", true, 0, -40, 0, 0, 0.5f, false, 0.7f, 1.0f, 0.7f},
        {"limiter attack at or below 0.02 jumps", true, 0, -6, 0.02f, 0, 1, true, 1.0f, minus6, minus6},
        {"detector above threshold", false, 0.5f, 0, 0, 0, 0, true, 0.8f, 0.8f, 0.8f},
        {"detector below, hold 0", false, 0.5f, 0, 0, 0, 0, true, 0.2f, -0.2f, 0.2f},
        {"detector silent buffer", false, 0.5f, 0, 0, 0, 0, true, 0.0f, -0.0f, 0.0f},
        {"detector disabled", false, 0.5f, 0, 0, 0, 0, false, 0.8f, -0.0f, 0.8f},
    };
    for (const Row& row : rows) {
        // No row expects 42, so a pass that fails to write its report is caught. The atomic is
        // declared outside the branches so that it outlives the effect holding its address.
        std::atomic<float> report{42.0f};
        std::vector<float> samples(480, row.inputLevel);
        const float block[5] = {row.p0, row.p1, row.p2, row.p3, row.p4};
        if (row.limiter) {
            EffectsHolder<CFzslFXSimpleLimiter> fx(1, 0u, &report);
            // The size selects how much of the block is handed over: 20 bytes are the five limiter
            // floats, and 8 bytes further down are the detector's two.
            fx.effect->SetParameters(block, 20);
            fx.Pass(samples, 1, row.enabled, row.inputLevel != 0);
        } else {
            EffectsHolder<CFzslFXLevelDetector> fx(1, 0u, &report);
            fx.effect->SetParameters(block, 8);
            fx.Pass(samples, 1, row.enabled, row.inputLevel != 0);
        }
        EXPECT_NEAR(report.load(), row.expectReport, 1e-6f) << row.what;
        // The sign needs its own check because -0.0 and 0.0 compare equal. A silent or disabled
        // detector must report -0.0, which says "below threshold" even at level 0.
        EXPECT_EQ(std::signbit(report.load()), std::signbit(row.expectReport)) << row.what;
        EXPECT_NEAR(samples[0], row.expectSample, 1e-6f) << row.what;
    }
}

TEST(FzslLevelDetector, HoldKeepsTheReportPositiveWhileItCountsDown) {
    std::atomic<float> report{0};
    EffectsHolder<CFzslFXLevelDetector> fx(1, 0u, &report);
    const SFzslDetectorBlock block{0.5f, 0.025f};
    fx.effect->SetParameters(&block, sizeof block);
    const float inputs[] = {0.8f, 0.2f, 0.2f, 0.2f};
    const float expected[] = {0.8f, 0.2f, 0.2f, -0.2f};  // hold 0.025 -> 0.015 -> 0.005 -> below 0
    for (int i = 0; i < 4; ++i) {
        // Each pass of 480 frames takes 0.01 s off the hold. The loud first pass starts it at
        // 0.025, so two quiet passes still report a positive level and the third turns negative.
        std::vector<float> s(480, inputs[i]);
        fx.Pass(s, 1);
        EXPECT_FLOAT_EQ(report.load(), expected[i]) << i;
    }
}

TEST(FzslEffectFormats, OnlyPlainFloatPairsAreAccepted) {
    alignas(CFzslFXBiquadFilter) unsigned char storage[sizeof(CFzslFXBiquadFilter)];
    // No holder is used because the formats are queried on an unlocked effect, so the test ends
    // with a bare Release and no unlock.
    auto* fx = new (storage) CFzslFXBiquadFilter(0);
    const WaveFormat float2 = MakeFloatFormat(2, 48000);
    const WaveFormat float6 = MakeFloatFormat(6, 48000);
    const WaveFormat pcm16 = MakePcmFormat(2, 48000, 16);
    // A non-null junk pointer shows that the call itself writes null when it has nothing to
    // suggest. It must not be followed or freed.
    WaveFormat* suggested = reinterpret_cast<WaveFormat*>(1);
    EXPECT_EQ(fx->IsInputFormatSupported(&float2, &pcm16, &suggested), kInvalidArg);
    EXPECT_EQ(suggested, nullptr);
    EXPECT_EQ(fx->IsInputFormatSupported(&float2, &float2, &suggested), kOk);
    EXPECT_EQ(suggested, nullptr);
    // Both formats are float, but their channel counts differ, 2 against 6. The call refuses and
    // offers a format with the count of the other side.
    ASSERT_EQ(fx->IsOutputFormatSupported(&float2, &float6, &suggested), kFormatUnsupported);
    ASSERT_NE(suggested, nullptr);
    EXPECT_EQ(suggested->channels, 2);
    EXPECT_EQ(suggested->formatTag, kFormatExtensible);
    EXPECT_EQ(suggested->channelMask, 0x3Fu);  // the requested six channels' mask, then the count corrected
    // The suggestion is allocated for the caller, who frees it with TaskMemFree, as with the
    // registration properties below.
    plat::TaskMemFree(suggested);

    RegistrationProperties* props = nullptr;
    ASSERT_EQ(fx->GetRegistrationProperties(&props), kOk);
    EXPECT_STREQ(props->friendlyName, "FzslBiquadFilterAPO");
    EXPECT_EQ(props->flags, 0x3Fu);
    plat::TaskMemFree(props);

    void* face = nullptr;
    ASSERT_EQ(fx->QueryInterface(InterfaceId::kEffectParameters, &face), kOk);
    // QueryInterface added a reference, so this release leaves 1, the one from construction. The
    // release after it ends the object inside the storage.
    EXPECT_EQ(static_cast<IAudioEffectParameters*>(face)->Release(), 1u);
    fx->Release();
}

} // namespace
