#pragma once
// Where a movie's sound goes. Every block is recorded (frames, the loudest sample of
// the first channel after the gain), so tests and headless runs see the sound path
// working; with the device output chosen it is also queued, at the gain, to the
// machine's audio output.
#include <atomic>
#include <cstdint>

namespace plat {

// Attenuation in hundredths of a decibel to a linear gain: 10^(level / 2000); -10000
// and below are silence, 0 and above full level.
float MovieGainOfLevel(std::int32_t level);

struct MovieAudioDevice;

class MovieAudioSink {
public:
    MovieAudioSink() = default;
    ~MovieAudioSink();
    MovieAudioSink(const MovieAudioSink&) = delete;
    MovieAudioSink& operator=(const MovieAudioSink&) = delete;

    void SetLevel(std::int32_t level) { m_level.store(level); }
    std::int32_t Level() const { return m_level.load(); }

    // Chosen before the movie runs: the machine's output as well as the record. Off
    // (the default), the sink only records.
    void UseDevice(bool on) { m_useDevice.store(on); }

    // One block of interleaved float sound, from the decode thread. The device opens at
    // the first block (at its rate and channels); when it cannot, the sink records only.
    void Play(const float* samples, std::int32_t frames, std::int32_t channels, std::int32_t sampleRate);
    // Drops sound queued to the device and not yet heard (a stop or a seek).
    void Flush();

    std::uint64_t FramesPlayed() const { return m_frames.load(); }
    float LoudestSample() const { return m_loudest.load(); }
    // Frames handed to the machine's output.
    std::uint64_t FramesQueued() const { return m_queued.load(); }

private:
    std::atomic<std::int32_t> m_level{0};
    std::atomic<bool> m_useDevice{false};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::uint64_t> m_queued{0};
    std::atomic<float> m_loudest{0.0f};
    // The decode thread's, and the owner's once that thread has ended.
    MovieAudioDevice* m_device = nullptr;
    bool m_deviceFailed = false;
};

} // namespace plat
