// A command list of 2,000 small draws that change state between them (pixel program,
// constant buffer, blend state, vertex offset), executed through the device on the GL
// thread, beside the same GL calls issued directly on that thread. Both sides end with
// a finish, and both are timed as process CPU time, the rasteriser's threads included.
// Each side must leave the colour its last draws make in the 16 x 16 target, and
// neither may raise a GL error, or the run stops.
#include "bench/SideBySide.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlBackend.h"
#include "platform/gpu/gl/GlObjects.h"
#include "platform/gpu/gl/GlThread.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plat;

// The expected pixel depends on this count: LastDrawsColour is worked out from draws 1994 to 1998.
// With another count the final draws pick other triangles, tints and blends, so that colour has to
// be worked out again.
constexpr int kDraws = 2000;
constexpr std::uint32_t kSide = 16;

// A file that cannot be opened gives an empty vector rather than an error; Objects tests for that
// before it creates a program.
std::vector<std::uint8_t> GlBenchShader(const char* name) {
    std::string path(OVT_GL_SHADERS);
    path.append("/").append(name);
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 28 bytes with no padding: colour at offset 0, position at 16. The 16 is written out again in the
// input layout in Objects and in the attribute format in GlBenchDirect::Start, so a change of
// field order must reach both.
struct GlBenchVertex {
    float col[4];
    float pos[3];
};

// The top-left pixel after the frame, worked out from the last draws that cover it:
// 1994 writes yellow, 1995 red (tint 1), 1997 adds yellow at tint 0.5, 1998 adds red:
// red saturates, green is 0.5 (128), alpha saturates.
bool LastDrawsColour(const std::uint8_t* px) {
    // The match is exact, with no tolerance: green at 0.5 is 127.5 of 255 and has to be stored as
    // 128. The pointer is tested first because ReadTarget returns an empty vector when the copy
    // cannot be made or mapped.
    return px && px[0] == 255 && px[1] == 128 && px[2] == 0 && px[3] == 255;
}

// Everything both sides draw with; objects are the device's, GL names read from them.
class GlBenchScene {
public:
    // Also runs after a Build that stopped halfway, hence the null tests. Bindings are cleared
    // before the objects go, and the drain follows the releases so that GL work they queue is done
    // while the device still exists. The backend, a member, is destroyed after this body and so
    // outlives the device that was given its raw pointer.
    ~GlBenchScene() {
        if (immediate) immediate->ClearState();
        for (GpuObject* o : m_owned) o->Release();
        if (immediate) immediate->Release();
        if (backend) backend->Drain();
        if (device) device->Release();
    }

    bool Build(std::string* why) {
        backend = GlBackend::Create(why);
        if (!backend) return false;
        GpuDeviceOptions options{backend.get(), false};
        if (GpuDevice::Create(&options, &device, &immediate) == kGpuOk) return Objects(why);
        *why = "no device";
        return false;
    }

    // Records the list: draw i uses pixel program i % 2, tint buffer (i / 2) % 2, blend
    // state (i / 4) % 2 and the triangle at vertex 3 * (i % 3).
    bool Record(GpuCommandList** out) {
        GpuContext* deferred = nullptr;
        if (device->CreateDeferredContext(&deferred) != kGpuOk) return false;
        // The list carries its own bindings: the immediate context is never given the target,
        // viewport or vertex state, so leaving this out would record draws without them.
        Bind(*deferred);
        for (int i = 0; i < kDraws; ++i) {
            // The four choices together repeat every 24 draws. Draw 5, for example, takes
            // pixel[1], tints[0], blends[1] and the triangle at vertex 6.
            deferred->SetShader(ShaderStage::kPixel, pixel[i % 2]);
            deferred->SetConstantBuffers(ShaderStage::kPixel, 1, 1, &tints[(i / 2) % 2]);
            const float factor[4] = {0, 0, 0, 0};
            deferred->SetBlendState(blends[(i / 4) % 2], factor, 0xFFFFFFFFu);
            deferred->Draw(3, static_cast<std::uint32_t>(3 * (i % 3)));
        }
        // The result is held so that the deferred context is released whether or not the list was
        // made.
        const GpuResult r = deferred->FinishCommandList(false, out);
        deferred->Release();
        return r == kGpuOk;
    }

    // The vector returned by ReadTarget lives until the end of this full expression, so the
    // pointer stays valid during the check.
    bool TargetShowsLastDraws() { return LastDrawsColour(ReadTarget().data()); }

    // The clear is not part of the recorded list, so it must come before each execution; otherwise
    // the blended draws start from the previous frame. The peer makes the same clear inside Frame.
    void Clear() {
        const float black[4] = {0, 0, 0, 1};
        immediate->ClearTargetView(targetView, black);
    }

    // The target has no CPU access, so it is copied into a staging texture of the same
    // description. Only the first four bytes, the top-left pixel, are taken, which is why the row
    // pitch does not matter. Any failure gives an empty vector.
    std::vector<std::uint8_t> ReadTarget() {
        GpuTexture2DDesc d = target->Desc();
        d.usage = kUsageStaging;
        d.bindFlags = 0;
        d.cpuAccess = kCpuRead;
        GpuTexture2D* staging = nullptr;
        if (device->CreateTexture2D(d, nullptr, &staging) != kGpuOk) return {};
        immediate->CopyResource(staging, target);
        GpuMapped m{};
        std::vector<std::uint8_t> px;
        if (immediate->Map(staging, 0, GpuMap::Read, 0, &m) == kGpuOk && m.data) {
            px.assign(static_cast<const std::uint8_t*>(m.data), static_cast<const std::uint8_t*>(m.data) + 4);
            immediate->Unmap(staging, 0);
        }
        staging->Release();
        return px;
    }

    // For buffers and textures only: the cast to the backing type is unchecked, and shaders go
    // through Program. Returns 0 while there is no name, so call it after the backend has been
    // drained.
    static std::uint32_t Name(const GpuObject* o) {
        const auto* r = static_cast<const GlResourceBacking*>(o->Backing());
        return r && r->name ? r->name->value : 0;
    }
    static std::uint32_t Program(const GpuShader* s) {
        const auto* b = static_cast<const GlShaderBacking*>(s->Backing());
        return b && b->program ? b->program->value : 0;
    }
    // The attribute location the vertex program gave an input semantic.
    static GLint Location(const GpuShader* s, const char* semantic) {
        const auto* b = static_cast<const GlShaderBacking*>(s->Backing());
        for (const GlShaderBacking::Input& in : b->inputs)
            if (in.semantic == semantic && in.index == 0) return static_cast<GLint>(in.location);
        // The caller must test for -1 before GlBenchDirect::Start, which casts the location to an
        // unsigned index.
        return -1;
    }

    std::unique_ptr<GlBackend> backend;
    // The device and the immediate context are not in m_owned; the destructor releases them by
    // hand, after the objects made from them.
    GpuDevice* device = nullptr;
    GpuContext* immediate = nullptr;
    GpuShader* vertex = nullptr;
    GpuShader* pixel[2] = {};
    GpuBuffer* tints[2] = {};
    GpuBlendState* blends[2] = {};
    GpuBuffer* vertices = nullptr;
    GpuInputLayout* layout = nullptr;
    GpuTexture2D* target = nullptr;
    GpuTargetView* targetView = nullptr;

private:
    // Takes over the creation reference, which the destructor releases. Null is ignored, so a
    // creation can be followed by Keep without looking at its result.
    template <class T>
    T* Keep(T* o) {
        if (o) m_owned.push_back(o);
        return o;
    }

    // Once one creation fails, ok short-circuits the later ones and their members stay null. What
    // was made before the failure is already in m_owned and is released with the scene.
    bool Objects(std::string* why) {
        const std::vector<std::uint8_t> vs = GlBenchShader("flat.vs.cso");
        const std::vector<std::uint8_t> flat = GlBenchShader("flat.ps.cso");
        const std::vector<std::uint8_t> tinted = GlBenchShader("tinted.ps.cso");
        if (vs.empty() || flat.empty() || tinted.empty()) {
            *why = "the fixture programs are missing";
            return false;
        }
        bool ok = device->CreateShader(ShaderStage::kVertex, vs.data(), vs.size(), &vertex) == kGpuOk;
        Keep(vertex);
        ok = ok && device->CreateShader(ShaderStage::kPixel, flat.data(), flat.size(), &pixel[0]) == kGpuOk;
        Keep(pixel[0]);
        ok = ok && device->CreateShader(ShaderStage::kPixel, tinted.data(), tinted.size(), &pixel[1]) == kGpuOk;
        Keep(pixel[1]);
        const GpuInputElement elements[] = {
            {"COLOR", 0, GpuFormat::R32G32B32A32Float, 0, 0, 0, 0},
            {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 16, 0, 0},
        };
        ok = ok && device->CreateInputLayout(elements, 2, vs.data(), vs.size(), &layout) == kGpuOk;
        Keep(layout);
        // Three triangles: two small ones, then one that covers the whole target.
        const GlBenchVertex v[9] = {
            {{1, 0, 0, 1}, {-1, 1, 0}}, {{1, 0, 0, 1}, {0, 1, 0}},  {{1, 0, 0, 1}, {-1, 0, 0}},
            {{0, 1, 0, 1}, {0, 0, 0}},  {{0, 1, 0, 1}, {1, 0, 0}},  {{0, 1, 0, 1}, {0, -1, 0}},
            {{1, 1, 0, 1}, {-1, 3, 0}}, {{1, 1, 0, 1}, {3, -1, 0}}, {{1, 1, 0, 1}, {-1, -1, 0}},
        };
        ok = ok && MakeBuffer(sizeof(v), kBindVertexBuffer, v, &vertices);
        // The first tint halves the colour and keeps alpha at 1; it is what brings green to 0.5 in
        // draw 1997. Each tint is four floats, the 16 bytes passed below.
        const float tintValues[2][4] = {{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}};
        ok = ok && MakeBuffer(16, kBindConstantBuffer, tintValues[0], &tints[0]);
        ok = ok && MakeBuffer(16, kBindConstantBuffer, tintValues[1], &tints[1]);
        // State 0 replaces the target's colour, state 1 adds to it. GlBenchDirect::Frame repeats
        // this pair with glDisable and glBlendFunc, so the two must change together.
        for (int b = 0; b < 2; ++b) {
            GpuBlendDesc d{};
            for (auto& t : d.target)
                t = {b == 1, kBlendOne, b == 1 ? kBlendOne : kBlendZero, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0xF};
            ok = ok && device->CreateBlendState(d, &blends[b]) == kGpuOk;
            Keep(blends[b]);
        }
        const GpuTexture2DDesc td{kSide, kSide, 1, 1, GpuFormat::R8G8B8A8Unorm, {1, 0}, kUsageDefault, kBindRenderTarget, 0, 0};
        ok = ok && device->CreateTexture2D(td, nullptr, &target) == kGpuOk;
        Keep(target);
        ok = ok && device->CreateTargetView(target, nullptr, &targetView) == kGpuOk;
        Keep(targetView);
        if (!ok) *why = "a device object was refused";
        return ok;
    }

    // The buffers are immutable, so their contents have to be supplied here. out must point to a
    // pointer that is null beforehand, since it goes to Keep even when creation fails.
    bool MakeBuffer(std::uint32_t size, std::uint32_t bind, const void* data, GpuBuffer** out) {
        const GpuBufferDesc d{size, kUsageImmutable, bind, 0, 0, 0};
        const GpuSubresourceData init{data, 0, 0};
        const bool ok = device->CreateBuffer(d, &init, out) == kGpuOk;
        Keep(*out);
        return ok;
    }

public:
    // Sets what stays the same through the 2,000 draws; Record changes the rest before each one.
    void Bind(GpuContext& c) {
        const std::uint32_t stride = sizeof(GlBenchVertex), offset = 0;
        c.SetVertexBuffers(0, 1, &vertices, &stride, &offset);
        c.SetInputLayout(layout);
        c.SetTopology(kTopologyTriangleList);
        c.SetShader(ShaderStage::kVertex, vertex);
        const GpuViewport vp{0, 0, static_cast<float>(kSide), static_cast<float>(kSide), 0, 1};
        c.SetViewports(1, &vp);
        c.SetRenderTargets(1, &targetView, nullptr);
    }

private:
    std::vector<GpuObject*> m_owned;
};

// The peer: what a hand-written GL renderer issues for the same frame, on the same
// thread and context, with the device's own programs, buffers and target.
struct GlBenchDirect {
    // The framebuffer, pipeline and vertex array belong to this struct and are deleted by Stop.
    // The names on the next line are borrowed from the scene and must not be deleted here.
    GLuint fbo = 0, pipeline = 0, vao = 0;
    GLuint vs = 0, ps[2] = {}, tints[2] = {}, vertices = 0, target = 0;
    GLint colourLocation = -1, positionLocation = -1;

    // Runs on the GL thread, after the borrowed names and the locations have been filled in. Only
    // the vertex stage is attached here; Frame attaches the fragment stage for each draw.
    void Start() {
        glCreateFramebuffers(1, &fbo);
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, target, 0);
        glCreateProgramPipelines(1, &pipeline);
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vs);
        glCreateVertexArrays(1, &vao);
        const GLuint colour = static_cast<GLuint>(colourLocation), position = static_cast<GLuint>(positionLocation);
        glEnableVertexArrayAttrib(vao, colour);
        glEnableVertexArrayAttrib(vao, position);
        glVertexArrayAttribFormat(vao, colour, 4, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribFormat(vao, position, 3, GL_FLOAT, GL_FALSE, 16);
        glVertexArrayAttribBinding(vao, colour, 0);
        glVertexArrayAttribBinding(vao, position, 0);
        glVertexArrayVertexBuffer(vao, 0, vertices, 0, sizeof(GlBenchVertex));
    }
    void Stop() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteProgramPipelines(1, &pipeline);
        glDeleteVertexArrays(1, &vao);
    }

    void Frame() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        // A program made current with glUseProgram takes precedence over a bound pipeline, so it
        // is cleared first. The device draws on this same context between peer frames, which is
        // why the state is set afresh here.
        glUseProgram(0);
        glBindProgramPipeline(pipeline);
        glBindVertexArray(vao);
        glViewport(0, 0, kSide, kSide);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        const float black[4] = {0, 0, 0, 1};
        glClearNamedFramebufferfv(fbo, GL_COLOR, 0, black);
        for (int i = 0; i < kDraws; ++i) {
            glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, ps[i % 2]);
            // Binding point 57, the peer's counterpart of pixel constant buffer slot 1 in Record.
            glBindBufferBase(GL_UNIFORM_BUFFER, 4 * 14 + 1, tints[(i / 2) % 2]);
            if ((i / 4) % 2) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
            } else {
                glDisable(GL_BLEND);
            }
            glDrawArrays(GL_TRIANGLES, 3 * (i % 3), 3);
        }
        // Waits for the rasteriser, so that its work falls inside the peer's measured interval.
        glFinish();
    }

    bool LastDrawsShown() {
        std::uint8_t px[4] = {};
        glGetTextureSubImage(target, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sizeof(px), px);
        return LastDrawsColour(px);
    }
};

void BM_GlCommandListBesideDirectCalls(benchmark::State& state) {
    // Declared before the other locals and so destroyed last; the early returns below rely on its
    // destructor for cleaning up.
    GlBenchScene scene;
    std::string why;
    if (!scene.Build(&why)) {
        state.SkipWithError(("no OpenGL scene: " + why).c_str());
        return;
    }
    GpuCommandList* list = nullptr;
    if (!scene.Record(&list)) {
        state.SkipWithError("the command list was not recorded");
        return;
    }
    GlThread& thread = scene.backend->Thread();
    scene.backend->Drain(); // the names are filled on the GL thread
    GlBenchDirect direct;
    direct.vs = GlBenchScene::Program(scene.vertex);
    direct.ps[0] = GlBenchScene::Program(scene.pixel[0]);
    direct.ps[1] = GlBenchScene::Program(scene.pixel[1]);
    direct.tints[0] = GlBenchScene::Name(scene.tints[0]);
    direct.tints[1] = GlBenchScene::Name(scene.tints[1]);
    direct.vertices = GlBenchScene::Name(scene.vertices);
    direct.target = GlBenchScene::Name(scene.target);
    direct.colourLocation = GlBenchScene::Location(scene.vertex, "COLOR");
    direct.positionLocation = GlBenchScene::Location(scene.vertex, "POSITION");
    if (direct.colourLocation < 0 || direct.positionLocation < 0) {
        list->Release();
        state.SkipWithError("the vertex program has no colour or position input");
        return;
    }
    // The task holds a reference to a local, so the wait is needed before direct is used again or
    // goes out of scope.
    thread.Post([&direct] { direct.Start(); });
    thread.Wait();
    // Taken after Start, so only errors raised from here on, by the frames, the checks and Stop,
    // fail the run.
    const std::uint64_t errorsBefore = thread.Errors();

    auto ours = [&] {
        scene.Clear();
        scene.immediate->ExecuteCommandList(list, false);
        // Posted behind the list's work; the drain then returns only once the finish has run,
        // matching the glFinish that ends the peer's frame.
        thread.Post([] { glFinish(); });
        scene.backend->Drain();
        return true;
    };
    auto peer = [&] {
        thread.Post([&direct] { direct.Frame(); });
        thread.Wait();
        return true;
    };
    double oursCpu = 0, peerCpu = 0;
    for (auto _ : state) {
        const double c0 = benchside::ProcessCpuSeconds();
        ours();
        // One reading ends our interval and starts the peer's, so nothing falls between the two.
        const double c1 = benchside::ProcessCpuSeconds();
        peer();
        const double c2 = benchside::ProcessCpuSeconds();
        oursCpu += c1 - c0;
        peerCpu += c2 - c1;
    }
    // Work checks after the timing: both frames leave the last draws' colour.
    bool peerShown = false;
    // The peer ran last in the loop, so the shared target still holds its frame and must be read
    // before ours() clears and redraws it.
    thread.Post([&] { peerShown = direct.LastDrawsShown(); });
    thread.Wait();
    ours();
    const bool oursShown = scene.TargetShowsLastDraws();
    thread.Post([&direct] { direct.Stop(); });
    thread.Wait();
    list->Release();
    if (!oursShown) state.SkipWithError("our frame did not leave the last draws' colour");
    else if (!peerShown) state.SkipWithError("the direct frame did not leave the last draws' colour");
    else if (thread.Errors() != errorsBefore) state.SkipWithError("the driver raised GL errors");
    // Leaves without counters after an error, and keeps a zero CPU time out of the divisions
    // below.
    if (state.error_occurred() || oursCpu <= 0 || peerCpu <= 0) return;
    const double draws = static_cast<double>(state.iterations()) * kDraws;
    state.counters["ours_draws_per_cpu_s"] = draws / oursCpu;
    state.counters["direct_draws_per_cpu_s"] = draws / peerCpu;
    // Above 1 means the device used less CPU than the direct calls: 2 s direct against 4 s ours
    // gives 0.5.
    state.counters["ratio"] = peerCpu / oursCpu;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_GlCommandListBesideDirectCalls)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
