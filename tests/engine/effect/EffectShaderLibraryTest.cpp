// The engine effect shader made from its generated library on a null-backend device:
// what its passes record, when it copies the scene, and which passes it finds free of
// constants.
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/effect/EffectTestDevice.h"
#include "tools/shaderlib/EffectLibraries.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fzgl;

class EffectShaderLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        const shaderlib::BuildResult built =
            shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription("EffectShader"), shaderlib::EffectShaderPrograms());
        if (!built.ok) GTEST_SKIP() << "no effect programs in this build: " << built.message;
        shader = CreateEffectShaderFromMemory(built.file.data(), built.file.size());
        ASSERT_NE(shader, nullptr);
        white = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
        ASSERT_NE(white, nullptr);
        draw.context = rig.gfx;
        draw.defaultTexture = &white->m_binding;
        for (std::uint32_t i = 0; i < 8; ++i) draw.blendWords[i] = 0x1000u + i, draw.blendWords1[i] = 0x2000u + i;
    }
    void TearDown() override {
        // What was recorded replays while the programs it names still stand.
        for (std::uint32_t slot = 0; slot < 5 && white; ++slot) rig.gfx->BindTextureCached(kGfxPixelStage, slot, nullptr);
        rig.gfx->SubmitFrame(nullptr);
        if (shader) shader->Release();
        if (white) ReleaseRefLocked(white);
    }
    bool Begin(std::uint32_t option = 0) {
        const S_EFFECT_FOG fog{{0, 0, 0, 1}, 0, 0.0f, 1.0f};
        return shader->Begin(draw, scene, fog, nullptr, nullptr, option);
    }
    std::vector<gfxtest::DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, rig.gfx->m_write);
    }
    std::uint32_t Count(const std::uint32_t* from, std::uint32_t op) const {
        std::uint32_t n = 0;
        for (const auto& c : Since(from)) n += c.op == op;
        return n;
    }

    effecttest::SEffectTestDevice rig;
    CFZGLEffectShader* shader = nullptr;
    CDX11Texture* white = nullptr;
    EffectDrawContext draw{};
    const S_EFFECT_SCENE scene{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

TEST_F(EffectShaderLibrary, SceneCopiesFollowTheCopyMode) {
    CDX11Texture* copy = rig.gfx->CreateRenderTexture(64, 64, 1, 0, 0, 0);
    ASSERT_NE(copy, nullptr);
    struct Case {
        std::uint32_t mode;
        std::uint32_t afterTwoPasses, afterRenew;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 2, 3}};
    for (const Case& k : cases) {
        shader->SetSceneTexture(copy, k.mode, nullptr, false);
        ASSERT_TRUE(Begin());
        // Pass 29 samples the scene copy, pass 0 does not.
        for (std::uint32_t pass : {29u, 0u, 29u}) {
            ASSERT_TRUE(shader->BeginPass(draw, pass)) << pass;
            shader->EndPass(draw);
        }
        EXPECT_EQ(shader->m_sceneCopies, k.afterTwoPasses) << "mode " << k.mode;
        shader->RenewSceneCopy();
        ASSERT_TRUE(shader->BeginPass(draw, 29));
        shader->EndPass(draw);
        EXPECT_EQ(shader->m_sceneCopies, k.afterRenew) << "mode " << k.mode;
        shader->End(draw);
        // Mode 1 copies once per begin: a new begin copies again.
        ASSERT_TRUE(Begin());
        EXPECT_EQ(shader->m_sceneCopies, 0u);
        shader->End(draw);
    }
    // The copy leaves its slot, and that is replayed, before it goes.
    shader->SetSceneTexture(nullptr, 0, nullptr, false);
    for (std::uint32_t slot = 0; slot < 5; ++slot) rig.gfx->BindTextureCached(kGfxPixelStage, slot, nullptr);
    rig.gfx->SubmitFrame(nullptr);
    ReleaseRefLocked(copy);
}

TEST_F(EffectShaderLibrary, StencilPassesRunTheReferencesOfTheOption) {
    ASSERT_TRUE(Begin(6));
    EXPECT_EQ(shader->m_stencilRef, 2u);
    ASSERT_TRUE(shader->BeginPass(draw, 0));
    std::vector<std::uint32_t> references;
    const EffectDrawItem item{(6u << 20) | (1u << 6) | 3u, 0, nullptr, 0, nullptr};
    for (int i = 0; i < 4; ++i) {
        shader->DrawItem(draw, item);
        references.push_back(rig.gfx->m_states.stencilRef);
    }
    EXPECT_EQ(references, (std::vector<std::uint32_t>{2, 4, 6, 2}));
    const std::uint32_t* from = rig.gfx->m_write;
    shader->EndPass(draw);
    EXPECT_EQ(Count(from, kGfxSetStencilTest), 1u) << "the pass end turns the stencil off";
    EXPECT_FALSE(rig.gfx->m_states.stencilTest);
    shader->End(draw);
}

TEST_F(EffectShaderLibrary, PassesTakeTheirBlendWordFromTheirRow) {
    ASSERT_TRUE(Begin());
    struct Case {
        std::uint32_t pass, word, blend;
    } cases[] = {
        {0, (6u << 20) | (3u << 3) | 3u, 0x1003u},  // row 0 by bits 3-5
        {12, (6u << 20) | (5u << 3) | 3u, 0x2005u}, // row 1 by bits 3-5
        {65, (6u << 20) | (1u << 3) | 2u, 0x2002u}, // row 1 by bits 0-2
        {29, (6u << 20) | (1u << 3) | 3u, 0x554400u}, // the copy passes' fixed word
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(shader->BeginPass(draw, k.pass)) << k.pass;
        shader->DrawItem(draw, EffectDrawItem{k.word, 0, nullptr, 0, nullptr});
        EXPECT_EQ(rig.gfx->m_states.blendWord[0] & 0x7FFFFFFFu, k.blend) << k.pass;
        shader->EndPass(draw);
    }
    // Pass 62 has no writer: its entries are not drawn.
    ASSERT_TRUE(shader->BeginPass(draw, 62));
    const std::uint32_t* from = rig.gfx->m_write;
    shader->DrawItem(draw, EffectDrawItem{(6u << 20) | 3u, 0, nullptr, 0, nullptr});
    EXPECT_EQ(Count(from, kGfxDraw), 0u);
    shader->EndPass(draw);
    EXPECT_FALSE(shader->BeginPass(draw, 98)) << "past the technique's passes";
    shader->End(draw);
}

TEST_F(EffectShaderLibrary, FreeMasksFollowThePrograms) {
    // The plain pixel program reads no constant; the soft one reads the depth decoding.
    EXPECT_TRUE(shader->m_masks.free[1].Has(0));
    EXPECT_FALSE(shader->m_masks.free[1].Has(17));
    // Every vertex program reads the view transform.
    EXPECT_FALSE(shader->m_masks.free[0].Has(0));
    shader->SetConstantUsageTracking(false);
    EXPECT_FALSE(shader->m_masks.free[1].Has(0)) << "tracking off: every pass uploads";
    shader->SetConstantUsageTracking(true);
    EXPECT_TRUE(shader->m_masks.free[1].Has(0));
}

// Without a light record the shader lights by the scene the state manager holds: its
// lists are the record's sections; without a scene every slot is a neutral filler.
TEST_F(EffectShaderLibrary, WithoutALightRecordTheScenesLightsAreTaken) {
    CShaderStateManager* state = shader->m_stateManager;
    ASSERT_NE(state, nullptr);
    S_SCENE_VIEW_BLOCK* before = state->GetSceneContext();
    const S_DIRECTIONAL_LIGHT sun{{0, -1, 0, 0}, {0.9f, 0.8f, 0.7f, 1}};
    const S_SPOT_LIGHT spot{{1, 2, 3, 1}, {0, -1, 0, 0}, {0.1f, 0.2f, 0.3f, 1}, {}, {1, 0, 0, 0}, {0.9f, 0.8f, 0, 0}};
    S_SCENE_VIEW_BLOCK view;
    view.m_lightCounts[kLightDirectional] = 1, view.m_lights[kLightDirectional] = &sun;
    view.m_lightCounts[kLightSpot] = 1, view.m_lights[kLightSpot] = &spot;
    state->SetSceneContext(&view);
    ASSERT_TRUE(Begin());
    EXPECT_EQ(shader->m_state & CFZGLEffectShaderBase::kNoLightState, 0u);
    const Vector4* colours = shader->m_lightStaging + shader->m_lightParts[2].firstVector;
    // Constant 5: A's two slots (the sun, a filler), B's two fillers, C's spot, D's filler.
    EXPECT_FLOAT_EQ(colours[0].x, 0.9f);
    EXPECT_FLOAT_EQ(colours[1].x, 0.0f);
    EXPECT_FLOAT_EQ(colours[4].z, 0.3f);
    const Vector4* positions = shader->m_lightStaging + shader->m_lightParts[1].firstVector;
    EXPECT_FLOAT_EQ(positions[2].y, 2.0f) << "the spot's position after B's two default positions";
    shader->End(draw);
    state->SetSceneContext(nullptr);
    ASSERT_TRUE(Begin());
    EXPECT_NE(shader->m_state & CFZGLEffectShaderBase::kNoLightState, 0u);
    EXPECT_FLOAT_EQ((shader->m_lightStaging + shader->m_lightParts[2].firstVector)[0].x, 0.0f);
    shader->End(draw);
    state->SetSceneContext(before);
}

} // namespace
