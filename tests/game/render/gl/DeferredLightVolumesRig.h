#pragma once
// The deferred renderer on the OpenGL backend, over an archive of the generated pass shaders:
// the 64 x 64 frame rig of the shading tests and the 640 x 360 light-volume rig (render
// manager frame snapshot, view manager, light manager) that the light-volume tests and the
// light-volume benchmark both draw with.
#include "engine/graphics/BuiltinPrograms.h"
#include "engine/graphics/GfxOutputStream.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "game/action/model/MainModelObject.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/LightManager.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "source/system/Settings.h"
#include "tests/game/render/gl/ShadowMapGl.h"
#include "tests/engine/graphics/TestSurface.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/gl/GlBackend.h"
#include "tests/engine/model/gl/CharacterFrameRig.h"
#include "tests/game/render/DeferredRendererArchive.h"
#include "tests/platform/gpu/gl/GlRequired.h"
#include "tools/fixtures/DecalFileWriter.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/G1tWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

constexpr std::uint32_t kSide = 64;
constexpr std::uint8_t kClearColour = 15, kClearDepth = 16, kClearStencil = 32;
// The frame's colour where the shading leaves it.
constexpr std::uint32_t kFrameColour = 0xFF202020u;

class DeferredRendererGl : public DeferredRendererArchive {
protected:
    void SetUp() override {
        if (!HasPrograms()) GTEST_SKIP() << "no programs in this build";
        std::string why;
        backend_ = plat::GlBackend::Create(&why);
        if (!backend_) OVT_GL_CONTEXT_MISSING(why);
        ASSERT_NO_FATAL_FAILURE(StartRendererSystem());
        frames_.AllocDeviceFrameBuffers();
        plat::GpuDeviceOptions options{backend_.get(), false};
        ASSERT_EQ(plat::GpuDevice::Create(&options, &gpu_, &immediate_), plat::kGpuOk);
        backTexture_ = MakeTestSurface(gpu_, backBuffer_, width_, height_, false);
        MakeTestSurface(gpu_, backDepth_, width_, height_, true);
        fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu_, immediate_, system_->m_allocator, 2, fzgl::kDefaultContextInitParam,
                                            fzgl::kDefaultContextDeviceParam};
        setup.deviceParam.commandBufferBytes = commandBytes_;
        setup.deviceParam.timestampQueriesPerFrame = 0;
        gfx_ = fzgl::CDX11GraphicsDevice::Create(setup);
        ASSERT_NE(gfx_, nullptr);
        gfx_->SetBackBufferSurfaces(&backBuffer_, &backDepth_);
        InstallBuiltin2D();
        ASSERT_TRUE(gfx_->m_replay[0]->ReserveStageScratch(0, 0, 0, 16));
        ASSERT_TRUE(gfx_->m_replay[0]->ReserveStageScratch(4, 0, 0, 16));
        // The indirect pass reads the propagation volume through "LPV", as the program
        // registers it at device start.
        fzgl::RegisterLPVCreator();
        WritePassShaders(78, true, false, decalFile_.empty() ? nullptr : &decalFile_);
        CreateDeferredRenderer(false);
        ASSERT_NE(GetDeferredRenderer(), nullptr);
        ASSERT_TRUE(CreateDeferredRendererResources());
        // Looking down +z; the sun travels along +z, so a normal of -z faces it.
        fzgl::CCamera camera;
        camera.Set({0, 0, -10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0.8f, 1.0f, 100.0f, 1.0f, 0);
        camera.Update(true, true);
        frames_.SetViewCamera(0, camera);
        frames_.SetViewLighting(0, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 1});
        SetDeferredRendererFrameSource(&frames_);
    }
    void TearDown() override {
        SetDeferredRendererFrameSource(nullptr);
        if (gfx_ != nullptr) gfx_->WaitDisplayList(gfx_->CloseDisplayList());
        DestroyDeferredRenderer();
        if (gfx_ != nullptr) {
            gfx_->WaitDisplayList(gfx_->CloseDisplayList());
            RemoveBuiltin2D();
            gfx_->Shutdown();
        }
        backBuffer_.~CDX11Surface();
        new (&backBuffer_) fzgl::CDX11Surface;
        backDepth_.~CDX11Surface();
        new (&backDepth_) fzgl::CDX11Surface;
        if (gpu_ != nullptr) {
            backend_->Drain();
            immediate_->Release();
            gpu_->Release();
        }
        // Given back to the heap before it goes.
        frames_.ReleaseDisplayBuffers();
        StopRendererSystem();
    }

    // The 2D vertex program, its layout and the texture copy (slot 3), which the device
    // makes only at a reset: the occlusion composite and the reflection's levels draw 2D.
    void InstallBuiltin2D() {
        const fzgl::S_EMBEDDED_FILE* vertex = fzgl::FindBuiltinProgram("Draw2D.vs.cso");
        const fzgl::S_EMBEDDED_FILE* copy = fzgl::FindBuiltinProgram("Draw2DTexture.ps.cso");
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(copy, nullptr);
        vertex2D_ = gfx_->CreateVertexShader(vertex->bytes, vertex->size);
        copy2D_ = gfx_->CreatePixelShader(copy->bytes, copy->size);
        const fzgl::S_VERTEX_ELEMENT elements[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};
        layout2D_ = gfx_->CreateVertexDeclaration(elements, 3);
        ASSERT_TRUE(vertex2D_ != nullptr && copy2D_ != nullptr && layout2D_ != nullptr);
        for (fzgl::CDX11GraphicsContext* c : {static_cast<fzgl::CDX11GraphicsContext*>(gfx_), gfx_->m_replay[0]}) {
            c->m_defaultVertexShader2D = vertex2D_;
            c->m_pixelShaders2D[3] = copy2D_;
            c->m_inputLayout2D = layout2D_;
        }
    }
    void RemoveBuiltin2D() {
        for (fzgl::CDX11GraphicsContext* c : {static_cast<fzgl::CDX11GraphicsContext*>(gfx_), gfx_->m_replay[0]}) {
            c->m_defaultVertexShader2D = nullptr;
            c->m_pixelShaders2D[3] = nullptr;
            c->m_inputLayout2D = nullptr;
        }
        if (vertex2D_ != nullptr) fzgl::ReleaseRefLocked(vertex2D_);
        if (copy2D_ != nullptr) fzgl::ReleaseRefLocked(copy2D_);
        if (layout2D_ != nullptr) fzgl::ReleaseRefLocked(layout2D_);
        vertex2D_ = nullptr;
        copy2D_ = nullptr;
        layout2D_ = nullptr;
    }

    // One G-buffer layer cleared to `colour` (0xAABBGGRR).
    void Fill(std::uint32_t layer, std::uint32_t colour) { FillSurface(GetGBufferSurface(layer)->m_surfaces, colour); }
    void FillSurface(fzgl::CDX11Surface* surface, std::uint32_t colour) {
        fzgl::CDX11Surface* target[1] = {surface};
        ASSERT_TRUE(gfx_->PushRenderTargets(target, 1, 1, kClearColour, colour));
        gfx_->PopRenderTargets(1);
    }

    // The frame after the shading of view 0 over the G-buffer given, its stencil at
    // `stencil`; `before` runs just before the shading (the indirect pass's place).
    template <class F>
    std::vector<std::uint8_t> Shade(std::uint32_t albedo, std::uint32_t normal, std::uint8_t stencil, F before) {
        return Shade(albedo, normal, stencil, before, [] {});
    }
    // With `after` run right after the shading (the reflection merge's place).
    template <class F, class G>
    std::vector<std::uint8_t> Shade(std::uint32_t albedo, std::uint32_t normal, std::uint8_t stencil, F before,
                                    G after) {
        EXPECT_TRUE(gfx_->BeginScene(0x31, kFrameColour, 1.0f, 0));
        gfx_->SetDefaultRenderStates();
        Fill(0, albedo);
        Fill(1, normal);
        // The stencil classes are the G-buffer content's: here the whole frame is one.
        EXPECT_TRUE(gfx_->PushDepthTarget(&backDepth_, 1, kClearStencil, 1.0f, stencil));
        gfx_->PopRenderTargets(0);
        before();
        RenderDeferredShading(0);
        after();
        gfx_->EndScene(0);
        gfx_->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx_->IsDispatcherIdle());
        EXPECT_EQ(gfx_->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBack();
    }
    std::vector<std::uint8_t> Shade(std::uint32_t albedo, std::uint32_t normal, std::uint8_t stencil) {
        return Shade(albedo, normal, stencil, [] {});
    }

    // A target's texels as the frame so far left them, four bytes each.
    std::vector<std::uint8_t> ReadSurface(fzgl::CDX11Surface* surface, std::uint32_t width) {
        struct Sink : fzgl::IGfxOutputStream {
            bool Write(const void* bytes, std::uint64_t size) override {
                const auto* b = static_cast<const std::uint8_t*>(bytes);
                data.insert(data.end(), b, b + size);
                return true;
            }
            std::vector<std::uint8_t> data;
        } sink;
        EXPECT_TRUE(gfx_->PushRenderTargets(&surface, 1, 1, 0, 0));
        gfx_->WaitAndReadBackRenderTarget(sink, 0, width * 4);
        gfx_->PopRenderTargets(0);
        return sink.data;
    }

    std::vector<std::uint8_t> ReadBack() {
        plat::GpuTexture2DDesc desc = backTexture_->Desc();
        desc.usage = plat::kUsageStaging;
        desc.bindFlags = 0;
        desc.cpuAccess = plat::kCpuRead;
        plat::GpuTexture2D* staging = nullptr;
        EXPECT_EQ(gpu_->CreateTexture2D(desc, nullptr, &staging), plat::kGpuOk);
        if (staging == nullptr) return {};
        immediate_->CopyResource(staging, backTexture_);
        plat::GpuMapped mapped{};
        EXPECT_EQ(immediate_->Map(staging, 0, plat::GpuMap::Read, 0, &mapped), plat::kGpuOk);
        std::vector<std::uint8_t> image(std::size_t{4} * width_ * height_);
        for (std::uint32_t y = 0; y < height_ && mapped.data; ++y)
            std::memcpy(image.data() + std::size_t{4} * width_ * y,
                        static_cast<const std::uint8_t*>(mapped.data) + std::size_t{mapped.rowPitch} * y, 4 * width_);
        immediate_->Unmap(staging, 0);
        staging->Release();
        return image;
    }

    // The frame's size (a derived fixture may set it before SetUp).
    std::uint32_t width_ = kSide, height_ = kSide;
    std::uint32_t commandBytes_ = 0x40000;
    // The decal file the archive holds (a derived fixture may set it before SetUp; empty:
    // the generator's).
    fixtures::Bytes decalFile_;
    std::unique_ptr<plat::GlBackend> backend_;
    plat::GpuDevice* gpu_ = nullptr;
    plat::GpuContext* immediate_ = nullptr;
    fzgl::CDX11Surface backBuffer_, backDepth_;
    plat::GpuTexture2D* backTexture_ = nullptr;
    fzgl::CDX11GraphicsDevice* gfx_ = nullptr;
    fzgl::CDX11HLVertexShader* vertex2D_ = nullptr;
    fzgl::CDX11HLPixelShader* copy2D_ = nullptr;
    fzgl::CDX11VertexDeclaration* layout2D_ = nullptr;
    CRenderManager frames_;
};

// The point lights of a frame drawn as sphere volumes into the light surface, then added
// by the deferred shading, light the G-buffer as the same lights do through the cluster
// lists: 60 unshadowed lights in front of a wall at view depth 2262 (the screen the lists
// are made for, 640 x 360), each pixel within 3 of the other path in every channel.
class DeferredLightVolumesGl : public DeferredRendererGl {
protected:
    void SetUp() override {
        width_ = GetResolutionWidthOf(0), height_ = GetResolutionHeightOf(0);
        // The light uploads travel in the frame's commands.
        commandBytes_ = 0x400000;
        DeferredRendererGl::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The system's start set the settings: the screen is chosen after it.
        savedResolution_ = GameSettings().Get(SettingId::Resolution);
        GameSettings().Set(SettingId::Resolution, 0);
        ASSERT_EQ(GetResolutionWidth(), width_);
        GetDeferredRenderer()->ReleaseSurfaces();
        GetDeferredRenderer()->CreateSurfacesSized(width_, height_);
        // The depth the passes read: a depth render texture made as the device's own is,
        // holding the wall's window depth (the fixture's device has none of its own).
        depthLayer_ = gfx_->CreateRenderTexture(width_, height_, 1, kDepthCode, 0, 0);
        ASSERT_NE(depthLayer_, nullptr);
        GetDeferredRenderer()->SetDepthSurface(depthLayer_);
        ASSERT_TRUE(CreateDeferredRendererResources());
        CViewManager::Create();
        ASSERT_NE(CViewManager::Get(), nullptr);
        // The light and list buffers, as the device's start makes them.
        RebuildDeferredRendererBuffers();
        lights_ = std::make_unique<CLightManager>();
        lights_->Init();
        const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
        CView* view = CViewManager::Get()->GetView(0);
        view->Set({0, 0, -kWall, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, kFieldOfView, kNear, kFar, aspect, 0);
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        frames_.SetViewLighting(0, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 1, 0}, {0, 0, 0, 1});
    }
    void TearDown() override {
        lights_.reset();
        if (GetDeferredRenderer() != nullptr) GetDeferredRenderer()->SetDepthSurface(nullptr);
        if (depthLayer_ != nullptr) fzgl::ReleaseRefLocked(depthLayer_);
        CViewManager::Destroy();
        DeferredRendererGl::TearDown();
        GameSettings().Set(SettingId::Resolution, savedResolution_);
    }

    // One frame of view 0 over a covered wall (stencil class 1) facing the camera, its
    // point lights listed or, with `volumes`, drawn as volumes.
    std::vector<std::uint8_t> Frame(bool volumes, std::uint32_t shadowSlots = 0) {
        EXPECT_TRUE(frames_.BeginUpdateFrame());
        frames_.SetShadowValue(shadowSlots);
        if (update_) update_();
        frames_.CommitFrameSnapshot(lights_.get(), false);
        frames_.EndUpdateFrame();
        EXPECT_TRUE(frames_.BeginDrawFrame());
        EXPECT_TRUE(gfx_->BeginScene(0x31, kFrameColour, 1.0f, 0));
        gfx_->SetDefaultRenderStates();
        Fill(0, 0xFFB0B0B0u);
        Fill(1, 0xFF008080u);
        // Written through its depth surface; the pop copies it where the shaders read it.
        EXPECT_TRUE(gfx_->PushDepthTarget(depthLayer_->m_surfaces, 1, kClearDepth, wallDepth_, 0));
        gfx_->PopRenderTargets(kCopyDepthOnPop);
        // The frame's depth holds the wall too: the volumes are tested against it.
        EXPECT_TRUE(gfx_->PushDepthTarget(&backDepth_, 1, kClearStencil | kClearDepth, wallDepth_, 1));
        gfx_->PopRenderTargets(0);
        if (decals_) {
            PrepareDecals(0);
            RenderDeferredDecals(0);
        }
        PrepareLightLists(0);
        GetDeferredRenderer()->SetClusteredLights(frames_.GetDrawIndex(), volumes);
        RenderLighting(0);
        AppendEffectLights(0);
        AssignLightsToClusters(0);
        RenderDeferredShading(0);
        gfx_->EndScene(0);
        gfx_->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx_->IsDispatcherIdle());
        EXPECT_EQ(gfx_->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        std::vector<std::uint8_t> image = ReadBack();
        frames_.EndDrawFrame();
        return image;
    }

    static constexpr std::uint32_t kDepthCode = 5, kCopyDepthOnPop = 1u << 30;
    // Window depth 254 / 255: view depth n f / (f - d (f - n)) = 2262.
    static constexpr float kWallDepth = 254.0f / 255.0f;
    static constexpr float kWall = 2262.0f, kNear = 10.0f, kFar = 20000.0f, kFieldOfView = 0.8f;
    std::uint32_t savedResolution_ = 0;
    // The wall's window depth as the frames write it.
    float wallDepth_ = kWallDepth;
    bool decals_ = false;
    std::unique_ptr<CLightManager> lights_;
    fzgl::CDX11Texture* depthLayer_ = nullptr;
    // Run on the update side of each frame, after its shadow value is set.
    std::function<void()> update_;
};
