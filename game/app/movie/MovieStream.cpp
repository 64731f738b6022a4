/*
 * Runs the single movie stream that full-screen and in-scene movies share. The order is Open, one
 * of the prepare calls, Play, then Poll once a frame until it reports stopped or ended, and Close.
 * Open builds a renderer in static storage and refuses while one exists, so a movie must be closed
 * before the next can start. Scenes fetch the picture through the manager, which hands out the
 * texture only while the stream is running.
 */
#include "game/app/movie/MovieStream.h"

#include "game/app/movie/MoviePaths.h"
#include "game/app/movie/MovieRenderer.h"
#include "game/app/movie/VideoTextureRenderer.h"
#include "game/main/Main.h"
#include "sound/SoundVolumes.h"
#include "source/system/Settings.h"

#include <new>

namespace {

alignas(CMovieRenderer) unsigned char g_movieRendererStorage[sizeof(CMovieRenderer)];
// Only a mark for callers: setting or clearing it neither opens nor closes the stream.
bool g_sceneMovieOpen = false;
constexpr std::uint32_t kFirstSceneMovieId = 5677;
constexpr std::uint32_t kLastSceneMovieId = 5699;
// The voice volume setting's slot.
constexpr std::uint32_t kVoiceVolumeSlot = 2;

} // namespace

CMovieStream* CMovieStream::Instance() {
    static CMovieStream stream;
    return &stream;
}

bool CMovieStream::Open(bool black) {
    if (!AreMoviesEnabled() || m_renderer) return false;
    m_renderer = new (g_movieRendererStorage) CMovieRenderer;
    // The flags are cleared here and not all in Close, so stopped and ended can still be read
    // after the stream has closed.
    m_loaded = m_playing = m_stopped = m_ended = false;
    m_code = 0;
    m_position = 0;
    m_black = black;
    return true;
}

void CMovieStream::Close() {
    if (m_renderer) {
        // The object lives in static storage, so its destructor is called by hand; it closes the
        // graph and the filter.
        m_renderer->~CMovieRenderer();
        m_renderer = nullptr;
    }
    m_loaded = m_playing = false;
}

void CMovieStream::OpenPath(const char* path, bool loop) {
    if (!m_renderer) return;
    // Before the graph exists this is refused: the open sets the movie level itself.
    m_renderer->SetVolume(static_cast<std::int32_t>(GetSoundVolumeSetting(kVoiceVolumeSlot) * 0.892));
    // After a failed open the stream stays unloaded, which makes Play do nothing, but the renderer
    // remains until Close.
    if (m_renderer->OpenMovie(path, loop, m_black)) m_loaded = true;
}

void CMovieStream::PrepareMovie(std::uint32_t number) {
    if (BuildMoviePath(number, m_path, sizeof m_path)) OpenPath(m_path, false);
}

void CMovieStream::PrepareSceneMovie(std::uint32_t index, bool loop) {
    if (BuildSceneMoviePath(index, m_path, sizeof m_path)) OpenPath(m_path, loop);
}

void CMovieStream::Play(bool /*loop*/, std::int32_t /*endFrame*/) {
    if (!AreMoviesEnabled() || !m_renderer || !m_loaded) return;
    // The graph may still be changing state after the open; this waits for it to settle before
    // running.
    m_renderer->WaitStateSettled();
    m_renderer->Run();
    // Run sets the running state itself when there is a graph, so the first check normally ends
    // the loop; the count keeps the wait finite.
    for (int i = 0; i < 10000; ++i) {
        if (m_renderer->GetState() == CMovieRenderer::kRunning) break;
        if (CMain::Instance()->DrawBlankFrames(1, true, m_black)) break;
    }
    m_playing = true;
}

void StartMovieStream(CMovieStream* stream) { stream->Play(false, -1); }

bool CMovieStream::SyncState(std::uint32_t* code, std::uint64_t* positionMicroseconds) {
    if (!m_renderer) return false;
    m_renderer->Update();
    // The renderer numbers its states differently from the stream's codes: running is 2 in both,
    // but paused goes from 3 to 4, stopped from 0 to 6 and closed from 4 to 0.
    switch (m_renderer->GetState()) {
    case CMovieRenderer::kStopped: m_code = kStopped; break;
    case CMovieRenderer::kOpened: m_code = kOpened; break;
    case CMovieRenderer::kRunning: m_code = kRunning; break;
    case CMovieRenderer::kPaused: m_code = kPaused; break;
    case CMovieRenderer::kClosed: m_code = kEnded; break;
    default: return false;
    }
    const std::uint32_t frame = m_renderer->GetCurrentFrame();
    // Counts each frame as a sixtieth of a second: frame 90 gives 1500000 microseconds. An unknown
    // frame gives 0.
    m_position = frame == 0xFFFFFFFFu ? 0 : std::uint64_t{frame} * 1000000u / 60u;
    if (code) *code = m_code;
    if (positionMicroseconds) *positionMicroseconds = m_position;
    return true;
}

void CMovieStream::Poll() {
    std::uint32_t code = 0;
    if (m_playing && SyncState(&code, nullptr)) {
        // Both flags stay set until the next Open, so a caller that looks later still sees the
        // end.
        if (code == kStopped) m_stopped = true;
        if (code == kEnded) m_ended = true;
    }
    // Drawn even when the stream is not playing; DrawFrame itself shows a picture only while
    // running or paused.
    if (m_renderer) m_renderer->DrawFrame();
}

void PlaySceneMovie(std::uint32_t archiveId) {
    if (archiveId < kFirstSceneMovieId || archiveId > kLastSceneMovieId) return;
    CMovieStream* stream = CMovieStream::Instance();
    // Fails while another movie holds the stream, which is then left undisturbed.
    if (!stream->Open(true)) return;
    stream->PrepareSceneMovie(archiveId - kFirstSceneMovieId, true);
    // A movie that failed to load is not played, but the stream stays open until StopSceneMovie.
    if (AreMoviesEnabled() && stream->IsLoaded()) stream->Play(true, -1);
}

void MarkSceneMovieOpen() { g_sceneMovieOpen = true; }
bool IsSceneMovieOpen() { return g_sceneMovieOpen; }
void CloseSceneMovieIfOpen() { g_sceneMovieOpen = false; }

// Because the stream is shared, this ends a full-screen movie just as well.
void StopSceneMovie() {
    CMovieStream* stream = CMovieStream::Instance();
    if (stream->GetRenderer()) stream->GetRenderer()->Stop();
    stream->Close();
}

void StopAllMovies() {
    CloseSceneMovieIfOpen();
    StopSceneMovie();
}

CMovieManager* CMovieManager::Instance() {
    static CMovieManager manager;
    return &manager;
}

fzgl::CDX11Texture* CMovieManager::GetVideoTexture() {
    CMovieStream* stream = CMovieStream::Instance();
    CMovieRenderer* renderer = stream->GetRenderer();
    std::uint32_t code = 0;
    // SyncState polls the renderer, so asking for the texture can itself notice the end of the
    // movie or restart a looping one. A paused movie gives null too.
    if (!renderer || !stream->IsPlaying() || !stream->SyncState(&code, nullptr) || code != CMovieStream::kRunning)
        return nullptr;
    // The filter owns the texture and releases it at Close, so callers should fetch it again each
    // frame and not keep it.
    return renderer->GetFilter() ? renderer->GetFilter()->GetTexture() : nullptr;
}

// The texture's power-of-two padding is not taken off here.
void CMovieManager::GetTexCoords(float* u0, float* v0, float* u1, float* v1) const {
    *u0 = 0.0f;
    *v0 = 1.0f;
    *u1 = 1.0f;
    *v1 = 0.0f;
}
