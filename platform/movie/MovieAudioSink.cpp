/*
 * Measures each block of movie sound and, when a device is wanted, scales a copy by the gain and
 * queues it. The record is written before the device is considered, so it is the same with or
 * without output. The device is opened lazily in Play and replaced when the format changes.
 */
#include "platform/movie/MovieAudioSink.h"

#include "platform/DebugOutput.h"
#include "platform/movie/MovieAudioDevice.h"

#include <cmath>
#include <vector>

namespace plat {

float MovieGainOfLevel(std::int32_t level) {
    if (level <= -10000) return 0.0f;
    if (level >= 0) return 1.0f;
    // Level -2000 is 20 dB down and gives 0.1; -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, static_cast<double>(level) / 2000.0));
}

MovieAudioSink::~MovieAudioSink() { CloseMovieAudioDevice(m_device); }

void MovieAudioSink::Play(const float* samples, std::int32_t frames, std::int32_t channels, std::int32_t sampleRate) {
    if (frames <= 0) return;
    const float gain = MovieGainOfLevel(m_level.load());
    // Steps from frame to frame over the first channel; at least 1, so a bad channel count cannot
    // make the step zero or negative.
    const std::int32_t step = channels > 0 ? channels : 1;
    float loudest = m_loudest.load();
    if (samples) {
        for (std::int32_t i = 0; i < frames; ++i) {
            const float v = std::fabs(samples[static_cast<std::size_t>(i) * step] * gain);
            if (v > loudest) loudest = v;
        }
    }
    m_loudest.store(loudest);
    m_frames.fetch_add(static_cast<std::uint64_t>(frames));
    if (!m_useDevice.load() || !samples || channels <= 0) return;
    if (m_device && !MovieAudioDeviceMatches(m_device, sampleRate, channels)) {
        CloseMovieAudioDevice(m_device);
        // Cleared with the failure mark, so that the block below opens a device at the new format.
        m_device = nullptr;
        m_deviceFailed = false;
    }
    if (!m_device && !m_deviceFailed) {
        m_device = OpenMovieAudioDevice(sampleRate, channels);
        // Asked once per format: a machine without output plays movies silently.
        if (!m_device) {
            m_deviceFailed = true;
            DebugOutput("movie: no audio output; the movie plays without sound\n");
        }
    }
    if (!m_device) return;
    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    // The caller's samples are const, so the gain is applied to a copy.
    std::vector<float> scaled(samples, samples + count);
    for (float& v : scaled) v *= gain;
    if (QueueMovieAudio(m_device, scaled.data(), static_cast<std::uint32_t>(count)))
        m_queued.fetch_add(static_cast<std::uint64_t>(frames));
}

void MovieAudioSink::Flush() { ClearMovieAudio(m_device); }

} // namespace plat
