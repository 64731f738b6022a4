// One frame of the game's sound managers with 128 sounds alive (32 plain, 96 placed),
// beside one 480-frame mixer pass over the same voices: the audio work each of those
// sounds costs per pass, against the bookkeeping the managers add per frame.
// Then the mixer's cost per voice, 64 and 128 sounds started as the game starts them,
// beside SDL's own mix of 480 stereo float frames into an output once per voice. The
// goal: at most twice SDL's mix per voice (ratio, SDL time / ours, at least 0.5).
#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "platform/Memory.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "tools/wavebank/WaveBankWriter.h"

#include <algorithm>
#include <vector>

#if OVT_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

constexpr std::uint64_t kUpdateBenchBlock = 128ull << 20;
// Ten-second sounds outlast every timed pass (400 passes of 10 ms).
constexpr std::uint32_t kUpdateBenchFrames = 480000;
constexpr std::uint32_t kUpdateBenchIterations = 400;

struct UpdateBenchSound {
    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
    fzgl::CSoundDevice* device = nullptr;
    fixtures::Bytes header, data;

    bool Open() {
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        plat::snd::SetMixerKnobs(knobs);
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        block = plat::AllocateProcessBlock(kUpdateBenchBlock);
        if (!block) return false;
        system = fzgl::CreateSystemInBlock(block, kUpdateBenchBlock, &kNoFileSystem);
        if (!system) return false;
        fzgl::SoundDeviceDesc desc;
        desc.outputChannels = 2;
        device = fzgl::CSoundDevice::Create(0, desc, nullptr);
        if (!device || !InitSoundManagers()) return false;
        CSEManager* effects = GetSEManager();
        if (!effects) return false;
        // Category 0 (slot 0, bank 0): 24 ten-second sounds.
        fixtures::WaveLayerPlan layer;
        layer.samples.assign(kUpdateBenchFrames, 1000);
        fixtures::WaveSoundPlan sound;
        sound.layers.push_back(layer);
        fixtures::WaveBankPlan plan;
        for (int i = 0; i < 24; ++i) plan.sounds.push_back(sound);
        const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
        header = fixtures::WaveBankFile("_HBW", bank.header);
        data = fixtures::WaveBankFile("_DBW", bank.data);
        if (!effects->LoadBankPair(0, 0, header.data(), static_cast<std::uint32_t>(header.size()), data.data(),
                                   static_cast<std::uint32_t>(data.size())))
            return false;
        effects->SetSlotBlock(0, 0, 0);
        LoadSoundData();
        return Fill(m_count);
    }
    explicit UpdateBenchSound(std::uint32_t count = 128) : m_count(count) {}
    std::uint32_t m_count;

    // 32 plain sounds, the rest placed (96 at most), over 16 ids.
    bool Fill(std::uint32_t count = 128) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t id = 8 + i % 16;
            const Vector4 at{static_cast<float>(i) * 10.0f, 0.0f, 100.0f, 1.0f};
            const bool started = i < 32 ? PlaySE(id, kSERepeatOk, nullptr, 1.0f, 0.0f, 60, 0.0f)
                                        : PlaySEAt(id, at, kSERepeatOk, nullptr, nullptr, 1.0f, 60, 0.0f);
            if (!started) return false;
        }
        // The library starts what was asked at its frame update.
        UpdateSoundManagers();
        fzsl::FzslDeviceUpdate(device->GetLibraryDevice(), 0);
        return CountSEEntries() == count;
    }

    ~UpdateBenchSound() {
        TermSoundManagers();
        if (device) fzgl::SoundReleaseRef(device);
        if (system) fzgl::ReleaseRefLocked(system);
        if (block) plat::FreeProcessBlock(block, kUpdateBenchBlock);
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
    }
};

// One 480-frame pass, taken from the capture; false when it failed or was silent.
bool UpdateBenchMixPass(plat::snd::Engine* engine, std::vector<float>& mix) {
        if (plat::snd::RunPasses(engine, 1) != plat::snd::kOk) return false;
        if (plat::snd::TakeCapturedMix(engine, mix.data(), plat::snd::kPassFrames) != plat::snd::kPassFrames)
            return false;
        float energy = 0.0f;
        for (float v : mix) energy += v < 0 ? -v : v;
        return energy > 0.0f;
}

void BM_UpdateSoundManagers(benchmark::State& state) {
    UpdateBenchSound sound;
    if (!sound.Open()) {
        state.SkipWithError("128 sounds could not be started");
        return;
    }
    auto ours = [] {
        UpdateSoundManagers();
        return CountSEEntries() == 128;
    };
    plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(sound.device->GetLibraryDevice());
    std::vector<float> mix(2 * plat::snd::kPassFrames);
    auto mixer = [&] { return UpdateBenchMixPass(engine, mix); };
    benchside::PairTimes times;
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, ours, mixer)) break;
    engine->Release();
    benchside::ReportPair(state, times, "mix_pass", 1.0);
    if (!state.error_occurred() && state.iterations() > 0) {
        state.counters["ours_us_per_frame"] = 1e6 * times.ours / static_cast<double>(state.iterations());
        state.counters["pass_us"] = 1e6 * times.peer / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_UpdateSoundManagers)->Iterations(kUpdateBenchIterations)->Unit(benchmark::kMicrosecond);

#if OVT_HAVE_SDL2
// One pass of the mixer over `voices` sounds beside SDL mixing 480 stereo float frames
// into an output once per voice; both per voice, so the ratio is per voice too.
void BM_MixerPerVoiceBesideSdlMix(benchmark::State& state) {
    const auto voices = static_cast<std::uint32_t>(state.range(0));
    UpdateBenchSound sound(voices);
    if (!sound.Open()) {
        state.SkipWithError("the sounds could not be started");
        return;
    }
    plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(sound.device->GetLibraryDevice());
    std::vector<float> mix(2 * plat::snd::kPassFrames);
    auto ours = [&] { return UpdateBenchMixPass(engine, mix); };
    // The voice: a steady tone at a quarter of full scale, as the bank's samples are.
    std::vector<float> voice(2 * plat::snd::kPassFrames, 0.25f);
    std::vector<float> out(voice.size());
    const auto bytes = static_cast<Uint32>(voice.size() * sizeof(float));
    auto peer = [&] {
        std::fill(out.begin(), out.end(), 0.0f);
        for (std::uint32_t v = 0; v < voices; ++v) {
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(voice.data()),
                               AUDIO_F32SYS, bytes, SDL_MIX_MAXVOLUME);
        }
        return out[0] > 0.0f;
    };
    benchside::PairTimes times;
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    engine->Release();
    benchside::ReportPair(state, times, "sdl_mix", static_cast<double>(voices));
    if (!state.error_occurred() && state.iterations() > 0) {
        const double perVoice = 1e6 * times.ours / static_cast<double>(state.iterations()) / voices;
        const double sdlPerVoice = 1e6 * times.peer / static_cast<double>(state.iterations()) / voices;
        state.counters["ours_us_per_voice"] = perVoice;
        state.counters["sdl_us_per_voice"] = sdlPerVoice;
        state.counters["goal_met"] = perVoice <= 2.0 * sdlPerVoice ? 1.0 : 0.0;
    }
}
BENCHMARK(BM_MixerPerVoiceBesideSdlMix)->Arg(64)->Arg(128)->Iterations(kUpdateBenchIterations)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
