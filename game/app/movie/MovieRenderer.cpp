/*
 * Plays one movie through a platform graph whose pictures land in a texture filter, and draws that
 * texture as a 2D rectangle. Opening builds the graph and the filter and connects them; Run, Pause
 * and Stop pass to the graph and record the state that drawing depends on. Each DrawFrame first
 * polls the graph for its end, then draws under the filter's lock, because the decode thread
 * writes the same texture. Close must take the graph down before the filter, and another open is
 * refused until it has.
 */
#include "game/app/movie/MovieRenderer.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/app/movie/VideoTextureRenderer.h"
#include "game/main/Main.h"
#include "platform/Thread.h"
#include "platform/WindowHeadless.h"
#include "platform/movie/MovieGraph.h"
#include "source/system/Settings.h"

#include <cmath>
#include <new>

namespace {

// The 2D pixel program that draws the movie's picture as it is (no colour operations).
constexpr std::uint32_t kMoviePixelShader2D = 3;

// Records the 2D pixel program unless the context already has it.
void MovieSelectPixelShader2D(fzgl::CDX11GraphicsDevice& device, std::uint32_t index) {
    // A custom program overrides the index, so a matching index alone does not prove the right
    // program is set.
    if (device.m_states.pixelShader2DIndex == index && !device.m_customPixelShader2D) return;
    std::uint32_t* p = device.Reserve(3);
    // Without room nothing is recorded and the remembered state stays as it was, so the next call
    // tries again.
    if (!p) return;
    p[0] = fzgl::GfxWord(fzgl::kGfxSet2DPixelShader, index);
    fzgl::GfxPut64(p + 1, 0);
    device.Commit(p + 3);
    device.m_states.pixelShader2DIndex = index;
    device.m_customPixelShader2D = nullptr;
}

// The one renderer filter: rebuilt in place at every open, torn down at close.
alignas(CVideoTextureRenderer) unsigned char g_movieFilterStorage[sizeof(CVideoTextureRenderer)];
// True while an object lives in the storage above; it also makes a second CMovieRenderer's Open
// fail while the first still holds the filter.
bool g_movieFilterLive = false;

} // namespace

// Level 0 gives -10000 and level 14 gives -50; 15 or a negative level falls through to 0, which is
// no attenuation.
std::int32_t MovieVolumeAttenuation(std::int32_t level) {
    static const std::int32_t kLevels[15] = {-10000, -3000, -2000, -1500, -1000, -800, -600, -500,
                                             -400,   -300,  -250,  -200,  -150,  -100, -50};
    return level >= 0 && level < 15 ? kLevels[level] : 0;
}

CMovieRenderer::~CMovieRenderer() { Close(); }

plat::MovieResult CMovieRenderer::Open(const char16_t* path, float frameRate, bool withSound, bool loop) {
    m_state = kOpened;
    // The filter's storage still holds the previous movie's renderer.
    if (g_movieFilterLive || m_graph) return plat::kMovieFail;
    m_graph = plat::MovieGraph::Create();
    if (!m_graph) return plat::kMovieOutOfMemory;
    // Without a display the sound is only recorded, as the rest of the sound path is.
    m_graph->AudioSink().UseDevice(!plat::IsHeadlessWindows());
    plat::MovieResult result = plat::kMovieOk;
    m_filter = new (g_movieFilterStorage) CVideoTextureRenderer(&result);
    g_movieFilterLive = true;
    // From here on a failed step leaves the graph and filter in place. Close or the destructor
    // releases them, and until then a further Open fails.
    if (!plat::MovieSucceeded(result)) return result;
    if (!plat::MovieSucceeded(result = m_graph->AddRenderer(m_filter, "VideoTextureRenderer"))) return result;
    if (!plat::MovieSucceeded(result = m_graph->LoadFile(path))) return result;
    // A loaded file without an "Output" pin is rendered as a whole, so unwanted sound can only be
    // turned down. With the pin, the soundless case instead joins just "Output" to "In".
    if (!m_graph->HasPin("Output")) {
        result = m_graph->RenderFile();
        if (!plat::MovieSucceeded(result)) return result;
        m_graph->SetVolume(withSound ? 0 : -10000);
    } else if (withSound) {
        if (!plat::MovieSucceeded(result = m_graph->RenderPin("Output"))) return result;
    } else {
        if (!plat::MovieSucceeded(result = m_graph->ConnectPin("Output", "In"))) return result;
    }
    m_frameRate = frameRate;
    m_width = m_filter->GetVideoWidth();
    m_height = m_filter->GetVideoHeight();
    if (m_height == 0) {
        m_width = 1280;
        m_height = 720;
    }
    m_aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
    m_loop = loop ? 1 : 0;
    return plat::kMovieOk;
}

bool CMovieRenderer::OpenMovie(const char* path, bool loop, bool black) {
    char16_t wide[260];
    std::size_t n = 0;
    // Each byte is widened by itself, which is right for plain ASCII paths; anything past 259
    // characters is cut to leave room for the null.
    for (; path[n] && n + 1 < sizeof wide / sizeof wide[0]; ++n)
        wide[n] = static_cast<char16_t>(static_cast<unsigned char>(path[n]));
    wide[n] = 0;
    if (!plat::MovieSucceeded(Open(wide, 59.94f, true, loop))) return false;
    m_x = 0;
    m_y = 0;
    // The picture fills the whole screen here, replacing the movie's own size that Open stored;
    // the aspect keeps the movie's value.
    m_width = GetResolutionWidth();
    m_height = GetResolutionHeight();
    // This goes to the graph directly in hundredths of a decibel, not through the level table:
    // -800 is 8 dB down, the same as level 5.
    if (m_graph) m_graph->SetVolume(-800);
    if (loop) return true;
    // A movie that does not loop gets one blank frame before it starts. When DrawBlankFrames
    // returns true the open counts as failed, though the graph stays until Close.
    return !CMain::Instance()->DrawBlankFrames(1, true, black);
}

void CMovieRenderer::Run() {
    if (!m_graph) return;
    m_graph->Run();
    m_state = kRunning;
}

void CMovieRenderer::Pause() {
    if (!m_graph) return;
    m_graph->Pause();
    m_state = kPaused;
}

void CMovieRenderer::Stop() {
    if (!m_graph) return;
    m_graph->Stop();
    m_state = kStopped;
}

// Can be called again: with both pointers already null it only sets the state.
void CMovieRenderer::Close() {
    if (m_graph) {
        m_graph->Stop();
        m_state = kStopped;
    }
    m_state = kClosed;
    // The graph joins its decode thread before the filter goes: nothing renders into
    // a destroyed filter.
    delete m_graph;
    m_graph = nullptr;
    if (m_filter) {
        m_filter->~CVideoTextureRenderer();
        m_filter = nullptr;
        g_movieFilterLive = false;
    }
}

bool CMovieRenderer::WaitStateSettled() {
    if (!m_graph) return true;
    plat::MovieRunState state{};
    // The graph's own wait sleeps until its thread reaches the state asked for.
    plat::MovieResult r = m_graph->GetState(plat::kInfinite, &state);
    while (r == plat::kMovieStateChanging) r = m_graph->GetState(plat::kInfinite, &state);
    return r == plat::kMovieOk;
}

plat::MovieResult CMovieRenderer::SetVolume(std::int32_t level) {
    if (!m_graph) return plat::kMovieFail;
    return m_graph->SetVolume(MovieVolumeAttenuation(level));
}

// 0xFFFFFFFF stands for no position, either without a graph or when the graph cannot tell.
std::uint32_t CMovieRenderer::GetCurrentFrame() {
    if (!m_graph) return 0xFFFFFFFFu;
    std::int64_t position = 0;
    if (!plat::MovieSucceeded(m_graph->GetPosition(&position))) return 0xFFFFFFFFu;
    // Positions are in units of 100 ns. Rounding to the nearest frame makes one second at 59.94
    // frames come out as 60, where cutting off would give 59.
    return static_cast<std::uint32_t>(std::floor(static_cast<double>(position) / 1e7 * m_frameRate + 0.5));
}

plat::MovieResult CMovieRenderer::SeekToFrame(std::uint32_t frame) {
    if (!m_graph) return plat::kMovieFail;
    // The fraction is dropped, which GetCurrentFrame's rounding makes up for: frame 60 at 59.94
    // becomes 10010010 and reads back as 60.
    const auto position = static_cast<std::int64_t>(static_cast<double>(frame) / m_frameRate * 1e7);
    const plat::MovieResult r = m_graph->SetPosition(position);
    return plat::MovieSucceeded(r) ? plat::kMovieOk : r;
}

void CMovieRenderer::Update() {
    if (!m_graph) {
        m_state = kClosed;
        return;
    }
    std::int32_t code = 0;
    std::intptr_t p1 = 0, p2 = 0;
    // At most one event is taken per call, so events that pile up are handled over several calls.
    if (m_graph->GetEvent(&code, &p1, &p2) != plat::kMovieOk) return;
    if (code == plat::kMovieEventComplete) {
        if (m_loop) {
            // The end event alone does not rewind the movie, so looping seeks to the start before
            // running again.
            SeekToFrame(0);
            Run();
        } else {
            m_state = kStopped;
        }
    }
}

void CMovieRenderer::UseFrameClock() {
    if (m_graph) m_graph->UseFrameClock(true);
}

void CMovieRenderer::AdvanceFrameClock(std::uint32_t sixtieths) {
    if (!m_graph || sixtieths == 0) return;
    constexpr std::uint64_t kHundredNsPerSecond = 10000000;
    // One sixtieth is 166666.67 units. Taking differences of the running total gives steps of
    // 166666, 166667 and 166667, and exactly 10000000 after sixty of them.
    const std::uint64_t before = m_clockSixtieths * kHundredNsPerSecond / 60;
    m_clockSixtieths += sixtieths;
    const std::uint64_t after = m_clockSixtieths * kHundredNsPerSecond / 60;
    m_graph->AdvanceFrameClock(static_cast<std::int64_t>(after - before));
}

bool CMovieRenderer::GetDrawQuad(float screen[4], float uv[4]) const {
    if (!m_filter || !m_filter->GetTexture()) return false;
    const fzgl::CDX11Texture* texture = m_filter->GetTexture();
    const float texWidth = static_cast<float>(texture->m_binding.m_width);
    const float texHeight = static_cast<float>(texture->m_binding.m_height);
    screen[0] = static_cast<float>(m_x);
    screen[1] = static_cast<float>(m_y);
    screen[2] = static_cast<float>(m_x + m_width);
    screen[3] = static_cast<float>(m_y + m_height);
    // The picture is stored bottom row first: v runs from the bottom up.
    uv[0] = 0.0f;
    // The picture may fill only part of a texture padded to powers of two: 1280x720 in 2048x1024
    // gives u up to 0.625 and v from about 0.703.
    uv[1] = static_cast<float>(m_filter->GetVideoHeight()) / texHeight;
    uv[2] = static_cast<float>(m_filter->GetVideoWidth()) / texWidth;
    uv[3] = 0.0f;
    return true;
}

void CMovieRenderer::DrawRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!m_filter || !m_filter->GetTexture() || !device) return;
    fzgl::CDX11Texture* texture = m_filter->GetTexture();
    texture->SelectColorSpaceView(1);
    float screen[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
                       static_cast<float>(y + height)};
    float unused[4];
    float uv[4];
    // Only the texture coordinates are wanted; the rectangle comes from the caller, not from the
    // stored one.
    GetDrawQuad(unused, uv);
    device->SetTexture(fzgl::kGfxPixelStage, 0, &texture->m_binding, texture->m_binding.FormatKind());
    device->DrawRect2D(screen, uv, 0xFFFFFFFFu, 0.0f);
}

void CMovieRenderer::DrawFrame() {
    Update();
    // Update may just have ended the movie, in which case this frame is no longer drawn. A paused
    // movie keeps showing its last picture.
    if (m_state != kRunning && m_state != kPaused) return;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device && m_filter && device->Begin2D()) {
        // DoRenderSample and SetMediaType take the filter's lock too, so the texture is neither
        // rewritten nor replaced while the draw is being recorded.
        plat::Lock guard(m_filter->GetLock());
        MovieSelectPixelShader2D(*device, kMoviePixelShader2D);
        DrawRect(m_x, m_y, m_width, m_height);
        device->End2D();
    }
    // Slot 0 is cleared even when Begin2D failed, so later draws do not find the movie's texture
    // still bound.
    if (device) device->SetTexture(fzgl::kGfxPixelStage, 0, nullptr, 0);
}
