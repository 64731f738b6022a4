// Recording cost of a typical draw (a shader, two textures, three constant writes, a
// vertex stream, the draw) on the recording thread, side by side with issuing the
// same work as GL calls directly into a 16 x 16 target. Thread CPU time of the calling
// thread on both sides; each frame is then submitted (ours) or finished (GL) untimed,
// and checked: the recorded bytes, the GL error state and a drawn pixel.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/VertexStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#ifdef OVT_BENCH_GL
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#endif

namespace {

using namespace fzgl;

constexpr int kDrawsPerFrame = 1000;
// Pixel shader 3, two textures 2 x 5, three constant writes 3 x 6, the stream 4, the draw 3.
constexpr std::uint64_t kWordsPerDraw = 38;

double RecordThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct RecordScene {
    S_TEXTURE_BINDING textures[2];
    CDX11VertexStream streams[2];
    CDX11HLPixelShader* shaders[2] = {reinterpret_cast<CDX11HLPixelShader*>(std::uintptr_t{0x1000}),
                                      reinterpret_cast<CDX11HLPixelShader*>(std::uintptr_t{0x2000})};
    RecordScene() {
        for (int i = 0; i < 2; ++i) {
            textures[i].m_samplerWord = DefaultSamplerWord(1);
            textures[i].m_views[0] = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x3000u + 16u * i});
        }
    }
};

// What the shader system's and the model code's inline recorders write for one draw;
// the bindings alternate so that no cache check skips them.
bool RecordTypicalDraw(CDX11GraphicsDevice* g, RecordScene& scene, int i) {
    CDX11HLPixelShader* shader = scene.shaders[i & 1];
    if (g->m_pixelShader != shader) {
        std::uint32_t* p = g->Reserve(3);
        if (!p) return false;
        p[0] = kGfxSetPixelShader;
        GfxPutPointer(p + 1, shader);
        g->Commit(p + 3);
        g->m_pixelShader = shader;
    }
    g->BindTextureCached(4, 0, &scene.textures[i & 1]);
    g->BindTextureCached(4, 1, &scene.textures[(i + 1) & 1]);
    for (std::uint32_t k = 0; k < 3; ++k) {
        std::uint32_t* p = g->Reserve(6);
        if (!p) return false;
        p[0] = GfxWord(kGfxSetPsConstants, 4);
        p[1] = 16u * k;
        for (int c = 0; c < 4; ++c) p[2 + c] = GfxFloatBits(0.25f * static_cast<float>(c + i));
        g->Commit(p + 6);
    }
    g->SetVertexStream(0, &scene.streams[i & 1], 16, 0);
    std::uint32_t* p = g->Reserve(3);
    if (!p) return false;
    p[0] = GfxWord(kGfxDraw, 3);
    p[1] = 0;
    p[2] = 3;
    g->Commit(p + 3);
    g->EndCommand();
    return true;
}

#ifdef OVT_BENCH_GL
class GlPeer {
public:
    bool Open() {
        auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) return false;
        m_display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) {
            return false;
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        EGLConfig config = EGL_NO_CONFIG_KHR;
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(m_display, wanted, &config, 1, &count) || count < 1) config = EGL_NO_CONFIG_KHR;
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, attributes);
        if (m_context == EGL_NO_CONTEXT || !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
            return false;
        }
        if (!Build()) {
            std::fprintf(stderr, "GL peer: building the scene failed\n");
            return false;
        }
        return true;
    }
    ~GlPeer() {
        if (m_context != EGL_NO_CONTEXT) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        if (m_display != EGL_NO_DISPLAY) eglTerminate(m_display);
    }

    void Draw(int i) {
        glUseProgram(m_programs[i & 1]);
        glBindTextureUnit(0, m_textures[i & 1]);
        glBindSampler(0, m_sampler);
        glBindTextureUnit(1, m_textures[(i + 1) & 1]);
        glBindSampler(1, m_sampler);
        for (int k = 0; k < 3; ++k) {
            const float v[4] = {0.25f * static_cast<float>(i), 0.0f, 0.0f, 0.0f};
            glUniform4fv(m_constants[i & 1] + k, 1, v);
        }
        glBindVertexBuffer(0, m_vertexBuffers[i & 1], 0, 16);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Finishes the frame; true when GL reported no error and the centre pixel was drawn.
    bool FinishAndCheck() {
        std::uint8_t pixel[4] = {};
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const bool drawn = pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        return glGetError() == GL_NO_ERROR && drawn;
    }

private:
    GLuint Compile(GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok ? shader : 0;
    }
    bool Build() {
        static const char* kVertex = "#version 450 core\nlayout(location = 0) in vec4 position;\n"
                                     "void main() { gl_Position = position; }\n";
        static const char* kPixel = "#version 450 core\nlayout(binding = 0) uniform sampler2D t0;\n"
                                    "layout(binding = 1) uniform sampler2D t1;\nuniform vec4 c[3];\n"
                                    "out vec4 colour;\nvoid main() { colour = texture(t0, vec2(0.5)) * 0.5 + "
                                    "texture(t1, vec2(0.5)) * 0.5 + (c[0] + c[1] + c[2]) * 0.001; }\n";
        for (int i = 0; i < 2; ++i) {
            const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), ps = Compile(GL_FRAGMENT_SHADER, kPixel);
            if (!vs || !ps) return false;
            m_programs[i] = glCreateProgram();
            glAttachShader(m_programs[i], vs);
            glAttachShader(m_programs[i], ps);
            glLinkProgram(m_programs[i]);
            GLint linked = 0;
            glGetProgramiv(m_programs[i], GL_LINK_STATUS, &linked);
            if (!linked) return false;
            m_constants[i] = glGetUniformLocation(m_programs[i], "c");
        }
        std::uint8_t texels[16 * 16 * 4];
        for (std::uint8_t& t : texels) t = 200;
        glCreateTextures(GL_TEXTURE_2D, 2, m_textures);
        for (GLuint texture : m_textures) {
            glTextureStorage2D(texture, 1, GL_RGBA8, 16, 16);
            glTextureSubImage2D(texture, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        }
        glCreateSamplers(1, &m_sampler);
        const float triangle[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        glCreateBuffers(2, m_vertexBuffers);
        for (GLuint buffer : m_vertexBuffers) glNamedBufferStorage(buffer, sizeof(triangle), triangle, 0);
        glCreateVertexArrays(1, &m_vertexArray);
        glEnableVertexArrayAttrib(m_vertexArray, 0);
        glVertexArrayAttribFormat(m_vertexArray, 0, 4, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(m_vertexArray, 0, 0);
        glBindVertexArray(m_vertexArray);
        glCreateTextures(GL_TEXTURE_2D, 1, &m_target);
        glTextureStorage2D(m_target, 1, GL_RGBA8, 16, 16);
        glCreateFramebuffers(1, &m_framebuffer);
        glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, m_target, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glViewport(0, 0, 16, 16);
        return m_constants[0] >= 0 && glGetError() == GL_NO_ERROR &&
               glCheckNamedFramebufferStatus(m_framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_programs[2] = {};
    GLint m_constants[2] = {};
    GLuint m_textures[2] = {};
    GLuint m_sampler = 0;
    GLuint m_vertexBuffers[2] = {};
    GLuint m_vertexArray = 0;
    GLuint m_target = 0;
    GLuint m_framebuffer = 0;
};
#endif

void RecordTypicalDrawVersusGl(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!device.gfx) {
        state.SkipWithError("no graphics device");
        return;
    }
#ifdef OVT_BENCH_GL
    GlPeer gl;
    if (!gl.Open()) {
        state.SkipWithError("the peer failed: no GL 4.5 context");
        return;
    }
#endif
    RecordScene scene;
    double ours = 0.0, peer = 0.0;
    for (auto _ : state) {
        const double t0 = RecordThreadSeconds();
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            if (!RecordTypicalDraw(device.gfx, scene, i)) {
                state.SkipWithError("our side failed: a command was dropped");
                return;
            }
        }
        const double t1 = RecordThreadSeconds();
#ifdef OVT_BENCH_GL
        for (int i = 0; i < kDrawsPerFrame; ++i) gl.Draw(i);
        peer += RecordThreadSeconds() - t1;
        if (!gl.FinishAndCheck()) {
            state.SkipWithError("the peer failed: GL error or nothing drawn");
            return;
        }
#endif
        ours += t1 - t0;
        device.gfx->SubmitFrame(nullptr);
        if (device.gfx->m_stats.bytesUsed < kWordsPerDraw * 4 * kDrawsPerFrame) {
            state.SkipWithError("our side failed: fewer words recorded than the draws need");
            return;
        }
    }
    const double draws = static_cast<double>(state.iterations()) * kDrawsPerFrame;
    state.counters["ours_ns_per_draw"] = ours / draws * 1e9;
    state.counters["ours_ns_per_word"] = ours / (draws * static_cast<double>(kWordsPerDraw)) * 1e9;
    if (peer > 0.0) {
        state.counters["gl_ns_per_draw"] = peer / draws * 1e9;
        // Ours over the peer: at most 0.1 is the goal.
        state.counters["ratio_ours_over_gl"] = ours / peer;
    }
    benchside::AddMachineCounters(state);
}
BENCHMARK(RecordTypicalDrawVersusGl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
