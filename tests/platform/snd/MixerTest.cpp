/*
 * Drives the sound engine through its public voices and checks the mixed samples, the callback
 * timing and the error codes. Most tests build a MixerRig, whose stepped null sink mixes only when
 * Run asks for passes, so sample values and pass numbers can be compared exactly. Buffers are made
 * from float vectors and submitted to source voices, whose output travels through optional
 * submixes to the mastering voice and comes back from Run as interleaved floats. The knobs are
 * shared by the whole process, so they are set before an engine is created and put back
 * afterwards. The last tests swap in the paced and device sinks, where another thread pulls the
 * passes and the tests poll or use a watchdog.
 */
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerEffects.h"
#include "platform/snd/MixerInternal.h"
#include "platform/snd/MixerKnobs.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat::snd;

// A stepped null engine with its mastering voice; knobs go back to defaults after.
struct MixerRig {
    // Released by the destructor. The mastering voice has no release of its own here and is not to
    // be used once the engine is gone.
    Engine* engine = nullptr;
    MasteringVoice* master = nullptr;

    // The caller's knobs keep their other settings, such as injected failures, but the sink and
    // channel layout are overwritten here. They must be installed before CreateEngine runs. Checks
    // are EXPECT because a fatal gtest assertion cannot be used in a constructor, hence the test
    // for a null engine.
    explicit MixerRig(std::uint32_t channels = 2, MixerKnobs knobs = {}) {
        knobs.sink = SinkKind::kNullStepped;
        knobs.nullChannels = channels;
        knobs.nullChannelMask = DeviceChannelMask(channels);
        SetMixerKnobs(knobs);
        EXPECT_EQ(CreateEngine(&engine), kOk);
        if (engine) {
            EXPECT_EQ(engine->CreateMasteringVoice(&master, channels, kMixRate, 0, 0, nullptr), kOk);
        }
    }
    ~MixerRig() {
        if (engine) engine->Release();
        SetMixerKnobs(MixerKnobs{});
    }
    // Steps the engine and returns what it mixed, interleaved by the mastering voice's channels:
    // sample c of frame f is at f * channels + c. One stereo pass gives 480 * 2 = 960 floats.
    std::vector<float> Run(std::uint32_t passes) {
        EXPECT_EQ(RunPasses(engine, passes), kOk);
        // Room for up to eight channels, since the real count is read only afterwards; the resize
        // below then cuts the vector to the frames actually captured.
        std::vector<float> out(static_cast<std::size_t>(passes) * kPassFrames * 8);
        const std::uint32_t frames = TakeCapturedMix(engine, out.data(), passes * kPassFrames);
        VoiceDetails d;
        master->GetVoiceDetails(&d);
        out.resize(static_cast<std::size_t>(frames) * d.inputChannels);
        return out;
    }
};

std::vector<std::uint8_t> MixerFloatBytes(const std::vector<float>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// The buffer only points into bytes, so the vector must stay alive and unresized while a voice may
// still read it.
AudioBuffer MixerWholeBuffer(const std::vector<std::uint8_t>& bytes, std::uint32_t flags = 0, void* context = nullptr) {
    AudioBuffer b{};
    b.flags = flags;
    b.audioBytes = static_cast<std::uint32_t>(bytes.size());
    b.audioData = bytes.data();
    b.context = context;
    return b;
}

// Notes the pass number at which each callback arrives, counted from 0 for the engine's first
// pass. The engine pointer must be set before a voice can call back, and the log must outlive its
// use by the voice. The vectors have no lock, so it goes with the stepped sink.
struct MixerCallbackLog final : IVoiceCallback {
    Engine* engine = nullptr;
    std::vector<std::uint64_t> starts, ends, loops, streamEnds;
    void OnVoiceProcessingPassStart(std::uint32_t) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override { streamEnds.push_back(PassCount(engine)); }
    void OnBufferStart(void*) override { starts.push_back(PassCount(engine)); }
    void OnBufferEnd(void*) override { ends.push_back(PassCount(engine)); }
    void OnLoopEnd(void*) override { loops.push_back(PassCount(engine)); }
    void OnVoiceError(void*, HResult) override {}
};

TEST(MixerGraph, SourceMatrixReachesTheMixAndReadsBack) {
    MixerRig rig;
    const WaveFormat mono = MakeFloatFormat(1, kMixRate);
    SourceVoice* voice = nullptr;
    ASSERT_EQ(rig.engine->CreateSourceVoice(&voice, &mono, 0, 2.0f, nullptr, nullptr, nullptr), kOk);
    // Starts with values that no identity matrix holds, so the checks below prove that both
    // entries were written.
    float identity[2] = {9, 9};
    voice->GetOutputMatrix(rig.master, 1, 2, identity);
    EXPECT_EQ(identity[0], 1.0f);  // the default matrix is identity
    EXPECT_EQ(identity[1], 0.0f);
    const float levels[2] = {0.5f, 0.25f};
    ASSERT_EQ(voice->SetOutputMatrix(rig.master, 1, 2, levels), kOk);
    float back[2];
    voice->GetOutputMatrix(rig.master, 1, 2, back);
    EXPECT_EQ(back[1], 0.25f);
    // The voice has one channel, so a matrix for two source channels is refused. The samples below
    // show that the earlier levels stay in force.
    EXPECT_EQ(voice->SetOutputMatrix(rig.master, 2, 2, levels), kInvalidArg);

    const auto bytes = MixerFloatBytes(std::vector<float>(kPassFrames, 0.5f));
    const AudioBuffer b = MixerWholeBuffer(bytes);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(voice->Start(), kOk);
    const std::vector<float> out = rig.Run(1);
    ASSERT_EQ(out.size(), 2u * kPassFrames);
    // The input 0.5 times the levels 0.5 and 0.25 gives 0.25 on the left and 0.125 on the right.
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.125f);
    // The left sample of the pass's last frame, showing that the level holds to the end of the 480
    // frames.
    EXPECT_EQ(out[2 * 479], 0.25f);
}

TEST(MixerGraph, StagesSendsAndVolumes) {
    MixerRig rig;
    SubmixVoice* aux = nullptr;
    SubmixVoice* same = nullptr;
    // The fifth argument is the processing stage. With aux at stage 5, a submix sending to it must
    // sit at stage 4 or lower, so 5 and 6 are refused and 1 is accepted.
    ASSERT_EQ(rig.engine->CreateSubmixVoice(&aux, 2, kMixRate, 0, 5, nullptr, nullptr), kOk);
    const SendDescriptor toAux{0, aux};
    const VoiceSends auxSends{1, &toAux};
    // A submix feeds only a later stage.
    EXPECT_EQ(rig.engine->CreateSubmixVoice(&same, 2, kMixRate, 0, 5, &auxSends, nullptr), kInvalidCall);
    EXPECT_EQ(rig.engine->CreateSubmixVoice(&same, 2, kMixRate, 0, 6, &auxSends, nullptr), kInvalidCall);
    SubmixVoice* early = nullptr;
    ASSERT_EQ(rig.engine->CreateSubmixVoice(&early, 2, kMixRate, 0, 1, &auxSends, nullptr), kOk);

    const WaveFormat stereo = MakeFloatFormat(2, kMixRate);
    std::vector<float> dc(2 * kPassFrames * 4, 0.5f);
    const auto bytes = MixerFloatBytes(dc);
    const AudioBuffer b = MixerWholeBuffer(bytes);
    const SendDescriptor toEarly{0, early};
    const VoiceSends earlySends{1, &toEarly};
    // An empty list is not the same as a null one: voices created with a null list in the other
    // tests are heard on the mastering voice, while this one is connected to nothing.
    const VoiceSends none{0, nullptr};
    SourceVoice* routed = nullptr;
    SourceVoice* silent = nullptr;
    ASSERT_EQ(rig.engine->CreateSourceVoice(&routed, &stereo, 0, 2.0f, nullptr, &earlySends, nullptr), kOk);
    ASSERT_EQ(rig.engine->CreateSourceVoice(&silent, &stereo, 0, 2.0f, nullptr, &none, nullptr), kOk);
    for (SourceVoice* v : {routed, silent}) {
        ASSERT_EQ(v->SubmitSourceBuffer(&b), kOk);
        ASSERT_EQ(v->Start(), kOk);
    }
    ASSERT_EQ(aux->SetVolume(0.5f), kOk);
    const float channelVolumes[2] = {1.0f, 0.0f};
    ASSERT_EQ(early->SetChannelVolumes(2, channelVolumes), kOk);
    // source -> early -> aux -> master within the same pass; the empty list adds nothing.
    std::vector<float> out = rig.Run(1);
    // Left is 0.5 * 1.0 (early) * 0.5 (aux) = 0.25, and right is zeroed by early's channel volume.
    // If the unconnected voice reached the master, 0.5 would be added to both.
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.0f);

    // Volume limits: clamped to 2^24, not-a-number refused.
    ASSERT_EQ(aux->SetVolume(1e30f), kOk);
    float v = 0;
    aux->GetVolume(&v);
    EXPECT_EQ(v, 16777216.0f);
    EXPECT_EQ(aux->SetVolume(NAN), kInvalidArg);
}

TEST(MixerGraph, OperationSetsLandTogetherOnlyAfterCommit) {
    MixerRig rig;
    const WaveFormat mono = MakeFloatFormat(1, kMixRate);
    SourceVoice* voice = nullptr;
    ASSERT_EQ(rig.engine->CreateSourceVoice(&voice, &mono, 0, 2.0f, nullptr, nullptr, nullptr), kOk);
    // Eight passes of sound, more than the test runs, so a silent or quieter pass can only come
    // from the pending changes.
    const auto bytes = MixerFloatBytes(std::vector<float>(kPassFrames * 8, 1.0f));
    const AudioBuffer b = MixerWholeBuffer(bytes);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    // The last argument names an operation set: the call is accepted now but held until that set
    // is committed. Start and the first volume share set 7, while the second volume waits in set
    // 8.
    ASSERT_EQ(voice->Start(0, 7), kOk);
    ASSERT_EQ(voice->SetVolume(0.5f, 7), kOk);
    ASSERT_EQ(voice->SetVolume(0.25f, 8), kOk);
    EXPECT_EQ(rig.Run(1)[0], 0.0f);  // not started yet
    ASSERT_EQ(rig.engine->CommitChanges(7), kOk);
    float volume = 0;
    voice->GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f);  // committed, but lands with the next pass
    // Both changes of set 7 show in the same pass: the voice starts, and its very first sample
    // already has volume 0.5.
    EXPECT_EQ(rig.Run(1)[0], 0.5f);
    EXPECT_EQ(rig.Run(1)[0], 0.5f);  // set 8 still waits
    ASSERT_EQ(rig.engine->CommitChanges(kCommitAll), kOk);
    EXPECT_EQ(rig.Run(1)[0], 0.25f);
}

TEST(MixerSource, CallbacksComeInThePassThatConsumesTheirSample) {
    MixerRig rig;
    const WaveFormat mono = MakeFloatFormat(1, kMixRate);
    MixerCallbackLog log;
    log.engine = rig.engine;
    SourceVoice* voice = nullptr;
    ASSERT_EQ(rig.engine->CreateSourceVoice(&voice, &mono, 0, 2.0f, &log, nullptr, nullptr), kOk);
    // At 480 frames a pass, the 1000 frames take passes 0 and 1 whole and the first 40 frames of
    // pass 2.
    const auto bytes = MixerFloatBytes(std::vector<float>(1000, 0.1f));
    AudioBuffer b = MixerWholeBuffer(bytes, kEndOfStream);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(voice->Start(), kOk);
    rig.Run(1);
    VoiceState state{};
    voice->GetState(&state);
    // After one pass 520 frames are left, so the buffer still counts as queued.
    EXPECT_EQ(state.buffersQueued, 1u);
    EXPECT_GT(state.samplesPlayed, 0u);
    rig.Run(3);
    EXPECT_EQ(log.starts, std::vector<std::uint64_t>{0});
    EXPECT_EQ(log.ends, std::vector<std::uint64_t>{2});  // frames 960..999 play in the third pass
    EXPECT_EQ(log.streamEnds, std::vector<std::uint64_t>{2});
    voice->GetState(&state);
    EXPECT_EQ(state.buffersQueued, 0u);
    EXPECT_EQ(state.samplesPlayed, 0u);  // reset by the end of the stream

    // Region [0, 480) looped twice, then the rest: 1960 frames.
    log = MixerCallbackLog{};
    // Assigning a fresh log also cleared its engine pointer, which the callbacks need to read the
    // pass number.
    log.engine = rig.engine;
    b = MixerWholeBuffer(bytes);
    b.loopBegin = 0;
    b.loopLength = 480;
    // The count is of repeats, not of plays: 480 * 2 extra frames plus the 1000 of the buffer make
    // 1960.
    b.loopCount = 2;
    // The pass count keeps running across buffers, so the second part is measured from here. The
    // voice was never stopped and needs no new Start.
    const std::uint64_t base = PassCount(rig.engine);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    rig.Run(6);
    ASSERT_EQ(log.loops.size(), 2u);
    EXPECT_EQ(log.loops[0] - base, 0u);
    EXPECT_EQ(log.loops[1] - base, 1u);
    ASSERT_EQ(log.ends.size(), 1u);
    // 1960 frames are four full passes and 40 frames more, so the buffer ends in the fifth pass,
    // numbered 4.
    EXPECT_EQ(log.ends[0] - base, 4u);

    // Bad regions are refused.
    b.loopBegin = 900;
    // The region would end at frame 1100 of a buffer of 1000.
    b.loopLength = 200;
    EXPECT_EQ(voice->SubmitSourceBuffer(&b), kInvalidArg);
    b = MixerWholeBuffer(bytes);
    // Frames run from 0 to 999, so starting at 1000 would leave nothing to play.
    b.playBegin = 1000;
    EXPECT_EQ(voice->SubmitSourceBuffer(&b), kInvalidArg);
}

TEST(MixerSource, RatioOneIsAnExactCopyOfPcm16) {
    MixerRig rig;
    const WaveFormat pcm = MakePcmFormat(1, kMixRate, 16);
    SourceVoice* voice = nullptr;
    ASSERT_EQ(rig.engine->CreateSourceVoice(&voice, &pcm, 0, 2.0f, nullptr, nullptr, nullptr), kOk);
    std::vector<std::uint8_t> bytes(2 * kPassFrames * 2);
    // A fixed seed gives the same noise in every run, so a failing sample can be reproduced.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    const AudioBuffer b = MixerWholeBuffer(bytes);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(voice->Start(), kOk);
    const std::vector<float> out = rig.Run(2);
    for (std::uint32_t i = 0; i < 2 * kPassFrames; ++i) {
        // Samples are little-endian: bytes 0x00, 0x80 make -32768, which is expected as -1.0.
        const auto sample = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        // Exact equality is sound here, because a 16-bit integer divided by a power of two fits a
        // float without rounding. Only left samples are compared, as a mono voice reaches just the
        // left channel by default.
        ASSERT_EQ(out[2 * i], sample / 32768.0f) << i;
    }
}

// The same sine played whole and cut into 32 KiB buffers at ratio 0.9: the history
// runs on across buffer ends, so both mixes are identical.
TEST(MixerSource, CutBuffersResampleLikeOneBuffer) {
    std::vector<float> sine(60000);
    for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(std::sin(0.05 * double(i)));
    const auto bytes = MixerFloatBytes(sine);
    std::vector<float> mixes[2];
    for (int cut = 0; cut < 2; ++cut) {
        MixerRig rig;
        const WaveFormat mono = MakeFloatFormat(1, 44100);
        SourceVoice* voice = nullptr;
        ASSERT_EQ(rig.engine->CreateSourceVoice(&voice, &mono, 0, 2.0f, nullptr, nullptr, nullptr), kOk);
        ASSERT_EQ(voice->SetFrequencyRatio(0.9f), kOk);
        // 32768 bytes are 8192 mono frames, so the 240000 bytes become seven full buffers and a
        // last one of 2656 frames. Uncut, the loop below submits a single buffer.
        const std::uint32_t piece = cut ? 32768u : static_cast<std::uint32_t>(bytes.size());
        for (std::uint32_t at = 0; at < bytes.size(); at += piece) {
            AudioBuffer b{};
            b.audioData = bytes.data() + at;
            b.audioBytes = std::min<std::uint32_t>(piece, static_cast<std::uint32_t>(bytes.size()) - at);
            ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
        }
        ASSERT_EQ(voice->Start(), kOk);
        // 160 passes are 76800 frames, enough to play the sine out and leave silence behind it.
        mixes[cut] = rig.Run(160);
    }
    ASSERT_EQ(mixes[0].size(), 2u * 160 * kPassFrames);
    ASSERT_EQ(mixes[0].size(), mixes[1].size());
    EXPECT_TRUE(mixes[0] == mixes[1]);
    // 60000 frames at 44.1 kHz x 0.9 last about 72 500 mixed frames: the end is silent.
    EXPECT_NE(mixes[0][2 * 70000], 0.0f);
    EXPECT_EQ(mixes[0][2 * 75000], 0.0f);
}

TEST(MixerSource, FlushedBuffersAreNeverReadAgainAndRatiosClamp) {
    MixerRig rig;
    const WaveFormat mono = MakeFloatFormat(1, kMixRate);
    MixerCallbackLog log;
    log.engine = rig.engine;
    SourceVoice* voice = nullptr;
    // The fourth argument is the highest frequency ratio the voice will accept, which the clamping
    // checks below rely on.
    ASSERT_EQ(rig.engine->CreateSourceVoice(&voice, &mono, 0, 4.0f, &log, nullptr, nullptr), kOk);
    // Held by pointer so that the sample memory can be freed in the middle of the test, while the
    // voice still exists.
    auto bytes = std::make_unique<std::vector<std::uint8_t>>(MixerFloatBytes(std::vector<float>(48000, 0.5f)));
    const AudioBuffer b = MixerWholeBuffer(*bytes);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), kOk);
    ASSERT_EQ(voice->Start(), kOk);
    rig.Run(1);
    ASSERT_EQ(voice->FlushSourceBuffers(), kOk);
    bytes.reset();  // freed: a later read would be caught by the address sanitizer
    const std::vector<float> out = rig.Run(2);
    EXPECT_EQ(out[0], 0.0f);
    // Both submissions are reported as ended, the one that was playing and the one still waiting,
    // although neither was played to its end.
    EXPECT_EQ(log.ends.size(), 2u);

    float ratio = 0;
    ASSERT_EQ(voice->SetFrequencyRatio(100.0f), kOk);
    voice->GetFrequencyRatio(&ratio);
    // The maximum given at creation wins over the 100 asked for, and the call still succeeds. Zero
    // is likewise raised to 1/1024, whereas not-a-number is an error.
    EXPECT_EQ(ratio, 4.0f);
    ASSERT_EQ(voice->SetFrequencyRatio(0.0f), kOk);
    voice->GetFrequencyRatio(&ratio);
    EXPECT_EQ(ratio, 1.0f / 1024.0f);
    EXPECT_EQ(voice->SetFrequencyRatio(NAN), kInvalidArg);
    // Ends the voice while the log it calls is still alive; log is declared after rig, so it is
    // destroyed before the engine is released.
    voice->DestroyVoice();
}

TEST(MixerKnobs, InjectedFailures) {
    {
        MixerKnobs knobs;
        knobs.sink = SinkKind::kNullStepped;
        knobs.engineFailure = kFail;
        SetMixerKnobs(knobs);
        // A non-null value that is never dereferenced: the check for null below then proves that a
        // failed creation clears the caller's pointer.
        Engine* engine = reinterpret_cast<Engine*>(1);
        EXPECT_EQ(CreateEngine(&engine), kFail);
        EXPECT_EQ(engine, nullptr);
        SetMixerKnobs(MixerKnobs{});
    }
    MixerKnobs knobs;
    // Submix a is therefore the second voice and succeeds, and b is the third and fails.
    knobs.failVoiceNumber = 3;  // the mastering voice is the first
    knobs.effectParameterFailure = kFail;
    MixerRig rig(6, knobs);
    SubmixVoice* a = nullptr;
    SubmixVoice* b = nullptr;
    EXPECT_EQ(rig.engine->CreateSubmixVoice(&a, 2, kMixRate, 0, 1, nullptr, nullptr), kOk);
    EXPECT_EQ(rig.engine->CreateSubmixVoice(&b, 2, kMixRate, 0, 1, nullptr, nullptr), kFail);
    EXPECT_EQ(b, nullptr);
    IAudioEffect* meter = nullptr;
    ASSERT_EQ(CreateVolumeMeter(&meter), kOk);
    const EffectDescriptor d{meter, true, 2};
    const EffectChain chain{1, &d};
    ASSERT_EQ(a->SetEffectChain(&chain), kOk);
    meter->Release();
    float peaks[2];
    VolumeMeterLevels levels{peaks, nullptr, 2};
    EXPECT_EQ(a->GetEffectParameters(0, &levels, kVolumeMeterLevelsBytes), kFail);

    DeviceDetails details;
    ASSERT_EQ(rig.engine->GetDeviceDetails(0, &details), kOk);
    EXPECT_EQ(details.outputFormat.channels, 6);
    // Six bits are set in 0x60F, one for each channel.
    EXPECT_EQ(details.outputFormat.channelMask, 0x60Fu);
}

// Each round builds a new engine and reverb, so no state is carried over and the two mixes must
// agree to the last bit.
TEST(MixerEffects, ReverbWidensTwoChannelsToSixDeterministically) {
    std::vector<float> runs[2];
    for (auto& run : runs) {
        MixerRig rig(6);
        IAudioEffect* reverb = nullptr;
        ASSERT_EQ(CreateReverb(&reverb), kOk);
        // The effect puts out six channels although the submix takes in two, so the submix's
        // output matrix below is 6 by 6 rather than 2 by 6.
        const EffectDescriptor d{reverb, true, 6};
        const EffectChain chain{1, &d};
        SubmixVoice* room = nullptr;
        ASSERT_EQ(rig.engine->CreateSubmixVoice(&room, 2, kMixRate, 0, 1, nullptr, &chain), kOk);
        // Gives up only the test's own reference; the chain goes on using the effect in the calls
        // and passes that follow.
        reverb->Release();
        float matrix[36];
        room->GetOutputMatrix(rig.master, 6, 6, matrix);
        EXPECT_EQ(matrix[5 * 6 + 5], 1.0f);
        I3DL2Parameters hall{100, -1000, -100, 0, 2.0f, 0.8f, -2000, 0.02f, 200, 0.03f, 100, 100, 5000};
        ReverbParameters native{};
        ReverbConvertI3DL2ToNative(&hall, &native);
        // The conversion changes units: a delay of 0.02 s becomes 20 ms, 0.03 s becomes 30 ms, and
        // a room level of -1000 hundredths of a decibel becomes -10 dB.
        EXPECT_EQ(native.reflectionsDelay, 20u);
        EXPECT_EQ(native.reverbDelay, 30);
        EXPECT_EQ(native.roomFilterMain, -10.0f);
        I3DL2Parameters broken = hall;
        // A delay that is not a number has no integer value to convert to, so the conversion has
        // to answer 0 for it.
        broken.reflectionsDelay = NAN;
        broken.reverbDelay = NAN;
        ReverbParameters guarded{};
        ReverbConvertI3DL2ToNative(&broken, &guarded);
        EXPECT_EQ(guarded.reflectionsDelay, 0u);
        EXPECT_EQ(guarded.reverbDelay, 0);
        ASSERT_EQ(room->SetEffectParameters(0, &native, sizeof native), kOk);

        const WaveFormat stereo = MakeFloatFormat(2, kMixRate);
        const SendDescriptor toRoom{0, room};
        const VoiceSends sends{1, &toRoom};
        SourceVoice* click = nullptr;
        ASSERT_EQ(rig.engine->CreateSourceVoice(&click, &stereo, 0, 2.0f, nullptr, &sends, nullptr), kOk);
        std::vector<float> impulse(2 * 16, 0.0f);
        impulse[0] = impulse[1] = 1.0f;
        const auto bytes = MixerFloatBytes(impulse);
        const AudioBuffer b = MixerWholeBuffer(bytes);
        ASSERT_EQ(click->SubmitSourceBuffer(&b), kOk);
        ASSERT_EQ(click->Start(), kOk);
        // Twenty passes are 9600 frames, or 200 ms, of which the click itself fills only the first
        // 16 frames. What sounds later comes from the reverb.
        run = rig.Run(20);
    }
    EXPECT_TRUE(runs[0] == runs[1]);
    float rear = 0, tail = 0;
    for (std::size_t f = 0; f < runs[0].size() / 6; ++f) {
        // Channel index 4 has no counterpart in the stereo input, so a sound there shows the
        // widening.
        rear = std::max(rear, std::fabs(runs[0][f * 6 + 4]));
        if (f > 48000 / 10) tail = std::max(tail, std::fabs(runs[0][f * 6]));
    }
    EXPECT_GT(rear, 0.0f);
    EXPECT_GT(tail, 0.0f);  // still ringing 100 ms later
}

TEST(MixerPacedSink, PassesRunOnTheirOwnThread) {
    MixerKnobs knobs;
    // MixerRig would force the stepped sink, so this test sets up and tears down its own engine.
    knobs.sink = SinkKind::kNullPaced;
    SetMixerKnobs(knobs);
    Engine* engine = nullptr;
    ASSERT_EQ(CreateEngine(&engine), kOk);
    MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, kMixRate, 0, 0, nullptr), kOk);
    // Stepping by hand is refused when the sink paces itself.
    EXPECT_EQ(RunPasses(engine, 1), kInvalidCall);
    // Polls for up to about five seconds, so a slow machine delays the test instead of failing it.
    for (int i = 0; i < 500 && PassCount(engine) < 3; ++i) plat::SleepMs(10);
    EXPECT_GE(PassCount(engine), 3u);
    master->DestroyVoice();
    engine->Release();
    SetMixerKnobs(MixerKnobs{});
}

// A mastering voice is destroyed with the engine lock held, which closes the sink and
// waits for its pacing thread: the thread, waiting for that lock, must see the close
// and end. A watchdog turns a hang into a failure.
TEST(MixerPacedSink, ClosesWhileTheEngineLockIsHeld) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which matters when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::thread([] {
                // If Close never returns, the child ends with code 3 after 20 seconds, which fails
                // the expected code 0. Code 2 means that the sink could not be opened.
                std::this_thread::sleep_for(std::chrono::seconds(20));
                std::_Exit(3);
            }).detach();
            MixerEngine engine;
            std::unique_ptr<MixerSink> sink(MakeNullSink(false));
            if (sink->Open(&engine, 2) != kOk) std::_Exit(2);
            for (int round = 0; round < 50; ++round) {
                engine.lock.Enter();
                // The wait cycles through 0 to 6 ms, so Close meets the pacing thread at different
                // points of its work.
                plat::SleepMs(round % 7); // the thread is caught in and out of its wait
                sink->Close();
                engine.lock.Leave();
                // Opened again only after the lock is released, giving every round a new start;
                // the last one is closed after the loop.
                if (sink->Open(&engine, 2) != kOk) std::_Exit(2);
            }
            sink->Close();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

using namespace plat::snd;

// SDL's dummy audio driver stands in for a sound card: its thread pulls passes.
TEST(MixerDeviceSink, AudioDeviceThreadPullsPasses) {
    // Must be set before the engine is created, because SDL reads the variable when it starts its
    // audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetMixerKnobs(MixerKnobs{});
    Engine* engine = nullptr;
    const HResult created = CreateEngine(&engine);
    if (created == kDeviceInvalidated) GTEST_SKIP() << "no audio driver in this build";
    ASSERT_EQ(created, kOk);
    DeviceDetails details;
    ASSERT_EQ(engine->GetDeviceDetails(0, &details), kOk);
    EXPECT_EQ(details.outputFormat.channelMask, DeviceChannelMask(details.outputFormat.channels));
    MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, details.outputFormat.channels, kMixRate, 0, 0, nullptr), kOk);
    for (int i = 0; i < 500 && PassCount(engine) < 3; ++i) plat::SleepMs(10);
    EXPECT_GE(PassCount(engine), 3u);
    master->DestroyVoice();
    engine->Release();
}

// A machine without a sound card (here: ALSA asked for a card that does not exist):
// the probe and the device's open fail quietly, and the ALSA library's own error lines
// stay off stderr (the engine then takes the null sink and the log says so).
TEST(MixerDeviceProbe, NoSoundCardPrintsNothingOnStderr) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "OvtNoSuchCard", 1);
    // Capture starts before the probe and ends after the sink is destroyed, so messages printed
    // while closing would be caught too.
    testing::internal::CaptureStderr();
    std::uint32_t channels = 0;
    const bool found = DeviceSinkDetails(&channels);
    {
        MixerEngine engine;
        std::unique_ptr<MixerSink> sink(MakeDeviceSink());
        if (sink->Open(&engine, 2) == kOk) sink->Close();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Both variables are removed before the checks, so later tests in this process do not inherit
    // the absent card.
    unsetenv("ALSA_CARD");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(found);
    EXPECT_EQ(said, "");
}

} // namespace
