/*
 * Tests the low-level sound device directly, without the engine's front end: creation and its
 * failures, speaker downmix, metering, parameter checks, client registration, send routing and
 * calls onto its worker thread. Most tests build a DeviceRig, which sets the process-wide mixer
 * knobs, creates the device in memory it owns, and undoes both when it leaves scope. Sound
 * advances only through RunPasses, so a test can feed an exact number of passes and then compare
 * the captured mix or the meters.
 */
#include "platform/Thread.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzsl;
using namespace plat::snd;

// A device over a stepped null output of the given channels and mask.
struct DeviceRig {
    std::vector<unsigned char> block;
    CFzslDeviceCore* device = nullptr;
    // Starts at a value none of the tests expect, so it cannot be mistaken for a result of
    // FzslDeviceCreate.
    std::int32_t created = -99;

    // The knobs are set before creation, since the device builds its engine from them. The 16
    // spare bytes in the block leave room for the shift made by Aligned, which is at most 15.
    DeviceRig(SFzslDeviceConfig config, std::uint32_t channels = 2, std::uint32_t mask = 0x3, MixerKnobs knobs = {}) {
        knobs.sink = SinkKind::kNullStepped;
        knobs.nullChannels = channels;
        knobs.nullChannelMask = mask;
        SetMixerKnobs(knobs);
        block.resize(FzslDeviceGetWorkSize(&config) + 16);
        created = FzslDeviceCreate(&device, &config, Aligned(), FzslDeviceGetWorkSize(&config));
    }
    // Runs after a failed creation as well, with `device` still null. The block is a member, so it
    // outlives this body and the device inside it.
    ~DeviceRig() {
        FzslDeviceDestroy(device);
        SetMixerKnobs(MixerKnobs{});
    }
    // Returns the first 16-byte boundary in the block. An address ending in 5 modulo 16 moves up
    // by 11; for an aligned one the outer modulo turns 16 into 0, so nothing is skipped.
    void* Aligned() {
        auto at = reinterpret_cast<std::uintptr_t>(block.data());
        return block.data() + ((16 - at % 16) % 16);
    }
    void Run(std::uint32_t passes) {
        Engine* engine = FzslDeviceGetEngine(device);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(RunPasses(engine, passes), kOk);
        engine->Release();
    }
};

// Fields not named here are zero, so a test states only the flags, the channels and the auxiliary
// count it depends on.
SFzslDeviceConfig DeviceConfig(std::uint32_t flags, std::uint32_t channels, std::uint32_t aux) {
    SFzslDeviceConfig c{};
    c.flags = flags;
    c.outputChannels = channels;
    c.auxCount = aux;
    return c;
}

TEST(FzslDevice, CreateProtocolAndConfigurationChecks) {
    const SFzslDeviceConfig good = DeviceConfig(0x380000, 2, 1);
    // A dummy non-null value: finding null afterwards proves that the failed call cleared the
    // output pointer. It is set again before the short-block call for the same reason.
    CFzslDeviceCore* device = reinterpret_cast<CFzslDeviceCore*>(8);
    EXPECT_EQ(FzslDeviceCreate(nullptr, &good, nullptr, 0), kFzslBadArgument);
    EXPECT_EQ(FzslDeviceCreate(&device, &good, nullptr, 0), kFzslBadArgument);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(FzslDeviceGetWorkSize(&good) % 16, 0u);
    const SFzslDeviceConfig bare = DeviceConfig(0, 2, 0);
    // The work size depends on the configuration, so it has to be asked for with the same config
    // that is later passed to creation.
    EXPECT_GT(FzslDeviceGetWorkSize(&good), FzslDeviceGetWorkSize(&bare));
    {
        // One byte short.
        SetMixerKnobs(MixerKnobs{SinkKind::kNullStepped});
        std::vector<unsigned char> block(FzslDeviceGetWorkSize(&good) + 16);
        void* at = block.data() + ((16 - reinterpret_cast<std::uintptr_t>(block.data()) % 16) % 16);
        device = reinterpret_cast<CFzslDeviceCore*>(8);
        EXPECT_EQ(FzslDeviceCreate(&device, &good, at, FzslDeviceGetWorkSize(&good) - 1), kFzslBadArgument);
        EXPECT_EQ(device, nullptr);
        // Memory off the object's alignment: refused before anything is built in it.
        EXPECT_EQ(FzslDeviceCreate(&device, &good, static_cast<unsigned char*>(at) + 1, FzslDeviceGetWorkSize(&good)),
                  kFzslBadArgument);
        EXPECT_EQ(device, nullptr);
        SetMixerKnobs(MixerKnobs{});
    }
    struct Row {
        std::uint32_t channels, aux;
        std::int32_t expected;
    } rows[] = {{2, 0, kFzslOk}, {6, 4, kFzslOk}, {8, 0, kFzslOk}, {4, 0, kFzslBadArgument},
                {1, 0, kFzslBadArgument}, {2, 5, kFzslBadArgument}};
    // Output channels may be 2, 6 or 8, and at most four auxiliaries are accepted. A refused
    // configuration must also leave the device pointer null.
    for (const Row& r : rows) {
        DeviceRig rig(DeviceConfig(0, r.channels, r.aux));
        EXPECT_EQ(rig.created, r.expected) << r.channels << " " << r.aux;
        EXPECT_EQ(rig.device != nullptr, r.expected == kFzslOk);
    }
    DeviceRig rig(good);
    ASSERT_EQ(rig.created, kFzslOk);
    EXPECT_TRUE(FzslDeviceIsDefaultOutput(rig.device));
    // A device that is already built refuses a second Initialize.
    EXPECT_EQ(rig.device->Initialize(good, nullptr), kFzslAlreadyOrFull);
}

TEST(FzslDevice, EveryFailingCreationStepReleasesWhatItMade) {
    // Voices in creation order: mastering, master submix, auxiliary, detector, two
    // reverb voices, the keep-alive source.
    for (std::uint32_t k = 1; k <= 8; ++k) {
        MixerKnobs knobs;
        knobs.failVoiceNumber = k;
        DeviceRig rig(DeviceConfig(0x380000, 2, 1), 2, 0x3, knobs);
        // This configuration makes seven voices. Failing number 3, for example, stops creation
        // after the mastering voice and master submix exist; number 8 is not reached, so that
        // round succeeds.
        EXPECT_EQ(rig.created, k <= 7 ? kFzslPlatformFailure : kFzslOk) << k;
    }
    MixerKnobs engineFails;
    engineFails.engineFailure = kFail;
    EXPECT_EQ(DeviceRig(DeviceConfig(0, 2, 0), 2, 0x3, engineFails).created, kFzslPlatformFailure);
    MixerKnobs parametersFail;
    parametersFail.effectParameterFailure = kFail;
    EXPECT_EQ(DeviceRig(DeviceConfig(0x80000, 2, 0), 2, 0x3, parametersFail).created, kFzslPlatformFailure);
}

// The master submix has eight channels, and the matrix to the output depends on the channel count,
// the speaker mask and the configured count. In the stereo fold, channel 2 goes to both sides at
// 0.707, channels 4 and 6 join the left, 5 and 7 the right, and channel 3 is dropped.
TEST(FzslDevice, DownmixRowFollowsTheOutputMask) {
    // Compared exactly below, so this must be the same float the device puts in its matrix.
    const float k = 0.70700002f;
    struct Row {
        const char* what;
        std::uint32_t outputChannels, configured, mask;
        std::uint32_t rows;  // output channels of the expected matrix
        float expected[8][8];  // [destination][master-submix channel]
    } rows[] = {
        {"stereo", 2, 2, 0x3, 2,
         {{1, 0, k, 0, k, 0, k, 0}, {0, 1, k, 0, 0, k, 0, k}}},
        {"5.1 configured as 2", 6, 2, 0x3F, 6,
         {{1, 0, k, 0, k, 0, k, 0}, {0, 1, k, 0, 0, k, 0, k}}},
        {"5.1 configured as 6", 6, 6, 0x3F, 6,
         {{1}, {0, 1}, {0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 1, 0, 1}}},
        {"quad under 6", 4, 6, 0x33, 4,
         {{1, 0, k}, {0, 1, k}, {0, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 1, 0, 1}}},
        {"7.1 of another mask", 8, 8, 0x6CF, 8,
         {{1, 0, k, 0, k, 0, k, 0}, {0, 1, k, 0, 0, k, 0, k}}},
        {"7.1", 8, 8, 0x63F, 8,
         {{1}, {0, 1}, {0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1},
          {0, 0, 0, 0, 0, 1}}},
    };
    // Eight outputs alone do not select the full layout: mask 0x6CF gets the stereo fold with the
    // other six outputs silent. With 0x63F each channel has its own output, but the pairs cross
    // over: sources 6 and 7 feed outputs 4 and 5, while sources 4 and 5 feed outputs 6 and 7.
    for (const Row& r : rows) {
        DeviceRig rig(DeviceConfig(0, r.configured, 0), r.outputChannels, r.mask);
        ASSERT_EQ(rig.created, kFzslOk) << r.what;
        float m[8 * 8] = {};
        rig.device->MasterSubmix()->GetOutputMatrix(rig.device->MasteringVoice(), 8, r.outputChannels, m);
        // Entries are stored by destination, eight sources to a row, so the gain from source 2 to
        // destination 1 is m[10].
        for (std::uint32_t d = 0; d < r.outputChannels; ++d)
            for (std::uint32_t s = 0; s < 8; ++s)
                EXPECT_EQ(m[d * 8 + s], r.expected[d][s]) << r.what << " destination " << d << " source " << s;
    }
}

TEST(FzslDevice, DcThroughTheGraphReachesTheOutput) {
    DeviceRig rig(DeviceConfig(0, 2, 0));
    ASSERT_EQ(rig.created, kFzslOk);
    // With the reverb off, nothing but the direct path can add to the measured level.
    ASSERT_EQ(FzslDeviceEnableReverb(rig.device, false), kFzslOk);
    Engine* engine = FzslDeviceGetEngine(rig.device);
    const WaveFormat eight = MakeFloatFormat(8, kMixRate);
    SendDescriptor sends[3] = {};
    const std::uint32_t count = rig.device->GetRouteSends(sends, 0);
    ASSERT_EQ(count, 2u);
    // Two sends came back, but a count of 1 passes only the first to the voice and leaves out the
    // reverb send.
    const VoiceSends list{1, sends};  // the main destination only
    SourceVoice* voice = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&voice, &eight, 0, 2.0f, nullptr, &list, nullptr), kOk);
    // Holds two passes of audio: one to measure and one for the muted pass. The silence there then
    // comes from the mute and not from the voice running dry.
    std::vector<float> dc(8 * kPassFrames * 2, 0.0f);
    for (std::size_t f = 0; f < dc.size(); f += 8) dc[f + 2] = 0.5f;  // centre only
    AudioBuffer b{};
    b.audioBytes = static_cast<std::uint32_t>(dc.size() * 4);
    b.audioData = reinterpret_cast<const std::uint8_t*>(dc.data());
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(voice->Start(), kOk);
    // Discards whatever was captured earlier, so that the next take holds exactly the pass run
    // below.
    TakeCapturedMix(engine, nullptr, 1u << 30);
    ASSERT_EQ(RunPasses(engine, 1), kOk);
    float out[2 * kPassFrames];
    ASSERT_EQ(TakeCapturedMix(engine, out, kPassFrames), kPassFrames);
    // The centre's 0.5 times 0.707 gives 0.3535 on both sides.
    EXPECT_NEAR(out[0], 0.5f * 0.707f, 1e-4f);
    EXPECT_NEAR(out[1], 0.5f * 0.707f, 1e-4f);
    ASSERT_EQ(FzslDeviceSetMute(rig.device, 1), kFzslOk);
    ASSERT_EQ(RunPasses(engine, 1), kOk);
    ASSERT_EQ(TakeCapturedMix(engine, out, kPassFrames), kPassFrames);
    // An exact zero: under mute, not even the keep-alive source's tiny level gets through.
    EXPECT_EQ(out[0], 0.0f);
    voice->DestroyVoice();
    engine->Release();
}

TEST(FzslDevice, MasterLevelsHoldPeaksUntilReset) {
    DeviceRig rig(DeviceConfig(0x200000, 2, 0));
    ASSERT_EQ(rig.created, kFzslOk);
    Engine* engine = FzslDeviceGetEngine(rig.device);
    const WaveFormat mono = MakeFloatFormat(1, kMixRate);
    SendDescriptor sends[3] = {};
    rig.device->GetRouteSends(sends, 0);
    const VoiceSends list{1, sends};
    SourceVoice* voice = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&voice, &mono, 0, 2.0f, nullptr, &list, nullptr), kOk);
    // Each buffer lasts one pass. The first pass peaks at 0.5, the second at 0.25, and by the
    // third the voice has nothing left to play.
    std::vector<float> loud(kPassFrames, 0.5f), quiet(kPassFrames, 0.25f);
    AudioBuffer b{};
    b.audioBytes = kPassFrames * 4;
    b.audioData = reinterpret_cast<const std::uint8_t*>(loud.data());
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    b.audioData = reinterpret_cast<const std::uint8_t*>(quiet.data());
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(voice->Start(), kOk);
    ASSERT_EQ(RunPasses(engine, 1), kOk);
    SFzslLevelSet a{}, peaks{};
    ASSERT_EQ(FzslDeviceGetLevels(rig.device, &a, &peaks, false), kFzslOk);
    EXPECT_NEAR(peaks.values[0], 0.5f, 1e-4f);
    ASSERT_EQ(RunPasses(engine, 1), kOk);
    // The second pass reached only 0.25, yet the peak still reads 0.5. The `true` clears it after
    // the values are copied out, so the third reading starts afresh.
    ASSERT_EQ(FzslDeviceGetLevels(rig.device, &a, &peaks, true), kFzslOk);
    EXPECT_NEAR(peaks.values[0], 0.5f, 1e-4f);  // held, then reset after reporting
    ASSERT_EQ(RunPasses(engine, 1), kOk);
    ASSERT_EQ(FzslDeviceGetLevelsDb(rig.device, nullptr, &peaks, false), kFzslOk);
    // In decibels, 20 * log10(1e-5) is -100. Channel 7, which a stereo output does not use,
    // reports the same value.
    EXPECT_EQ(peaks.values[0], -100.0f);  // only the keep-alive's 1e-5 is left
    EXPECT_EQ(peaks.values[7], -100.0f);
    EXPECT_EQ(FzslDeviceGetLevels(rig.device, nullptr, nullptr, false), kFzslOk);
    voice->DestroyVoice();
    engine->Release();
}

TEST(FzslDevice, ArgumentsAndAbsentComponents) {
    DeviceRig plain(DeviceConfig(0, 2, 1));
    ASSERT_EQ(plain.created, kFzslOk);
    CFzslDeviceCore* d = plain.device;
    const float nan = NAN;
    SFzslLevelSet levels{};
    const float six[6] = {};
    const float detector4[4] = {-20.0f, 0.5f, 0, 0};
    // A braced list is evaluated from left to right, so these calls run in row order on one device
    // before any result is compared. Two failures are kept apart: a bad argument is a value or
    // index out of range, absent means a component this device was created without. With one
    // auxiliary, index 1 is absent and index 4 is a bad argument.
    struct Row {
        const char* what;
        std::int32_t got, expected;
    } rows[] = {
        {"volume above 1", FzslDeviceSetMasterVolume(d, 1.5f), kFzslBadArgument},
        {"volume nan", FzslDeviceSetMasterVolume(d, nan), kFzslBadArgument},
        {"volume 1", FzslDeviceSetMasterVolume(d, 1.0f), kFzslOk},
        {"offset distance 0", FzslDeviceSetListenerOffset(d, 0.0f, 0.5f), kFzslBadArgument},
        {"offset negative removes", FzslDeviceSetListenerOffset(d, -1.0f, 0.5f), kFzslOk},
        {"offset ratio 2", FzslDeviceSetListenerOffset(d, 1.0f, 2.0f), kFzslBadArgument},
        {"bias 2", FzslDeviceSetPanDepthBias(d, 2.0f), kFzslBadArgument},
        {"angles front 90", FzslDeviceSetSpeakerAngles(d, 1.5707964f, 2.3561945f), kFzslBadArgument},
        {"reverb level", FzslDeviceSetReverb(d, nullptr, 0.5f), kFzslBadArgument},
        {"no equaliser", FzslDeviceEnableEQ(d, true), kFzslAbsent},
        {"no limiter", FzslDeviceSetLimiter(d, nullptr, true), kFzslAbsent},
        {"no meter", FzslDeviceGetLevels(d, nullptr, &levels, false), kFzslAbsent},
        {"aux index 4", FzslDeviceSetAuxParams(d, 4, six), kFzslBadArgument},
        {"aux 1 absent", FzslDeviceSetAuxParams(d, 1, six), kFzslAbsent},
        {"detector null", FzslDeviceSetDetector(d, nullptr), kFzslBadArgument},
        {"detector", FzslDeviceSetDetector(d, detector4), kFzslOk},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;

    SFzslReverbValues values{{-1000, -100, 1.5f, 0.8f, -2000, 0.01f, -500, 0.02f, 100, 100, 5000}};
    EXPECT_EQ(FzslDeviceSetReverb(d, &values, 1.5f), kFzslBadArgument);
    // A single non-finite entry rejects the whole set. The value is put back to 1.5 before the set
    // is used again.
    values.values[2] = INFINITY;
    EXPECT_EQ(FzslDeviceSetReverb(d, &values, 0.5f), kFzslBadArgument);
    values.values[2] = 1.5f;
    // Stored while disabled, applied when enabled.
    ASSERT_EQ(FzslDeviceEnableReverb(d, false), kFzslOk);
    ASSERT_EQ(FzslDeviceSetReverb(d, &values, 0.5f), kFzslOk);
    ReverbParameters live{};
    ASSERT_EQ(d->ReverbVoice(0)->GetEffectParameters(0, &live, sizeof live), kOk);
    // The voice still has the disabled gain of -100, although the call that set new values
    // succeeded.
    EXPECT_EQ(live.reverbGain, -100.0f);
    ASSERT_EQ(FzslDeviceEnableReverb(d, true), kFzslOk);
    ASSERT_EQ(d->ReverbVoice(1)->GetEffectParameters(0, &live, sizeof live), kOk);
    // The stored entry is in hundredths of a decibel and the effect takes decibels, so -500
    // becomes -5. Reading the reverb back from the device returns the original -500.
    EXPECT_EQ(live.reverbGain, -5.0f);
    SFzslReverbValues back{};
    float level = 0;
    ASSERT_EQ(FzslDeviceGetReverb(d, &back, &level), kFzslOk);
    EXPECT_EQ(level, 0.5f);
    EXPECT_EQ(back.values[6], -500.0f);

    SFzslDetectorState detector{};
    ASSERT_EQ(FzslDeviceGetDetector(d, &detector), kFzslOk);
    EXPECT_EQ(detector.thresholdDb, -20.0f);
    EXPECT_EQ(detector.detected, 0u);  // starts at negative zero
}

TEST(FzslDevice, EqualiserAndLimiterSettings) {
    DeviceRig rig(DeviceConfig(0x380000, 2, 0));
    ASSERT_EQ(rig.created, kFzslOk);
    CFzslDeviceCore* d = rig.device;
    SFzslFilterParams filters[4];
    ASSERT_EQ(FzslDeviceGetEQFilters(d, filters), kFzslOk);
    for (const auto& f : filters) EXPECT_EQ(f.type, 0u);
    // The allowed range of q depends on the type: types 0 and 9 pass with q at 0, while type 8 is
    // refused at 0.4 just below.
    SFzslFilterParams wanted[4] = {{1, 8000, 0.7f, 0}, {8, 1000, 1.0f, 2.0f}, {0, 0, 0, 0}, {9, 100, 0, 0}};
    ASSERT_EQ(FzslDeviceSetEQFilters(d, wanted), kFzslOk);
    wanted[1].q = 0.4f;  // below 0.5
    EXPECT_EQ(FzslDeviceSetEQFilters(d, wanted), kFzslBadArgument);
    wanted[1].q = 1.0f;
    wanted[3].type = 16;
    EXPECT_EQ(FzslDeviceSetEQFilters(d, wanted), kFzslBadArgument);
    ASSERT_EQ(FzslDeviceGetEQFilters(d, filters), kFzslOk);
    // Both refused calls left the earlier settings alone: slot 3 still has type 9, not 16.
    EXPECT_EQ(filters[3].type, 9u);

    bool on = false;
    ASSERT_EQ(FzslDeviceIsEQEnabled(d, &on), kFzslOk);
    // An equaliser that is part of the configuration is enabled from the start.
    EXPECT_TRUE(on);
    ASSERT_EQ(FzslDeviceEnableEQ(d, false), kFzslOk);
    ASSERT_EQ(FzslDeviceIsEQEnabled(d, &on), kFzslOk);
    EXPECT_FALSE(on);

    const float limiter[5] = {0.0f, -6.0f, 0.2f, 0.2f, 1.0f};
    ASSERT_EQ(FzslDeviceSetLimiter(d, limiter, true), kFzslOk);
    float back[6] = {};
    SFzslLevelSet meter{};
    ASSERT_EQ(FzslDeviceGetLimiter(d, back, &meter, &on), kFzslOk);
    EXPECT_EQ(back[1], -6.0f);
    EXPECT_TRUE(on);
    // No pass has run, so the limiter's meter sits at its silent value.
    EXPECT_EQ(meter.values[0], -100.0f);
}

// Counts the calls of each update phase, so a test can tell which registered clients an update
// reached.
struct DeviceClientProbe final : IFzslDeviceClient {
    int first = 0, second = 0;
    void UpdateFirstPhase() override { ++first; }
    void UpdateSecondPhase() override { ++second; }
};

TEST(FzslDevice, RegistrationLimitsAndUpdate) {
    // The flag raises the number of stream slots from four to eight. The single slot for
    // RegisterSe is the same in both rounds.
    for (std::uint32_t flags : {0u, 0x2000000u}) {
        DeviceRig rig(DeviceConfig(flags, 2, 0));
        ASSERT_EQ(rig.created, kFzslOk);
        DeviceClientProbe probes[9];
        const int slots = flags ? 8 : 4;
        for (int i = 0; i < slots; ++i) EXPECT_EQ(rig.device->RegisterStream(&probes[i]), i);
        EXPECT_EQ(rig.device->RegisterStream(&probes[8]), kFzslAlreadyOrFull);
        // Unregistering returns the slot that was freed, here 1. The second attempt finds no such
        // client and is refused.
        EXPECT_EQ(rig.device->UnregisterStream(&probes[1]), 1);
        EXPECT_EQ(rig.device->UnregisterStream(&probes[1]), kFzslBadArgument);
        // Streams and this kind of client have separate tables: the probe turned away above for
        // lack of a stream slot gets slot 0 here.
        EXPECT_EQ(rig.device->RegisterSe(&probes[8]), 0);
        EXPECT_EQ(rig.device->RegisterSe(&probes[7]), kFzslAlreadyOrFull);
        EXPECT_EQ(rig.device->RegisterPlayer(nullptr), kFzslBadArgument);

        SFzslListenerRecord listener{};
        listener.position = Vector4{3, 0, 0, 0};
        EXPECT_EQ(FzslDeviceSetListener(rig.device, &listener, 0x1), kFzslOk);
        listener.position.y = NAN;
        // The refused call must not disturb the pending listener: the update below still applies x
        // = 3 from the accepted one.
        EXPECT_EQ(FzslDeviceSetListener(rig.device, &listener, 0x1), kFzslBadArgument);
        listener.rolloffFactor = 11;
        EXPECT_EQ(FzslDeviceSetListener(rig.device, &listener, 0x20), kFzslBadArgument);
        EXPECT_EQ(rig.device->Listener().Position().x, 0.0f);  // applied by the update
        // A mask of 0 updates every registered client, running both phases once.
        ASSERT_EQ(FzslDeviceUpdate(rig.device, 0), kFzslOk);
        EXPECT_EQ(rig.device->Listener().Position().x, 3.0f);
        EXPECT_EQ(probes[8].first, 1);
        EXPECT_EQ(probes[8].second, 1);
        EXPECT_EQ(probes[0].second, 1);
        ASSERT_EQ(FzslDeviceUpdate(rig.device, 0x100), kFzslOk);  // stream slot 0 only
        EXPECT_EQ(probes[0].second, 2);
        // Probes 2 and 8 stay at 1, since the mask selected only probe 0's slot.
        EXPECT_EQ(probes[2].second, 1);
        EXPECT_EQ(probes[8].second, 1);
    }
}

TEST(FzslDevice, RouteSendsByAuxiliaryCount) {
    DeviceRig rig(DeviceConfig(0, 2, 2));
    ASSERT_EQ(rig.created, kFzslOk);
    CFzslDeviceCore* d = rig.device;
    // From route 3 on, the route minus 3 picks the auxiliary: 3 gives submix 0 and 4 gives submix
    // 1. Route 5 would need a third, which this device lacks, so it falls back to the same sends
    // as route 0, as does 200.
    struct Row {
        std::uint8_t route;
        std::uint32_t count;
        Voice* first;
        Voice* second;
    } rows[] = {
        {0, 2, d->MasterSubmix(), d->ReverbVoice(0)},  {2, 3, d->MasterSubmix(), d->ReverbVoice(0)},
        {3, 2, d->AuxSubmix(0), d->ReverbVoice(1)},    {4, 1, d->AuxSubmix(1), nullptr},
        {5, 2, d->MasterSubmix(), d->ReverbVoice(0)},  {200, 2, d->MasterSubmix(), d->ReverbVoice(0)},
    };
    for (const Row& r : rows) {
        // Zeroed for each row, so a route with a single send shows null in the second entry.
        SendDescriptor sends[3] = {};
        EXPECT_EQ(d->GetRouteSends(sends, r.route), r.count) << int(r.route);
        EXPECT_EQ(sends[0].outputVoice, r.first) << int(r.route);
        EXPECT_EQ(sends[1].outputVoice, r.second) << int(r.route);
    }
    SendDescriptor sends[3] = {};
    d->GetRouteSends(sends, 2);
    // Route 2 is route 0 plus a third send, which feeds the detector.
    EXPECT_EQ(sends[2].outputVoice, d->DetectorSubmix());
}

} // namespace

namespace {

// Shared by both callbacks through the raw pointer. Each stores the id of the thread it ran on,
// for comparison once the outer call has returned.
struct DeviceNestedCall {
    fzsl::CFzslDeviceCore* device;
    std::uint32_t outerThread = 0, innerThread = 0;
};

void DeviceInner(void* raw) { static_cast<DeviceNestedCall*>(raw)->innerThread = plat::GetCurrentThreadId(); }

void DeviceOuter(void* raw) {
    auto* call = static_cast<DeviceNestedCall*>(raw);
    call->outerThread = plat::GetCurrentThreadId();
    // On the worker itself the call runs at once instead of waiting for itself.
    call->device->RunOnSoundComThread(&DeviceInner, raw);
}

TEST(FzslDevice, WorkerCallsNestWithoutWaitingForThemselves) {
    DeviceRig rig(DeviceConfig(0, 2, 0));
    ASSERT_EQ(rig.created, fzsl::kFzslOk);
    DeviceNestedCall call{rig.device};
    // `call` lives on this stack and is read right after, so the call must not return before the
    // worker has finished with it. If the inner call were queued behind the outer one, the worker
    // would wait for itself and the test would hang.
    rig.device->RunOnSoundComThread(&DeviceOuter, &call);
    EXPECT_NE(call.outerThread, plat::GetCurrentThreadId());
    EXPECT_EQ(call.innerThread, call.outerThread);
}

} // namespace
