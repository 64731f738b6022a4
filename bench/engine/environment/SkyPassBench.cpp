// The sky's passes on the GL backend (llvmpipe), each frame recorded, replayed and
// drained, beside the fill floor: one full-screen textured triangle issued as GL calls
// on a context of the calling thread into a target of the same size, and finished.
// - the sky plane, one cloud plane (two layers over the density target) and the star
//   field (2,000 stars) at 320 x 180;
// - the cloud density pass into 1024 x 1024 against a plain 1024 x 1024 copy;
// - the stage's height fog (the common set's fog library, one layer and the distance
//   fade over a depth texture) blended over the frame at 320 x 180;
// - the sea from a shore camera (the generated ocean library and textures, 16 x 16-cell
//   tiles of 250 to 3,000 ahead and the flat quad beyond), its waves collected once;
// - a grass field of 8 x 8 cells in three kinds, one draw per block with the generated
//   grass library and atlas, alpha-tested as the stage draws it.
// Every side checks its work: the pass's draws reached the device, GL reported no
// error and the peer's centre pixel was written. Run with LP_NUM_THREADS=2.
#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
// This has to precede the GL header, which declares the function prototypes only when it is
// defined. The peer calls GL functions directly by name.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include "bench/engine/graphics/GfxBenchDevice.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/CloudHeightShader.h"
#include "engine/environment/CloudPlane.h"
#include "engine/environment/CloudPlaneShader.h"
#include "engine/environment/GrassScene.h"
#include "engine/environment/GrassShader.h"
#include "engine/environment/GrassWind.h"
#include "engine/environment/OceanShader.h"
#include "engine/environment/SkyPlane.h"
#include "engine/environment/SkyPrograms.h"
#include "engine/environment/StarField.h"
#include "engine/environment/StarShader.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/environment/VegetationPrograms.h"
#include "engine/environment/WaterPrograms.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/model/Camera.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/HeightFogShader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "platform/gpu/gl/GlBackend.h"
#include "tools/datagen/OceanData.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/datagen/SkyData.h"
#include "tools/datagen/StageEnvironmentData.h"
#include "tools/datagen/StarCatalogue.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StageLibraries.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

// The first two size both the scene's back buffer and the peer's target, and the third both the
// density texture and the peer's larger target. Changing one therefore keeps the two sides filling
// equal areas.
constexpr std::uint32_t kWidth = 320, kHeight = 180, kDensitySize = 1024;
// The comparison word of "greater than": the blades' cut-out keeps alpha over 128.
constexpr std::uint32_t kAlphaGreater = 4;

// The fill floor: a full-screen triangle sampling a 256 x 256 texture into a w x h target.
class FillFloorPeer {
public:
    // Brings up EGL without a window, makes a context current on the calling thread and builds
    // everything a frame needs. The size is stored before Build, which allocates the target from
    // it. Any failing step returns false and leaves the destructor to undo what was reached.
    bool Open(std::uint32_t w, std::uint32_t h) {
        auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) return false;
        m_display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) return false;
        // Version 4.5 is the first core version with the direct state access calls Build relies
        // on, such as glCreateTextures and glNamedBufferStorage.
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // No config is chosen because the context never gets a window or pbuffer surface; drawing
        // goes to a framebuffer object.
        m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (m_context == EGL_NO_CONTEXT || !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) return false;
        m_width = w, m_height = h;
        return Build();
    }
    ~FillFloorPeer() {
        // Destroying the context also frees the program, textures and buffers, as it shares them
        // with no other context. It is unbound first, because a context that is still current
        // would only be marked for deletion.
        if (m_context != EGL_NO_CONTEXT) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        // The surfaceless display is one per process and shared with the GL backend, whose
        // context is still current on its own thread here: terminating it would pull the
        // driver from under that context and unload it with its one-time allocations held.
        if (m_display != EGL_NO_DISPLAY) eglReleaseThread();
    }
    // One frame: the triangle, finished; true when GL reported nothing and the centre was drawn.
    bool Frame() {
        // Another context may have become current on this thread since the last frame, so it is
        // bound again. The program, texture, vertex array and framebuffer are part of this
        // context's state and come back with it.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
        // Clearing to zero lets the centre test tell a drawn frame from an empty one, since the
        // texels sampled by the triangle are never black.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // Read back whole, as our side is: the frame is finished when it is read.
        m_frame.resize(std::size_t{m_width} * m_height * 4);
        glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_RGBA, GL_UNSIGNED_BYTE,
                     m_frame.data());
        // For 320 x 180 this is row 90, column 160, byte offset (90 * 320 + 160) * 4 = 115,840.
        // The rows are tightly packed: at four bytes a pixel they always meet GL's default
        // alignment.
        const std::uint8_t* pixel = m_frame.data() + (std::size_t{m_height / 2} * m_width + m_width / 2) * 4;
        return glGetError() == GL_NO_ERROR && (pixel[0] | pixel[1] | pixel[2]) != 0;
    }

private:
    // Returns 0 when compilation fails, a name GL never gives a shader, so Build can test the
    // result directly.
    static GLuint Compile(GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok ? shader : 0;
    }
    bool Build() {
        static const char* kVertex = "#version 450 core\nlayout(location = 0) in vec4 position;\n"
                                     "out vec2 uv;\nvoid main() { gl_Position = position; uv = position.xy * 0.5 + 0.5; }\n";
        // The coordinates run from 0 to 1 over the target and are tripled here, so the texture
        // repeats three times each way under GL's default wrap mode.
        static const char* kPixel = "#version 450 core\nlayout(binding = 0) uniform sampler2D t0;\nin vec2 uv;\n"
                                    "out vec4 colour;\nvoid main() { colour = texture(t0, uv * 3.0); }\n";
        const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), ps = Compile(GL_FRAGMENT_SHADER, kPixel);
        if (!vs || !ps) return false;
        m_program = glCreateProgram();
        glAttachShader(m_program, vs);
        glAttachShader(m_program, ps);
        glLinkProgram(m_program);
        GLint linked = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        std::vector<std::uint8_t> texels(256 * 256 * 4);
        // Values stay between 64 and 223, which fits a byte and keeps each channel above zero:
        // byte 30 gives 210 % 160 = 50, hence 114.
        for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>(64 + (i * 7 % 160));
        glCreateTextures(GL_TEXTURE_2D, 1, &m_texture);
        glTextureStorage2D(m_texture, 1, GL_RGBA8, 256, 256);
        glTextureSubImage2D(m_texture, 0, 0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTextureParameteri(m_texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(m_texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The corners (-1, -1), (3, -1) and (-1, 3) reach beyond the clip square, so one triangle
        // covers it whole, with no diagonal along which two triangles would meet.
        const float triangle[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        glCreateBuffers(1, &m_vertices);
        glNamedBufferStorage(m_vertices, sizeof(triangle), triangle, 0);
        glCreateVertexArrays(1, &m_vertexArray);
        glEnableVertexArrayAttrib(m_vertexArray, 0);
        glVertexArrayAttribFormat(m_vertexArray, 0, 4, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(m_vertexArray, 0, 0);
        glVertexArrayVertexBuffer(m_vertexArray, 0, m_vertices, 0, 16);
        // These bindings are made once and Frame depends on them: it issues only the clear, the
        // draw and the read. Code added to this class that binds something else must restore them.
        glBindVertexArray(m_vertexArray);
        glUseProgram(m_program);
        glBindTextureUnit(0, m_texture);
        glCreateTextures(GL_TEXTURE_2D, 1, &m_target);
        glTextureStorage2D(m_target, 1, GL_RGBA8, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
        glCreateFramebuffers(1, &m_framebuffer);
        glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, m_target, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
        // GL keeps an error flag until it is read, so this one test covers the calls since the
        // context was made. An incomplete framebuffer is not itself a GL error and needs its own
        // test.
        return glGetError() == GL_NO_ERROR &&
               glCheckNamedFramebufferStatus(m_framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    std::uint32_t m_width = 0, m_height = 0;
    std::vector<std::uint8_t> m_frame;
    GLuint m_program = 0, m_texture = 0, m_vertices = 0, m_vertexArray = 0, m_target = 0, m_framebuffer = 0;
};

// The generated sky, sea and grass on an engine device over the GL backend, drawing into a
// 320 x 180 back buffer.
class SkyBenchScene {
public:
    // Builds everything for all seven passes, whichever one is timed. Each early return leaves
    // m_ok false, and the destructor tests each pointer, so a scene that is half made can still be
    // destroyed.
    explicit SkyBenchScene(gfxbench::GfxBenchDevice& device) : m_device(device), m_gfx(device.gfx) {
        if (!m_gfx || !MakeSurface(m_back, false) || !MakeSurface(m_depth, true)) return;
        m_gfx->SetBackBufferSurfaces(&m_back, &m_depth);
        if (!m_gfx->m_replay[0]->ReserveStageScratch(0, 0, 0, 16) || !m_gfx->m_replay[0]->ReserveStageScratch(4, 0, 0, 16))
            return;
        CDX11System* system = GetSystem();
        // Files and shaders are stored by their datagen row, and the passes later cast m_shaders
        // by that same row without a check. A row that fails ends the set-up, so those casts never
        // meet a null shader in a scene that reports Ok.
        for (std::uint32_t row = 0; row < datagen::kSkyShaderCount; ++row) {
            m_files[row] = datagen::BuildSkyShaderFile(row, system->m_allocator);
            if (!m_files[row]) return;
            S_SHADER_FACTORY_ARGS args;
            args.context = m_gfx;
            args.file = m_files[row];
            args.createPrograms = true;
            m_shaders[row] = datagen::CreateSkyShader(row, args);
            if (!m_shaders[row]) return;
        }
        m_skyTextures = Textures(datagen::BuildSkyTextures());
        m_cloudTextures = Textures(datagen::BuildCloudTextures());
        const fixtures::Bytes catalogue = datagen::BuildStarCatalogue();
        // The stream reads from the local catalogue bytes, so it is of use only within this
        // constructor.
        CByteArrayInputStream stream;
        stream.Attach(catalogue.data(), 0, catalogue.size());
        m_stars = CStarField::Create(&stream, catalogue.size(), nullptr, m_gfx, system->m_allocator);
        m_density = m_gfx->CreateRenderTexture(kDensitySize, kDensitySize, 1, 0, 0, 0);
        if (!m_skyTextures || !m_cloudTextures || !m_stars || !m_density) return;
        m_density->m_binding.m_samplerWord = kCloudDensitySamplerWord;
        const S_CLOUD_PLANE_RECORD record{16, 16, 2, 12000.0f, -12000.0f, -12000.0f, 1500.0f, 1500.0f};
        m_clouds = CCloudPlane::Create(record, m_density, m_gfx, system->m_allocator);
        if (!m_clouds) return;
        m_clouds->SetHeight(1500.0f);
        m_clouds->SetLayer(0, 3.0f, 3.0f, 0, 128);
        m_clouds->SetLayer(1, 7.0f, 7.0f, 0, 128);
        m_clouds->m_scalars[0] = 3.0f, m_clouds->m_scalars[1] = 0.9f;
        // Current and target coverage get the same value, so the plane begins at its target and
        // not part-way towards it.
        m_clouds->m_coverage = m_clouds->m_targetCoverage = 0.4f;
        ComputeSkyRotation(&m_stars->m_orientation, 0.61f, 21.0f, 0.3f);
        m_stars->m_intensity = 0.5f;

        auto* sky = Sky();
        sky->SetSkyFlag0(true);
        sky->SetTextureB(m_skyTextures->Slot(0), nullptr);
        sky->SetTextureA(m_skyTextures->Slot(1), nullptr);
        sky->SetColours(Vector4{0.2f, 0.42f, 0.85f, 1}, Vector4{0.75f, 0.82f, 0.92f, 1});
        sky->SetSun(Vector4{0.5f, 0.6f, -0.3f, 0.0f}, Vector4{1.0f, 0.97f, 0.9f, 1}, 0.26f, -0.26f);
        m_camera.Set(Vector4{0.0f, 40.0f, 0.0f, 1.0f}, Vector4{0.0f, 300.0f, -1000.0f, 1.0f}, Vector4{0, 1, 0, 0}, 0.0f,
                     1.2f, 1.0f, 60000.0f, static_cast<float>(kWidth) / kHeight, 0);
        m_camera.Update(true, true);
        // Only the S_CAMERA part is copied into the state manager. The shader constant holds its
        // own copy of the view-projection matrix, so it is set separately, after the camera's
        // Update.
        static_cast<S_CAMERA&>(sky->m_stateManager->m_defaultCamera) = m_camera;
        SetConstantMatrixIfChanged(sky->m_stateManager->Set(kSetTransform), kW2P, m_camera.viewProjection);
        // MakeFog copies m_camera, so this must follow the camera set-up above. The chain stops at
        // the first failure, and the members not reached stay null.
        m_ok = MakeFog() && MakeOcean() && MakeGrass();
    }
    ~SkyBenchScene() {
        // The recorded commands may still use the objects below, so the display list is closed and
        // waited for before the first release.
        if (m_gfx) m_gfx->WaitDisplayList(m_gfx->CloseDisplayList());
        if (m_grass) m_grass->Release();
        if (m_grassWind) m_grassWind->Release();
        if (m_grassShader) m_grassShader->Release();
        if (m_grassFile) m_grassFile->Release();
        if (m_ocean) ReleaseRefLocked(m_ocean);
        if (m_oceanShader) m_oceanShader->Release();
        if (m_oceanFile) m_oceanFile->Release();
        if (m_fog) m_fog->Release();
        if (m_fogFile) m_fogFile->Release();
        if (m_fogDepth) ReleaseRefLocked(m_fogDepth);
        if (m_quad) ReleaseRefLocked(m_quad);
        if (m_clouds) ReleaseRefLocked(m_clouds);
        if (m_density) ReleaseRefLocked(m_density);
        if (m_stars) m_stars->Release();
        for (CDX11TexContext* t : {m_skyTextures, m_cloudTextures, m_normalMaps, m_seaSurface, m_grassAtlas})
            if (t) ReleaseRefLocked(t);
        for (CShader* s : m_shaders)
            if (s) s->Release();
        for (CShaderFile* f : m_files)
            if (f) f->Release();
        for (plat::GpuTexture2D* t : {m_backStaging, m_densityStaging})
            if (t) t->Release();
        // The two surfaces are members and die right after this body, so the device must let go of
        // them here.
        if (m_gfx) m_gfx->SetBackBufferSurfaces(nullptr, nullptr);
    }
    bool Ok() const { return m_ok; }

    // The order is part of the benchmark's interface: its argument 0 to 6 is cast straight to this
    // type, so 3 is the density pass. Reordering the names would change what each reported number
    // measures.
    enum E_PASS { kSkyPass, kCloudPass, kStarPass, kDensityPass, kFogPass, kOceanPass, kGrassPass };
    // One frame of one pass, submitted and drained; false when its draws did not all arrive.
    bool Frame(E_PASS pass, plat::GlBackend* backend) {
        // A dark blue clear: the centre is never black, whatever the pass draws there.
        if (!m_gfx->BeginScene(0x31, 0xFF402010u, 1.0f, 0)) return false;
        // Each frame starts from the same states, with depth test and depth write off. The passes
        // that need depth turn it on themselves, so none depends on which pass ran before it.
        m_gfx->SetDefaultRenderStates();
        RecordDepthTest(m_gfx, false);
        RecordDepthWrite(m_gfx, false);
        RecordCullMode(m_gfx, 1);
        // The sky's passes share one camera; the sea and the grass have their own.
        UseCamera(pass == kOceanPass ? m_oceanCamera : pass == kGrassPass ? m_grassCamera : m_camera);
        switch (pass) {
        case kSkyPass: Sky()->Draw(); break;
        case kStarPass: {
            auto* stars = static_cast<CStarShader*>(m_shaders[datagen::kStarRow]);
            // When the shader cannot begin, nothing is drawn and no error is returned here. The
            // draw count at the end of the frame then makes the frame fail.
            if (stars->BeginStars()) {
                stars->Draw(*m_stars);
                stars->EndStars();
            }
            break;
        }
        case kCloudPass: {
            auto* clouds = static_cast<CCloudPlaneShader*>(m_shaders[datagen::kCloudPlaneRow]);
            if (clouds->BeginClouds()) {
                // Blending is enabled only between begin and end, and turned off again only on the
                // path that enabled it.
                RecordBlendEnable(m_gfx, 0, true);
                clouds->Draw(*m_clouds);
                clouds->EndClouds();
                RecordBlendEnable(m_gfx, 0, false);
            }
            break;
        }
        case kFogPass:
            RecordBlendEnable(m_gfx, 0, true);
            SetBlendStateAllTargetsCached(m_gfx, 0x554400u);
            if (m_fog->Begin()) {
                for (std::uint32_t p = 0; p < m_fog->GetPassCount(); ++p) {
                    // A pass that fails to begin is skipped along with its EndPass, so begin and
                    // end stay paired.
                    if (!m_fog->BeginPass(p)) continue;
                    m_fog->Apply();
                    (void)m_quad->Draw();
                    m_fog->EndPass();
                }
                m_fog->End();
            }
            RecordBlendEnable(m_gfx, 0, false);
            break;
        case kOceanPass:
            RecordDepthTest(m_gfx, true);
            RecordDepthWrite(m_gfx, true);
            (void)m_ocean->Draw(m_oceanShader, m_oceanCamera);
            break;
        case kGrassPass: DrawGrass(); break;
        case kDensityPass: {
            auto* density = static_cast<CCloudHeightShader*>(m_shaders[datagen::kCloudHeightRow]);
            CDX11Surface* surface = m_density->m_surfaces;
            // The density pass draws into its own texture. A failed push returns at once, because
            // going on would draw into the back buffer.
            if (!m_gfx->PushRenderTargets(&surface, 1, 1, 0, 0)) return false;
            if (density->BeginDensity()) {
                density->Draw(m_cloudTextures->Slot(0), nullptr);
                density->EndDensity();
            }
            // The pop runs whether or not the shader began, so that each successful push is undone
            // before the scene ends.
            m_gfx->PopRenderTargets(0);
            break;
        }
        }
        m_gfx->EndScene(0);
        m_gfx->SubmitFrame(nullptr);
        backend->Drain();
        // The drain above must come first, as both the draw count and the pixels are results of
        // the replay. The count is tested first: without a draw there is nothing to read back. The
        // clear already makes the back buffer's centre non-black, so for those passes it is the
        // count that shows the draw arrived.
        return m_gfx->m_replay[0]->m_lastDrawCount >= 1 &&
               ReadBack(pass == kDensityPass ? m_density->m_binding.m_resource : m_backTexture);
    }

private:
    // A built library read back as the game reads it; null when either step failed.
    static CShaderFile* LibraryFile(const shaderlib::BuildResult& built) {
        // The build result is often a temporary of the calling expression. It lives until this
        // function returns, which covers the stream that reads from it.
        if (!built.ok) return nullptr;
        CByteArrayInputStream stream;
        stream.Attach(built.file.data(), 0, built.file.size());
        CDX11System* system = GetSystem();
        return CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
    }
    template <class T>
    T* MakeShader(CShaderFile* file, const CShaderConstantTable* table) {
        // A null file yields a null shader, so callers can chain the two steps and test only the
        // shader.
        if (!file) return nullptr;
        S_SHADER_FACTORY_ARGS args;
        args.context = m_gfx;
        args.file = file;
        args.table = table;
        args.createPrograms = true;
        return static_cast<T*>(CreateShaderFromFile<T>(args));
    }

    // Expects a camera whose Update has run, as the matrix is taken over as it stands. It works
    // through the sky shader's state manager, so that shader must already exist.
    void UseCamera(const CCamera& camera) {
        CShaderStateManager* states = Sky()->m_stateManager;
        static_cast<S_CAMERA&>(states->m_defaultCamera) = camera;
        SetConstantMatrixIfChanged(states->Set(kSetTransform), kW2P, camera.viewProjection);
    }

    // The sea as the shore sees it: seeded waves collected once, drawn every frame.
    bool MakeOcean() {
        CDX11System* system = GetSystem();
        m_oceanFile = datagen::BuildOceanShaderFile(system->m_allocator);
        // A size of 0 means this build holds no ocean programs. The file created just above is
        // already in its member, so the destructor still releases it.
        if (kOceanSurfaceVertexProgramSize == 0) return false;
        m_oceanShader = MakeShader<CDX11StatisticalOceanShader>(m_oceanFile, &CStatisticalOceanShaderCommon::ConstantTable());
        m_normalMaps = Textures(datagen::BuildOceanNormalMaps());
        m_seaSurface = Textures(datagen::BuildOceanSurfaceTexture());
        m_ocean = CStatisticalOcean::Create(m_gfx, nullptr, 16, 16, 250.0f, 250.0f, 20.0f, 1, 3000.0f, 2,
                                            OceanSimulationOptions{0, 2, 0}, nullptr);
        // The pieces are tested together once all have been tried; whichever succeeded are
        // released by the destructor. None of them is used before this point.
        if (!m_oceanShader || !m_normalMaps || !m_seaSurface || !m_ocean) return false;
        m_ocean->SetWindAndWaves(Vector4{600.0f, 0.0f, 300.0f, 0.0f}, 8.0f, 0.8f, 2.0f, 980.0f, true);
        m_ocean->SetNormalMapAnimation(m_normalMaps);
        m_ocean->m_normalMapFrameRate = 15.0f;
        m_ocean->m_normalMapTiling = 120.0f;
        m_ocean->SetSurfaceTexture(m_seaSurface, 0, 400.0f, 400.0f);
        m_ocean->m_verticalColor = Vector4{0.02f, 0.12f, 0.16f, 1.0f};
        m_ocean->m_horizontalColor = Vector4{0.25f, 0.42f, 0.5f, 1.0f};
        m_ocean->m_diffuseColor = Vector4{0.03f, 0.08f, 0.08f, 1.0f};
        // The first update hands the set-up to the workers, the second collects its image.
        if (!m_ocean->Update(0.0f) || !m_ocean->Update(0.0f)) return false;
        // The view drops 70 units over 1,000, about 4 degrees below level. From 30 up its centre
        // meets height 0 some 430 units ahead, so both sea and horizon are in the picture.
        m_oceanCamera.Set(Vector4{0.0f, 30.0f, 0.0f, 1.0f}, Vector4{0.0f, -40.0f, -1000.0f, 1.0f}, Vector4{0, 1, 0, 0},
                          0.0f, 1.0f, 1.0f, 20000.0f, static_cast<float>(kWidth) / kHeight, 0);
        m_oceanCamera.Update(true, true);
        return true;
    }

    // Three kinds of grass in stripes over 8 x 8 cells of 100, seen from 160 up.
    bool MakeGrass() {
        if (kGrassVertexProgramSize == 0) return false;
        m_grassFile = LibraryFile(
            shaderlib::BuildShaderLibrary(datagen::GrassShaderDescription("Grass", false), datagen::PassShaderPrograms()));
        m_grassShader = MakeShader<CGrassShader>(m_grassFile, &CGrassShader::ConstantTable());
        CDX11System* system = GetSystem();
        m_grassAtlas = Textures(datagen::BuildGrassAtlas());
        m_grassWind = grass::CWind::Create(system->m_allocator);
        // 800 units over 8 cells makes each cell 100 wide, and 64 equals the number of cells in
        // the 8 x 8 grid.
        const grass::S_GRASS_SCENE_PARAM p{800.0f, 800.0f, 0.01f, 8, 8, 64, 3000.0f, 0xFFFFFFFFu, 0};
        m_grass = grass::CScene::Create(m_gfx, system->m_allocator, p, 1024);
        if (!m_grassShader || !m_grassAtlas || !m_grassAtlas->Slot(0) || !m_grassWind || !m_grass) return false;
        m_grassShader->SetResource(kGrassAtlasResource, m_grassAtlas->Slot(0), m_grassAtlas);
        m_grassWind->m_attribute = Vector4{10.0f, 0.7f, 0.0f, 0.5f};
        m_grassWind->m_calmAmplitude = 3.0f, m_grassWind->m_gustAmplitude = 9.0f;
        m_grassWind->m_calmFrequency = 3.0f, m_grassWind->m_gustFrequency = 9.0f;
        // The returned bytes are the kinds that SetCellKind stores per cell, so the resources have
        // to be added before the grid is filled.
        const std::uint8_t bright = m_grass->AddResource(1, 4), dark = m_grass->AddResource(1, 4),
                           mixed = m_grass->AddResource(1, 4);
        m_grass->GetResource(bright)->AddElement({0, 0, 5.0f, 3.0f, 18.0f, 10.0f, 220.0f, 1.0f, 1.0f});
        m_grass->GetResource(dark)->AddElement({0, 2, 6.0f, 3.0f, 35.0f, 20.0f, 150.0f, 1.0f, 1.0f});
        // This kind gets two elements, so its cells mix two sorts of blade, while the other kinds
        // have one element each.
        m_grass->GetResource(mixed)->AddElement({0, 1, 8.0f, 4.0f, 22.0f, 12.0f, 120.0f, 1.0f, 1.0f});
        m_grass->GetResource(mixed)->AddElement({0, 0, 4.0f, 2.0f, 15.0f, 8.0f, 120.0f, 1.0f, 1.0f});
        // Columns 0 to 2 are bright, 3 to 5 dark, and 6 and 7 mixed: 24, 24 and 16 cells.
        for (std::uint32_t r = 0; r < 8; ++r)
            for (std::uint32_t c = 0; c < 8; ++c) m_grass->SetCellKind(r, c, c < 3 ? bright : (c < 6 ? dark : mixed));
        m_grass->m_flipProbability = 0.8f;
        m_grass->m_normalTemplate = 0;
        m_grass->SetLodLevel(0, 1.0f, 0.6f);
        m_grass->SetLodLevel(1, 0.5f, 0.0f);
        // The eye stands 120 units before the field's near edge, at the middle of its width, and
        // looks down over 540 units from a height of 160, about 17 degrees. The far plane repeats
        // the 3,000 given to the scene.
        m_grassCamera.Set(Vector4{400.0f, 160.0f, -120.0f, 1.0f}, Vector4{400.0f, 0.0f, 420.0f, 1.0f},
                          Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f, 3000.0f, static_cast<float>(kWidth) / kHeight, 0);
        m_grassCamera.Update(true, true);
        m_grass->SetCamera(m_grassCamera);
        // Blocks are made by an update for the camera just set, so the order matters. A field
        // without a single block fails the set-up, since the pass would have nothing to draw.
        m_grass->Update(m_gfx);
        return m_grass->GetBlockCount() > 0;
    }

    // As the stage draws its grass: the scene kept to the camera, the cut-out alpha-tested.
    void DrawGrass() {
        // The camera goes in before the update, which selects blocks for it. Both are inside the
        // timed frame, so the grass figure includes the scene's upkeep as well as its draws.
        m_grass->SetCamera(m_grassCamera);
        m_grass->Update(m_gfx);
        RecordDepthTest(m_gfx, true);
        RecordDepthWrite(m_gfx, true);
        RecordAlphaTest(m_gfx, true);
        // The comparison is strict: a texel with alpha 129 is kept and one with 128 is dropped.
        RecordAlphaFunc(m_gfx, kAlphaGreater, 128);
        m_grassShader->SetWind(*m_grassWind);
        m_grassShader->SetEyePosition(m_grassCamera.eye);
        m_grassShader->SetFarClipEnd(3000.0f);
        // The far clip begins at 2,400 and ends at 3,000, the same distance as the scene parameter
        // and the camera's far plane. Change these together, or blades would be cut off before the
        // range has run out.
        m_grassShader->SetFarClipBegin(0.8f * 3000.0f);
        m_grassShader->SetNearClip(32.0f);
        m_grassShader->SetFarScale(600.0f, 1200.0f, 1.6f, 1.3f);
        m_grassShader->SetSelector(1, 1);
        m_grassShader->SetGrassNearThinOut(300.0f);
        if (m_grassShader->Begin()) {
            for (std::uint32_t p = 0; p < m_grassShader->GetPassCount(); ++p) {
                if (!m_grassShader->BeginPass(p)) continue;
                m_grassShader->Apply();
                (void)grass::DrawSceneBlocks(m_gfx, *m_grass);
                // The pass is reset while it is still open, before EndPass. A pass that failed to
                // begin gets neither call.
                m_grassShader->ResetPass();
                m_grassShader->EndPass();
            }
            m_grassShader->End();
        }
        // The alpha test is switched off even when the shader did not begin, because it was
        // enabled before that was known.
        RecordAlphaTest(m_gfx, false);
    }

    // The fog over a depth texture of one value, one layer below the eye, faded in.
    bool MakeFog() {
        // The fog library is built in memory and then read through the normal file loader, so the
        // shader comes from the same path as a library on disk.
        m_fogFile = LibraryFile(shaderlib::BuildShaderLibrary(shaderlib::HeightFogDescription("Fog", true),
                                                              shaderlib::StandardMaterialPrograms()));
        m_fog = MakeShader<CHeightFogShader>(m_fogFile, &CHeightFogShader::ConstantTable());
        CDX11System* system = GetSystem();
        m_fogDepth = m_gfx->CreateShaderTexture(kWidth, kHeight, 1, 0, 0);
        m_quad = CFigurePlane::Create(m_gfx, system->m_allocator, 0xFF000000u, 2.0f, 2.0f, system->m_allocator);
        if (!m_fog || !m_fogDepth || !m_quad) return false;
        void* bits = nullptr;
        // LockRect returns the distance in bytes between rows, which may exceed the 1,280 bytes of
        // 320 texels. The fill therefore steps by the pitch but writes only 4 * kWidth bytes a
        // row.
        const std::uint32_t pitch = m_fogDepth->LockRect(&bits, 0, 1);
        if (!bits) return false;
        for (std::uint32_t y = 0; y < kHeight; ++y) std::memset(static_cast<std::uint8_t*>(bits) + y * pitch, 0xF0, 4 * kWidth);
        m_fogDepth->UnlockRect(0);
        static_cast<S_CAMERA&>(m_fog->m_stateManager->m_defaultCamera) = m_camera;
        m_fog->SetDepthTexture(m_fogDepth);
        m_fog->SetFogRange(true, 100.0f, 20000.0f);
        m_fog->SetFogFlag4(true);
        m_fog->SetFogLayer(0, true, -300.0f, 600.0f, Vector4{0.8f, 0.85f, 0.9f, 0.7f});
        return true;
    }

    // The pass's target copied out and mapped, which finishes the frame; true when its
    // centre texel was written.
    bool ReadBack(plat::GpuResource* target) {
        // The reference makes the lazily created texture land in the right member. Each target has
        // its own staging copy because their sizes differ, and it is kept, so only the first frame
        // pays for creating it.
        plat::GpuTexture2D*& staging = target == m_backTexture ? m_backStaging : m_densityStaging;
        if (!staging) {
            const std::uint32_t w = target == m_backTexture ? kWidth : kDensitySize;
            const std::uint32_t h = target == m_backTexture ? kHeight : kDensitySize;
            const plat::GpuTexture2DDesc desc{w, h, 1, 1, plat::GpuFormat::R8G8B8A8Unorm, {1, 0}, plat::kUsageStaging,
                                              0, plat::kCpuRead, 0};
            if (plat::GpuFailed(m_device.gpu->CreateTexture2D(desc, nullptr, &staging)) || !staging) return false;
        }
        // The target cannot be mapped by the CPU, so it is copied to a staging texture first.
        // Mapping that for reading waits until the copy, and with it the frame, is finished.
        m_device.immediate->CopyResource(staging, target);
        plat::GpuMapped mapped{};
        if (plat::GpuFailed(m_device.immediate->Map(staging, 0, plat::GpuMap::Read, 0, &mapped)) || !mapped.data) return false;
        const std::uint32_t w = staging->Desc().width, h = staging->Desc().height;
        // Rows are addressed by the mapped pitch, which may include padding. At 320 x 180 the
        // centre is row 90, byte 640 within the row.
        const std::uint8_t* centre = static_cast<const std::uint8_t*>(mapped.data) + std::size_t{mapped.rowPitch} * (h / 2) + 4 * (w / 2);
        const bool written = (centre[0] | centre[1] | centre[2]) != 0;
        // The staging texture is reused by the next frame's copy, so it must be unmapped on each
        // path that mapped it.
        m_device.immediate->Unmap(staging, 0);
        return written;
    }

    CSkyPlane* Sky() const { return static_cast<CSkyPlane*>(m_shaders[datagen::kSkyPlaneRow]); }
    CDX11TexContext* Textures(const fixtures::Bytes& bytes) {
        // The stream points into the caller's bytes, often a temporary, which last until this call
        // returns.
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return m_gfx->CreateTextureFromStream(&stream);
    }
    bool MakeSurface(CDX11Surface& surface, bool depth) {
        const plat::GpuTexture2DDesc desc{kWidth, kHeight, 1, 1,
                                          depth ? plat::GpuFormat::D24UnormS8Uint : plat::GpuFormat::R8G8B8A8Unorm,
                                          {1, 0}, plat::kUsageDefault,
                                          depth ? plat::kBindDepthStencil : plat::kBindRenderTarget, 0, 0};
        plat::GpuTexture2D* texture = nullptr;
        if (plat::GpuFailed(m_device.gpu->CreateTexture2D(desc, nullptr, &texture)) || !texture) return false;
        plat::GpuView* view = nullptr;
        // The two view types need separate typed pointers for creation and are then held through
        // their common base. A view left null is how failure shows, and the texture is then
        // released here because no surface has taken it.
        if (depth) {
            plat::GpuDepthView* v = nullptr;
            m_device.gpu->CreateDepthView(texture, nullptr, &v);
            view = v;
        } else {
            plat::GpuTargetView* v = nullptr;
            m_device.gpu->CreateTargetView(texture, nullptr, &v);
            view = v;
        }
        if (!view) {
            texture->Release();
            return false;
        }
        surface.Set(texture, view, kWidth, kHeight, depth ? 5 : 0, 0);
        if (!depth) m_backTexture = texture;
        // The surface is held by value inside the scene, so it is given one reference that the
        // scene never releases itself.
        surface.m_refCount = 1;
        // The creation references are dropped once the surface holds the texture and view.
        // m_backTexture stays a borrowed pointer and is valid only as long as m_back keeps the
        // texture.
        texture->Release();
        view->Release();
        return true;
    }

    // Only a reference, so the device must be declared before the scene and outlive it.
    gfxbench::GfxBenchDevice& m_device;
    CDX11GraphicsDevice* m_gfx = nullptr;
    CDX11Surface m_back, m_depth;
    plat::GpuTexture2D* m_backTexture = nullptr; // held by the surface
    plat::GpuTexture2D* m_backStaging = nullptr;
    plat::GpuTexture2D* m_densityStaging = nullptr;
    // Both arrays start zeroed because the destructor walks every row, including those an early
    // return never reached.
    CShaderFile* m_files[datagen::kSkyShaderCount] = {};
    CShader* m_shaders[datagen::kSkyShaderCount] = {};
    CDX11TexContext* m_skyTextures = nullptr;
    CDX11TexContext* m_cloudTextures = nullptr;
    CStarField* m_stars = nullptr;
    CDX11Texture* m_density = nullptr;
    CCloudPlane* m_clouds = nullptr;
    CCamera m_camera;
    CShaderFile* m_fogFile = nullptr;
    CHeightFogShader* m_fog = nullptr;
    CDX11Texture* m_fogDepth = nullptr;
    CFigurePlane* m_quad = nullptr;
    CShaderFile* m_oceanFile = nullptr;
    COceanShader* m_oceanShader = nullptr;
    CDX11TexContext* m_normalMaps = nullptr;
    CDX11TexContext* m_seaSurface = nullptr;
    CStatisticalOcean* m_ocean = nullptr;
    CCamera m_oceanCamera;
    CShaderFile* m_grassFile = nullptr;
    CGrassShader* m_grassShader = nullptr;
    CDX11TexContext* m_grassAtlas = nullptr;
    grass::CWind* m_grassWind = nullptr;
    grass::CScene* m_grass = nullptr;
    CCamera m_grassCamera;
    bool m_ok = false;
};

void BM_SkyPassBesideFillFloor(benchmark::State& state) {
    const auto pass = static_cast<SkyBenchScene::E_PASS>(state.range(0));
    std::string why;
    // The backend is created outside the inner block, so it is destroyed only after the device and
    // scene that use it.
    const std::unique_ptr<plat::GlBackend> backend = plat::GlBackend::Create(&why);
    if (!backend) return state.SkipWithError(("our side failed: no GL backend: " + why).c_str());
    if (kSkyPlaneVertexProgramSize == 0) return state.SkipWithError("our side failed: no sky programs in this build");
    const plat::GpuDeviceOptions options{backend.get(), false};
    benchside::PairTimes times;
    const bool density = pass == SkyBenchScene::kDensityPass;
    {
        // Declaration order sets the teardown: the peer goes first, then the scene, then the
        // device it refers to. The block ends before the results are reported, so teardown is not
        // part of any timed step.
        gfxbench::GfxBenchDevice device(&options);
        SkyBenchScene scene(device);
        if (!scene.Ok()) return state.SkipWithError("our side failed: the sky scene was not made");
        FillFloorPeer peer;
        // The peer's target matches the pass: 1,024 x 1,024 for density and 320 x 180 for the
        // rest.
        if (!peer.Open(density ? kDensitySize : kWidth, density ? kDensitySize : kHeight))
            return state.SkipWithError("the peer failed: no GL 4.5 context");
        // One frame each first: programs are linked and textures made on first use.
        if (!scene.Frame(pass, backend.get()) || !peer.Frame()) return state.SkipWithError("a first frame failed");
        auto ours = [&] { return scene.Frame(pass, backend.get()); };
        auto floor = [&] { return peer.Frame(); };
        for (auto _ : state)
            if (!benchside::TimeStep(state, times, ours, floor)) break;
    }
    // The ratio is the floor's time over ours: the share of the frame the floor alone takes.
    benchside::ReportPair(state, times, density ? "copy" : "fill_floor", 1.0);
    const double frames = static_cast<double>(state.iterations());
    // An early failure can leave no finished iteration, and the averages below would then divide
    // by zero. The sums are in seconds, so 0.5 s over 100 frames is reported as 5 ms.
    if (frames > 0) {
        state.counters["ours_ms"] = times.ours / frames * 1e3;
        state.counters["floor_ms"] = times.peer / frames * 1e3;
    }
}

// 0 the sky plane, 1 one cloud plane, 2 the star field, 3 the density pass at 1024 x 1024,
// 4 the height fog, 5 the sea, 6 the grass.
BENCHMARK(BM_SkyPassBesideFillFloor)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace
#endif
