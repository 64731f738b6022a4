#include "platform/AudioLibraryErrors.h"
#include "platform/Thread.h"
#include "platform/snd/MixerInternal.h"

#include <atomic>
#include <chrono>
#include <thread>

#if OVT_HAVE_SDL2
#include <SDL.h>
#endif

namespace plat::snd {

namespace {

// Captures at most a minute of mix; older frames are dropped first.
constexpr std::size_t kSinkCaptureLimitFrames = 60 * kMixRate;
// How long a mixing thread sleeps on the engine lock before it looks at its stop
// flag again: a closer may hold the lock while it waits for that thread.
constexpr std::uint32_t kLockWaitMs = 2;

class NullSink final : public MixerSink {
public:
    explicit NullSink(bool stepped) : m_stepped(stepped) {}
    ~NullSink() override { Close(); }

    HResult Open(MixerEngine* engine, std::uint32_t) override {
        m_engine = engine;
        if (!m_stepped && !m_thread) {
            m_quit.store(false);
            m_thread = CreateThreadSuspended(&NullSink::PaceLoop, this, 0);
            if (!m_thread) return kFail;
            ResumeThread(m_thread);
        }
        return kOk;
    }

    void Close() override {
        if (!m_thread) return;
        // The pacing thread waits for the engine lock only briefly at a time, so a
        // caller holding it may wait for the thread here.
        m_quit.store(true);
        JoinThread(m_thread);
        CloseThread(m_thread);
        m_thread = nullptr;
    }

    void Deliver(const float* frames, std::uint32_t frameCount, std::uint32_t channels) override {
        if (!m_stepped) return;
        std::vector<float>& capture = m_engine->capture;
        capture.insert(capture.end(), frames, frames + static_cast<std::size_t>(frameCount) * channels);
        const std::size_t limit = kSinkCaptureLimitFrames * channels;
        if (capture.size() > limit) capture.erase(capture.begin(), capture.end() - static_cast<std::ptrdiff_t>(limit));
    }

    bool Stepped() const override { return m_stepped; }

private:
    static std::uint32_t PaceLoop(void* raw) {
        auto* self = static_cast<NullSink*>(raw);
        NameCurrentThread("MixerPace");
        auto next = std::chrono::steady_clock::now();
        while (!self->m_quit.load()) {
            if (!self->m_engine->lock.EnterWithin(kLockWaitMs)) continue;
            if (!self->m_quit.load()) self->m_engine->RunPass();
            self->m_engine->lock.Leave();
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        return 0;
    }

    bool m_stepped;
    MixerEngine* m_engine = nullptr;
    Thread* m_thread = nullptr;
    std::atomic<bool> m_quit{false};
};

#if OVT_HAVE_SDL2
// Without a sound card the ALSA library would print its own errors while SDL probes.
int InitAudioSubsystem() {
    QuietAudioLibraryErrors();
    return SDL_InitSubSystem(SDL_INIT_AUDIO);
}

class DeviceSink final : public MixerSink {
public:
    ~DeviceSink() override { Close(); }

    HResult Open(MixerEngine* engine, std::uint32_t channels) override {
        m_engine = engine;
        if (InitAudioSubsystem() != 0) return kDeviceInvalidated;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kMixRate);
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = static_cast<Uint16>(kPassFrames);
        want.callback = &DeviceSink::Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kDeviceInvalidated;
        }
        m_pending.clear();
        m_closing.store(false);
        SDL_PauseAudioDevice(m_device, 0);
        return kOk;
    }

    void Close() override {
        if (m_device == 0) return;
        // The closer may hold the engine lock while SDL waits for the audio thread.
        m_closing.store(true);
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Deliver(const float* frames, std::uint32_t frameCount, std::uint32_t channels) override {
        m_pending.insert(m_pending.end(), frames, frames + static_cast<std::size_t>(frameCount) * channels);
    }

private:
    // SDL's audio thread is the mixer's thread: it runs as many passes as it needs.
    static void Pull(void* raw, Uint8* stream, int length) {
        auto* self = static_cast<DeviceSink*>(raw);
        auto* out = reinterpret_cast<float*>(stream);
        const std::size_t wanted = static_cast<std::size_t>(length) / sizeof(float);
        while (!self->m_engine->lock.EnterWithin(kLockWaitMs)) {
            if (self->m_closing.load()) {
                std::fill(out, out + wanted, 0.0f);
                return;
            }
        }
        while (self->m_pending.size() < wanted && self->m_engine->master) self->m_engine->RunPass();
        const std::size_t n = std::min(wanted, self->m_pending.size());
        std::copy(self->m_pending.begin(), self->m_pending.begin() + static_cast<std::ptrdiff_t>(n), out);
        std::fill(out + n, out + wanted, 0.0f);
        self->m_pending.erase(self->m_pending.begin(), self->m_pending.begin() + static_cast<std::ptrdiff_t>(n));
        self->m_engine->lock.Leave();
    }

    MixerEngine* m_engine = nullptr;
    SDL_AudioDeviceID m_device = 0;
    std::vector<float> m_pending;
    std::atomic<bool> m_closing{false};
};
#endif

} // namespace

MixerSink* MakeNullSink(bool stepped) { return new NullSink(stepped); }

#if OVT_HAVE_SDL2
MixerSink* MakeDeviceSink() { return new DeviceSink; }

bool DeviceSinkDetails(std::uint32_t* channels) {
    if (InitAudioSubsystem() != 0) return false;
    SDL_AudioSpec deviceFormat{};
    const bool found = SDL_GetDefaultAudioInfo(nullptr, &deviceFormat, 0) == 0 || SDL_GetNumAudioDevices(0) > 0;
    *channels = deviceFormat.channels == 2 || deviceFormat.channels == 4 || deviceFormat.channels == 6 || deviceFormat.channels == 8 ? deviceFormat.channels : 2;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return found;
}
#else
MixerSink* MakeDeviceSink() { return MakeNullSink(false); }
bool DeviceSinkDetails(std::uint32_t*) { return false; }
#endif

} // namespace plat::snd
