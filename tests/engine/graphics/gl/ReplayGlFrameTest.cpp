// One 64 x 64 frame recorded by the graphics device, replayed by its dispatcher onto
// a deferred context and presented through the OpenGL backend's immediate context,
// drawn with the built-in 2D programs. Probes are exact except on blends (+-1).
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/Memory.h"
#include "platform/Thread.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/gl/GlBackend.h"
#include "tools/fixtures/BlockEncoder.h"
#include "tools/fixtures/G1tTextures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr std::uint64_t kGlFrameBlock = 64ull << 20;
const fzgl::S_SYSTEM_CREATE_PARAM kGlFrameNoFiles = {};

std::vector<std::uint8_t> GlFrameShaderFile(const char* name) {
    std::string path(OVT_ENGINE_SHADERS);
    path.append("/").append(name);
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReplayGlFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        backend = plat::GlBackend::Create(&why);
        if (!backend) GTEST_SKIP() << "no OpenGL 4.5 context: " << why;
        plat::GpuDeviceOptions options{backend.get(), false};
        ASSERT_EQ(plat::GpuDevice::Create(&options, &gpu, &immediate), plat::kGpuOk);
        block = plat::AllocateProcessBlock(kGlFrameBlock);
        ASSERT_NE(block, nullptr);
        system = fzgl::CreateSystemInBlock(block, kGlFrameBlock, &kGlFrameNoFiles);
        ASSERT_NE(system, nullptr);
        MakeTarget(backBuffer, false);
        MakeTarget(backDepth, true);
        fzgl::S_GRAPHICS_DEVICE_SETUP setup{gpu, immediate, system->m_allocator, 2, fzgl::kDefaultContextInitParam,
                                            fzgl::kDefaultContextDeviceParam};
        setup.deviceParam.commandBufferBytes = 0x40000;
        setup.deviceParam.timestampQueriesPerFrame = 0;
        gfx = fzgl::CDX11GraphicsDevice::Create(setup);
        ASSERT_NE(gfx, nullptr);
        gfx->SetBackBufferSurfaces(&backBuffer, &backDepth);
        ASSERT_TRUE(gfx->m_replay[0]->ReserveStageScratch(0, 0, 0, 16));
        ASSERT_TRUE(gfx->m_replay[0]->ReserveStageScratch(4, 0, 0, 16));
        LoadPrograms();
    }

    void TearDown() override {
        for (fzgl::CDX11ShaderConstTable* program : programs) fzgl::ReleaseRefLocked(program);
        if (declaration) fzgl::ReleaseRefLocked(declaration);
        if (gfx) gfx->Shutdown();
        for (plat::GpuObject* object : owned) object->Release();
        backBuffer.~CDX11Surface();
        new (&backBuffer) fzgl::CDX11Surface;
        backDepth.~CDX11Surface();
        new (&backDepth) fzgl::CDX11Surface;
        if (system) {
            EXPECT_EQ(fzgl::ReleaseRefLocked(system), 0u);
        }
        if (block) plat::FreeProcessBlock(block, kGlFrameBlock);
        if (gpu) {
            backend->Drain();
            EXPECT_EQ(gpu->LiveObjects(), 1) << "only the immediate context is left";
            immediate->Release();
            gpu->Release();
        }
    }

    void MakeTarget(fzgl::CDX11Surface& surface, bool depth) {
        const plat::GpuTexture2DDesc desc{64, 64, 1, 1,
                                          depth ? plat::GpuFormat::D24UnormS8Uint : plat::GpuFormat::R8G8B8A8Unorm,
                                          {1, 0}, plat::kUsageDefault,
                                          depth ? plat::kBindDepthStencil : plat::kBindRenderTarget,
                                          0, 0};
        plat::GpuTexture2D* texture = nullptr;
        ASSERT_EQ(gpu->CreateTexture2D(desc, nullptr, &texture), plat::kGpuOk);
        plat::GpuView* view = nullptr;
        if (depth) {
            plat::GpuDepthView* v = nullptr;
            ASSERT_EQ(gpu->CreateDepthView(texture, nullptr, &v), plat::kGpuOk);
            view = v;
        } else {
            plat::GpuTargetView* v = nullptr;
            ASSERT_EQ(gpu->CreateTargetView(texture, nullptr, &v), plat::kGpuOk);
            view = v;
        }
        surface.Set(texture, view, 64, 64, depth ? 5 : 0, 0);
        surface.m_refCount = 1;
        if (!depth) backTexture = texture;
        texture->Release();
        view->Release();
    }

    template <class T>
    T* Program(T* (fzgl::CDX11GraphicsDevice::*create)(const void*, std::size_t), const char* file) {
        const std::vector<std::uint8_t> bytes = GlFrameShaderFile(file);
        EXPECT_FALSE(bytes.empty()) << file;
        T* shader = (gfx->*create)(bytes.data(), bytes.size());
        EXPECT_NE(shader, nullptr) << file;
        if (shader) programs.push_back(shader);
        return shader;
    }

    void LoadPrograms() {
        fzgl::CDX11HLVertexShader* vs = Program(&fzgl::CDX11GraphicsDevice::CreateVertexShader, "Draw2D.vs.cso");
        ASSERT_NE(vs, nullptr);
        const char* pixel[7] = {"Draw2DColor.ps.cso",   "Draw2DGlyph.ps.cso",    "Draw2DTextureAlpha.ps.cso",
                                "Draw2DTexture.ps.cso", "Draw2DModulate.ps.cso", nullptr,
                                "Draw2DArraySlice.ps.cso"};
        fzgl::CDX11HLPixelShader* ps[7] = {};
        for (int i = 0; i < 7; ++i) {
            if (pixel[i]) ps[i] = Program(&fzgl::CDX11GraphicsDevice::CreatePixelShader, pixel[i]);
        }
        EXPECT_NE(ps[0]->m_alphaTestHandle, 0u);
        EXPECT_EQ(vs->FindConstant("fzglViewport") & 0xF000FFFFu, 0u) << "offset 0 of constant buffer 0";
        const fzgl::S_VERTEX_ELEMENT elements[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};
        declaration = gfx->CreateVertexDeclaration(elements, 3);
        ASSERT_NE(declaration, nullptr);
        // The recorder and the replay context both know the built-in objects.
        for (fzgl::CDX11GraphicsContext* c : {static_cast<fzgl::CDX11GraphicsContext*>(gfx), gfx->m_replay[0]}) {
            c->m_defaultVertexShader2D = vs;
            std::memcpy(c->m_pixelShaders2D, ps, sizeof(ps));
            c->m_inputLayout2D = declaration;
        }
    }

    void Raw(std::initializer_list<std::uint32_t> words) {
        std::uint32_t* p = gfx->Reserve(static_cast<std::uint32_t>(words.size()));
        ASSERT_NE(p, nullptr);
        for (const std::uint32_t w : words) *p++ = w;
        gfx->Commit(p);
    }
    void Select2DPixelShader(std::uint32_t index) { Raw({fzgl::GfxWord(fzgl::kGfxSet2DPixelShader, index), 0, 0}); }
    void Rect(float l, float t, float r, float b, std::uint32_t color) {
        const float screen[4] = {l, t, r, b}, uv[4] = {0, 0, 1, 1};
        gfx->DrawRect2D(screen, uv, color, 0.0f);
    }

    std::vector<std::uint8_t> ReadBackBuffer() {
        plat::GpuTexture2DDesc desc = backTexture->Desc();
        desc.usage = plat::kUsageStaging;
        desc.bindFlags = 0;
        desc.cpuAccess = plat::kCpuRead;
        plat::GpuTexture2D* staging = nullptr;
        EXPECT_EQ(gpu->CreateTexture2D(desc, nullptr, &staging), plat::kGpuOk);
        immediate->CopyResource(staging, backTexture);
        plat::GpuMapped mapped{};
        EXPECT_EQ(immediate->Map(staging, 0, plat::GpuMap::Read, 0, &mapped), plat::kGpuOk);
        std::vector<std::uint8_t> image(64 * 64 * 4);
        for (int y = 0; y < 64 && mapped.data; ++y) {
            std::memcpy(image.data() + 256 * y, static_cast<const std::uint8_t*>(mapped.data) + mapped.rowPitch * y, 256);
        }
        immediate->Unmap(staging, 0);
        staging->Release();
        return image;
    }

    std::unique_ptr<plat::GlBackend> backend;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
    fzgl::CDX11Surface backBuffer;
    fzgl::CDX11Surface backDepth;
    plat::GpuTexture2D* backTexture = nullptr;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    std::vector<fzgl::CDX11ShaderConstTable*> programs;
    std::vector<plat::GpuObject*> owned;
    fzgl::CDX11VertexDeclaration* declaration = nullptr;
};

struct GlFrameProbe {
    const char* what;
    int x, y;
    std::uint8_t rgba[4];
    int tolerance;
};

TEST_F(ReplayGlFrame, RecordedTwoDimensionalFrameBecomesPixels) {
    // A 2 x 2 texture, point sampled: white, blue / yellow, magenta.
    const std::uint8_t texels[16] = {255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 255, 255, 0, 255, 255};
    const plat::GpuTexture2DDesc desc{2, 2, 1, 1, plat::GpuFormat::R8G8B8A8Unorm, {1, 0}, plat::kUsageImmutable,
                                      plat::kBindShaderResource, 0, 0};
    const plat::GpuSubresourceData initial{texels, 8, 16};
    plat::GpuTexture2D* texture = nullptr;
    ASSERT_EQ(gpu->CreateTexture2D(desc, &initial, &texture), plat::kGpuOk);
    owned.push_back(texture);
    plat::GpuShaderView* view = nullptr;
    ASSERT_EQ(gpu->CreateShaderView(texture, nullptr, &view), plat::kGpuOk);
    owned.push_back(view);
    fzgl::S_TEXTURE_BINDING binding;
    binding.m_resource = texture;
    binding.m_views[0] = view;
    binding.m_samplerWord = 0x00000111ull; // clamp, point

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(gfx->Begin2D());
    Select2DPixelShader(0);
    Rect(0, 0, 16, 16, 0xFF0000FFu);   // red
    Rect(16, 0, 32, 16, 0xFF00FF00u);  // green
    Select2DPixelShader(3);
    gfx->BindTextureCached(4, 0, &binding);
    Rect(32, 0, 48, 16, 0xFFFFFFFFu);
    Select2DPixelShader(0);
    Rect(0, 16, 32, 32, 0x800000FFu);  // half-transparent red over the clear colour
    gfx->DrawLine2D(0, 40, 63, 40, 0xFFFFFF00u, 0.0f);
    // Scissored partial clear: the rectangle is the scissor's.
    Raw({fzgl::GfxWord(fzgl::kGfxSetScissorEnable, 1)});
    const std::int32_t scissor[4] = {48, 48, 8, 8};
    gfx->SetScissorRect(scissor);
    Raw({fzgl::GfxWord(fzgl::kGfxClear, 0x01), 0xFFFF0000u, fzgl::GfxFloatBits(1.0f)});
    Raw({fzgl::GfxWord(fzgl::kGfxSetScissorEnable, 0)});
    // A viewport at (16, 16): the clear covers the viewport, not a rectangle shifted twice.
    const fzgl::S_VIEWPORT viewport = {24, 24, 16, 16, 0.0f, 1.0f}; // width, height, x, y
    gfx->SetViewport(viewport);
    Raw({fzgl::GfxWord(fzgl::kGfxClear, 0x01), 0xFF0080FFu, fzgl::GfxFloatBits(1.0f)});
    gfx->End2D();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());

    const std::vector<std::uint8_t> image = ReadBackBuffer();
    const GlFrameProbe probes[] = {
        {"red", 8, 8, {255, 0, 0, 255}, 0},
        {"green", 24, 8, {0, 255, 0, 255}, 0},
        {"texel 0,0", 36, 4, {255, 255, 255, 255}, 0},
        {"texel 1,0", 44, 4, {0, 0, 255, 255}, 0},
        {"texel 0,1", 36, 12, {255, 255, 0, 255}, 0},
        {"texel 1,1", 44, 12, {255, 0, 255, 255}, 0},
        {"clear colour", 56, 8, {32, 32, 32, 255}, 0},
        // 255 x 128/255 + 32 x 127/255; alpha 128 x 128/255 + 255 x 127/255.
        {"blend", 8, 24, {144, 16, 16, 191}, 1},
        {"line", 10, 40, {0, 255, 255, 255}, 0},
        {"below the line", 10, 41, {32, 32, 32, 255}, 0},
        {"scissored clear", 50, 50, {0, 0, 255, 255}, 0},
        {"left of the scissor", 47, 50, {32, 32, 32, 255}, 0},
        {"right of the scissor", 57, 60, {32, 32, 32, 255}, 0},
        {"viewport clear", 20, 20, {255, 128, 0, 255}, 0},
        {"viewport clear's far corner", 39, 39, {255, 128, 0, 255}, 0},
        {"right of the viewport", 40, 20, {32, 32, 32, 255}, 0},
        {"left of the viewport", 15, 20, {144, 16, 16, 191}, 1},
        {"above the viewport", 20, 15, {0, 255, 0, 255}, 0},
    };
    if (std::getenv("OVT_DUMP_FRAME")) {
        for (int y = 0; y < 64; y += 2) {
            for (int x = 0; x < 64; x += 2) std::printf("%x", image[(y * 64 + x) * 4] >> 4);
            std::printf("\n");
        }
    }
    for (const GlFrameProbe& probe : probes) {
        const std::uint8_t* pixel = image.data() + (probe.y * 64 + probe.x) * 4;
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(pixel[c], probe.rgba[c], probe.tolerance)
                << probe.what << " channel " << c << " at " << probe.x << "," << probe.y;
        }
    }
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

// The 16 x 16 test atlas as BC1, BC3 and RGBA8 in one texture file, read by the
// device and drawn twice its size with point sampling: pixel (x, y) is the encoder's
// own decode of top-level texel (x / 2, y / 2), blended over opaque black (colour x
// alpha; alpha a x a + 255 x (255 - a)).
TEST_F(ReplayGlFrame, TextureFileBlocksAndPixelsDrawAsTheEncoderDecodesThem) {
    fixtures::G1tFile file;
    file.textures = {fixtures::TestAtlasTexture(6, 4), fixtures::TestAtlasTexture(8, 4),
                     fixtures::TestAtlasTexture(0, 4)};
    const fixtures::Bytes bytes = fixtures::WriteG1t(file);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::CDX11TexContext* context = gfx->CreateTextureFromStream(&stream);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->m_count, 3u);
    const fixtures::Bytes expected[3] = {fixtures::DecodeBc1(file.textures[0].pixels->data(), 16, 16),
                                         fixtures::DecodeBc3(file.textures[1].pixels->data(), 16, 16),
                                         fixtures::TestAtlasRgba(4)};
    const int origin[3][2] = {{0, 0}, {32, 0}, {0, 32}};

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(gfx->Begin2D());
    Select2DPixelShader(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Point filtering whatever the file says: magnified, a linear filter mixes neighbours.
        context->Slot(i)->m_samplerWord = 0x00000111ull; // clamp, point
        gfx->BindTextureCached(4, 0, context->Slot(i));
        const float x = static_cast<float>(origin[i][0]), y = static_cast<float>(origin[i][1]);
        Rect(x, y, x + 32, y + 32, 0xFFFFFFFFu);
    }
    gfx->End2D();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    fzgl::ReleaseRefLocked(context);

    const char* const names[3] = {"BC1", "BC3", "RGBA8"};
    for (int i = 0; i < 3; ++i) {
        int bad = 0;
        for (int y = 0; y < 32 && bad < 4; ++y) {
            for (int x = 0; x < 32 && bad < 4; ++x) {
                const std::uint8_t* texel = expected[i].data() + ((y / 2) * 16 + x / 2) * 4;
                const std::uint8_t* pixel = image.data() + ((origin[i][1] + y) * 64 + origin[i][0] + x) * 4;
                const int a = texel[3];
                const int want[4] = {texel[0] * a / 255, texel[1] * a / 255, texel[2] * a / 255,
                                     (a * a + 255 * (255 - a)) / 255};
                for (int c = 0; c < 4; ++c) {
                    if (std::abs(pixel[c] - want[c]) > 2) {
                        ++bad;
                        ADD_FAILURE() << names[i] << " texel " << x << "," << y << " channel " << c << ": "
                                      << int{pixel[c]} << " for " << want[c];
                    }
                }
            }
        }
    }
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

} // namespace
