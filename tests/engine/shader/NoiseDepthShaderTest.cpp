// The noise shader (permutation from the seed, octave steps, sampling ranges from the
// target size, the quad drawn with states restored, nothing without a target) and the
// depth-only shaders that follow the context's cut-out state.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/NoiseShader.h"
#include "engine/shader/WavingAnimationShader.h"
#include "engine/shader/WriteDepthShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// Runs the noise shader and two depth-only shaders on a rig that records graphics commands instead
// of showing a picture. Each shader is built from a library assembled in memory, and commands
// written after a Mark come back decoded through Since, to be counted by opcode. Noise is drawn in
// the order BeginNoise, GenerateNoiseLayers, EndNoise, with a render target pushed around it. The
// depth cases set the context's states first, then call Begin and GetPassCount and compare the
// desired parameter words; one goes on to Apply to see which set became active.
TEST(NoisePermutation, SeedOneGivesTheKnownTableAndOctaveSteps) {
    std::uint8_t p[256];
    BuildNoisePermutation(1, p);
    const std::uint8_t first[8] = {188, 89, 70, 27, 132, 230, 55, 215};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], first[i]) << i;
    // 256 entries that together hit all 256 values can hold no duplicate, so full coverage proves
    // a permutation without sorting. The index cannot leave the array because the entries are
    // bytes.
    bool seen[256] = {};
    for (std::uint8_t v : p) seen[v] = true;
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(seen[i]) << "a permutation: " << i;
    // The step is 1 / 2^(octaves - 1): one octave gives 1/1 and four give 1/8. Zero octaves is the
    // edge case, with a tiny negative step that flips the sign of any range computed from it, as
    // the third layer of the next test shows.
    EXPECT_EQ(NoiseOctaveStep(1), 1.0f);
    EXPECT_EQ(NoiseOctaveStep(4), 0.125f);
    EXPECT_EQ(NoiseOctaveStep(0), -1.0f / 2147483648.0f) << "the shift by 31 reads as a negative integer";
}

CNoiseShader* MakeNoise(ShaderRig& rig, std::uint32_t blockBytes = 20) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{128, 0, 3, 0, "sPerm"}});
    // The block is counted in 32-bit words, so blockBytes should be a multiple of 4: 20 gives
    // words 0 to 4, 12 only words 0 to 2.
    shadertest::SetParameterWords(lib, std::vector<std::uint32_t>(blockBytes / 4, 0));
    return static_cast<CNoiseShader*>(rig.Make<CNoiseShader>(fixtures::WriteShaderLibrary(lib), &CNoiseShader::ConstantTable()));
}

TEST(NoiseShader, DrawsOneQuadWithRangesFromTheTargetAndRestoresTheStates) {
    ShaderRig rig;
    AccessoryShader a{rig, MakeNoise(rig)};
    auto* noise = static_cast<CNoiseShader*>(a.shader);
    ASSERT_NE(noise, nullptr);
    ASSERT_NE(noise->m_permutationTexture, nullptr);
    // Setup leaves a texture and a built seed of 0, so the later value 1 can only come from a
    // rebuild during generation.
    EXPECT_EQ(noise->m_builtSeed, 0u);
    // The sides differ, 64 by 32, so a mix-up of width and height would show in the U and V
    // ranges.
    CDX11Texture* target = rig.gfx->CreateRenderTexture(64, 32, 1, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    // Culling, depth testing and blending start in states the quad has to change, while depth
    // write starts off. Three states must therefore be put back, and the fourth should record
    // nothing.
    rig.gfx->m_states.SetCullMode(2);
    rig.gfx->m_states.SetDepthTest(true);
    rig.gfx->m_states.SetBlendEnable(0, true);
    rig.gfx->m_states.SetDepthWrite(false);

    // The first group holds octave counts, the third and fourth scale U and V, and the last is the
    // offset. For layer 1 the step is 1/8, so U is 64 / 8 * 2 = 16.
    NoiseParameters params{{1, 4, 0, 2}, {0.5f, 0.4f, 0.3f, 0.2f}, {1, 2, 1, 1}, {1, 1, 0.5f, 1},
                           {1, 2, 3, 4},     {0.1f, 0.2f, 0.3f, 0.4f}};
    ASSERT_TRUE(noise->BeginNoise());
    // The mark is taken after BeginNoise and the words are decoded before EndNoise, so the counts
    // below cover the generation alone.
    const std::uint32_t* from = rig.Mark();
    noise->GenerateNoiseLayers(params);
    const auto words = rig.Since(from);
    noise->EndNoise();
    EXPECT_EQ(noise->m_currentPass, -1);
    EXPECT_EQ(noise->m_builtSeed, 1u) << "rebuilt for the requested seed";
    // k = 1, 1/8, -1/2^31, 1/2.
    shadertest::ExpectNear4(a.Own("vSamplingRangeU"), {64, 16, -64.0f / 2147483648.0f, 32}, 1e-6f, "U");
    // V starts from the height 32: layer 1 gives 32 / 8 * 1 = 4, and layer 2 gives 32 * 0.5 = 16
    // times its negative step.
    shadertest::ExpectNear4(a.Own("vSamplingRangeV"), {32, 4, -16.0f / 2147483648.0f, 16}, 1e-6f, "V");
    shadertest::ExpectNear4(a.Own("vSamplingOffset"), {0.1f, 0.2f, 0.3f, 0.4f}, 0, "offset");
    std::int32_t octaves[4];
    std::memcpy(octaves, noise->m_constantSet->Slot(CNoiseShader::kOctave)->value.bytes, sizeof octaves);
    EXPECT_EQ(octaves[1], 4);
    const auto draws = shadertest::OfOp(words, kGfxDraw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].High(), 4u) << "a strip";
    int texturedAt = -1;
    // The command's high part packs the stage in its low byte and the slot above it. If the
    // permutation was never bound, texturedAt keeps -1 and the check fails.
    for (const auto& c : shadertest::OfOp(words, kGfxSetTexture)) {
        if ((c.High() & 0xFF) == kGfxPixelStage && c.Operand64(1) == noise->m_permutationTexture->m_binding.m_samplerWord)
            texturedAt = static_cast<int>(c.High() >> 8);
    }
    EXPECT_EQ(texturedAt, 3) << "the permutation at sampler 128's slot";
    EXPECT_EQ(rig.gfx->m_states.cullMode, 2u);
    EXPECT_EQ(rig.gfx->m_states.depthTest, 1);
    EXPECT_EQ(rig.gfx->m_states.blendEnable[0], 1);
    EXPECT_EQ(shadertest::OfOp(words, kGfxSetCullMode).size(), 2u) << "switched off and back";
    EXPECT_EQ(shadertest::OfOp(words, kGfxSetDepthWrite).size(), 0u) << "depth write was off already";

    // The next generation with the same seed builds nothing and draws again.
    ASSERT_TRUE(noise->BeginNoise());
    from = rig.Mark();
    noise->GenerateNoiseLayers(params);
    EXPECT_EQ(shadertest::OfOp(rig.Since(from), kGfxDraw).size(), 1u);
    noise->EndNoise();
    // Popping the target before its reference is given up also sets the stage for the last part,
    // which needs no target bound.
    rig.gfx->PopRenderTargets(0);
    ReleaseRefLocked(target);

    // Without a target: no draw and no state touched.
    ASSERT_TRUE(noise->BeginNoise());
    from = rig.Mark();
    noise->GenerateNoiseLayers(params);
    const auto none = rig.Since(from);
    EXPECT_TRUE(shadertest::OfOp(none, kGfxDraw).empty());
    EXPECT_TRUE(shadertest::OfOp(none, kGfxSetCullMode).empty());
    noise->EndNoise();
}

TEST(NoiseShader, ParameterWordsPastAShortBlockReadZero) {
    ShaderRig rig;
    CNoiseShader* shortBlock = MakeNoise(rig, 12);
    ASSERT_NE(shortBlock, nullptr);
    // A 12-byte block ends after word 2, so words 3 and 4 have no storage. The setters must
    // tolerate that, and the getters must answer false and 0 instead of reading beyond the block.
    shortBlock->SetNoiseWord3(true);
    shortBlock->SetNoiseWord4(7);
    shortBlock->SetNoiseWord2(5);
    shortBlock->ResolveParameterSet();
    EXPECT_FALSE(shortBlock->IsNoiseWord3Set());
    EXPECT_EQ(shortBlock->GetNoiseWord4(), 0u);
    CNoiseShader* full = MakeNoise(rig, 20);
    ASSERT_NE(full, nullptr);
    std::uint8_t a[20] = {}, b[20] = {};
    // Byte 16 is the lowest byte of word 4 (4 * 4), so the two blocks differ in that word alone.
    b[16] = 1;
    EXPECT_FALSE(full->MatchesParameterSet(a, b)) << "word 4 compared in a 20-byte block";
    EXPECT_TRUE(shortBlock->MatchesParameterSet(a, b)) << "word 4 not compared in a 12-byte block";
}

TEST(WriteDepthShader, TheCutoutFollowsBlendingOrAlphaTestAtEachPassCount) {
    struct Case {
        bool blend, alphaTest;
        std::uint32_t cutout;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 1}};
    for (const Case& c : cases) {
        // A new rig for each case keeps blend, alpha-test and parameter state from carrying over
        // into the next one.
        ShaderRig rig;
        fixtures::ShaderLibrary lib = AccessoryShader::Library({});
        lib.parameterSetSize = 4;
        lib.parameterSets = {fixtures::Bytes{0, 0, 0, 0}, fixtures::Bytes{1, 0, 0, 0}};
        // The library's single pass is doubled so that there is one pass for each of the two
        // parameter sets.
        lib.passes.push_back(lib.passes[0]);
        auto* s = static_cast<CWriteDepthShader*>(rig.Make<CWriteDepthShader>(fixtures::WriteShaderLibrary(lib), &WriteDepthConstantTable()));
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(AccessoryShader::Get(s->m_constantSet, 0)[0], 0.9f);
        EXPECT_TRUE(s->m_flags & kShaderFlagShadowMap);
        rig.gfx->m_states.SetBlendEnable(0, c.blend);
        rig.gfx->m_states.SetAlphaTest(c.alphaTest);
        ASSERT_TRUE(s->Begin());
        s->GetPassCount();
        // The desired word is what the shader asks for; the active block takes it over by the end
        // of Apply, hence the second check further down.
        EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 0), c.cutout) << c.blend << c.alphaTest;
        s->Apply();
        EXPECT_EQ(ParameterBlockWord(s, s->m_parameterBlock, 0), c.cutout) << "the cut-out set is the active one";
        s->End();
    }
}

TEST(WriteDepthShader, TheWavingDepthFormKeepsItsCutoutInWordTwo) {
    ShaderRig rig;
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    lib.parameterSetSize = 12;
    // The two sets are the words (2, 1, 0) and (2, 1, 1), differing only in the cut-out word, so
    // choosing one cannot disturb the waving words.
    lib.parameterSets = {fixtures::Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, fixtures::Bytes{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    lib.passes.push_back(lib.passes[0]);
    auto* s = static_cast<CWavingAnimationDepthShader*>(
        rig.Make<CWavingAnimationDepthShader>(fixtures::WriteShaderLibrary(lib), &WavingDepthConstantTable()));
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(AccessoryShader::Get(s->m_constantSet, 8)[0], 0.9f);
    ASSERT_NE(s->m_waveSet, nullptr) << "made by the waving setup";
    rig.gfx->m_states.SetAlphaTest(true);
    ASSERT_TRUE(s->Begin());
    s->GetPassCount();
    EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 2), 1u);
    EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 0), 2u) << "the waving mode stays";
    s->End();
    // Word 1 is 1 in one block and 7 in the other. Both are nonzero, so they match, whereas word 2
    // going from 0 to 1 at byte 8 must break the match.
    std::uint8_t a[12] = {2, 0, 0, 0, 1}, b[12] = {2, 0, 0, 0, 7};
    EXPECT_TRUE(s->MatchesParameterSet(a, b)) << "the switch compared as true or false";
    b[8] = 1;
    EXPECT_FALSE(s->MatchesParameterSet(a, b));
}

} // namespace
