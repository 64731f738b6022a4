/*
 * Calls the cube shadow mapper directly, then reads back the command words it recorded, the shader
 * constants it stored and its own fields. The fixture attaches the mapper to a rig and creates a
 * 64-texel colour cube with a matching depth surface, which a test must bind through SetCubeTarget
 * before it begins a pass. EndPass belongs only to a BeginPass that returned true.
 */
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Surface.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "tests/engine/shadow/ShadowMapperRig.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fzgl;
using shadowtest::MapperRig;
using shadowtest::OfOp;

namespace {

struct CubeMapper : ::testing::Test {
    MapperRig r;
    ShadowMapperFits fits;
    CCubeShadowMapper m{r.bias, &fits, nullptr};
    CDX11CubeTexture* cube = nullptr;
    CDX11Surface* depth = nullptr;
    void SetUp() override {
        r.Attach(m);
        r.PushScreen();
        cube = r.gfx->CreateCubeRenderTexture(64, 1, 3, 0, 0);
        depth = r.gfx->CreateDepthSurface(64, 64, 78, 0, 0);
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(depth, nullptr);
    }
    void TearDown() override {
        // The mapper lets go of both targets before their references are dropped. GoogleTest runs
        // TearDown even after a failed ASSERT in SetUp, hence the null checks.
        m.SetCubeTarget(nullptr, nullptr);
        if (cube) ReleaseRefLocked(cube);
        if (depth) ReleaseRefLocked(depth);
    }
    Vector4 Constant(std::uint32_t i) {
        Vector4 v;
        std::memcpy(&v, r.bias->Slot(i)->value.bytes, sizeof v);
        return v;
    }
};

TEST(CubeMapKinds, OnlyTheCubeFormatsMap) {
    EXPECT_EQ(GetCubeMapKind(10), 0u);
    EXPECT_EQ(GetCubeMapKind(13), 3u);
    EXPECT_EQ(GetCubeMapKind(32), 5u);
    EXPECT_EQ(GetCubeMapKind(78), 0x7FFFFFFFu);
}

TEST_F(CubeMapper, FacesWithoutCastersAreClearedWhiteAndDrawnFacesGetTheDistanceConstants) {
    ASSERT_TRUE(m.SetCubeTarget(cube, depth));
    EXPECT_EQ(m.m_clearMask, 63u);
    EXPECT_EQ(m.m_kind, 3u);
    m.m_renderMask = 1;
    m.m_distanceParams[0] = Vector4{-1, -2, -3, 0.01f};
    m.m_distanceParams[1] = Vector4{-0.000001f, 0, 0, 0};
    const std::uint32_t* from = r.Mark();
    // Render mask 1 holds face 0 only, so face 1 is refused; the call still pushes, clears and
    // pops that face itself, leaving nothing for EndPass to close.
    EXPECT_FALSE(m.BeginPass(r.gfx, 1));
    auto words = r.Since(from);
    auto pushes = OfOp(words, kGfxPushRenderTargets);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].words[2], 0xFFFFFFFFu);
    EXPECT_EQ((pushes[0].words[1] >> 16) & 0xFF, 63u);
    ASSERT_EQ(OfOp(words, kGfxPopRenderTargets).size(), 1u);
    EXPECT_EQ(OfOp(words, kGfxPopRenderTargets)[0].words[1], 1u);
    EXPECT_FALSE(m.BeginPass(r.gfx, 1)) << "cleared once";
    from = r.Mark();
    ASSERT_TRUE(m.BeginPass(r.gfx, 0));
    words = r.Since(from);
    EXPECT_TRUE(OfOp(words, kGfxSetDepthBias).empty()) << "no bias";
    EXPECT_TRUE(OfOp(words, kGfxSetScissorEnable).empty()) << "no scissor";
    // The two vectors swap places: slot 0 takes the x of m_distanceParams[1] as its z, while slot
    // 1 carries m_distanceParams[0].
    EXPECT_FLOAT_EQ(Constant(0).z, -0.000001f);
    EXPECT_FLOAT_EQ(Constant(1).y, -2.0f);
    EXPECT_FLOAT_EQ(Constant(1).w, 0.01f);
    from = r.Mark();
    m.EndPass(r.gfx);
    EXPECT_EQ(OfOp(r.Since(from), kGfxPopRenderTargets).size(), 1u);
}

TEST_F(CubeMapper, PlainTargetsAreRefusedAndAnEmptyFaceMaskFitsAtOnce) {
    CDX11Texture* plain = r.Target(64, 64, 3);
    EXPECT_FALSE(m.SetTarget(plain, nullptr, 0));
    EXPECT_EQ(m.m_targets[0], nullptr);
    EXPECT_EQ(m.m_kind, CShadowMapper::kNoMapKind);
    m.m_cubeFit.hitMask = 4;
    // False means there is no caster left to test: the hit mask 4 has already become the render
    // mask.
    EXPECT_FALSE(m.WantsCasterTest());
    EXPECT_EQ(m.m_renderMask, 4u);
    fits.setup.lightKind = kShadowLightDirectional;
    EXPECT_FALSE(m.ResetFit());
    EXPECT_EQ(m.m_cubeFit.hitMask, 0u) << "reset in every case";
}

TEST_F(CubeMapper, ReceiversGetTheCubeSizeAndTheDistanceVectors) {
    ASSERT_TRUE(m.SetCubeTarget(cube, depth));
    m.m_distanceParams[0] = Vector4{0, 0, 0, 0.02f};
    m.m_lightSize = 0.5f;
    ShadowReceiveRecord record{0, 8, 0, 0};
    m.ApplyCubeReceiver(ShadowReceiverTarget{r.state, r.gfx, &record});
    CShaderConstantSet* g = r.state->Set(kSetGlobal);
    float size[4];
    std::memcpy(size, g->Slot(kScSM)->value.bytes, 16);
    EXPECT_FLOAT_EQ(size[0], 1.0f / 64);
    EXPECT_FLOAT_EQ(size[3], 64.0f);
    // The slot keeps the address of the mapper's own array, so the mapper must outlive any use of
    // this constant.
    EXPECT_EQ(g->Slot(kCbW2S)->value.bound.pointer, m.m_distanceParams);
    // The light size over the distance scale in w: 0.5 / 0.02 = 25.
    EXPECT_FLOAT_EQ(m.m_lightPlanes[2].z, 25.0f);
}

}  // namespace
