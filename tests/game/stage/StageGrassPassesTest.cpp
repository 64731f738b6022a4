// The stage grass's three passes on the recording backend, over the generated grass of
// stage 0: the view pass marks its blades with stencil 129 and gives the stage's 1 back
// after its draws; the second pass (the reflective shadow maps') draws the view scene as
// the view pass grew it (wherever its own camera stands), in the scene its caller began,
// and leaves the stencil alone; the shadow pass grows the shadow scene around the shadow
// camera and draws in the scene its caller began. In the reduced stage detail, or before
// a load, none of them records a word. The stage hands its second pass to the reflective
// shadow maps with its shadow casters and takes it back with them; with no stage it draws
// nothing.
#include "engine/environment/GrassScene.h"
#include "engine/environment/GrassShader.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/stage/StageGrass.h"
#include "game/stage/StageObjectDraw.h"
#include "game/stage/StageSystem.h"
#include "tests/engine/shader/AccessoryRig.h"
#include "tools/datagen/StageEnvironmentData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fzgl::CGrassShader;
using fzgl::S_CAMERA;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

S_CAMERA Looking(const Vector4& eye, const Vector4& target) {
    S_CAMERA c;
    c.eye = eye;
    c.target = target;
    c.nearDistance = 32.0f, c.farDistance = 80000.0f, c.fieldOfView = 0.698f, c.aspect = 16.0f / 9.0f;
    return c;
}

// The recorded words as what the passes order: "stencil N" for a stencil reference set,
// "draw" for each blade batch.
std::vector<std::string> Events(const std::vector<gfxtest::DecodedCommand>& commands) {
    std::vector<std::string> events;
    for (const gfxtest::DecodedCommand& c : commands) {
        if (c.op == fzgl::kGfxSetStencilFunc) events.push_back("stencil " + std::to_string(c.words[1] >> 8 & 0xFFu));
        if (c.op == fzgl::kGfxDrawIndexed) events.push_back("draw");
    }
    return events;
}

std::vector<std::string> Draws(std::uint32_t n) { return std::vector<std::string>(n, "draw"); }

struct GrassPasses : ::testing::Test {
    ShaderRig rig;
    CStageGrass grass;
    fixtures::Bytes package = datagen::BuildStageGrassPackage(0);
    CGrassShader* shader = nullptr;
    // Over the field of stage 0, looking a little below the horizon; the shadow camera
    // above the same ground, within the grass's far distance (4,000) of it.
    const S_CAMERA view = Looking({31700.0f, 380.0f, 32700.0f, 1.0f}, {32000.0f, 220.0f, 32000.0f, 1.0f});
    const S_CAMERA sun = Looking({31000.0f, 2000.0f, 31000.0f, 1.0f}, {32000.0f, 220.0f, 32000.0f, 1.0f});

    void SetUp() override {
        fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{fzgl::kGrassAtlasResource, 0, 0, 0, "tGrassAtlas"}});
        shader = static_cast<CGrassShader*>(rig.Make<CGrassShader>(fixtures::WriteShaderLibrary(lib), &CGrassShader::ConstantTable()));
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(grass.Load(package.data(), static_cast<std::uint32_t>(package.size()), rig.gfx));
    }
    // The recorded words are replayed before the scenes' buffers go.
    void TearDown() override {
        rig.gfx->WaitDisplayList(rig.gfx->CloseDisplayList());
        grass.Release();
    }
    template <class F>
    std::vector<std::string> Recorded(F pass, std::uint32_t* drawn) {
        const std::uint32_t* from = rig.Mark();
        *drawn = pass();
        return Events(rig.Since(from));
    }
};

TEST_F(GrassPasses, TheViewSecondAndShadowPassesDrawInTheirOrder) {
    std::uint32_t n = 0;
    std::vector<std::string> expected = {"stencil 129"};
    std::vector<std::string> events = Recorded([&] { return grass.DrawView(0, shader, view, nullptr, false); }, &n);
    ASSERT_GT(n, 10u) << "the field around the eye draws block by block";
    for (std::uint32_t i = 0; i < n; ++i) expected.push_back("draw");
    expected.push_back("stencil 1");
    EXPECT_EQ(events, expected) << "the blades between 129 and the stage's 1";
    EXPECT_EQ(shader->m_stateManager->m_defaultCamera.eye.x, view.eye.x) << "the view pass begins with the view's camera";

    // Drawn from a camera over bare ground far off, the second pass still draws what the
    // view pass grew, sets no stencil and keeps the scene its caller began (here the view
    // pass's): the maps' pass has set the light's transform.
    const S_CAMERA elsewhere = Looking({1000.0f, 380.0f, 1000.0f, 1.0f}, {1300.0f, 220.0f, 300.0f, 1.0f});
    std::uint32_t second = 0;
    events = Recorded([&] { return grass.DrawSecondPass(0, shader, elsewhere, nullptr, false); }, &second);
    EXPECT_EQ(events, Draws(n));
    EXPECT_EQ(second, n);
    EXPECT_EQ(shader->m_stateManager->m_defaultCamera.eye.x, view.eye.x);

    // The shadow scene grows around the sun's camera; the shader's scene stays the one the
    // caller began.
    std::uint32_t shadow = 0;
    events = Recorded([&] { return grass.DrawShadow(0, shader, sun, nullptr, false); }, &shadow);
    EXPECT_EQ(events, Draws(shadow));
    EXPECT_GT(shadow, 0u);
    EXPECT_EQ(shader->m_stateManager->m_defaultCamera.eye.x, view.eye.x);

    // The view scene is the views' alone: the shadow pass left it as the view pass grew it.
    events = Recorded([&] { return grass.DrawSecondPass(0, shader, view, nullptr, false); }, &second);
    EXPECT_EQ(events, Draws(n));
}

// Every cascade of a frame passes the same camera: the shadow scene grows once for it and
// each cascade draws the same batches; a camera that moved grows it anew (the scene lets
// the blocks it left go over a few updates), drawing the ground far off, not the field;
// coming back brings the field back.
TEST_F(GrassPasses, TheShadowSceneGrowsOncePerCameraAndAgainWhenItMoves) {
    std::uint32_t first = 0, second = 0;
    std::vector<std::string> events = Recorded([&] { return grass.DrawShadow(0, shader, sun, nullptr, false); }, &first);
    ASSERT_GT(first, 0u);
    events = Recorded([&] { return grass.DrawShadow(0, shader, sun, nullptr, false); }, &second);
    EXPECT_EQ(second, first) << "the next cascade draws what the first grew";
    EXPECT_EQ(events, Draws(first));
    const S_CAMERA bare = Looking({1000.0f, 2000.0f, 1000.0f, 1.0f}, {1300.0f, 220.0f, 300.0f, 1.0f});
    const auto settled = [&](const S_CAMERA& camera) {
        std::uint32_t n = 0;
        for (int frame = 0; frame < 8; ++frame) n = grass.DrawShadow(0, shader, camera, nullptr, false);
        return n;
    };
    EXPECT_NE(settled(bare), first) << "a moved camera grows the scene anew";
    EXPECT_EQ(settled(sun), first);
}

TEST_F(GrassPasses, TheStageHandsItsSecondPassToTheReflectiveShadowMapsWithItsCasters) {
    ASSERT_EQ(CReflectiveShadowMapRenderer::StageGrassDrawer(), nullptr);
    InstallStageShadowCasters();
    const CReflectiveShadowMapRenderer::GrassDraw draw = CReflectiveShadowMapRenderer::StageGrassDrawer();
    EXPECT_EQ(draw, &DrawStageGrassSecondPass);
    // No stage system: the drawer draws nothing and records no word.
    if (draw != nullptr) {
        const std::uint32_t* from = rig.Mark();
        EXPECT_EQ(draw(0, shader, Matrix44{}), 0u);
        EXPECT_TRUE(rig.Since(from).empty());
    }
    RemoveStageShadowCasters();
    EXPECT_EQ(CReflectiveShadowMapRenderer::StageGrassDrawer(), nullptr);
}

TEST_F(GrassPasses, NothingIsRecordedInTheReducedDetailWithoutAShaderOrBeforeALoad) {
    CStageGrass empty;
    struct Case {
        const char* what;
        CStageGrass* grass;
        CGrassShader* shader;
        bool reduced;
    } const cases[] = {
        {"reduced detail", &grass, shader, true},
        {"no shader", &grass, nullptr, false},
        {"not loaded", &empty, shader, false},
    };
    for (const Case& c : cases) {
        const std::uint32_t* from = rig.Mark();
        EXPECT_EQ(c.grass->DrawView(0, c.shader, view, nullptr, c.reduced), 0u) << c.what;
        EXPECT_EQ(c.grass->DrawSecondPass(0, c.shader, view, nullptr, c.reduced), 0u) << c.what;
        EXPECT_EQ(c.grass->DrawShadow(0, c.shader, sun, nullptr, c.reduced), 0u) << c.what;
        EXPECT_TRUE(rig.Since(from).empty()) << c.what;
    }
}

} // namespace
