#pragma once
// A stepped 2-channel device over the null sink: the mixer, and with it the library
// clock, runs only when the test steps it.
#include "platform/Thread.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/stream/FzslXA2Stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace fzsl_test {

using namespace fzsl;

struct StreamRig {
    std::vector<unsigned char> block;
    CFzslDeviceCore* device = nullptr;

    StreamRig() {
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        plat::snd::SetMixerKnobs(knobs);
        SFzslDeviceConfig config{};
        config.flags = 0x200000;
        config.outputChannels = 2;
        config.auxCount = 1;
        block.resize(FzslDeviceGetWorkSize(&config) + 16);
        void* at = block.data() + ((16 - reinterpret_cast<std::uintptr_t>(block.data()) % 16) % 16);
        EXPECT_EQ(FzslDeviceCreate(&device, &config, at, FzslDeviceGetWorkSize(&config)), kFzslOk);
    }
    ~StreamRig() {
        FzslDeviceDestroy(device);
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
    }
    void Run(std::uint32_t passes) {
        plat::snd::Engine* engine = FzslDeviceGetEngine(device);
        plat::snd::RunPasses(engine, passes);
        engine->Release();
    }
    // The bound of every wait on the stream threads: long enough for a loaded machine, so
    // a slow decoder is never mistaken for a stuck one.
    static std::chrono::steady_clock::time_point WaitDeadline() {
        return std::chrono::steady_clock::now() + std::chrono::seconds(20);
    }
    // Steps the mixer until the stream reports the state (false once the wait's bound passed).
    bool RunUntil(CFzslXA2Stream& stream, std::uint32_t state) {
        for (const auto until = WaitDeadline(); std::chrono::steady_clock::now() < until;) {
            if (stream.GetStatus(nullptr, nullptr, nullptr, nullptr) == state) return true;
            Run(1);
            plat::YieldThread();
        }
        return false;
    }
    // Steps the mixer while the stream plays, keeping the voice fed (a pass runs only
    // with a buffer in reserve, or once the data has all been handed over), and
    // answers the interleaved stereo mix.
    std::vector<float> CaptureUntilStopped(CFzslXA2Stream& stream) {
        std::vector<float> mix;
        std::vector<float> pass(2 * plat::snd::kPassFrames);
        plat::snd::Engine* engine = FzslDeviceGetEngine(device);
        for (const auto until = WaitDeadline();
             std::chrono::steady_clock::now() < until && stream.GetStatus(nullptr, nullptr, nullptr, nullptr) != 0;) {
            bool end = false;
            if (stream.GetQueuedBuffers(&end) < 2 && !end) {
                plat::YieldThread();
                continue;
            }
            plat::snd::RunPasses(engine, 1);
            const std::uint32_t n = plat::snd::TakeCapturedMix(engine, pass.data(), plat::snd::kPassFrames);
            mix.insert(mix.end(), pass.begin(), pass.begin() + 2 * n);
        }
        engine->Release();
        return mix;
    }
    std::uint32_t ClockMs() const { return device->EngineCallback().PassCount() * 10u; }
};

} // namespace fzsl_test
