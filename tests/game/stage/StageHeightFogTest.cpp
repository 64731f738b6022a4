// The stage's height fog on the recording backend: what draws nothing leaves no word
// behind, a drawn pass gives every render state back, the distance and band terms the
// shader gets, and the added depth constant written only when camera or viewport change.
#include "engine/graphics/Figure.h"
#include "engine/shader/SceneInputs.h"
#include "game/stage/StageHeightFog.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using fzgl::CDX11GraphicsDevice;
using fzgl::GetSystem;
using fzgl::S_CAMERA;
using fzgl::S_RENDER_STATE_MIRROR;
using fzgl::S_VIEWPORT;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

CHeightFogShaderEx* MakeFogEx(ShaderRig& rig) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{128, 0, 4, 0, "sDepth"}});
    shadertest::SetParameterWords(lib, std::vector<std::uint32_t>(8, 0));
    return static_cast<CHeightFogShaderEx*>(
        rig.Make<CHeightFogShaderEx>(fixtures::WriteShaderLibrary(lib), &CHeightFogShaderEx::ConstantTable()));
}

HeightFogParams Fog() {
    HeightFogParams p;
    p.colour[0] = 0.8f, p.colour[1] = 0.7f, p.colour[2] = 0.6f;
    p.density = 0.5f;
    p.start = 100, p.end = 900;
    p.bottom = -50, p.top = 150;
    return p;
}

S_CAMERA Camera(float eyeY) {
    S_CAMERA c;
    c.eye = Vector4{0, eyeY, 0, 1};
    c.nearDistance = 10, c.farDistance = 1000, c.fieldOfView = 1.0f, c.aspect = 16.0f / 9;
    return c;
}

struct FogRig : ::testing::Test {
    ShaderRig rig;
    StageHeightFog fog;
    CHeightFogShaderEx* shader = nullptr;
    void SetUp() override {
        ASSERT_EQ(CDX11GraphicsDevice::GetInstance(), rig.gfx);
        ASSERT_TRUE(fog.Create(rig.gfx, GetSystem()->m_allocator));
        shader = MakeFogEx(rig);
        ASSERT_NE(shader, nullptr);
    }
};

TEST_F(FogRig, NothingToDrawLeavesNoWordAndNoStateChanged) {
    struct Case {
        const char* what;
        void (*change)(HeightFogParams&);
    } const cases[] = {
        {"density 0", [](HeightFogParams& p) { p.density = 0; }},
        {"density below the epsilon", [](HeightFogParams& p) { p.density = -1e-5f; }},
        {"an empty band", [](HeightFogParams& p) { p.top = p.bottom + 1e-6f; }},
        {"black", [](HeightFogParams& p) { p.colour[0] = p.colour[1] = p.colour[2] = 0; }},
    };
    for (const Case& c : cases) {
        fog.params[0] = Fog();
        c.change(fog.params[0]);
        const std::uint32_t* from = rig.Mark();
        const S_RENDER_STATE_MIRROR before = rig.gfx->m_states;
        EXPECT_FALSE(fog.Draw(0, Camera(0), shader, nullptr)) << c.what;
        EXPECT_TRUE(rig.Since(from).empty()) << c.what;
        EXPECT_EQ(std::memcmp(&before, &rig.gfx->m_states, sizeof before), 0) << c.what;
    }
    // Black with a NaN density is still drawn.
    fog.params[0] = Fog();
    fog.params[0].colour[0] = fog.params[0].colour[1] = fog.params[0].colour[2] = 0;
    fog.params[0].density = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(StageHeightFog::Draws(fog.params[0]));
    // No shader (slot 36 empty): nothing.
    fog.params[0] = Fog();
    const std::uint32_t* from = rig.Mark();
    EXPECT_FALSE(fog.Draw(0, Camera(0), nullptr, nullptr));
    EXPECT_TRUE(rig.Since(from).empty());
}

TEST_F(FogRig, ADrawnPassGivesTheStatesBackAndTheBandFollowsTheEye) {
    fog.params[1] = Fog();
    const S_RENDER_STATE_MIRROR before = rig.gfx->m_states;
    EXPECT_TRUE(fog.Draw(1, Camera(400), shader, nullptr));
    EXPECT_EQ(std::memcmp(&before, &rig.gfx->m_states, sizeof before), 0) << "states restored";
    // Band 350 .. 550: scale 1/200, bias -350/200; distance 100 .. 900.
    EXPECT_FLOAT_EQ(shader->m_layerRanges[0][0], 1.0f / 200);
    EXPECT_FLOAT_EQ(shader->m_layerRanges[0][1], -350.0f / 200);
    EXPECT_FLOAT_EQ(shader->m_fadeIn[0], 1.0f / 800);
    EXPECT_FLOAT_EQ(shader->m_fadeIn[1], -100.0f / 800);
    EXPECT_FLOAT_EQ(shader->m_layerColors[0].w, 0.5f) << "the density is the layer's strength";
    EXPECT_EQ(shader->m_depthTexture, nullptr) << "the device's depth is not held past the pass";
    // Up by 1000: both edges move with it.
    EXPECT_TRUE(fog.Draw(1, Camera(1400), shader, nullptr));
    EXPECT_FLOAT_EQ(shader->m_layerRanges[0][1], -1350.0f / 200);
    // The end below the start: the distance term is scale 1, bias 0.
    fog.params[1].end = 50;
    EXPECT_TRUE(fog.Draw(1, Camera(400), shader, nullptr));
    EXPECT_FLOAT_EQ(shader->m_fadeIn[0], 1.0f);
    EXPECT_FLOAT_EQ(shader->m_fadeIn[1], 0.0f);
    EXPECT_FLOAT_EQ(shader->m_fogStart, 100.0f);
}

TEST_F(FogRig, TheDepthConstantIsWrittenOnlyWhenCameraOrViewportChange) {
    fog.params[0] = Fog();
    S_CAMERA camera = Camera(0);
    // The first pass picks the variant (and the constants its programs read); not read,
    // the constant is left alone.
    ASSERT_TRUE(fog.Draw(0, camera, shader, nullptr));
    EXPECT_EQ(shader->m_depthToViewWrites, 0u);
    // As when the program reads it.
    shader->m_constantSet->m_usedMask |= std::uint64_t{1} << CHeightFogShaderEx::kDepthToView;
    ASSERT_TRUE(fog.Draw(0, camera, shader, nullptr));
    ASSERT_EQ(shader->m_depthToViewWrites, 1u);
    S_VIEWPORT viewport{};
    rig.gfx->GetViewport(&viewport);
    const float n = 10, f = 1000, t = std::tan(0.5f);
    EXPECT_FLOAT_EQ(shader->m_depthToView[0], t * 16 / 9);
    EXPECT_FLOAT_EQ(shader->m_depthToView[1], t);
    EXPECT_FLOAT_EQ(shader->m_depthToView[2], f * viewport.maxDepth / (n - f));
    EXPECT_FLOAT_EQ(shader->m_depthToView[3], n * f * viewport.maxDepth / (f - n));
    ASSERT_TRUE(fog.Draw(0, camera, shader, nullptr));
    EXPECT_EQ(shader->m_depthToViewWrites, 1u) << "the same camera: untouched";
    camera.fieldOfView = 0.8f;
    ASSERT_TRUE(fog.Draw(0, camera, shader, nullptr));
    EXPECT_EQ(shader->m_depthToViewWrites, 2u);
}

} // namespace
