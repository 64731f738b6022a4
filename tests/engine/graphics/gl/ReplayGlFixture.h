/*
 * Builds the whole stack a GL frame test needs, from the GL backend up through the GPU device,
 * engine system and graphics device to the 2D programs, and takes it down in dependency order. A
 * test records through `gfx`, submits the frame, waits for the dispatcher to go idle, then calls
 * ReadBackBuffer and hands the rows to ExpectProbes. Set-up stops at its first fatal failure while
 * tear-down still runs, so the pointers start null and most are tested before release. Tear-down
 * also counts references and live GPU objects, so a test that keeps one fails there.
 */
#pragma once
// A graphics device whose dispatcher replays onto a deferred context of the OpenGL
// backend and presents through its immediate context, with the built-in 2D programs
// loaded and the back buffer read back as RGBA rows.
#include "tests/platform/gpu/gl/GlRequired.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/VertexDeclaration.h"
#include "tests/engine/graphics/TestSurface.h"
#include "platform/Memory.h"
#include "platform/Thread.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/gl/GlBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace gltest {

// 64 MiB (67,108,864 bytes). The allocation, the system built inside it and the final free must
// all be given this same size.
inline constexpr std::uint64_t kGlFrameBlock = 64ull << 20;
inline const fzgl::S_SYSTEM_CREATE_PARAM kGlFrameNoFiles = {};

// A file that can't be opened gives an empty vector and no error here; Program reports it.
inline std::vector<std::uint8_t> GlFrameShaderFile(const char* name) {
    std::string path(OVT_ENGINE_SHADERS);
    path.append("/").append(name);
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One expected pixel. `x` and `y` index the image directly, so they must lie inside the back
// buffer; a `tolerance` of 0 asks for an exact match.
struct GlFrameProbe {
    const char* what;
    int x, y;
    std::uint8_t rgba[4];
    int tolerance;
};

class ReplayGlFrame : public ::testing::Test {
protected:
    // Each step uses what the one before made: surfaces need `gpu`, the graphics device needs the
    // system's allocator, and the programs need `gfx` with its replay context.
    void SetUp() override {
        std::string why;
        backend = plat::GlBackend::Create(&why);
        if (!backend) OVT_GL_CONTEXT_MISSING(why);
        plat::GpuDeviceOptions options{backend.get(), false};
        ASSERT_EQ(plat::GpuDevice::Create(&options, &gpu, &immediate), plat::kGpuOk);
        block = plat::AllocateProcessBlock(kGlFrameBlock);
        ASSERT_NE(block, nullptr);
        system = fzgl::CreateSystemInBlock(block, kGlFrameBlock, systemParam);
        ASSERT_NE(system, nullptr);
        MakeTarget(backBuffer, false);
        MakeTarget(backDepth, true);
        fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, system->m_allocator, 2, fzgl::kDefaultContextInitParam,
                                            fzgl::kDefaultContextDeviceParam};
        // 256 KiB (262,144 bytes) of command buffer.
        setup.deviceParam.commandBufferBytes = 0x40000;
        setup.deviceParam.timestampQueriesPerFrame = 0;
        gfx = fzgl::CDX11GraphicsDevice::Create(setup);
        ASSERT_NE(gfx, nullptr);
        gfx->SetBackBufferSurfaces(&backBuffer, &backDepth);
        ASSERT_TRUE(gfx->m_replay[0]->ReserveStageScratch(0, 0, 0, 16));
        ASSERT_TRUE(gfx->m_replay[0]->ReserveStageScratch(4, 0, 0, 16));
        LoadPrograms();
    }

    // Programs and declaration go before the device shuts down, the system after it because the
    // device was given its allocator, and the block last of these because the system lives in it.
    void TearDown() override {
        for (fzgl::CDX11ShaderConstTable* program : programs) fzgl::ReleaseRefLocked(program);
        if (declaration) fzgl::ReleaseRefLocked(declaration);
        if (gfx) gfx->Shutdown();
        for (plat::GpuObject* object : owned) object->Release();
        // Destroying the surfaces here puts their clean-up before the live-object count below. The
        // placement new leaves a fresh object for the fixture's own destructor, which would
        // otherwise destroy the same one twice.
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

    // Reads `width`, `height` and `srgbBackBuffer` at the moment of the call, so later changes to
    // them don't resize or convert the targets.
    void MakeTarget(fzgl::CDX11Surface& surface, bool depth) {
        plat::GpuTexture2D* texture = MakeTestSurface(gpu, surface, width, height, depth, 0, srgbBackBuffer);
        if (!depth) backTexture = texture;
    }

    // The member pointer chooses the create call and so the type returned. Failures are recorded
    // without stopping the caller, which may get null; a shader that was made is listed for
    // release in TearDown.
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
        // The position here is the index Select2DPixelShader takes, so 0 is plain colour and 3 is
        // texture. Index 5 has no program and stays null in `ps`.
        const char* pixel[7] = {"Draw2DColor.ps.cso",   "Draw2DGlyph.ps.cso",    "Draw2DTextureAlpha.ps.cso",
                                "Draw2DTexture.ps.cso", "Draw2DModulate.ps.cso", nullptr,
                                "Draw2DArraySlice.ps.cso"};
        fzgl::CDX11HLPixelShader* ps[7] = {};
        for (int i = 0; i < 7; ++i) {
            if (pixel[i]) ps[i] = Program(&fzgl::CDX11GraphicsDevice::CreatePixelShader, pixel[i]);
        }
        EXPECT_NE(ps[0]->m_alphaTestHandle, 0u);
        // The mask ignores bits 16 to 27: a handle of 0x00400000 would pass, 0x00000010 or
        // 0x10000000 would not.
        EXPECT_EQ(vs->FindConstant("fzglViewport") & 0xF000FFFFu, 0u) << "offset 0 of constant buffer 0";
        // The second number is the byte offset: 0, 12 and 16, leaving 12 bytes for the first
        // element and 4 for the second.
        const fzgl::S_VERTEX_ELEMENT elements[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};
        declaration = gfx->CreateVertexDeclaration(elements, 3);
        ASSERT_NE(declaration, nullptr);
        // The recorder and the replay context both know the built-in objects.
        for (fzgl::CDX11GraphicsContext* c : {static_cast<fzgl::CDX11GraphicsContext*>(gfx), gfx->m_replay[0]}) {
            c->m_defaultVertexShader2D = vs;
            // Copies all seven pointers, the null one included, and takes no references; the
            // fixture's `programs` list holds those.
            std::memcpy(c->m_pixelShaders2D, ps, sizeof(ps));
            c->m_inputLayout2D = declaration;
        }
    }

    // An immutable RGBA8 texture of the given texels with its view, both kept until
    // tear-down, bound through `binding` with clamped point sampling.
    void MakeTexture(std::uint32_t w, std::uint32_t h, const std::uint8_t* texels, fzgl::S_TEXTURE_BINDING& binding) {
        const plat::GpuTexture2DDesc desc{w, h, 1, 1, plat::GpuFormat::R8G8B8A8Unorm, {1, 0}, plat::kUsageImmutable,
                                          plat::kBindShaderResource, 0, 0};
        // Rows are tightly packed: a 2 x 2 texture has 8 bytes a row and 16 in all.
        const plat::GpuSubresourceData initial{texels, 4 * w, 4 * w * h};
        plat::GpuTexture2D* texture = nullptr;
        ASSERT_EQ(gpu->CreateTexture2D(desc, &initial, &texture), plat::kGpuOk);
        // Listed before the view is made, so the texture is still released if that step fails.
        owned.push_back(texture);
        plat::GpuShaderView* view = nullptr;
        ASSERT_EQ(gpu->CreateShaderView(texture, nullptr, &view), plat::kGpuOk);
        owned.push_back(view);
        binding.m_resource = texture;
        binding.m_views[0] = view;
        binding.m_samplerWord = 0x00000111ull; // clamp, point
    }

    // Each probe's four channels within its tolerance, in an image of the back buffer's size.
    void ExpectProbes(const std::vector<std::uint8_t>& image, const GlFrameProbe* probes, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) {
            const GlFrameProbe& probe = probes[i];
            // At width 64, probe (24, 8) starts at byte (64 x 8 + 24) x 4 = 2144.
            const std::uint8_t* pixel = image.data() + (std::size_t{width} * probe.y + probe.x) * 4;
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(pixel[c], probe.rgba[c], probe.tolerance)
                    << probe.what << " channel " << c << " at " << probe.x << "," << probe.y;
            }
        }
    }

    // Writes words straight into the command stream, so a call must pass whole commands, header
    // word first. Commit receives the pointer just past the last word written.
    void Raw(std::initializer_list<std::uint32_t> words) {
        std::uint32_t* p = gfx->Reserve(static_cast<std::uint32_t>(words.size()));
        ASSERT_NE(p, nullptr);
        for (const std::uint32_t w : words) *p++ = w;
        gfx->Commit(p);
    }
    void Select2DPixelShader(std::uint32_t index) { Raw({fzgl::GfxWord(fzgl::kGfxSet2DPixelShader, index), 0, 0}); }
    // Edges are in pixels, the whole texture is spread over the rectangle, and the colour's low
    // byte is red: 0x800000FF is half-transparent red.
    void Rect(float l, float t, float r, float b, std::uint32_t color) {
        const float screen[4] = {l, t, r, b}, uv[4] = {0, 0, 1, 1};
        gfx->DrawRect2D(screen, uv, color, 0.0f);
    }

    // Call it once the dispatcher is idle, since it copies what the back buffer holds at that
    // moment. The staging copy is needed because the CPU reads through a mapping.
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
        const std::uint32_t row = 4 * width;
        std::vector<std::uint8_t> image(std::size_t{row} * height);
        // If mapping gave no data the loop is skipped and the image stays all zeros, after the
        // failure above was recorded.
        for (std::uint32_t y = 0; y < height && mapped.data; ++y) {
            // The mapped row pitch may exceed the 4 x width bytes of pixels, so rows are copied
            // one by one into a packed image.
            std::memcpy(image.data() + std::size_t{row} * y,
                        static_cast<const std::uint8_t*>(mapped.data) + std::size_t{mapped.rowPitch} * y, row);
        }
        immediate->Unmap(staging, 0);
        staging->Release();
        return image;
    }

    // The back buffer's size; a derived fixture may set another before SetUp.
    std::uint32_t width = 64, height = 64;
    // A back buffer that encodes what is written to it, as the program's screen does.
    bool srgbBackBuffer = false;
    // The system's creation: no file system unless a derived fixture asks for one.
    const fzgl::S_SYSTEM_CREATE_PARAM* systemParam = &kGlFrameNoFiles;
    // The GPU device is given this as a raw pointer, so it must outlive `gpu`; it is destroyed
    // with the fixture, after TearDown.
    std::unique_ptr<plat::GlBackend> backend;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
    fzgl::CDX11Surface backBuffer;
    fzgl::CDX11Surface backDepth;
    // The colour target's texture, kept for ReadBackBuffer and not released through this pointer.
    plat::GpuTexture2D* backTexture = nullptr;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    std::vector<fzgl::CDX11ShaderConstTable*> programs;
    // GPU objects from MakeTexture, one reference each; bindings made from them are valid only
    // until TearDown.
    std::vector<plat::GpuObject*> owned;
    fzgl::CDX11VertexDeclaration* declaration = nullptr;
};

} // namespace gltest
