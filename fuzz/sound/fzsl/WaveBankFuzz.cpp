// A wave bank from arbitrary bytes: the input is a 32-bit header-image length, the
// header image and then the data image. Whatever the bytes, attach answers 0 or -11,
// every query stays inside the images, and each sound plays a few passes in 2D and 3D.
#include "fuzz/FuzzTarget.h"

#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/se/FzslSeEngine.h"
#include "tools/wavebank/WaveBankWriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace fzsl;
using namespace fzsl::impl::se;

// Holds one device and one sound engine for the whole run, since the target keeps it in a static.
// The engine is initialised on the device, so the destructor terminates the engine first; the two
// work blocks are declared before the engine and outlive it.
struct WaveBankFuzzRig {
    std::vector<unsigned char> deviceBlock, engineBlock;
    CFzslDeviceCore* device = nullptr;
    CSeEngine engine;

    WaveBankFuzzRig() {
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        plat::snd::SetMixerKnobs(knobs);
        SFzslDeviceConfig config{};
        config.outputChannels = 2;
        // The 16 spare bytes pay for Aligned, which can move the start by up to 15 and must still
        // leave the full work size behind it.
        deviceBlock.resize(FzslDeviceGetWorkSize(&config) + 16);
        if (FzslDeviceCreate(&device, &config, Aligned(deviceBlock), FzslDeviceGetWorkSize(&config)) != kFzslOk)
            std::abort();
        const SSeConfig c{0, 1, 1, 8};
        engineBlock.resize(CSeEngine::GetWorkSize(c) + 16);
        if (engine.Initialize(device, c, Aligned(engineBlock)) != kFzslOk) std::abort();
    }
    ~WaveBankFuzzRig() {
        engine.Terminate();
        FzslDeviceDestroy(device);
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
    }
    static void* Aligned(std::vector<unsigned char>& b) {
        const auto p = reinterpret_cast<std::uintptr_t>(b.data());
        return b.data() + ((16 - p % 16) % 16);
    }
    // Advances the engine once and mixes one pass, dropping the captured samples. The pointer from
    // FzslDeviceGetEngine is released each time so that references do not build up over many
    // inputs.
    void Step() {
        engine.Tick();
        plat::snd::Engine* e = FzslDeviceGetEngine(device);
        plat::snd::RunPasses(e, 1);
        plat::snd::TakeCapturedMix(e, nullptr, plat::snd::kPassFrames);
        e->Release();
    }
};

std::uint32_t WaveBankFuzzU32(const std::uint8_t* p) {
    // Each byte is widened before its shift, so a top byte of 0xFF never shifts into the sign of
    // an int. The bytes 0x10, 0x01, 0, 0 give 0x110.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    static WaveBankFuzzRig rig;
    if (size < 4) return 0;
    // The claimed length is cut to what is there: with 10 input bytes and a claim of 100, the
    // header takes 6 and the data none.
    const std::size_t headerSize = std::min<std::size_t>(WaveBankFuzzU32(input), size - 4);
    // Exact-size copies: a read past either image is a finding.
    static std::vector<std::uint8_t> header, data;
    // The slot is emptied before the static vectors are refilled, so no bank is attached while its
    // images change.
    rig.engine.DetachBank(0, 0);
    header.assign(input + 4, input + 4 + headerSize);
    data.assign(input + 4 + headerSize, input + size);
    // Empty images would come as null pointers, which attach refuses as arguments.
    if (header.empty()) header.push_back(0);
    if (data.empty()) data.push_back(0);
    SBankImages images{header.data(), data.data(), static_cast<std::uint32_t>(header.size()),
                       static_cast<std::uint32_t>(data.size())};
    const std::int32_t rc = rig.engine.AttachBank(0, 0, images);
    if (rc != kFzslOk && rc != kFzslNotSupported) std::abort();
    if (rc != kFzslOk) return 0;
    // Read only once attach has accepted the header; the one-byte header made above from an empty
    // one has nothing at offset 6.
    const std::uint32_t count = ReadU16(header.data() + 6);
    const std::uint32_t played = std::min<std::uint32_t>(count, 3);
    char name[256];
    char16_t wide[256];
    std::uint8_t group = 0;
    for (std::uint32_t s = 0; s < count && s < 300; ++s) {
        rig.engine.GetSoundLength(0, 0, s);
        rig.engine.GetSoundInfo(0, 0, s, 3, name, &group);
        rig.engine.GetSoundInfoW(0, 0, s, 1, wide, nullptr);
        if (name[255] != 0) std::abort();
        CSeEngine::SLoopQuery q{s, 0};
        rig.engine.GetLoopFlags(0, 0, &q, 1);
    }
    for (std::uint32_t s = 0; s < played; ++s) {
        {
            // The first data byte flips the choice: when it is even, sounds 0 and 2 play in 2D and
            // sound 1 in 3D, and when it is odd the reverse. It exists because an empty data image
            // was given one byte.
            const int is3D = static_cast<int>((s + data[0]) % 2);
            SSePlayRequest r;
            r.requestId = s;
            r.sound = static_cast<std::uint8_t>(s);
            r.note = static_cast<std::uint8_t>(48 + s);
            r.startMs = (s % 3) * 40;
            r.position = Vector4{1.0f + float(s), 0.0f, 2.0f, 0.0f};
            rig.engine.Play(r, is3D != 0);
            rig.Step();
            rig.engine.UpdateParams(r, s % 2 ? 0x100 : 0x7);
            rig.engine.Stop(r, 0, 0);
            rig.Step();
        }
    }
    rig.engine.DetachBank(0, 0);
    // One pass after Stop may not finish a fade, so the detach itself has to clear whatever is
    // still active.
    if (rig.engine.Active().count != 0) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    auto add = [&](const fixtures::WaveBankImages& bank) {
        OvtFuzzInput in;
        const std::uint32_t n = static_cast<std::uint32_t>(bank.header.size());
        for (int i = 0; i < 4; ++i) in.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        in.insert(in.end(), bank.header.begin(), bank.header.end());
        in.insert(in.end(), bank.data.begin(), bank.data.end());
        seeds.push_back(std::move(in));
    };
    fixtures::WaveBankPlan plan;
    plan.kind = 2;
    // Sound 1 gets three layers with variations 0, 1, 0 at rates 22050, 23050 and 24050. Sound 3,
    // the one with a limit, is at most queried while the seed is unchanged, as play stops after
    // three sounds.
    for (int i = 0; i < 4; ++i) {
        fixtures::WaveSoundPlan s;
        s.name = "fuzz_" + std::to_string(i);
        s.flags = static_cast<std::uint16_t>(i == 1 ? 0x1020 : i == 2 ? 0x4001 : 0);
        s.variationCount = i == 1 ? 2 : 0;
        s.limitMs = i == 3 ? 30 : 0;
        s.fadeInMs = 20;
        s.stopFadeMs = 20;
        for (int l = 0; l < (i == 1 ? 3 : 1); ++l) {
            fixtures::WaveLayerPlan layer;
            layer.rate = 22050 + 1000 * l;
            layer.samples = fixtures::WaveTestSignal(300, 1, i + l);
            layer.variation = static_cast<std::uint8_t>(l % 2);
            layer.flags = i == 2 ? 0x01 : 0;
            layer.delayMs = i == 0 ? 10 : 0;
            s.layers.push_back(layer);
        }
        plan.sounds.push_back(s);
    }
    add(fixtures::BuildWaveBank(plan));
    fixtures::WaveBankPlan adpcm;
    fixtures::WaveSoundPlan s;
    fixtures::WaveLayerPlan layer;
    layer.codec = 1;
    layer.blockAlign = 64;
    layer.samples = fixtures::WaveTestSignal(300, 1, 9);
    layer.flags = 0x01;
    layer.loopStart = 100;
    s.layers.push_back(layer);
    adpcm.sounds.push_back(s);
    add(fixtures::BuildWaveBank(adpcm));
}
