// The light pass shader: the mode-2 matrices and nothing of them in modes 0 and 1, the
// viewport's place on the G-buffer, the fade ramp without a division by zero, the
// projection's terms only while it is on, the record words it compares, the stage
// texture's binding and the light's shadow cube.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "game/render/LightPassShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;

// Builds the light pass shader from a library that names three samplers and one parameter set of
// five zero words. Resources 131 and 135 are the ones later found at texture slots 3 and 7,
// counted from 128. The cast is unchecked and the result may be null, so each caller asserts it
// before use.
CLightPassShader* MakeLightPass(ShaderRig& rig) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{128, 0, 1, 1, "sDepth"}, fixtures::ShaderSampler{131, 0, 4, 4, "sCube"},
             fixtures::ShaderSampler{135, 0, 5, 5, "sStage"}});
    shadertest::SetParameterWords(lib, {0, 0, 0, 0, 0});
    return static_cast<CLightPassShader*>(
        rig.Make<CLightPassShader>(fixtures::WriteShaderLibrary(lib), CLightPassShader::ConstantTable()));
}

// Neither an identity nor all zero: scales 2, 3 and 4 on the diagonal and a translation 5, 6, 7 in
// the last row. A store that equals it after a draw was written from it.
const Matrix44 kMarked{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}}};

TEST(LightPassShader, OnlyModeTwoWritesItsMatrices) {
    // Each mode gets a rig and a shader of its own, so the matrices stored by one mode cannot be
    // found again under another.
    for (const std::uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        ShaderRig rig;
        CLightPassShader* shader = MakeLightPass(rig);
        ASSERT_NE(shader, nullptr);
        SetLightPassMode(shader, mode);
        // The mode has to be in the desired parameter block before the draw, since the draw acts
        // on that word.
        EXPECT_EQ(ParameterBlockWord(shader, shader->m_desiredParameters, kLightWordMode), mode);
        shader->m_matrixA = kMarked;
        shader->m_matrixB = kMarked;
        rig.Draw(shader);
        EXPECT_EQ(MatrixEquals(shader->m_l2vStore, kMarked), mode == 2);
        EXPECT_EQ(MatrixEquals(shader->m_v2pStore, kMarked), mode == 2);
    }
}

// The UV constant holds the viewport's offset, then its size, both as fractions of the G-buffer. A
// 960 x 540 viewport at (960, 0) on 1920 x 1080 gives 960 / 1920 = 0.5 and 0, then 0.5 and 540 /
// 1080 = 0.5. While the G-buffer size is zero all four stay 0.
TEST(LightPassShader, TheViewportIsPlacedOnTheFirstGBufferSurface) {
    ShaderRig rig;
    CLightPassShader* shader = MakeLightPass(rig);
    ASSERT_NE(shader, nullptr);
    CDX11Texture* target = rig.gfx->CreateRenderTexture(1920, 1080, 1, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    rig.gfx->SetViewport(S_VIEWPORT{960, 540, 960, 0, 0.0f, 1.0f});
    rig.Draw(shader);
    EXPECT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightUvOffset), (shadertest::Float4{0, 0, 0, 0}))
        << "no G-buffer given";
    shader->m_gbufferWidth = 1920;
    shader->m_gbufferHeight = 1080;
    rig.Draw(shader);
    EXPECT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightUvOffset),
              (shadertest::Float4{0.5f, 0, 0.5f, 0.5f}));
    // An empty fade ramp: no fade terms rather than NaN.
    shader->m_fadeStart = shader->m_fadeEnd = 50.0f;
    rig.Draw(shader);
    const shadertest::Float4 range = shadertest::AccessoryShader::Get(shader->m_constantSet, kLightCamRange);
    EXPECT_EQ(range[2], 0.0f);
    EXPECT_EQ(range[3], 0.0f);
    shader->m_fadeStart = 10.0f;
    shader->m_fadeEnd = 20.0f;
    rig.Draw(shader);
    // The ramp runs from 10 to 20, so the factor is 1 / (20 - 10) = 0.1 and the offset 20 / 10 =
    // 2. Then 2 - 0.1 x d is 1 at distance 10 and 0 at distance 20.
    EXPECT_FLOAT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightCamRange)[2], 0.1f);
    EXPECT_FLOAT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightCamRange)[3], 2.0f);
    rig.gfx->PopRenderTargets(0);
    ReleaseRefLocked(target);
}

// Marks the view-to-stage store and the animation constant by hand, then draws with the projection
// off: both marks must survive. With it on, the same draw replaces the matrix.
TEST(LightPassShader, TheProjectionTermsKeepTheirValuesWhileItIsOff) {
    ShaderRig rig;
    CLightPassShader* shader = MakeLightPass(rig);
    ASSERT_NE(shader, nullptr);
    shader->m_v2csStore = kMarked;
    const float animation[2] = {0.25f, 0.75f};
    SetShaderParamFloat2(shader->m_constantSet, kLightUvAnimation, animation);
    rig.Draw(shader);
    EXPECT_TRUE(MatrixEquals(shader->m_v2csStore, kMarked));
    EXPECT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightUvAnimation)[1], 0.75f);
    shader->m_projection = 1;
    shader->m_stageProjection = kMarked;
    rig.Draw(shader);
    EXPECT_FALSE(MatrixEquals(shader->m_v2csStore, kMarked)) << "the inverse view times the stage's matrix";
}

TEST(LightPassShader, WordTwoNeverSelectsAnotherSet) {
    ShaderRig rig;
    CLightPassShader* shader = MakeLightPass(rig);
    ASSERT_NE(shader, nullptr);
    // The records differ in word 2 alone, 0 against 9, and still match.
    std::uint32_t a[5] = {1, 1, 0, 1, 1}, b[5] = {1, 1, 9, 1, 1};
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    EXPECT_TRUE(shader->MatchesParameterSet(pa, pb));
    for (const std::uint32_t w : {0u, 1u, 3u, 4u}) {
        b[w] = 7;
        EXPECT_FALSE(shader->MatchesParameterSet(pa, pb)) << w;
        // Put back before the next word is tried, so each mismatch comes from one word alone.
        b[w] = a[w];
    }
}

TEST(LightPassShader, TheStageTextureIsNoneButTheSetIsHeldForAnIndexPastIt) {
    ShaderRig rig;
    CLightPassShader* shader = MakeLightPass(rig);
    ASSERT_NE(shader, nullptr);
    CDX11TexContext set;
    // The set lives on the stack with a count of one held by the test, so the shader's reference
    // makes it two and unbinding brings it back to one without ending it.
    set.m_refCount = 1;
    S_TEXTURE_BINDING one{};
    S_TEXTURE_BINDING* slots[1] = {&one};
    set.m_slots = slots;
    set.m_count = 1;
    BindLightPassStageTexture(shader, &set, 1);
    EXPECT_EQ(shader->m_textures.objects[7], &set);
    EXPECT_EQ(shader->m_textures.handles[7], nullptr);
    BindLightPassStageTexture(shader, &set, 0);
    EXPECT_EQ(shader->m_textures.handles[7], &one);
    // Binding the same set a second time must not add a second reference.
    EXPECT_EQ(set.m_refCount, 2u);
    BindLightPassStageTexture(shader, nullptr, 0);
    EXPECT_EQ(shader->m_textures.objects[7], nullptr);
    EXPECT_EQ(set.m_refCount, 1u);
    // The slot array is a local of this test, so the set lets go of it before its own destructor
    // runs.
    set.m_slots = nullptr;
    set.m_count = 0;
}

// A volume pass given its light's cube binds it as resource 131 with the light's terms
// and the shadow switch on; the next pass, given none, draws unshadowed and lets it go.
TEST(LightPassShader, TheLightsCubeIsBoundWithItsTermsAndNoneTurnsTheShadowOff) {
    ShaderRig rig;
    CLightPassShader* shader = MakeLightPass(rig);
    ASSERT_NE(shader, nullptr);
    CDX11CubeTexture* cube = rig.gfx->CreateCubeRenderTexture(16, 1, 2, 0, 0);
    ASSERT_NE(cube, nullptr);
    SetLightPassCubeShadow(shader, &cube->m_binding, cube, Vector4{-10, -20, -30, 0.5f});
    rig.Draw(shader);
    EXPECT_EQ(shader->m_textures.handles[3], &cube->m_binding);
    EXPECT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightCubeShadow)[0], 1.0f);
    EXPECT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightCubeLit),
              (shadertest::Float4{-10, -20, -30, 0.5f}));
    SetLightPassCubeShadow(shader, nullptr, nullptr, Vector4{});
    rig.Draw(shader);
    EXPECT_EQ(shader->m_textures.handles[3], nullptr);
    EXPECT_EQ(shader->m_textures.objects[3], nullptr) << "the cube let go";
    EXPECT_EQ(shadertest::AccessoryShader::Get(shader->m_constantSet, kLightCubeShadow)[0], 0.0f);
    // The test's own reference goes last, once the draw without a cube has emptied slot 3.
    ReleaseRefLocked(cube);
}

} // namespace
