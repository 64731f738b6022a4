/*
 * Checks the voice cores for effects and streams by reading back what they set on mixer voices. A
 * core creates a voice on the rig's device; its pan, volume, filter and matrix calls then write to
 * that voice, and the tests ask the voice for its matrix towards one of the core's sends. Send 0
 * is the voice's main destination. Destroying a voice directly does not tell the core, so
 * ForgetVoice has to follow before the core makes another.
 */
#include "FzslStreamDeviceRig.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/voice/FzslSeVoiceCore.h"
#include "sound/fzsl/voice/FzslStreamVoiceCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace fzsl;
using namespace plat::snd;

// A 2-channel stepped device with one auxiliary submix (so every destination exists).
using VoiceRig = fzsl_test::StreamRig;

// The matrix has one row per speaker and one column per source channel, so an entry is m[speaker *
// channels + source]. Starting from -1 makes an entry that was not written stand out from a gain
// of 0.
std::vector<float> VoiceMainMatrix(plat::snd::Voice* voice, const SendDescriptor* sends, std::uint32_t channels) {
    std::vector<float> m(8 * channels, -1.0f);
    voice->GetOutputMatrix(sends[0].outputVoice, channels, 8, m.data());
    return m;
}

TEST(FzslVoiceCore, SePanLawsAndSends) {
    VoiceRig rig;
    CFzslSeVoiceCore core;
    const WaveFormat mono = MakePcmFormat(1, 44100, 16);
    ASSERT_EQ(core.CreateOrReuseVoice(rig.device, &mono, 0, 0.0f, 2, kVoiceUseFilter, 2.0f, nullptr, 0), kOk);
    ASSERT_NE(core.Voice(), nullptr);
    EXPECT_EQ(core.Voice(), core.NewVoice());
    EXPECT_EQ(core.Cutoff(), 0u);
    struct Row {
        const char* what;
        int kind;  // 0 pan, 1 pan 3D, 2 centre 3D, 3 spread
        // x runs from -1 at the left to 1 at the right, and y from -1 in front to 1 behind; w is
        // the share given to the centre speaker and is passed to the spread alone.
        float x, y, w;
        // The laws keep power constant: a centred pan gives both sides sqrt(0.5) = 0.7071, and the
        // spread at x 0.5 with full centre divides its signal in the same way between front right
        // and centre.
        float expected[8];
    } rows[] = {
        {"hard left", 0, -1, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"centre", 0, 0, 0, 0, {0.70710677f, 0.70710677f, 0, 0, 0, 0, 0, 0}},
        {"3D front right", 1, 1, -1, 0, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"3D behind left", 1, -1, 1, 0, {0, 0, 0, 0, 1, 0, 0, 0}},
        {"centre mode, middle", 2, 0, -1, 0, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"centre mode, right", 2, 1, -1, 0, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"spread full centre", 3, 0.5f, -1, 1, {0, 0.70710677f, 0.70710677f, 0, 0, 0, 0, 0}},
        {"spread none", 3, -1, -1, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        switch (r.kind) {
            case 0: ASSERT_EQ(core.SetPan(core.Voice(), r.x, 0), kOk); break;
            case 1: ASSERT_EQ(core.SetPan3D(r.x, r.y, false, 0), kOk); break;
            case 2: ASSERT_EQ(core.SetPan3D(r.x, r.y, true, 0), kOk); break;
            default: ASSERT_EQ(core.SetPanSpread(r.x, r.y, r.w, 0), kOk); break;
        }
        const std::vector<float> m = VoiceMainMatrix(core.Voice(), core.Sends(), 1);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(m[i], r.expected[i], 1e-6f) << r.what << " speaker " << i;
    }
    ASSERT_EQ(core.SetPan(core.Voice(), 0.0f, 0), kOk);
    // The send level scales the pan gains on the auxiliary pair, 0.5 x 0.7071 = 0.3536, and leaves
    // the third send at 1.
    ASSERT_EQ(core.SetSendLevel(0.5f, 0), kOk);
    float pair[2];
    core.Voice()->GetOutputMatrix(core.Sends()[1].outputVoice, 1, 2, pair);
    EXPECT_FLOAT_EQ(pair[0], 0.5f * 0.70710677f);
    float one = 0;
    core.Voice()->GetOutputMatrix(core.Sends()[2].outputVoice, 1, 1, &one);
    EXPECT_EQ(one, 1.0f);

    // Cut-offs: 24000 reads as "none", so from none nothing is sent.
    const SFzslBiquadCoefficients before = core.Coefficients();
    EXPECT_EQ(core.SetLowPassCutoff(24000, 0), kOk);
    EXPECT_EQ(core.Coefficients().valid, before.valid);
    ASSERT_EQ(core.SetLowPassCutoff(1000, 0), kOk);
    EXPECT_EQ(core.Cutoff(), 1000u);
    EXPECT_EQ(core.Coefficients().valid, 1u);
    EXPECT_EQ(core.SetLowPassCutoff(30000, 0), kFalse);
    EXPECT_EQ(core.Cutoff(), 1000u);

    // A voice placed by mask ignores pans; LFE takes the LFE level.
    core.Voice()->DestroyVoice();
    // The voice was destroyed without the core's part in it, so the core has to drop its pointer
    // before CreateOrReuseVoice looks for a voice to take up again.
    core.ForgetVoice();
    // Bit 3 of the mask stands for speaker 3, the LFE, so the level 0.25 ends up in m[3].
    ASSERT_EQ(core.CreateOrReuseVoice(rig.device, &mono, 0x8, 0.25f, 0, 0, 2.0f, nullptr, 0), kOk);
    EXPECT_EQ(core.SetPan(core.Voice(), -1, 0), kFalse);
    const std::vector<float> m = VoiceMainMatrix(core.Voice(), core.Sends(), 1);
    EXPECT_EQ(m[3], 0.25f);
    EXPECT_EQ(m[0], 0.0f);
    core.Voice()->DestroyVoice();
}

TEST(FzslVoiceCore, SeKeptVoiceIsReusedForItsFormatOnly) {
    VoiceRig rig;
    CFzslSeVoiceCore core;
    const WaveFormat pcm = MakePcmFormat(1, 44100, 16);
    const WaveFormat floats = MakeFloatFormat(1, 48000);
    const WaveFormat stereo = MakePcmFormat(2, 44100, 16);
    // Stereo is refused for a kept voice, and so is a second kept voice while the first exists.
    EXPECT_EQ(core.CreateKeptVoice(rig.device, &stereo, 0, 2.0f, nullptr, 0), kFail);
    ASSERT_EQ(core.CreateKeptVoice(rig.device, &pcm, 0, 0.5f, nullptr, 0), kOk);
    EXPECT_EQ(core.Pitch(), -1.0f);  // log2 of the largest ratio below 1
    EXPECT_EQ(core.CreateKeptVoice(rig.device, &pcm, 0, 2.0f, nullptr, 0), static_cast<HResult>(0x800401F1u));
    // The same format takes the kept voice again instead of a new one, and the sends are set anew:
    // with 3 the first send is the auxiliary submix.
    ASSERT_EQ(core.CreateOrReuseVoice(rig.device, &pcm, 0, 0, 3, 0, 2.0f, nullptr, 0), kOk);
    EXPECT_EQ(core.Voice(), core.KeptVoice());
    EXPECT_EQ(core.Sends()[0].outputVoice, rig.device->AuxSubmix(0));
    // Another format gets a voice of its own; the kept one keeps its own filter.
    ASSERT_EQ(core.CreateOrReuseVoice(rig.device, &floats, 0, 0, 0, 0, 2.0f, nullptr, 0), kOk);
    EXPECT_NE(core.Voice(), core.KeptVoice());
    const SFzslBiquadCoefficients half = FzslRawCoefficients(0.5f, 0, 0, 0, 0);
    ASSERT_EQ(core.KeptVoice()->SetEffectParameters(0, &half, sizeof half), kOk);
    rig.Run(2);
    SFzslBiquadCoefficients back{};
    ASSERT_EQ(core.KeptVoice()->GetEffectParameters(0, &back, sizeof back), kOk);
    EXPECT_EQ(back.b0, 0.5f);
    ASSERT_EQ(core.Voice()->GetEffectParameters(0, &back, sizeof back), kOk);
    EXPECT_EQ(back.valid, 0u);  // the new voice's own bypass record
    core.Voice()->DestroyVoice();
    core.KeptVoice()->DestroyVoice();
}

TEST(FzslVoiceCore, StreamChannelMapsAndTracks) {
    VoiceRig rig;
    struct Row {
        const char* what;
        std::uint16_t channels;
        // Channels are split evenly over the tracks and each track starts again at front left, so
        // 4 channels in 2 tracks give two stereo pairs on the same speakers. Tracks of 3, 12 or 16
        // channels have no map and the voice is refused, as is Vorbis order with two tracks.
        std::uint32_t tracks;
        bool vorbis;
        std::uint32_t mask;  // the file's (extensible) mask, 0 = plain format
        HResult expected;
        int speakerOfSource[12];  // -1 = no single speaker
    } rows[] = {
        {"vorbis 5.1", 6, 1, true, 0, kOk, {kFzslFL, kFzslFC, kFzslFR, kFzslSL, kFzslSR, kFzslLFE}},
        {"back surrounds play on the sides", 6, 1, false, 0x3F, kOk, {kFzslFL, kFzslFR, kFzslFC, kFzslLFE, kFzslSL, kFzslSR}},
        {"plain quad", 4, 1, false, 0, kOk, {kFzslFL, kFzslFR, kFzslSL, kFzslSR}},
        {"two stereo tracks", 4, 2, false, 0, kOk, {kFzslFL, kFzslFR, kFzslFL, kFzslFR}},
        {"three quad tracks", 12, 3, false, 0, kOk, {kFzslFL, kFzslFR, kFzslSL, kFzslSR, kFzslFL, kFzslFR, kFzslSL, kFzslSR, kFzslFL, kFzslFR, kFzslSL, kFzslSR}},
        {"7.1 in one track", 8, 1, false, 0, kOk, {kFzslFL, kFzslFR, kFzslFC, kFzslLFE, kFzslBL, kFzslBR, kFzslSL, kFzslSR}},
        {"12 in one track", 12, 1, false, 0, kFail, {}},
        {"3 per track", 9, 3, false, 0, kFail, {}},
        {"16 channels", 16, 1, false, 0, kFail, {}},
        {"vorbis in tracks", 4, 2, true, 0, kFail, {}},
    };
    for (const Row& r : rows) {
        WaveFormat f = MakeFloatFormat(r.channels, 48000);
        if (r.mask) {
            f.formatTag = kFormatExtensible;
            f.cbSize = kExtensibleSize;
            f.subFormatTag = kFormatFloat;
            f.validBitsPerSample = 32;
            f.channelMask = r.mask;
        }
        CFzslStreamVoiceCore core;
        const SFzslStreamVoiceParams p{&f, 0, r.vorbis, r.tracks, 0.0f, 2, 0, 2.0f, nullptr, 0, true};
        ASSERT_EQ(core.CreateVoice(rig.device, p, 0), r.expected) << r.what;
        if (r.expected != kOk) continue;
        EXPECT_EQ(core.FilterIndex(0), 1u);
        EXPECT_EQ(core.FilterIndex(1), 2u);
        EXPECT_EQ(core.MeterIndex(), 0u);
        const std::vector<float> m = VoiceMainMatrix(core.Voice(), core.Sends(), r.channels);
        // The whole matrix is compared, so a channel that leaks into a second speaker fails as
        // well as one that is missing.
        for (std::uint32_t s = 0; s < r.channels; ++s)
            for (std::uint32_t speaker = 0; speaker < 8; ++speaker)
                EXPECT_EQ(m[speaker * r.channels + s], speaker == std::uint32_t(r.speakerOfSource[s]) ? 1.0f : 0.0f)
                    << r.what << " source " << s << " speaker " << speaker;
    }
}

TEST(FzslVoiceCore, StreamTrackVolumesMatrixAndMeter) {
    VoiceRig rig;
    const WaveFormat quad = MakeFloatFormat(4, 48000);
    CFzslStreamVoiceCore core;
    const SFzslStreamVoiceParams p{&quad, 0, false, 2, 0.0f, 1, 0, 2.0f, nullptr, 2, true};
    ASSERT_EQ(core.CreateVoice(rig.device, p, 0), kOk);
    EXPECT_EQ(core.FilterIndex(1), CFzslStreamVoiceCore::kAbsent);
    EXPECT_EQ(core.SetHighPassCutoff(100, 0), kFalse);  // no second filter
    EXPECT_EQ(core.SetLowPassCutoff(100, 0), kOk);
    // Four channels in two tracks put channels 2 and 3 in track 1; there is no track 2, so the
    // next call answers kFalse.
    ASSERT_EQ(core.SetTrackVolume(1, 0.0f, 0), kOk);
    EXPECT_EQ(core.SetTrackVolume(2, 0.0f, 0), kFalse);
    float volumes[4];
    core.Voice()->GetChannelVolumes(4, volumes);
    EXPECT_EQ(volumes[0], 1.0f);
    EXPECT_EQ(volumes[2], 0.0f);
    EXPECT_EQ(volumes[3], 0.0f);

    // A user matrix that swaps left and right.
    float swap[64] = {};
    for (int i = 0; i < 8; ++i) swap[i * 8 + i] = 1.0f;
    // Entries 0 and 9 are the diagonal of the first two speakers; clearing them and setting 1 and
    // 8 crosses left and right while the other six pass straight through.
    swap[0] = swap[9] = 0.0f;
    swap[0 * 8 + 1] = swap[1 * 8 + 0] = 1.0f;
    ASSERT_EQ(core.SetChannelMatrix(swap, 0), kOk);
    EXPECT_EQ(core.SetChannelMatrix(swap, 0), kFalse);  // unchanged
    const std::vector<float> m = VoiceMainMatrix(core.Voice(), core.Sends(), 4);
    // The swap is applied on top of the track map: source 0, mapped to front left, comes out at
    // front right, and source 3, the right channel of the second track, at front left.
    EXPECT_EQ(m[kFzslFR * 4 + 0], 1.0f);
    EXPECT_EQ(m[kFzslFL * 4 + 3], 1.0f);
    float detector[4];
    core.Voice()->GetOutputMatrix(core.Sends()[2].outputVoice, 4, 1, detector);
    EXPECT_FLOAT_EQ(detector[0], 0.70710677f);

    // The meter reads the norm of the channels' RMS.
    std::vector<float> dc(4 * 480 * 2, 0.5f);
    AudioBuffer b{};
    b.audioBytes = static_cast<std::uint32_t>(dc.size() * 4);
    // The buffer points into dc, which has to stay alive until the voice is gone.
    b.audioData = reinterpret_cast<const std::uint8_t*>(dc.data());
    ASSERT_EQ(core.Voice()->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(core.Voice()->Start(), kOk);
    rig.Run(1);
    float level = 0;
    ASSERT_TRUE(core.GetMeterLevel(&level));
    // All four channels count, although track 1 is at volume 0, so the meter sits ahead of the
    // channel volumes; with two of them the level would be sqrt(2 x 0.25) = 0.707.
    EXPECT_NEAR(level, 1.0f, 1e-5f);  // sqrt(4 x 0.25)
    core.DestroyVoice();
    EXPECT_FALSE(core.GetMeterLevel(&level));
}

} // namespace
