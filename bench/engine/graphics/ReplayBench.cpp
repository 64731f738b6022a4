// Replay cost side by side with issuing the same GL calls directly:
// - per typical draw (a pixel program, two textures, three constant writes, a vertex
//   stream, the draw) and per 2D rectangle: the dispatcher's CPU time replaying onto
//   the GL backend's deferred context, against the calling thread's CPU time of the
//   GL calls;
// - the whole path (record, replay, the GL backend's thread) onto llvmpipe at 16 x 16,
//   wall time per frame against the GL calls and a finish;
// - the present's added wait per frame for the last list (on the GL backend), with and without 2 us of
//   stand-in game work per recorded draw, against replaying one kick interval
//   (32 draws) and finishing a list.
// Every side checks its work: draw counters, GL errors and a drawn pixel.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/engine/graphics/GfxGlPeer.h"

#ifdef OVT_BENCH_GL
#include "engine/graphics/ReplayHandlers.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "platform/Clock.h"
#include "platform/gpu/gl/GlBackend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

constexpr int kReplayDrawsPerFrame = 1000;
// The sum of what Draw writes: 3 for the pixel program, 2 x 5 for the textures, 3 x 6 for the
// constants, 4 for the stream and 3 for the draw make 38. A change to Draw must change this too,
// because callers space the draws in their word lists by it.
constexpr std::uint32_t kReplayWordsPerDraw = 38;

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector and no error,
// so a wrong path shows only later, through what the create calls make of zero bytes.
std::vector<std::uint8_t> ReplayShaderFile(const char* name) {
    std::string path(OVT_ENGINE_SHADERS);
    path.append("/").append(name);
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The objects a typical draw names, made on one device, and the back-buffer surfaces.
class ReplayScene {
public:
    // Each early return leaves m_ok false and the members not yet made at null, which the
    // destructor allows for.
    explicit ReplayScene(gfxbench::GfxBenchDevice& device) : m_device(device) {
        CDX11GraphicsDevice* gfx = device.gfx;
        if (!gfx) return;
        const std::vector<std::uint8_t> vs = ReplayShaderFile("Draw2D.vs.cso");
        m_vs = gfx->CreateVertexShader(vs.data(), vs.size());
        const char* pixel[2] = {"Draw2DTexture.ps.cso", "Draw2DModulate.ps.cso"};
        for (int i = 0; i < 2; ++i) {
            const std::vector<std::uint8_t> bytes = ReplayShaderFile(pixel[i]);
            m_ps[i] = gfx->CreatePixelShader(bytes.data(), bytes.size());
        }
        const std::vector<std::uint8_t> colour = ReplayShaderFile("Draw2DColor.ps.cso");
        m_colour = gfx->CreatePixelShader(colour.data(), colour.size());
        // The offsets 0, 12 and 16 follow the six-word vertices below: three floats, one packed
        // colour word, two floats, 24 bytes in all.
        const S_VERTEX_ELEMENT elements[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};
        m_declaration = gfx->CreateVertexDeclaration(elements, 3);
        std::uint8_t texels[16 * 16 * 4];
        for (std::uint8_t& t : texels) t = 200;
        const plat::GpuTexture2DDesc desc{16, 16, 1, 1, plat::GpuFormat::R8G8B8A8Unorm, {1, 0}, plat::kUsageImmutable,
                                          plat::kBindShaderResource, 0, 0};
        // The pitches follow from the 16 x 16 size at 4 bytes a texel: 64 bytes a row and 16 x 64
        // = 1024 for the image.
        const plat::GpuSubresourceData initial{texels, 64, 1024};
        for (int i = 0; i < 2; ++i) {
            if (plat::GpuFailed(device.gpu->CreateTexture2D(desc, &initial, &m_textures[i]))) return;
            if (plat::GpuFailed(device.gpu->CreateShaderView(m_textures[i], nullptr, &m_views[i]))) return;
            // A triangle over the whole target in pixels, white.
            const float vertices[18] = {0, 0, 0, 0, 0.5f, 0.5f, 64, 0, 0, 0, 0.5f, 0.5f, 0, 64, 0, 0, 0.5f, 0.5f};
            // The triangle's long side runs from (64, 0) to (0, 64). The far corner of the target
            // at (16, 16) has x + y = 32, well inside 64, so every pixel is covered.
            std::uint32_t bytes[18];
            std::memcpy(bytes, vertices, sizeof(bytes));
            // Words 3, 9 and 15 are the colours. They are written as integers after the copy
            // because this bit pattern is a NaN when read as a float.
            for (int v = 0; v < 3; ++v) bytes[6 * v + 3] = 0xFFFFFFFFu;
            m_streams[i] = gfx->CreateVertexStream(bytes, sizeof(bytes), 0);
        }
        MakeTarget(m_back, false);
        MakeTarget(m_depth, true);
        // The device is given the addresses of two members, so the scene has to stay where it is
        // until the destructor hands back null.
        gfx->SetBackBufferSurfaces(&m_back, &m_depth);
        // Frames are recorded on the device itself and replayed on its first replay context, so
        // both need the 2D objects. A ReplayOnDevice installs them on its own context.
        for (CDX11GraphicsContext* c : {static_cast<CDX11GraphicsContext*>(gfx), gfx->m_replay[0]}) Install(c);
        // The texture views are not tested here: a failed texture or view has already returned
        // above with m_ok still false.
        m_ok = m_vs && m_ps[0] && m_ps[1] && m_colour && m_declaration && m_streams[0] && m_streams[1] &&
               m_back.m_resource && m_depth.m_resource;
    }
    ~ReplayScene() {
        // Has to come first, while the surfaces it detaches still exist. The device must therefore
        // outlive the scene, which callers ensure by declaring it earlier.
        if (m_device.gfx) m_device.gfx->SetBackBufferSurfaces(nullptr, nullptr);
        for (CResource* r : {static_cast<CResource*>(m_vs), static_cast<CResource*>(m_ps[0]),
                             static_cast<CResource*>(m_ps[1]), static_cast<CResource*>(m_colour),
                             static_cast<CResource*>(m_declaration), static_cast<CResource*>(m_streams[0]),
                             static_cast<CResource*>(m_streams[1])}) {
            if (r) ReleaseRefLocked(r);
        }
        // Textures and views are plain GPU objects with their own Release, unlike the resources
        // above. Either may be null if the constructor stopped halfway.
        for (int i = 0; i < 2; ++i) {
            if (m_views[i]) m_views[i]->Release();
            if (m_textures[i]) m_textures[i]->Release();
        }
    }
    bool Ok() const { return m_ok; }

    // The built-in 2D objects on a context that records or replays.
    void Install(CDX11GraphicsContext* c) {
        // The pointers are stored without taking a reference, so the scene must stay alive for as
        // long as the context replays with them.
        c->m_defaultVertexShader2D = m_vs;
        // Fills every entry first so that none is left without a program, then puts the two
        // special ones over it.
        for (CDX11HLPixelShader*& ps : c->m_pixelShaders2D) ps = m_ps[1];
        c->m_pixelShaders2D[0] = m_colour;
        c->m_pixelShaders2D[3] = m_ps[0];
        c->m_inputLayout2D = m_declaration;
    }

    // The words of typical draw `i` (kReplayWordsPerDraw); the bindings alternate.
    void Draw(std::uint32_t* p, int i) const {
        // The parity of i picks every binding. Draw 0 takes program 0, views 0 and 1, and stream
        // 0; draw 1 takes program 1, views 1 and 0, and stream 1. No program, view or stream is
        // thus the same as in the draw before, and a check for repeated state cannot skip the
        // work.
        p[0] = kGfxSetPixelShader;
        GfxPutPointer(p + 1, m_ps[i & 1]);
        p += 3;
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            // The slot sits above the low eight bits of the argument: 4 for slot 0 and 0x104 for
            // slot 1. Then come a 64-bit value and a pointer, two words each, which makes five
            // words with the opcode.
            p[0] = GfxWord(kGfxSetTexture, 4u | (slot << 8));
            GfxPut64(p + 1, 0x00110111ull);
            GfxPutPointer(p + 3, m_views[(i + static_cast<int>(slot)) & 1]);
            p += 5;
        }
        for (int k = 0; k < 3; ++k) {
            p[0] = GfxWord(kGfxSetPsConstants, 4);
            p[1] = 0;
            // The three writes carry -1 to -4, -2 to -5 and -3 to -6. Each differs from the one
            // before it, also from the last write of one draw to the first of the next.
            for (int c = 0; c < 4; ++c) p[2 + c] = GfxFloatBits(-1.0f - static_cast<float>(k + c));
            p += 6;
        }
        // 24 is the size in bytes of one vertex and must agree with the six words per vertex made
        // in the constructor.
        p[0] = GfxWord(kGfxSetVertexStream, 24u << 8);
        p[1] = 0;
        GfxPutPointer(p + 2, m_streams[i & 1]);
        p += 4;
        p[0] = GfxWord(kGfxDraw, 3);
        p[1] = 0;
        p[2] = 3;
    }
    // The setup every list needs: the vertex program and the declaration.
    void Setup(std::vector<std::uint32_t>& words) const {
        // Appends two commands of three words, an opcode and a two-word pointer each, behind
        // whatever the vector already holds. Callers take the size afterwards as the place where
        // the draws begin.
        const std::size_t at = words.size();
        words.resize(at + 6);
        words[at] = kGfxSetVertexShader;
        GfxPutPointer(&words[at + 1], m_vs);
        words[at + 3] = kGfxSetVertexDeclaration;
        GfxPutPointer(&words[at + 4], m_declaration);
    }
    CDX11Surface* Back() { return &m_back; }
    gfxbench::GfxBenchDevice& Device() { return m_device; }

private:
    // On failure the surface is left untouched, and the constructor notices through its null
    // m_resource.
    void MakeTarget(CDX11Surface& surface, bool depth) {
        const plat::GpuTexture2DDesc desc{16, 16, 1, 1,
                                          depth ? plat::GpuFormat::D24UnormS8Uint : plat::GpuFormat::R8G8B8A8Unorm,
                                          {1, 0}, plat::kUsageDefault,
                                          depth ? plat::kBindDepthStencil : plat::kBindRenderTarget, 0, 0};
        plat::GpuTexture2D* texture = nullptr;
        if (plat::GpuFailed(m_device.gpu->CreateTexture2D(desc, nullptr, &texture))) return;
        plat::GpuView* view = nullptr;
        // The two create calls return different view types, so each branch uses its own pointer
        // and passes it on through the common base.
        if (depth) {
            plat::GpuDepthView* v = nullptr;
            m_device.gpu->CreateDepthView(texture, nullptr, &v);
            view = v;
        } else {
            plat::GpuTargetView* v = nullptr;
            m_device.gpu->CreateTargetView(texture, nullptr, &v);
            view = v;
        }
        if (view) {
            surface.Set(texture, view, 16, 16, depth ? 5 : 0, 0);
            // The surface is a member and not a heap object. Starting at one means that balanced
            // references taken and dropped elsewhere do not bring the count to zero.
            surface.m_refCount = 1;
            view->Release();
        }
        texture->Release();
    }

    gfxbench::GfxBenchDevice& m_device;
    bool m_ok = false;
    CDX11HLVertexShader* m_vs = nullptr;
    CDX11HLPixelShader* m_ps[2] = {};
    CDX11HLPixelShader* m_colour = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    plat::GpuTexture2D* m_textures[2] = {};
    plat::GpuShaderView* m_views[2] = {};
    CDX11VertexStream* m_streams[2] = {};
    CDX11Surface m_back;
    CDX11Surface m_depth;
};

// Runs a word list on the calling thread. Each handler returns the address of the command after
// its own, or null to stop the walk with false; an empty list succeeds. The end is tested only
// between commands, so the list must hold whole ones.
bool ReplayWalk(CDX11GraphicsContext* context, const std::vector<std::uint32_t>& words) {
    const GfxCommandHandler* table = ReplayHandlerTable();
    const std::uint32_t* at = words.data();
    const std::uint32_t* end = at + words.size();
    while (at < end) {
        at = table[GfxOpOf(*at)](context, at, *at, GfxOpOf(*at));
        if (!at) return false;
    }
    return true;
}

// A replay context of its own on the bench device: the dispatcher's work without the thread.
// Our side replays onto the GL backend, as the running program does: the null
// backend keeps a trace of every call for the tests, whose growth would be timed as
// ours. Null, with the benchmark stopped, when there is no GL.
std::unique_ptr<plat::GlBackend> OpenGlBackend(benchmark::State& state) {
    std::string why;
    std::unique_ptr<plat::GlBackend> backend = plat::GlBackend::Create(&why);
    if (!backend) state.SkipWithError(("our side failed: no GL backend: " + why).c_str());
    return backend;
}

// Holds one replay context and drives it on the calling thread, where the thread's CPU clock can
// see all of the replay. Each walk has to be followed by EndList before the next one. The scene
// must outlive the object, since the context uses its programs and its back buffer.
class ReplayOnDevice {
public:
    explicit ReplayOnDevice(ReplayScene& scene) {
        S_CONTEXT_DEVICE_PARAM param = kDefaultContextDeviceParam;
        // Keeps timestamp queries out of the measured replay.
        param.timestampQueriesPerFrame = 0;
        m_context = scene.Device().gfx->CreateContext(kDefaultContextInitParam, param, true);
        if (!m_context || !m_context->m_replayState) return;
        scene.Install(m_context);
        CDX11Surface* back = scene.Back();
        // Binds the scene's colour target once for the life of the object, without a depth
        // surface. Later lists get it back through the restore in EndList.
        m_context->m_replayState->ExecPushRenderTargetsAndClear(&back, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0);
    }
    ~ReplayOnDevice() {
        if (!m_context) return;
        // Closes the list still open on the deferred context before the context is let go.
        EndList();
        ReleaseRefLocked(m_context);
    }
    CDX11GraphicsContext* Context() const { return m_context; }
    // Finishes the list as the dispatcher does and restores the mirror as the next one starts.
    bool EndList() {
        // Rectangles still waiting in the batch have to be drawn before the list is closed, or
        // they would be missing from it.
        m_context->m_replayState->Flush2DBatch();
        plat::GpuCommandList* list = nullptr;
        if (plat::GpuFailed(m_context->m_deviceContext->FinishCommandList(false, &list)) || !list) return false;
        // The list is dropped without being executed. What is timed through this class is
        // therefore the translation into a list, not the GL work the list stands for.
        list->Release();
        m_context->m_replayState->RestoreDeviceState();
        return true;
    }

private:
    CDX11GraphicsContext* m_context = nullptr;
};

void ReplayTypicalDrawVersusGl(benchmark::State& state) {
    // The order of these locals matters: they are destroyed in reverse, so the replay context goes
    // before the scene, the scene before the device, and the device before the backend it runs on.
    const std::unique_ptr<plat::GlBackend> backend = OpenGlBackend(state);
    if (!backend) return;
    const plat::GpuDeviceOptions options{backend.get(), false};
    gfxbench::GfxBenchDevice device(&options);
    ReplayScene scene(device);
    gfxbench::GlPeer gl;
    if (!scene.Ok()) return state.SkipWithError("our side failed: no scene");
    if (!gl.Open()) return state.SkipWithError("the peer failed: no GL 4.5 context");
    ReplayOnDevice replay(scene);
    if (!replay.Context()) return state.SkipWithError("our side failed: no replay context");
    std::vector<std::uint32_t> words;
    scene.Setup(words);
    const std::size_t head = words.size();
    // All words are built once before the loop, 6 for the setup and 38,000 for the draws, so the
    // cost of recording stays out of the result.
    words.resize(head + std::size_t{kReplayWordsPerDraw} * kReplayDrawsPerFrame);
    for (int i = 0; i < kReplayDrawsPerFrame; ++i) scene.Draw(&words[head + std::size_t{kReplayWordsPerDraw} * i], i);
    double ours = 0.0, peer = 0.0;
    for (auto _ : state) {
        const std::uint32_t before = replay.Context()->m_drawCount;
        // Both sides run on this thread and are read from its CPU clock, so time spent waiting or
        // on other threads counts for neither. One reading covers 1000 draws, which makes the cost
        // of the clock itself negligible.
        const double t0 = gfxbench::ThreadCpuSeconds();
        const bool walked = ReplayWalk(replay.Context(), words);
        const double t1 = gfxbench::ThreadCpuSeconds();
        for (int i = 0; i < kReplayDrawsPerFrame; ++i) gl.Draw(i);
        peer += gfxbench::ThreadCpuSeconds() - t1;
        ours += t1 - t0;
        // Runs after both times are taken, so finishing the list is not charged to the replay. The
        // unsigned difference stays right even when the draw counter wraps.
        if (!walked || replay.Context()->m_drawCount - before != kReplayDrawsPerFrame || !replay.EndList()) {
            return state.SkipWithError("our side failed: not every draw was replayed");
        }
        // Also outside the timed span: the peer is charged for issuing its calls, not for
        // finishing them.
        if (!gl.FinishAndCheck()) return state.SkipWithError("the peer failed: GL error or nothing drawn");
    }
    const double draws = static_cast<double>(state.iterations()) * kReplayDrawsPerFrame;
    // Total seconds over total draws. For example, 0.2 s over 1000 iterations is 0.2 s for
    // 1,000,000 draws, or 200 ns each.
    state.counters["replay_ns_per_draw"] = ours / draws * 1e9;
    state.counters["gl_ns_per_draw"] = peer / draws * 1e9;
    // Replay over the direct GL calls: at most 0.5 is the goal.
    state.counters["ratio_replay_over_gl"] = ours / peer;
    benchside::AddMachineCounters(state);
}
// The time the library prints for this row covers both sides and the checks together; only the
// counters compare them.
BENCHMARK(ReplayTypicalDrawVersusGl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ReplayRectangleVersusGl(benchmark::State& state) {
    const std::unique_ptr<plat::GlBackend> backend = OpenGlBackend(state);
    if (!backend) return;
    const plat::GpuDeviceOptions options{backend.get(), false};
    gfxbench::GfxBenchDevice device(&options);
    ReplayScene scene(device);
    gfxbench::GlPeer gl;
    if (!scene.Ok()) return state.SkipWithError("our side failed: no scene");
    if (!gl.Open()) return state.SkipWithError("the peer failed: no GL 4.5 context");
    ReplayOnDevice replay(scene);
    if (!replay.Context()) return state.SkipWithError("our side failed: no replay context");
    std::vector<std::uint32_t> words = {kGfxBegin2D, GfxWord(kGfxSet2DPixelShader, 0), 0, 0};
    for (int i = 0; i < kReplayDrawsPerFrame; ++i) {
        // Steps through the 16 x 16 target row by row and starts again after 256. Rectangle 37
        // lies at x = 5, y = 2 and reaches to (7, 4).
        const float x = static_cast<float>(i % 16), y = static_cast<float>((i / 16) % 16);
        // The colour carries the index in its low bits, so neighbours differ: rectangle 37 gets
        // 0xFF000025. The index stays below 1000 and cannot reach the top byte.
        const std::uint32_t rect[11] = {kGfxDrawRect2D, GfxFloatBits(x), GfxFloatBits(y), GfxFloatBits(x + 2),
                                        GfxFloatBits(y + 2), 0, 0, GfxFloatBits(1), GfxFloatBits(1),
                                        0xFF000000u | static_cast<std::uint32_t>(i), 0};
        words.insert(words.end(), rect, rect + 11);
    }
    words.push_back(kGfxEnd2D);
    double ours = 0.0, peer = 0.0;
    for (auto _ : state) {
        // Rectangles are gathered into batches, so this test counts batches and not single draws.
        const std::uint32_t before = replay.Context()->m_batchDrawCount;
        const double t0 = gfxbench::ThreadCpuSeconds();
        const bool walked = ReplayWalk(replay.Context(), words);
        const double t1 = gfxbench::ThreadCpuSeconds();
        for (int i = 0; i < kReplayDrawsPerFrame; ++i) gl.Rect(i);
        // Belongs inside the timed span, as the peer would otherwise leave its last gathered
        // rectangles unpaid.
        gl.FlushRects();
        peer += gfxbench::ThreadCpuSeconds() - t1;
        ours += t1 - t0;
        // 1000 rectangles are four full batches.
        if (!walked || replay.Context()->m_batchDrawCount - before != 4 || !replay.EndList()) {
            return state.SkipWithError("our side failed: the rectangles were not drawn in four batches");
        }
        if (!gl.FinishAndCheck()) return state.SkipWithError("the peer failed: GL error or nothing drawn");
    }
    const double rects = static_cast<double>(state.iterations()) * kReplayDrawsPerFrame;
    state.counters["replay_ns_per_rect"] = ours / rects * 1e9;
    state.counters["gl_ns_per_rect"] = peer / rects * 1e9;
    state.counters["ratio_replay_over_gl"] = ours / peer;
    benchside::AddMachineCounters(state);
}
BENCHMARK(ReplayRectangleVersusGl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Records a frame of `draws` typical draws, each followed by `paceNs` of busy work.
bool ReplayRecordFrame(CDX11GraphicsDevice* gfx, const ReplayScene& scene, int draws, std::int64_t paceNs) {
    // A false result means that the scene did not begin or that there was no room for a command.
    // The function then returns without EndScene, and the callers give up the benchmark.
    if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return false;
    std::vector<std::uint32_t> setup;
    scene.Setup(setup);
    std::uint32_t* p = gfx->Reserve(static_cast<std::uint32_t>(setup.size()));
    if (!p) return false;
    std::memcpy(p, setup.data(), setup.size() * 4);
    gfx->Commit(p + setup.size());
    for (int i = 0; i < draws; ++i) {
        // Reserve and Commit go in pairs: Draw writes exactly the reserved 38 words straight into
        // the recording, and Commit is given the address just past them.
        p = gfx->Reserve(kReplayWordsPerDraw);
        if (!p) return false;
        scene.Draw(p, i);
        gfx->Commit(p + kReplayWordsPerDraw);
        gfx->EndCommand();
        if (paceNs > 0) {
            // Spins instead of sleeping, since a sleep of 2 us would usually wake far too late. At
            // that pace 500 draws take at least 1 ms to record.
            const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(paceNs);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
    }
    gfx->EndScene(0);
    return true;
}

void ReplayWholePathVersusGl(benchmark::State& state) {
    const std::unique_ptr<plat::GlBackend> backend = OpenGlBackend(state);
    if (!backend) return;
    const plat::GpuDeviceOptions options{backend.get(), false};
    double ours = 0.0, peer = 0.0;
    {
        gfxbench::GfxBenchDevice device(&options);
        ReplayScene scene(device);
        gfxbench::GlPeer gl;
        if (!scene.Ok()) return state.SkipWithError("our side failed: no scene");
        if (!gl.Open()) return state.SkipWithError("the peer failed: no GL 4.5 context");
        CDX11GraphicsContext* replay = device.gfx->m_replay[0];
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool recorded = ReplayRecordFrame(device.gfx, scene, kReplayDrawsPerFrame, 0);
            device.gfx->SubmitFrame(nullptr);
            // Waits for the backend to finish its work, to match the finish on the peer's side.
            // Without it the clock would stop while GL work was still pending.
            backend->Drain();
            const auto t1 = std::chrono::steady_clock::now();
            for (int i = 0; i < kReplayDrawsPerFrame; ++i) gl.Draw(i);
            // Here the finish and its check lie inside the peer's time, unlike in the two
            // benchmarks above, because whole frames are compared.
            const bool drawn = gl.FinishAndCheck();
            const auto t2 = std::chrono::steady_clock::now();
            ours += benchside::Seconds(t0, t1);
            peer += benchside::Seconds(t1, t2);
            // The count comes from the replay context, so it shows that the draws arrived there
            // and not merely that they were recorded.
            if (!recorded || replay->m_lastDrawCount != kReplayDrawsPerFrame) {
                return state.SkipWithError("our side failed: not every draw reached the device");
            }
            if (!drawn) return state.SkipWithError("the peer failed: GL error or nothing drawn");
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["whole_ms_per_frame"] = ours / frames * 1e3;
    state.counters["gl_ms_per_frame"] = peer / frames * 1e3;
    // The whole path over the direct GL calls: at most 2 is the goal.
    state.counters["ratio_whole_over_gl"] = ours / peer;
    benchside::AddMachineCounters(state);
}
// Much of the work happens on other threads, so the number of iterations has to follow wall time
// and not this thread's CPU time.
BENCHMARK(ReplayWholePathVersusGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Seconds to replay one kick interval of typical draws and finish its list.
double ReplayKickIntervalSeconds(ReplayScene& scene) {
    // Uses a context of its own, which is gone before the caller starts its frames. Any failure
    // gives 0.0, which the caller must test before dividing by it.
    ReplayOnDevice replay(scene);
    if (!replay.Context()) return 0.0;
    std::vector<std::uint32_t> words;
    scene.Setup(words);
    const std::size_t head = words.size();
    words.resize(head + std::size_t{kReplayWordsPerDraw} * 32);
    for (int i = 0; i < 32; ++i) scene.Draw(&words[head + std::size_t{kReplayWordsPerDraw} * i], i);
    constexpr int kRounds = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        // Every round is a complete list, setup included, and its finish is timed with it. The
        // result is the mean of 200 rounds.
        if (!ReplayWalk(replay.Context(), words) || !replay.EndList()) return 0.0;
    }
    return benchside::Seconds(t0, std::chrono::steady_clock::now()) / kRounds;
}

void ReplayPresentWait(benchmark::State& state) {
    const int draws = static_cast<int>(state.range(0));
    const std::int64_t pace = state.range(1);
    const std::unique_ptr<plat::GlBackend> backend = OpenGlBackend(state);
    if (!backend) return;
    const plat::GpuDeviceOptions options{backend.get(), false};
    gfxbench::GfxBenchDevice device(&options);
    ReplayScene scene(device);
    if (!scene.Ok()) return state.SkipWithError("our side failed: no scene");
    const double interval = ReplayKickIntervalSeconds(scene);
    if (interval <= 0.0) return state.SkipWithError("our side failed: the kick interval did not replay");
    const double tick = 1.0 / static_cast<double>(plat::QueryCounterFrequency());
    double waited = 0.0;
    CDX11GraphicsContext* replay = device.gfx->m_replay[0];
    for (auto _ : state) {
        if (!ReplayRecordFrame(device.gfx, scene, draws, pace)) {
            return state.SkipWithError("our side failed: a command was dropped");
        }
        std::int64_t waitTicks = 0;
        // Writes the time spent waiting in counter ticks, which the next line turns into seconds.
        // At 10 MHz, 30 ticks would be 3 us.
        device.gfx->SubmitFrame(&waitTicks);
        waited += static_cast<double>(waitTicks) * tick;
        // Read directly after SubmitFrame with no drain between, so the test relies on the replay
        // being complete when that call returns.
        if (replay->m_lastDrawCount != static_cast<std::uint32_t>(draws)) {
            return state.SkipWithError("our side failed: not every draw was replayed");
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["wait_us_per_frame"] = waited / frames * 1e6;
    state.counters["kick_interval_us"] = interval * 1e6;
    // The wait over one kick interval's replay and finish: at most 1.5 is the goal when paced.
    state.counters["ratio_wait_over_interval"] = waited / frames / interval;
    benchside::AddMachineCounters(state);
}
// Six rows, each draw count with and without pacing. Paced recording takes at least 1, 4 and 16 ms
// a frame, which gives the replay time to keep up; unpaced rows record as fast as they can.
BENCHMARK(ReplayPresentWait)
    ->ArgsProduct({{500, 2000, 8000}, {2000, 0}})
    ->ArgNames({"draws", "pace_ns"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
#endif
