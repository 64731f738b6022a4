/*
 * Drives the default effect shader against a device that records its commands as words in memory.
 * The tests note the device's write position, make a call and decode the words recorded since, so
 * they see which commands were sent and also which were left out as redundant. The calls go in the
 * order Begin, SetPass, DrawItem and EndPass, and each relies on what the earlier ones left in the
 * shader and the device. For that reason the step tables are sequences: a step's expected commands
 * hold only after the steps before it.
 */
#include "engine/effect/DefaultEffectShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using namespace fzgl;
using gfxtest::DecodedCommand;
using gfxtest::OpsOf;

// A null-backend device, the shader's programs and two textures: the draw context's
// default and one an item's texture set holds in slot 0.
class DefaultEffectShader : public ::testing::Test {
protected:
    // The texture set has a single slot, which points at the item texture's binding, so any other
    // slot index has to fall back to the default texture.
    void SetUp() override {
        ASSERT_TRUE(shader.CreatePrograms(rig.gfx));
        defaultTexture = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
        itemTexture = rig.gfx->CreateShaderTexture(8, 8, 1, 0, 0);
        textures = rig.gfx->CreateTexContext(1);
        ASSERT_TRUE(defaultTexture && itemTexture && textures);
        textures->m_slots[0] = &itemTexture->m_binding;
        draw.context = rig.gfx;
        draw.defaultTexture = &defaultTexture->m_binding;
        // Each blend index gets a word of its own, so the word found in the device state tells
        // which index was used: 0x1002 means index 2.
        for (std::uint32_t i = 0; i < 8; ++i) draw.blendWords[i] = 0x1000u + i;
    }
    // The set goes before the textures because its slot points into one of them.
    void TearDown() override {
        shader.ReleasePrograms(rig.gfx);
        ReleaseRefLocked(textures);
        ReleaseRefLocked(itemTexture);
        ReleaseRefLocked(defaultTexture);
    }
    // from must be a value m_write had earlier; if nothing was recorded since, the two are equal
    // and the result is empty.
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, rig.gfx->m_write);
    }
    // By default the fog is linear, from distance 10 to 30, and no stencil mask is set. Tests that
    // expect a fog constant or colour count on these values.
    bool Begin(std::uint32_t stencilMask = 0, std::uint32_t fogMode = 1) {
        const S_EFFECT_FOG fog{{0.25f, 0.5f, 0.75f, 1.0f}, fogMode, 10.0f, 30.0f};
        return shader.Begin(draw, scene, fog, nullptr, nullptr, stencilMask);
    }
    // A direct draw of 6 vertices from vertex 0 with the given blend index, texture
    // index, stencil mode and alpha reference.
    EffectDrawItem Item(std::uint32_t blend, std::uint32_t texture, std::uint8_t alpha, std::uint32_t stencil = 0) {
        // The fields are packed into one word: Item(2, 5, 1) gives 0x600513, that is 6 vertices,
        // texture 5, stencil mode 0, blend 2 and 3 in the low three bits. The blend field has
        // three bits, enough for the eight blend words. The low bits come back in the recorded
        // draw command.
        return {(6u << 20) | (texture << 8) | (stencil << 6) | (blend << 3) | 3u, 0, textures, alpha, nullptr};
    }

    // This is declared before the shader and so destroyed after it.
    fixtures::NullGraphics rig{64ull << 20};
    CDX11DefaultEffectShader shader;
    CDX11Texture* defaultTexture = nullptr;
    CDX11Texture* itemTexture = nullptr;
    CDX11TexContext* textures = nullptr;
    EffectDrawContext draw{};
    // Not symmetric: rows and columns tell apart.
    const S_EFFECT_SCENE scene{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
};

TEST_F(DefaultEffectShader, ProgramsAndTheirConstantsAreFoundOnce) {
    ASSERT_NE(shader.m_vertexShader, nullptr);
    // "$Globals": bFog0 at byte 0, bFog1 at 4, vFog at 8 (two floats), mLC at 16.
    EXPECT_EQ(ConstantHandleOffset(shader.m_locFogEnable0), 0u);
    EXPECT_EQ(ConstantHandleOffset(shader.m_locFogEnable1), 4u);
    EXPECT_EQ(ConstantHandleOffset(shader.m_locFogParams), 8u);
    EXPECT_EQ(ConstantHandleOffset(shader.m_locTransform), 16u);
    // The handle as a whole must not be 0 although its byte offset is 0, so a test for a found
    // constant has to look at the handle and not at the offset.
    EXPECT_NE(shader.m_locFogColorA, 0u);
    EXPECT_EQ(shader.m_locFogColorA, shader.m_locFogColorB) << "both keep clFog at byte 0 of the same slot";
    CDX11HLVertexShader* vertex = shader.m_vertexShader;
    // A second call must report success and keep the programs it has; making new ones would change
    // the pointer.
    EXPECT_TRUE(shader.CreatePrograms(rig.gfx));
    EXPECT_EQ(shader.m_vertexShader, vertex) << "made programs stay";

    CDX11DefaultEffectShader empty;
    const std::uint32_t* from = rig.gfx->m_write;
    const S_EFFECT_FOG fog{{}, 0, 0, 0};
    // Without programs Begin fails before it records anything, so the device state stays as it
    // was.
    EXPECT_FALSE(empty.Begin(draw, scene, fog, nullptr, nullptr, 0));
    EXPECT_EQ(rig.gfx->m_write, from);
}

TEST_F(DefaultEffectShader, FogConstantsGiveTheFactorAtTheFogsStartAndEnd) {
    struct Case {
        std::uint32_t mode;
        float start, end;
        std::uint8_t enable0, enable1;
        float scale, offset;
    };
    // An exponential never reaches 0, so these modes are scaled to leave a factor of 0.05 at the
    // fog's end.
    const float l = -4.3219281f; // log2(0.05)
    // Linear fog from 10 to 30 has scale -1/20 = -0.05 and offset 30/20 = 1.5. Exponential fog
    // puts log2(0.05) times (d - 10)/20 in the exponent, which is 0 at the start and the full
    // logarithm at the end. Mode 3 does the same with squared distances: 30² - 10² = 800 divides
    // the scale, and 10²/800 = 1/8 gives the offset. The two enable flags tell the three forms
    // apart.
    const Case cases[] = {
        {0, 10, 30, 0, 0, 0.0f, 0.0f},
        {1, 10, 30, 0, 1, -0.05f, 1.5f},
        {2, 10, 30, 1, 0, l * 0.05f, -l * 0.5f},
        {7, 10, 30, 1, 0, l * 0.05f, -l * 0.5f}, // any other mode is exponential
        {3, 10, 30, 1, 1, l / 800.0f, -l / 8.0f},
        // An end not beyond the start: the largest finite values, never a division by 0.
        {1, 0, 0, 0, 1, -FLT_MAX, 0.0f},
        {3, 5, 5, 1, 1, -FLT_MAX, FLT_MAX * 25.0f},
    };
    for (const Case& c : cases) {
        const S_EFFECT_FOG fog{{}, c.mode, c.start, c.end};
        ASSERT_TRUE(shader.Begin(draw, scene, fog, nullptr, nullptr, 0));
        EXPECT_EQ(shader.m_fogEnable0, c.enable0) << c.mode;
        EXPECT_EQ(shader.m_fogEnable1, c.enable1) << c.mode;
        EXPECT_FLOAT_EQ(shader.m_fogScale, c.scale) << c.mode;
        EXPECT_FLOAT_EQ(shader.m_fogOffset, c.offset) << c.mode;
    }
    // The factors the programs make of them at distances 10, 20 and 30.
    const auto factor = [&](float d) {
        // This mirrors modes 1 and 2 only, since the distance is not squared as mode 3 needs. It
        // reads the shader's fields at each call and so follows the latest Begin.
        const float linear = shader.m_fogScale * d + shader.m_fogOffset;
        // The exponential needs only the upper limit: before the start the exponent is positive
        // and the power exceeds 1, but it cannot fall below 0. The linear form leaves the range on
        // both sides.
        return shader.m_fogEnable0 ? std::fmin(std::exp2(linear), 1.0f) : std::fmin(std::fmax(linear, 0.0f), 1.0f);
    };
    ASSERT_TRUE(Begin(0, 1));
    EXPECT_FLOAT_EQ(factor(10), 1.0f);
    // -0.05 * 20 + 1.5 is 0.5, halfway between start and end.
    EXPECT_FLOAT_EQ(factor(20), 0.5f);
    EXPECT_FLOAT_EQ(factor(30), 0.0f);
    // Past the end the line gives -0.5, which the clamp brings to 0.
    EXPECT_FLOAT_EQ(factor(40), 0.0f);
    ASSERT_TRUE(Begin(0, 2));
    EXPECT_FLOAT_EQ(factor(10), 1.0f);
    // The exponent is l * 1.5 - l * 0.5 = l, and two to that power is 0.05.
    EXPECT_FLOAT_EQ(factor(30), 0.05f);
}

TEST_F(DefaultEffectShader, BeginBindsOnceAndSendsTheViewAndFogEveryTime) {
    const std::uint32_t* from = rig.gfx->m_write;
    ASSERT_TRUE(Begin());
    auto first = Since(from);
    EXPECT_EQ(OpsOf(first), (std::vector<std::uint32_t>{kGfxSetAlphaFunc, kGfxSetVertexShader, kGfxSetVsConstants,
                                                        kGfxSetVsConstants, kGfxSetVsConstants, kGfxSetVsConstants,
                                                        kGfxSetPixelShader, kGfxSetPsConstants}));
    EXPECT_EQ(first[0].words[0], GfxWord(kGfxSetAlphaFunc, 6));
    EXPECT_EQ(GfxGetPointer<void>(&first[1].words[1]), shader.m_vertexShader);
    EXPECT_EQ(first[2].words[1], shader.m_locTransform);
    // One command word, one constant handle and the sixteen floats of the matrix.
    ASSERT_EQ(first[2].words.size(), 18u);
    // The matrix goes out in memory order; a transposed one would send 1, 5, 9 first.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(GfxBitsFloat(first[2].words[2 + i]), static_cast<float>(i + 1));
    // Linear fog sets only the second flag, so 0 is sent here and 1 next. The 0 must be sent as
    // well, or a flag left by an earlier mode would stay in force.
    EXPECT_EQ(first[3].words, (std::vector<std::uint32_t>{GfxWord(kGfxSetVsConstants, 1), shader.m_locFogEnable0, 0}));
    EXPECT_EQ(first[4].words, (std::vector<std::uint32_t>{GfxWord(kGfxSetVsConstants, 1), shader.m_locFogEnable1, 1}));
    EXPECT_EQ(first[5].words, (std::vector<std::uint32_t>{GfxWord(kGfxSetVsConstants, 2), shader.m_locFogParams,
                                                          GfxFloatBits(-0.05f), GfxFloatBits(1.5f)}));
    EXPECT_EQ(GfxGetPointer<void>(&first[6].words[1]), shader.m_pixelShaderA);
    // Only three of the colour's four floats are sent; the alpha of 1 does not appear.
    EXPECT_EQ(first[7].words, (std::vector<std::uint32_t>{GfxWord(kGfxSetPsConstants, 3), shader.m_locFogColorA,
                                                          GfxFloatBits(0.25f), GfxFloatBits(0.5f),
                                                          GfxFloatBits(0.75f)}));
    from = rig.gfx->m_write;
    ASSERT_TRUE(Begin());
    // The second Begin finds both programs bound and the alpha function set, so only constants are
    // sent. They go out although the values are the same, because Begin does not compare them.
    EXPECT_EQ(OpsOf(Since(from)), (std::vector<std::uint32_t>{kGfxSetVsConstants, kGfxSetVsConstants,
                                                              kGfxSetVsConstants, kGfxSetVsConstants,
                                                              kGfxSetPsConstants}));
}

TEST_F(DefaultEffectShader, PassesChooseTheProgramAndSendTheFogColourOnlyWhenItChanges) {
    struct Step {
        std::uint32_t pass;
        bool draws;
        std::vector<std::uint32_t> ops;
        const void* program; // bound after the pass
        bool blackFog;       // the colour sent, when one is
    };
    ASSERT_TRUE(Begin());
    // Begin has bound program A and sent the fog colour, so pass 0 needs nothing. Pass 6 changes
    // the program and keeps the colour, pass 7 goes back to A with black fog, pass 8 keeps black
    // under B, and pass 1 restores both A and the scene's colour. Pass 4 answers false and leaves
    // all bindings alone.
    const std::vector<Step> steps = {
        {0, true, {}, shader.m_pixelShaderA, false},
        {6, true, {kGfxSetPixelShader}, shader.m_pixelShaderB, false},
        {7, true, {kGfxSetPixelShader, kGfxSetPsConstants}, shader.m_pixelShaderA, true},
        {8, true, {kGfxSetPixelShader}, shader.m_pixelShaderB, true},
        {1, true, {kGfxSetPixelShader, kGfxSetPsConstants}, shader.m_pixelShaderA, false},
        {4, false, {}, shader.m_pixelShaderA, false},
    };
    for (const Step& s : steps) {
        const std::uint32_t* from = rig.gfx->m_write;
        EXPECT_EQ(shader.SetPass(draw, s.pass), s.draws) << s.pass;
        const auto recorded = Since(from);
        EXPECT_EQ(OpsOf(recorded), s.ops) << s.pass;
        EXPECT_EQ(rig.gfx->m_pixelShader, s.program) << s.pass;
        // The colour is the last command when it is sent, and word 2 is its first float after the
        // command and the handle: 0 for black, 0.25 for the scene's fog.
        if (!recorded.empty() && recorded.back().op == kGfxSetPsConstants) {
            EXPECT_EQ(GfxBitsFloat(recorded.back().words[2]), s.blackFog ? 0.0f : 0.25f) << s.pass;
        }
    }
    // Pass 4 draws nothing at all.
    const std::uint32_t* from = rig.gfx->m_write;
    // The shader has to remember that the pass was refused, since DrawItem is called here
    // regardless of what SetPass answered.
    shader.DrawItem(draw, Item(0, 0, 0));
    EXPECT_EQ(rig.gfx->m_write, from);

    // Another vertex program bound meanwhile: the view and fog go again, unbound.
    rig.gfx->m_vertexShader = nullptr;
    from = rig.gfx->m_write;
    shader.SetPass(draw, 0);
    EXPECT_EQ(OpsOf(Since(from)), (std::vector<std::uint32_t>{kGfxSetVsConstants, kGfxSetVsConstants,
                                                              kGfxSetVsConstants, kGfxSetVsConstants,
                                                              kGfxSetPsConstants}));
}

TEST_F(DefaultEffectShader, ItemsRecordOnlyTheTextureBlendAndAlphaThatChange) {
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(shader.SetPass(draw, 0));
    struct Step {
        EffectDrawItem item;
        std::vector<std::uint32_t> ops;
        const CDX11Texture* texture; // bound afterwards
    };
    // Each step changes one or two things against the one before. The first sends no alpha command
    // because reference 0 is already in force, the second repeats the first and only draws, the
    // fourth changes the blend alone, and the last goes back to the item's texture and switches
    // the alpha test off.
    const std::vector<Step> steps = {
        {Item(2, 0, 0), {kGfxSetTexture, kGfxSetBlendFunc, kGfxDraw}, itemTexture},
        {Item(2, 0, 0), {kGfxDraw}, itemTexture},
        // Slot 5 is beyond the set's one slot: the default texture.
        {Item(2, 5, 1), {kGfxSetTexture, kGfxSetAlphaFunc, kGfxSetAlphaTest, kGfxDraw}, defaultTexture},
        {Item(3, 5, 1), {kGfxSetBlendFunc, kGfxDraw}, defaultTexture},
        {Item(3, 0, 0), {kGfxSetTexture, kGfxSetAlphaFunc, kGfxSetAlphaTest, kGfxDraw}, itemTexture},
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const std::uint32_t* from = rig.gfx->m_write;
        shader.DrawItem(draw, steps[k].item);
        const auto recorded = Since(from);
        EXPECT_EQ(OpsOf(recorded), steps[k].ops) << k;
        // The device's own record is checked as well as the commands, so a wrongly omitted command
        // shows up as a stale view.
        EXPECT_EQ(rig.gfx->m_views[kGfxPixelStage][0], steps[k].texture->m_binding.ActiveView()) << k;
        // Start vertex 0 comes from the item's second field and the count 6 from the upper bits of
        // its packed word.
        EXPECT_EQ(recorded.back().words, (std::vector<std::uint32_t>{GfxWord(kGfxDraw, 3), 0, 6})) << k;
        EXPECT_EQ(rig.gfx->m_states.blendWord[0], 0x1000u + steps[k].item.BlendIndex()) << k;
        // A reference of 0 means no alpha test at all, not a test against 0.
        EXPECT_EQ(rig.gfx->m_states.alphaTest, steps[k].item.alphaReference > 0 ? 1 : 0) << k;
        EXPECT_EQ(rig.gfx->m_states.alphaRef, steps[k].item.alphaReference) << k;
    }
    // An item without texture set, drawn indirectly from an argument buffer at byte 64.
    const int argumentBuffer = 0;
    // The buffer pointer selects the indirect draw, and the second field then is a byte offset
    // instead of a first vertex. The packed word carries no vertex count, as the count comes from
    // the buffer.
    const EffectDrawItem indirect{(1u << 3) | 4u, 64, nullptr, 0, &argumentBuffer};
    const std::uint32_t* from = rig.gfx->m_write;
    shader.DrawItem(draw, indirect);
    const auto recorded = Since(from);
    // Taking back() of an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(rig.gfx->m_views[kGfxPixelStage][0], defaultTexture->m_binding.ActiveView());
    EXPECT_EQ(recorded.back().words[0], GfxWord(kGfxDrawInstancedIndirect, 4));
    EXPECT_EQ(recorded.back().words[1], 64u);
    EXPECT_EQ(GfxGetPointer<const void>(&recorded.back().words[2]), &argumentBuffer);
}

TEST_F(DefaultEffectShader, AStencilMaskDrawsThroughTheStencilAndTheEndResetsIt) {
    const std::uint32_t* from = rig.gfx->m_write;
    ASSERT_TRUE(Begin(0b0110u));
    // Mask 6 has bits 1 and 2 set; the lower one has the value 2.
    EXPECT_EQ(shader.m_stencilRef, 0b0010u) << "the lowest bit of the mask's run";
    ASSERT_TRUE(shader.SetPass(draw, 0));
    from = rig.gfx->m_write;
    shader.DrawItem(draw, Item(0, 0, 0, 1));
    auto recorded = Since(from);
    EXPECT_EQ(OpsOf(recorded), (std::vector<std::uint32_t>{kGfxSetTexture, kGfxSetBlendFunc, kGfxSetStencilTest,
                                                           kGfxSetStencilFunc, kGfxSetStencilOps, kGfxDraw}));
    // Not equal to reference 2 under read mask 6; replace on pass.
    EXPECT_EQ(recorded[3].words[1], 5u | (2u << 8) | (6u << 16));
    // Stencil mode 0 turns the test off again.
    from = rig.gfx->m_write;
    shader.DrawItem(draw, Item(0, 0, 0, 0));
    // Only the test is switched off; the stencil function and operations stay set in the device.
    EXPECT_EQ(OpsOf(Since(from)), (std::vector<std::uint32_t>{kGfxSetStencilTest, kGfxDraw}));
    // The test is turned on again so that EndPass has both the test and the operations to reset.
    shader.DrawItem(draw, Item(0, 0, 0, 1));
    from = rig.gfx->m_write;
    shader.EndPass(draw);
    recorded = Since(from);
    EXPECT_EQ(OpsOf(recorded), (std::vector<std::uint32_t>{kGfxSetStencilTest, kGfxSetStencilOps}));
    EXPECT_EQ(recorded[1].words[1], 0u);
    from = rig.gfx->m_write;
    shader.EndPass(draw);
    EXPECT_EQ(rig.gfx->m_write, from) << "nothing left to reset";

    // Without a mask the pass end leaves the stencil state alone.
    ASSERT_TRUE(Begin(0));
    ASSERT_TRUE(shader.SetPass(draw, 0));
    // The test is switched on behind the shader's back, and before the position is noted, so the
    // check below sees only what EndPass records.
    rig.gfx->m_states.SetStencilTest(true);
    from = rig.gfx->m_write;
    shader.EndPass(draw);
    EXPECT_EQ(rig.gfx->m_write, from);
    // The state was set by hand, so it is also put back by hand before TearDown.
    rig.gfx->m_states.SetStencilTest(false);
}

TEST_F(DefaultEffectShader, ReleaseUnbindsWhatTheContextStillHasBound) {
    ASSERT_TRUE(Begin());
    // Pass 6 binds program B, so the release has to recognise either pixel program as its own and
    // not just A, which Begin binds.
    ASSERT_TRUE(shader.SetPass(draw, 6));
    const std::uint32_t* from = rig.gfx->m_write;
    shader.ReleasePrograms(rig.gfx);
    const auto recorded = Since(from);
    EXPECT_EQ(OpsOf(recorded), (std::vector<std::uint32_t>{kGfxSetVertexShader, kGfxSetPixelShader}));
    for (const DecodedCommand& c : recorded) EXPECT_EQ(GfxGetPointer<void>(&c.words[1]), nullptr);
    EXPECT_EQ(rig.gfx->m_vertexShader, nullptr);
    EXPECT_EQ(rig.gfx->m_pixelShader, nullptr);
    // The pointers must be cleared, since CreatePrograms keeps programs that are already there and
    // would otherwise not make them again below.
    EXPECT_EQ(shader.m_vertexShader, nullptr);
    EXPECT_EQ(shader.m_pixelShaderB, nullptr);
    // Made again, then released with no context: nothing recorded.
    ASSERT_TRUE(shader.CreatePrograms(rig.gfx));
    from = rig.gfx->m_write;
    // TearDown releases once more after this, so releasing a shader that has no programs must be
    // allowed.
    shader.ReleasePrograms(nullptr);
    EXPECT_EQ(rig.gfx->m_write, from);
}

} // namespace
