#pragma once
// The one shared movie stream over the movie renderer, used by full-screen and
// in-scene movies alike (one at a time), and the facade that offers its picture to
// scenes as a texture.
#include <cstdint>

class CMovieRenderer;
namespace fzgl {
class CDX11Texture;
}

class CMovieStream {
public:
    enum Code : std::uint32_t { kEnded = 0, kOpened = 1, kRunning = 2, kPaused = 4, kStopped = 6 };

    static CMovieStream* Instance();

    // False when movies are off or a renderer already exists.
    bool Open(bool black);
    void Close();
    void PrepareMovie(std::uint32_t number);
    void PrepareSceneMovie(std::uint32_t index, bool loop);
    void Play(bool loop, std::int32_t endFrame);
    void Poll();
    bool SyncState(std::uint32_t* code, std::uint64_t* positionMicroseconds);

    CMovieRenderer* GetRenderer() const { return m_renderer; }
    bool IsLoaded() const { return m_loaded; }
    bool IsPlaying() const { return m_playing; }
    bool IsStopped() const { return m_stopped; }
    bool IsEnded() const { return m_ended; }
    void SetStopped() { m_stopped = true; }
    std::uint64_t GetPosition() const { return m_playing ? m_position : 0; }
    std::uint32_t GetStateCode() const { return m_playing ? m_code : 0; }

private:
    CMovieStream() = default;
    void OpenPath(const char* path, bool loop);

    CMovieRenderer* m_renderer = nullptr;
    char m_path[260] = {};
    std::uint32_t m_code = 0;
    std::uint64_t m_position = 0;
    bool m_loaded = false;
    bool m_playing = false;
    bool m_stopped = false;
    bool m_ended = false;
    bool m_black = true;
};

// Runs the renderer and draws blank frames until it reports running (at most 10,000,
// or until the quit flag); then the stream is playing.
void StartMovieStream(CMovieStream* stream);

void PlaySceneMovie(std::uint32_t archiveId);
void MarkSceneMovieOpen();
bool IsSceneMovieOpen();
void CloseSceneMovieIfOpen();
void StopSceneMovie();
void StopAllMovies();

class CMovieManager {
public:
    static CMovieManager* Instance();
    fzgl::CDX11Texture* GetVideoTexture();
    void GetTexCoords(float* u0, float* v0, float* u1, float* v1) const;
    void PlatformUpdate() {}
};
