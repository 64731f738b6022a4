// The deferred decals over the null backend: the decal lists' layout, each frame's decal
// buffers with the screen's lists, and what a frame records: the copy of the decals in
// view, the counter's clear and the assignment over the clusters, then the layers'
// copies and one pass into the five G-buffer layers; a frame whose decals are all far
// records only the copy of none.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/render/ClusterLightLayout.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/RenderManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/Settings.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/render/DeferredRendererArchive.h"
#include "tools/fixtures/DecalFileWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DecalListLayout, TheListsHoldThreeHeaderEntriesAClusterThenAMillionIndices) {
    struct Case {
        std::uint32_t width, height, tilesX, tilesY, counterStart, indexBytes;
    };
    const Case cases[] = {
        {1920, 1080, 30, 17, 24480, (24480 + 1000000) * 2},
        {640, 360, 10, 6, 2880, (2880 + 1000000) * 2},
        {65, 1, 2, 1, 96, (96 + 1000000) * 2},
    };
    for (const Case& c : cases) {
        const clusterlights::SScreen s = clusterlights::DecalScreenOf(c.width, c.height);
        EXPECT_EQ(s.tilesX, c.tilesX) << c.width;
        EXPECT_EQ(s.tilesY, c.tilesY) << c.width;
        EXPECT_EQ(s.counterStart, c.counterStart) << c.width;
        EXPECT_EQ(s.indexBytes, c.indexBytes) << c.width;
        EXPECT_EQ(s.counterStart % 2, 0u) << "lists start at even entries";
    }
}

class DeferredDecals : public DeferredRendererArchive {
protected:
    void SetUp() override {
        if (!HasPrograms()) GTEST_SKIP() << "no programs in this build";
        ASSERT_NO_FATAL_FAILURE(StartRendererSystem());
        device.Start();
    }
    void TearDown() override {
        SetDeferredRendererFrameSource(nullptr);
        // The pass left its programs and textures bound, as a frame does until its end.
        if (device.gfx != nullptr) (void)device.gfx->UnbindAllShaders();
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        DestroyDeferredRenderer();
        CViewManager::Destroy();
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        device.Stop();
        StopRendererSystem();
    }
    fzgl::CDX11GraphicsDevice* Gfx() const { return device.gfx; }
    std::vector<gfxtest::DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, Gfx()->m_write);
    }
    static std::vector<gfxtest::DecodedCommand> OfOp(const std::vector<gfxtest::DecodedCommand>& all, std::uint32_t op) {
        std::vector<gfxtest::DecodedCommand> out;
        for (const auto& c : all)
            if (c.op == op) out.push_back(c);
        return out;
    }
    // The renderer with its resources and buffers over an archive holding one decal at
    // the origin, a 200-unit cube.
    void MakeRenderer() {
        fixtures::DecalSpec decal;
        const fixtures::Bytes file = fixtures::DecalFile({decal}, {});
        WritePassShaders(78, true, false, &file);
        CreateDeferredRenderer(false);
        ASSERT_NE(GetDeferredRenderer(), nullptr);
        ASSERT_TRUE(CreateDeferredRendererResources());
        RebuildDeferredRendererBuffers();
        ASSERT_TRUE(GetDeferredRenderer()->AreBuffersCreated());
        ASSERT_EQ(GetDeferredRenderer()->GetDecalSet().GetCount(), 1u);
    }
    // The draw frame of view 0 seen from (0, 0, -eyeDistance) towards the origin.
    void BeginFrame(float eyeDistance) {
        if (CViewManager::Get() == nullptr) CViewManager::Create();
        CView* view = CViewManager::Get()->GetView(0);
        view->Set({0, 0, -eyeDistance, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0.8f, 10.0f, 20000.0f, 16.0f / 9.0f, 0);
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        SetDeferredRendererFrameSource(&frames);
        ASSERT_TRUE(frames.BeginUpdateFrame());
        frames.CommitFrameSnapshot(nullptr, false);
        frames.EndUpdateFrame();
        ASSERT_TRUE(frames.BeginDrawFrame());
    }

    NullGfxDevice device;
    CRenderManager frames;
};

TEST_F(DeferredDecals, EachFrameHasItsDecalBuffersAndTheListsFollowTheScreen) {
    ASSERT_NO_FATAL_FAILURE(MakeRenderer());
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    // Per decal: five box rows, one bound, one kind word, six parameter rows; 1024 a frame.
    const std::uint64_t bytes[CClusteredShadingMgr::kDecalBufferKinds] = {81920, 16384, 4096, 98304};
    std::vector<const fzgl::CDX11Buffer*> seen;
    for (std::uint32_t i = 0; i < 2 * CClusteredShadingMgr::kFrames * CClusteredShadingMgr::kDecalBufferKinds; ++i) {
        const std::uint32_t f = i / 8, k = i % 4;
        const bool upload = (i / 4) % 2 != 0;
        const fzgl::CDX11Buffer* b = renderer->GetDecalBuffer(f, k, upload);
        ASSERT_NE(b, nullptr) << f << " " << k << " " << upload;
        EXPECT_EQ(b->m_size, bytes[k]) << f << " " << k << " " << upload;
        for (const fzgl::CDX11Buffer* other : seen) EXPECT_NE(b, other) << "each frame and copy its own";
        seen.push_back(b);
    }
    ASSERT_NE(renderer->GetDecalClusterIndexBuffer(), nullptr);
    EXPECT_EQ(renderer->GetDecalClusterIndexBuffer()->m_size,
              clusterlights::DecalScreenOf(GetResolutionWidth(), GetResolutionHeight()).indexBytes);
    ASSERT_NE(renderer->GetDecalClusterCounter(), nullptr);
    EXPECT_EQ(renderer->GetDecalClusterCounter()->m_size, 4u);
    ReleaseDeferredRendererBuffers();
    EXPECT_EQ(renderer->GetDecalClusterIndexBuffer(), nullptr);
    EXPECT_EQ(renderer->GetDecalBuffer(0, CClusteredShadingMgr::kDecalBoxes, false), nullptr);
    EXPECT_EQ(renderer->GetDecalBuffer(2, CClusteredShadingMgr::kDecalParameters, true), nullptr);
}

TEST_F(DeferredDecals, ADecalInViewIsCopiedAssignedThenLaidIntoTheFiveLayers) {
    ASSERT_NO_FATAL_FAILURE(MakeRenderer());
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    ASSERT_NO_FATAL_FAILURE(BeginFrame(2000.0f));
    const std::uint32_t frame = frames.GetDrawIndex();
    const std::uint32_t* from = Gfx()->m_write;
    PrepareDecals(0);
    EXPECT_EQ(renderer->GetVisibleDecalCount(frame), 1u);
    const auto dispatches = OfOp(Since(from), fzgl::kGfxDispatch);
    // The screen in 64-pixel tiles, 16 slices (the null device has no depth texture to
    // take the size of).
    ASSERT_EQ(renderer->GetDepthSurface(), nullptr);
    const clusterlights::SScreen screen = clusterlights::DecalScreenOf(GetResolutionWidth(), GetResolutionHeight());
    const std::vector<std::vector<std::uint32_t>> expected = {
        {1, 1, 1}, {1, 1, 1}, {screen.tilesX, screen.tilesY, clusterlights::kSlices}};
    ASSERT_EQ(dispatches.size(), expected.size()) << "the copy, the counter's clear, the assignment";
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::vector<std::uint32_t>(dispatches[i].words.begin() + 1, dispatches[i].words.end()), expected[i]) << i;

    from = Gfx()->m_write;
    RenderDeferredDecals(0);
    const auto words = Since(from);
    std::vector<std::uint32_t> order;
    for (const auto& c : words)
        if (c.op == fzgl::kGfxCopySurfaceRect || c.op == fzgl::kGfxPushRenderTargets || c.op == fzgl::kGfxPopRenderTargets)
            order.push_back(c.op == fzgl::kGfxPushRenderTargets ? 100 + (c.words[1] & 0xFFu) : c.op);
    // Each of the four layers the shader reads pushed, copied, popped; then the five layers
    // pushed together, drawn into and popped with flags 7.
    std::vector<std::uint32_t> layers;
    for (int i = 0; i < 4; ++i)
        layers.insert(layers.end(), {101, fzgl::kGfxCopySurfaceRect, fzgl::kGfxPopRenderTargets});
    layers.insert(layers.end(), {105, fzgl::kGfxPopRenderTargets});
    EXPECT_EQ(order, layers);
    const auto pushes = OfOp(words, fzgl::kGfxPushRenderTargets), pops = OfOp(words, fzgl::kGfxPopRenderTargets);
    ASSERT_FALSE(pushes.empty());
    EXPECT_EQ((pushes.back().words[1] >> 16) & 0xFFu, 0u) << "the layers are not cleared";
    ASSERT_FALSE(pops.empty());
    EXPECT_EQ(pops.back().words[1], 7u);
    EXPECT_EQ(renderer->GetDeferredDecalPasses(), 1u);
    EXPECT_EQ(Gfx()->m_states.stencilTest, 0u) << "the stencil test ends with the pass";
    frames.EndDrawFrame();

    // Beyond 8000 from the eye: the copy of no decal, nothing assigned or drawn.
    ASSERT_NO_FATAL_FAILURE(BeginFrame(9000.0f));
    from = Gfx()->m_write;
    PrepareDecals(0);
    RenderDeferredDecals(0);
    const auto far = Since(from);
    EXPECT_EQ(renderer->GetVisibleDecalCount(frames.GetDrawIndex()), 0u);
    EXPECT_EQ(OfOp(far, fzgl::kGfxDispatch).size(), 1u);
    EXPECT_TRUE(OfOp(far, fzgl::kGfxPushRenderTargets).empty());
    EXPECT_EQ(renderer->GetDeferredDecalPasses(), 1u);
    frames.EndDrawFrame();
}

} // namespace
