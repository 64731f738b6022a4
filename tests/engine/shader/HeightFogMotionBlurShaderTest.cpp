// The height-fog pass (view constants from the camera only while read, layer and fade
// terms, its textures at samplers 128 and 129) and the motion-blur pass (the blend state
// given back exactly, its one texture, the sample count's clamp).
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/HeightFogShader.h"
#include "engine/shader/MotionBlurShader.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// Makes the fog shader with two sampled textures, code 128 at slot 4 and code 129 at slot 6, and a
// zeroed parameter block. Eight words cover the words tested below; a smaller count serves to test
// the end of the block.
CHeightFogShader* MakeFog(ShaderRig& rig, std::uint32_t words = 8) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{128, 0, 4, 0, "sDepth"}, {129, 0, 6, 1, "sSecond"}});
    shadertest::SetParameterWords(lib, std::vector<std::uint32_t>(words, 0));
    return static_cast<CHeightFogShader*>(rig.Make<CHeightFogShader>(fixtures::WriteShaderLibrary(lib), &CHeightFogShader::ConstantTable()));
}

// Marks constants 0 to 7 as used. Draw works out the view constants only for used ones, so without
// this the checks on them would see the start values.
void UseAll(CShader* s) { s->m_constantSet->m_usedMask = 0xFF; }

TEST(HeightFogShader, ViewConstantsComeFromTheCameraWhileRead) {
    ShaderRig rig;
    CHeightFogShader* fog = MakeFog(rig);
    ASSERT_NE(fog, nullptr);
    // The fog shader reads the state manager's default camera here, so changing this reference is
    // enough to change what the next draw sees.
    S_CAMERA& camera = fog->m_stateManager->m_defaultCamera;
    camera.nearDistance = 1;
    camera.farDistance = 100;
    camera.fieldOfView = 1.5707964f; // tan(45 degrees) = 1
    camera.aspect = 2;
    camera.projection = Matrix44{};
    // Only the terms that turn a view depth into a projected one are set, with values that keep
    // the result easy to follow by hand.
    camera.projection.m[2][2] = 2, camera.projection.m[3][2] = 3, camera.projection.m[2][3] = -1;
    camera.view = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}};
    CShaderConstantSet* set = fog->m_constantSet;

    // Not read: untouched.
    set->m_usedMask = 0;
    // A start of 10 would give -1.7 if it were projected, so the 0 read below shows that the work
    // was skipped and not that it happened to give 0.
    fog->m_fogStart = 10;
    rig.Draw(fog);
    EXPECT_EQ(fog->m_viewToWorld.m[3][0], 0.0f) << "identity kept";
    EXPECT_EQ(AccessoryShader::Get(set, CHeightFogShader::kStart)[0], 0.0f);

    struct Case {
        float start, want;
    } const starts[] = {
        {0.5f, 0},    // before the near plane
        {100, 1},     // at the far plane
        {250, 1},     // beyond it
        {10, -1.7f},  // (-10 x 2 + 3) / (-10 x -1 + 0)
    };
    UseAll(fog);
    // The start distance is projected only between the planes. The camera looks along negative z,
    // so distance 10 enters the formula as -10 and gives -17 / 10.
    for (const Case& c : starts) {
        fog->m_fogStart = c.start;
        rig.Draw(fog);
        EXPECT_FLOAT_EQ(AccessoryShader::Get(set, CHeightFogShader::kStart)[0], c.want) << c.start;
    }
    // The first row holds what a depth needs to be turned back into a view position: far / (near -
    // far), then near x far / (far - near), then the tangent of half the field of view with the
    // aspect applied, 1 x 2, and the tangent itself.
    EXPECT_FLOAT_EQ(fog->m_projectionToView.m[0][0], 100.0f / (1 - 100));
    EXPECT_FLOAT_EQ(fog->m_projectionToView.m[0][1], 100.0f / 99);
    EXPECT_FLOAT_EQ(fog->m_projectionToView.m[0][2], 2.0f);
    EXPECT_FLOAT_EQ(fog->m_projectionToView.m[0][3], 1.0f);
    EXPECT_FLOAT_EQ(fog->m_viewToWorld.m[3][0], -5.0f) << "view inverted";
    EXPECT_FLOAT_EQ(fog->m_viewToWorld.m[3][2], -7.0f);
    // Reversed depth swaps the planes in the same two formulas: with near 100 and far 1 they give
    // 1 / 99 and 100 / -99.
    camera.flags |= S_CAMERA::kReversedDepth;
    rig.Draw(fog);
    EXPECT_FLOAT_EQ(fog->m_projectionToView.m[0][0], 1.0f / 99) << "near and far swapped";
    EXPECT_FLOAT_EQ(fog->m_projectionToView.m[0][1], -100.0f / 99);
}

TEST(HeightFogShader, RangesLayersAndTextures) {
    ShaderRig rig;
    CHeightFogShader* fog = MakeFog(rig);
    ASSERT_NE(fog, nullptr);
    fog->SetFogRange(true, 10, 30);
    EXPECT_FLOAT_EQ(fog->m_fadeIn[0], 0.05f);
    EXPECT_FLOAT_EQ(fog->m_fadeIn[1], -0.5f);
    EXPECT_TRUE(fog->IsFogFadeEnabled());
    // An empty range stores scale 1 and offset 0 here, whereas the height fog accessory stores 0
    // and 1 for an empty span. The two must not be treated as interchangeable.
    fog->SetFogRange(true, 30, 30);
    EXPECT_EQ(fog->m_fadeIn[0], 1.0f);
    EXPECT_EQ(fog->m_fadeIn[1], 0.0f);
    EXPECT_EQ(fog->m_fogStart, 30.0f);
    // Turning the fade off also returns the start distance to 0, and the given 5 is not kept.
    fog->SetFogRange(false, 5, 9);
    EXPECT_EQ(fog->m_fogStart, 0.0f);
    EXPECT_FALSE(fog->IsFogFadeEnabled());

    fog->SetFogLayer(2, true, 0, 20, Vector4{1, 0.5f, 0.25f, 1});
    EXPECT_FLOAT_EQ(fog->m_layerRanges[2][0], 0.05f);
    EXPECT_FLOAT_EQ(fog->m_layerRanges[2][1], 0.0f);
    // The range 7 to 8 would give a scale of 1. The 0.05 left from the call before shows that only
    // the colour is touched when a layer is disabled.
    fog->SetFogLayer(2, false, 7, 8, Vector4{1, 1, 1, 1});
    EXPECT_FLOAT_EQ(fog->m_layerRanges[2][0], 0.05f) << "a disabled layer keeps its range";
    EXPECT_EQ(fog->m_layerColors[2].x, 0.0f) << "and loses its colour";
    fog->SetFogLayer(1, true, 4, 4, Vector4{1, 1, 1, 1});
    EXPECT_EQ(fog->m_layerRanges[1][0], 1.0f) << "an empty layer as an empty range";
    EXPECT_EQ(fog->m_layerRanges[1][1], 0.0f);
    fog->SetFogLayer(4, true, 0, 1, Vector4{1, 1, 1, 1});
    // The largest unsigned value is -1 when read as signed, so a signed test against the layer
    // count would let it through.
    fog->SetFogLayer(0xFFFFFFFFu, true, 0, 1, Vector4{1, 1, 1, 1});
    EXPECT_EQ(ParameterBlockWord(fog, fog->m_desiredParameters, 4), 0u) << "layers past 3 are ignored";

    CDX11Texture* depth = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    CDX11Texture* second = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_TRUE(depth && second);
    // Distinct marker words, so each texture can be recognised among the recorded binding commands
    // below.
    depth->m_binding.m_samplerWord = 0xD0;
    second->m_binding.m_samplerWord = 0x5E;
    // The depth texture is the second argument, yet it belongs to the lower sampler code: the
    // markers must turn up with depth at slot 4 and the other at slot 6.
    fog->SetFogTextures(second, depth);
    // One reference belongs to this test from the creation and one to the shader.
    EXPECT_EQ(depth->m_refCount, 2u);
    EXPECT_EQ(ParameterBlockWord(fog, fog->m_desiredParameters, 6), 1u);
    // Starts at -1 because 0 is a valid slot; a texture that was not bound then fails the checks.
    std::vector<int> at(2, -1);
    for (const auto& c : shadertest::OfOp(rig.Draw(fog), kGfxSetTexture)) {
        if (c.Operand64(1) == 0xD0) at[0] = static_cast<int>(c.High() >> 8);
        if (c.Operand64(1) == 0x5E) at[1] = static_cast<int>(c.High() >> 8);
    }
    EXPECT_EQ(at[0], 4);
    EXPECT_EQ(at[1], 6);
    // Gives back the test's own references from creation; the shader's references are separate.
    ReleaseRefLocked(depth);
    ReleaseRefLocked(second);
}

TEST(HeightFogShader, ParameterWordsPastTheBlockAreNotCompared) {
    ShaderRig rig;
    // Two words make a block of 8 bytes, while the arrays compared below are 32 bytes long. Byte
    // 12 lies outside the block and must not count; byte 4 belongs to word 1 and must.
    CHeightFogShader* fog = MakeFog(rig, 2);
    ASSERT_NE(fog, nullptr);
    std::uint8_t a[32] = {}, b[32] = {};
    b[12] = 1;
    EXPECT_TRUE(fog->MatchesParameterSet(a, b)) << "word 3 lies past an 8-byte block";
    b[4] = 1;
    EXPECT_FALSE(fog->MatchesParameterSet(a, b));
    // The setter has to check the block size too: its word lies outside these 8 bytes, so the flag
    // still reads as off.
    fog->SetFogFlag4(true);
    EXPECT_FALSE(fog->IsFogFlag4Set()) << "not written past the block";
}

// Makes the blur shader with a block of one word, the one that holds its sample count.
CMotionBlurShader* MakeBlur(ShaderRig& rig) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    shadertest::SetParameterWords(lib, {1});
    return static_cast<CMotionBlurShader*>(rig.Make<CMotionBlurShader>(fixtures::WriteShaderLibrary(lib), &CMotionBlurShader::ConstantTable()));
}

// The four cases combine blending on or off before the pass with a blend word that differs from
// the pass's own or already equals it. Restoring must work in each, including the case where only
// the enable differs.
TEST(MotionBlurShader, ThePassGivesTheBlendStateBackExactly) {
    struct Case {
        bool enabled;
        std::uint32_t word;
    } const cases[] = {{false, 0x00554400u}, {true, 0x00554400u}, {true, 0x551100u}, {false, 0x551100u}};
    for (const Case& c : cases) {
        ShaderRig rig;
        CMotionBlurShader* blur = MakeBlur(rig);
        ASSERT_NE(blur, nullptr);
        rig.gfx->m_states.SetBlendEnable(0, c.enabled);
        // The mask 0xFF sets the word for all eight targets, so the loop at the end has a known
        // value to compare for each one.
        rig.gfx->m_states.SetBlendFunc(0xFF, c.word);
        // A copy taken before Begin; the live state changes during the pass.
        const S_RENDER_STATE_MIRROR before = rig.gfx->m_states;
        ASSERT_TRUE(blur->Begin());
        EXPECT_EQ(blur->GetPassCount(), 1u);
        EXPECT_EQ(rig.gfx->m_states.blendEnable[0], 1);
        // The top bit is left out of this comparison. After End the full word must match again,
        // including that bit.
        EXPECT_EQ(rig.gfx->m_states.blendWord[0] & 0x7FFFFFFFu, 0x551100u);
        EXPECT_TRUE(blur->BeginPass(0));
        blur->Apply();
        blur->EndPass();
        blur->End();
        EXPECT_EQ(rig.gfx->m_states.blendEnable[0], before.blendEnable[0]) << c.enabled << std::hex << c.word;
        for (int t = 0; t < 8; ++t) EXPECT_EQ(rig.gfx->m_states.blendWord[t], before.blendWord[t]) << "target " << t;
    }
}

TEST(MotionBlurShader, ApplyBindsItsTextureAndCountsAreClamped) {
    ShaderRig rig;
    CMotionBlurShader* blur = MakeBlur(rig);
    ASSERT_NE(blur, nullptr);
    // Zero tells these matrices from an identity, whose first element would be 1.
    for (float v : blur->m_prevViewProjection.m[0]) EXPECT_EQ(v, 0.0f) << "the matrices start zero";
    CDX11Texture* motion = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(motion, nullptr);
    // All 32 low bits are set so that the bits cleared by the setter become visible. The setter
    // changes the texture's own binding, so other users of the same texture see the new word as
    // well.
    motion->m_binding.m_samplerWord = 0xFFFF'FFFFull;
    blur->SetMotionTexture(motion);
    EXPECT_EQ(motion->m_binding.m_samplerWord, 0xF811'FF00ull) << "first word's low byte 0, second AND F811 OR 11";
    EXPECT_EQ(motion->m_refCount, 2u);
    int at = -1;
    // The search uses the changed word, which is the one the draw has to record.
    for (const auto& c : shadertest::OfOp(rig.Draw(blur), kGfxSetTexture)) {
        if (c.Operand64(1) == 0xF811'FF00ull) at = static_cast<int>(c.High() >> 8);
    }
    EXPECT_EQ(at, 0);

    // The count is held between 1 and 8: 0 becomes 1, 9 becomes 8, and 4 passes unchanged.
    for (const auto& [n, want] : {std::pair{0u, 1u}, {9u, 8u}, {4u, 4u}}) {
        blur->SetSampleCount(n);
        EXPECT_EQ(ParameterBlockWord(blur, blur->m_desiredParameters, 0), want) << n;
    }
    // Different numbers in the three source matrices show a mix-up between the current and the
    // previous camera.
    S_CAMERA now, before;
    now.view.m[3][0] = 1;
    before.view.m[3][0] = 2;
    before.viewProjection.m[0][0] = 3;
    blur->m_constantSet->m_dirtyMask = 0;
    blur->SetCameraMatrices(now, before);
    EXPECT_EQ(blur->m_curView.m[3][0], 1.0f);
    EXPECT_EQ(blur->m_prevView.m[3][0], 2.0f);
    EXPECT_EQ(blur->m_prevViewProjection.m[0][0], 3.0f);
    // Binary 1110: the three matrices are constants 1 to 3, and constant 0 stays unmarked.
    EXPECT_EQ(blur->m_constantSet->m_dirtyMask, 0xEu);
    ReleaseRefLocked(motion);
}

} // namespace
