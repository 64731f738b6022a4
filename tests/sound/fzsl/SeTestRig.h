/*
 * Builds the layers a sound-effect test stands on: aligned work memory, a device whose mixer moves
 * when told to, and an engine that is ticked in step with it. The rigs nest by inheritance, so the
 * engine is set up after the device and terminated before it. The free functions make play
 * requests and small sound plans, which a test turns into bank images and attaches through
 * EngineRig.
 */
#pragma once
// A stepped two-channel device with a sound-effect engine or manager on top, and the
// builder's banks as the images they play.
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/se/FzslSe.h"
#include "sound/fzsl/se/FzslSeEngine.h"
#include "tools/wavebank/WaveBankWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace setest {

// 16-byte aligned storage.
struct AlignedBlock {
    std::vector<unsigned char> bytes;
    // The 16 spare bytes leave room for Get to move the start up by at most 15 and still offer
    // size usable bytes.
    explicit AlignedBlock(std::size_t size) : bytes(size + 16) {}
    void* Get() {
        auto p = reinterpret_cast<std::uintptr_t>(bytes.data());
        return bytes.data() + ((16 - p % 16) % 16);
    }
};

struct DeviceRig {
    // Made in the constructor, once the size is known from the config, and freed after the
    // destructor body has destroyed the device that lives in it.
    std::unique_ptr<AlignedBlock> block;
    fzsl::CFzslDeviceCore* device = nullptr;

    DeviceRig() {
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        // Has to precede FzslDeviceCreate. The setting is global, so the destructor puts the
        // defaults back.
        plat::snd::SetMixerKnobs(knobs);
        fzsl::SFzslDeviceConfig config{};
        config.outputChannels = 2;
        block = std::make_unique<AlignedBlock>(fzsl::FzslDeviceGetWorkSize(&config));
        EXPECT_EQ(fzsl::FzslDeviceCreate(&device, &config, block->Get(), fzsl::FzslDeviceGetWorkSize(&config)),
                  fzsl::kFzslOk);
    }
    ~DeviceRig() {
        fzsl::FzslDeviceDestroy(device);
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
    }
    void Passes(std::uint32_t n) {
        plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(device);
        plat::snd::RunPasses(engine, n);
        // FzslDeviceGetEngine hands out a reference, so each call here has to give one back.
        engine->Release();
    }
};

// An engine over the device; Step runs the tick then one 10 ms pass.
struct EngineRig : DeviceRig {
    fzsl::impl::se::CSeEngine engine;
    std::unique_ptr<AlignedBlock> work;

    explicit EngineRig(std::uint32_t voices = 8, std::uint32_t slots = 2, std::uint32_t banks = 2) {
        // The config takes slots, banks, voices after its first field, while the constructor takes
        // voices first. Keep the two orders apart when adding a parameter.
        const fzsl::impl::se::SSeConfig c{0, slots, banks, voices};
        work = std::make_unique<AlignedBlock>(fzsl::impl::se::CSeEngine::GetWorkSize(c));
        EXPECT_EQ(engine.Initialize(device, c, work->Get()), fzsl::kFzslOk);
    }
    // The base destructor runs after this one, so the device is still alive here, and so is the
    // work memory.
    ~EngineRig() { engine.Terminate(); }
    // Passes pointers into the caller's images; the rig keeps no copy of them.
    std::int32_t Attach(std::uint32_t slot, std::uint32_t bank, const fixtures::WaveBankImages& images) {
        fzsl::impl::se::SBankImages b;
        b.header = images.header.data();
        b.headerSize = static_cast<std::uint32_t>(images.header.size());
        b.data = images.data.data();
        b.dataSize = static_cast<std::uint32_t>(images.data.size());
        return engine.AttachBank(slot, bank, b);
    }
    void Step(std::uint32_t n = 1) {
        for (std::uint32_t i = 0; i < n; ++i) {
            // Tick and pass alternate, so what a tick starts can be heard in the pass that
            // follows. Step(3) is three such pairs, not three ticks and then three passes.
            engine.Tick();
            Passes(1);
        }
    }
    std::uint32_t ActiveCount() const { return engine.Active().count; }
};

// The sound comes first because it has no default; fields not set here keep the request's own
// defaults.
inline fzsl::impl::se::SSePlayRequest Request(std::uint8_t sound, std::uint32_t id = 0, std::uint8_t slot = 0,
                                              std::uint8_t bank = 0) {
    fzsl::impl::se::SSePlayRequest r;
    r.requestId = id;
    r.slot = slot;
    r.bank = bank;
    r.sound = sound;
    return r;
}

// A mono PCM layer of frames at rate, holding the builder's test signal.
inline fixtures::WaveLayerPlan PcmLayer(std::uint32_t frames, std::uint32_t rate = 48000, std::uint32_t seed = 1) {
    fixtures::WaveLayerPlan l;
    l.rate = rate;
    // The sample count does not depend on the rate, so 4800 frames last 0.1 s at 48000 and 0.2 s
    // at 24000.
    l.samples = fixtures::WaveTestSignal(frames, 1, seed);
    return l;
}

// Uses the default rate of 48000, so 4800 frames last for ten of EngineRig's 10 ms steps.
inline fixtures::WaveSoundPlan OneLayerSound(std::uint32_t frames, std::uint8_t priority = 10) {
    fixtures::WaveSoundPlan s;
    s.priority = priority;
    s.layers.push_back(PcmLayer(frames));
    return s;
}

} // namespace setest
