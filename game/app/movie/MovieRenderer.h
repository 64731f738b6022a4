#pragma once
// The movie renderer: owns one movie graph and its video texture renderer (built in
// place in one static storage area at each open, so only one movie exists at a
// time), and offers open, run, pause, stop, seek by frame, volume, event polling and
// drawing of the newest picture as a screen rectangle.
#include "platform/movie/MovieTypes.h"

#include <cstdint>

namespace plat {
class MovieGraph;
}
class CVideoTextureRenderer;

// Attenuation in hundredths of a decibel of a volume level 0..14; other levels full.
std::int32_t MovieVolumeAttenuation(std::int32_t level);

class CMovieRenderer {
public:
    enum State : std::uint32_t { kStopped = 0, kOpened = 1, kRunning = 2, kPaused = 3, kClosed = 4 };

    CMovieRenderer() = default;
    ~CMovieRenderer();
    CMovieRenderer(const CMovieRenderer&) = delete;
    CMovieRenderer& operator=(const CMovieRenderer&) = delete;

    plat::MovieResult Open(const char16_t* path, float frameRate, bool withSound, bool loop);
    bool OpenMovie(const char* path, bool loop, bool black);
    void Run();
    void Pause();
    void Stop();
    void Close();
    bool WaitStateSettled();
    plat::MovieResult SetVolume(std::int32_t level);
    std::uint32_t GetCurrentFrame();
    plat::MovieResult SeekToFrame(std::uint32_t frame);
    void Update();
    // A run counted by its frames plays the movie by them: each presented frame moves
    // its clock on by its step of sixtieths of a second (and waits for the pictures
    // due by then), never by the wall clock. Chosen before Run.
    void UseFrameClock();
    void AdvanceFrameClock(std::uint32_t sixtieths);
    void DrawFrame();
    void DrawRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

    // The screen rectangle {x0, y0, x1, y1} and texture coordinates {u0, v0, u1, v1}
    // DrawRect draws for the stored rectangle; false without a texture.
    bool GetDrawQuad(float screen[4], float uv[4]) const;

    std::uint32_t GetState() const { return m_state; }
    float GetFrameRate() const { return m_frameRate; }
    float GetAspect() const { return m_aspect; }
    CVideoTextureRenderer* GetFilter() const { return m_filter; }
    plat::MovieGraph* GetGraph() const { return m_graph; }
    void GetRect(std::int64_t out[4]) const {
        out[0] = m_x;
        out[1] = m_y;
        out[2] = m_width;
        out[3] = m_height;
    }

private:
    std::uint32_t m_state = kClosed;
    plat::MovieGraph* m_graph = nullptr;
    CVideoTextureRenderer* m_filter = nullptr;
    float m_frameRate = 30.0f;
    std::int64_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    float m_aspect = 0.0f;
    std::uint8_t m_loop = 0;
    // Sixtieths the frame clock has moved: each step's share is worked out from the
    // whole count, so no rounding adds up.
    std::uint64_t m_clockSixtieths = 0;
};
