// One mixing pass of many playing sound-effect voices through the game's voice graph
// (limiter and equaliser on the master, one auxiliary submix, reverb on), beside a
// linear sample-rate converter turning the same input frames into the same output
// frames for as many voices.
#include "bench/SideBySide.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/voice/FzslSeVoiceCore.h"

#include <cmath>
#include <memory>
#include <vector>

#if OVT_HAVE_SAMPLERATE
#include <samplerate.h>
#endif

namespace {

using namespace fzsl;
using namespace plat::snd;

// Sets up looping voices on a mixer with a stepped null sink, then times single passes over them,
// paired with a bank of linear converters where libsamplerate is built in. Both sides build their
// tone with BenchTone and take each voice's pitch from BenchRatio, so voice n reads source at the
// same rate on either side. On each side Open must succeed before Pass is called, and Pass returns
// false to end the run. Voices keep their play position between passes, so successive passes work
// on different stretches of the tone.
constexpr std::uint32_t kBenchSourceFrames = 44100;

// The two sines peak at 12000 + 3000 = 15000 at most, well inside 16 bits, so the cast cannot
// overflow.
std::vector<std::int16_t> BenchTone() {
    std::vector<std::int16_t> tone(kBenchSourceFrames);
    for (std::uint32_t i = 0; i < kBenchSourceFrames; ++i)
        tone[i] = static_cast<std::int16_t>(12000.0 * std::sin(0.031 * i) + 3000.0 * std::sin(0.37 * i));
    return tone;
}

// Spreads the ratios over 17 steps from 0.8 to 1.2: voice 0 gets 0.8, voice 8 gets 1.0, voice 16
// gets 1.2, and voice 17 starts again at 0.8.
float BenchRatio(std::uint32_t voice) { return 0.8f + 0.4f * static_cast<float>(voice % 17) / 16.0f; }

struct BenchMixer {
    std::vector<unsigned char> block;
    CFzslDeviceCore* device = nullptr;
    Engine* engine = nullptr;
    std::vector<std::unique_ptr<CFzslSeVoiceCore>> cores;
    // Every voice is given a pointer into this one vector, which is filled before Open runs and
    // not changed afterwards.
    std::vector<std::int16_t> tone = BenchTone();
    std::vector<float> mix = std::vector<float>(2 * kPassFrames);

    bool Open(std::uint32_t voices) {
        MixerKnobs knobs;
        knobs.sink = SinkKind::kNullStepped;
        SetMixerKnobs(knobs);
        SFzslDeviceConfig config{};
        config.flags = 0x180000;
        config.outputChannels = 2;
        config.auxCount = 1;
        block.resize(FzslDeviceGetWorkSize(&config) + 16);
        // Rounds the start up to a 16-byte boundary, which the 16 spare bytes above leave room
        // for. An address with remainder 8 moves by 8; an aligned one gives 16 % 16 = 0 and stays
        // put.
        void* at = block.data() + ((16 - reinterpret_cast<std::uintptr_t>(block.data()) % 16) % 16);
        if (FzslDeviceCreate(&device, &config, at, FzslDeviceGetWorkSize(&config)) != kFzslOk) return false;
        engine = FzslDeviceGetEngine(device);
        const WaveFormat format = MakePcmFormat(1, 44100, 16);
        for (std::uint32_t v = 0; v < voices; ++v) {
            auto core = std::make_unique<CFzslSeVoiceCore>();
            const std::uint8_t route = v % 2 ? 3 : 0;
            if (core->CreateOrReuseVoice(device, &format, 0, 0.0f, route, 0, 2.0f, nullptr, 0) != kOk) return false;
            SourceVoice* voice = core->Voice();
            AudioBuffer b{};
            // Mono 16-bit frames take 2 bytes each, so this is 88200 bytes.
            b.audioBytes = kBenchSourceFrames * 2;
            b.audioData = reinterpret_cast<const std::uint8_t*>(tone.data());
            // Endless looping keeps a voice from running dry however many passes the benchmark
            // asks for.
            b.loopCount = kLoopInfinite;
            if (voice->SubmitSourceBuffer(&b) != kOk) return false;
            // Cutoff, pan and ratio differ between neighbouring voices, so they don't all mix with
            // one set of parameters. The pan runs from -1 to 1 in nine steps, with v % 9 == 4 in
            // the centre.
            core->SetLowPassCutoff(2000 + 50 * v, 0);
            core->SetPan(voice, -1.0f + 2.0f * static_cast<float>(v % 9) / 8.0f, 0);
            core->SetSendLevel(0.3f, 0);
            if (voice->SetFrequencyRatio(BenchRatio(v)) != kOk || voice->Start() != kOk) return false;
            cores.push_back(std::move(core));
        }
        return true;
    }

    bool Pass() {
        if (RunPasses(engine, 1) != kOk) return false;
        if (TakeCapturedMix(engine, mix.data(), kPassFrames) != kPassFrames) return false;
        // Absolute values are summed so that positive and negative samples can't cancel; a silent
        // mix fails the pass.
        float energy = 0;
        for (float s : mix) energy += std::fabs(s);
        return energy > 0.0f;
    }

    // Voices go before the engine they play on, and the engine before the device. The block
    // holding the device is a member, so it is freed only after this body ends. Restoring default
    // knobs keeps the null sink from carrying over into later code.
    ~BenchMixer() {
        for (auto& core : cores)
            if (core->Voice()) core->Voice()->DestroyVoice();
        if (engine) engine->Release();
        FzslDeviceDestroy(device);
        SetMixerKnobs(MixerKnobs{});
    }
};

#if OVT_HAVE_SAMPLERATE
// Each voice's converter pulls the frames its ratio needs from the same looping tone.
struct BenchPeer {
    std::vector<SRC_STATE*> states;
    // Next tone frame to read for each voice, kept below kBenchSourceFrames.
    std::vector<std::uint32_t> cursor;
    std::vector<float> toneFloat;
    // Scratch shared by all voices: each one overwrites the last one's output, so nothing is
    // summed here.
    std::vector<float> in, out = std::vector<float>(kPassFrames);
    std::uint32_t voices = 0;

    bool Open(std::uint32_t count) {
        voices = count;
        const std::vector<std::int16_t> tone = BenchTone();
        toneFloat.resize(tone.size());
        src_short_to_float_array(tone.data(), toneFloat.data(), static_cast<int>(tone.size()));
        // The highest ratio, 1.2, needs about 1.1025 input frames per output frame, so twice the
        // pass length is enough.
        in.resize(2 * kPassFrames + 8);
        for (std::uint32_t v = 0; v < count; ++v) {
            int error = 0;
            SRC_STATE* s = src_new(SRC_LINEAR, 1, &error);
            if (!s) return false;
            states.push_back(s);
            cursor.push_back(0);
        }
        return true;
    }

    bool Pass() {
        for (std::uint32_t v = 0; v < voices; ++v) {
            // Output rate over input rate, as libsamplerate expects. Voice 0 gives 48000 / 35280,
            // about 1.36; voice 16 gives 48000 / 52920, about 0.91.
            const double ratio = 48000.0 / (44100.0 * BenchRatio(v));
            const auto needed = static_cast<std::uint32_t>(std::ceil(kPassFrames / ratio));
            for (std::uint32_t i = 0; i < needed; ++i) in[i] = toneFloat[(cursor[v] + i) % kBenchSourceFrames];
            // Zeroing leaves end_of_input at 0, so the converter treats each pass as part of a
            // continuing stream.
            SRC_DATA data{};
            data.data_in = in.data();
            data.data_out = out.data();
            data.input_frames = needed;
            data.output_frames = kPassFrames;
            data.src_ratio = ratio;
            if (src_process(states[v], &data) != 0 || data.output_frames_gen == 0) return false;
            // Advances by the frames actually consumed, not by those offered, so leftover input is
            // offered again on the next pass.
            cursor[v] = (cursor[v] + static_cast<std::uint32_t>(data.input_frames_used)) % kBenchSourceFrames;
        }
        return true;
    }

    ~BenchPeer() {
        for (SRC_STATE* s : states) src_delete(s);
    }
};
#endif

void BM_MixPass(benchmark::State& state) {
    const auto voices = static_cast<std::uint32_t>(state.range(0));
    BenchMixer mixer;
    if (!mixer.Open(voices)) {
        state.SkipWithError("the mixer could not be set up");
        return;
    }
#if OVT_HAVE_SAMPLERATE
    BenchPeer peer;
    if (!peer.Open(voices)) {
        state.SkipWithError("the peer could not be set up");
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return mixer.Pass(); };
    auto theirs = [&] { return peer.Pass(); };
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, ours, theirs)) break;
    benchside::ReportPair(state, times, "src_linear", 1.0);
    // The iteration check keeps a run that stopped early from dividing by zero.
    if (!state.error_occurred() && state.iterations() > 0)
        state.counters["ours_ms_per_pass"] = 1000.0 * times.ours / static_cast<double>(state.iterations());
#else
    for (auto _ : state)
        if (!mixer.Pass()) {
            state.SkipWithError("a pass failed");
            break;
        }
    benchside::AddMachineCounters(state);
#endif
}
BENCHMARK(BM_MixPass)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace
