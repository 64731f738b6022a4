#pragma once
// Where a movie's sound goes. The null sink records what reaches it (frames, the
// gain applied, the loudest sample after the gain), so tests and headless runs see
// the sound path working without a device.
#include <atomic>
#include <cstdint>

namespace plat {

// Attenuation in hundredths of a decibel to a linear gain: 10^(level / 2000); -10000
// and below are silence, 0 and above full level.
float MovieGainOfLevel(std::int32_t level);

class MovieAudioSink {
public:
    void SetLevel(std::int32_t level) { m_level.store(level); }
    std::int32_t Level() const { return m_level.load(); }

    // One block of planar float sound (the first channel is measured).
    void Play(const float* samples, std::int32_t frames, std::int32_t sampleRate);

    std::uint64_t FramesPlayed() const { return m_frames.load(); }
    float LoudestSample() const { return m_loudest.load(); }

private:
    std::atomic<std::int32_t> m_level{0};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<float> m_loudest{0.0f};
};

} // namespace plat
