// Horizon-based ambient occlusion: which passes run, each pass's target and inputs, the
// tap forms, the resolution and per-level constants with the level count kept to 1-8,
// the compute dispatch, the projection constants and the noise bytes.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AmbientOcclusionShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace fzgl;
using fixtures::ShaderSampler;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

using Ao = CHorizonBasedAmbientOcclusionShader;

// Seven program passes (one per kind), resource ids 56 and 59 at pixel slots 1 and 2,
// and one parameter block of `words`.
Ao* MakeAo(ShaderRig& rig, std::vector<std::uint32_t> words) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library(
        {}, {ShaderSampler{56, 0, 1, 1, "sDepth"}, ShaderSampler{59, 0, 2, 2, "sOcc"}});
    lib.passCount = 7;
    lib.passes.assign(7, lib.passes.front());
    shadertest::SetParameterWords(lib, words);
    // Make is told to build an Ao, which is what makes the downcast valid. A failed build stays
    // null through the cast, and the callers assert on it.
    return static_cast<Ao*>(rig.Make<Ao>(fixtures::WriteShaderLibrary(lib), Ao::ConstantTable()));
}

// GetPassCount has to run before PassKind, because it also resolves the parameter set that the
// pass list depends on. Reading kinds first could show the list from before the latest switch.
std::vector<std::uint32_t> Kinds(Ao* s) {
    std::vector<std::uint32_t> kinds;
    const std::uint32_t n = s->GetPassCount();
    for (std::uint32_t i = 0; i < n; ++i) kinds.push_back(s->PassKind(i));
    return kinds;
}

// One shader is switched step by step, so each expectation depends on the calls before it. Kinds 3
// and 4 are the pixel blur, 5 and 6 take their place for the compute blur, and kind 1 is the
// optional pass in front.
TEST(AmbientOcclusionShader, PassKindsFollowTheSwitches) {
    ShaderRig rig;
    Ao* s = MakeAo(rig, std::vector<std::uint32_t>(14, 0));
    ASSERT_NE(s, nullptr);
    CDX11Texture* output = rig.gfx->CreateRenderTexture(8, 8, 1, 0, 0, 1);
    ASSERT_NE(output, nullptr);
    // The switch alone does not select the compute blur. It also needs an output texture, which is
    // set only after the first expectation.
    s->SetComputeBlur(1);
    EXPECT_EQ(Kinds(s), (std::vector<std::uint32_t>{1, 2, 3, 4})) << "no compute output: pixel blur";
    s->SetComputeOutput(output);
    EXPECT_EQ(Kinds(s), (std::vector<std::uint32_t>{1, 2, 5, 6}));
    s->UsePrePassA(1);
    s->GetPassCount(); // resolves the set the word selects (there is one)
    s->SetPrePassB(0);
    // The compute output is still set at this point, yet kinds 3 and 4 come back: both the switch
    // and the output are needed for 5 and 6.
    s->SetComputeBlur(0);
    EXPECT_EQ(Kinds(s), (std::vector<std::uint32_t>{2, 3, 4})) << "word 0 of the only set stays 0";
    // The test's own reference goes last, after the final pass list that depends on the texture.
    ReleaseRefLocked(output);
}

// Requests are rounded up to a form the blur supports and stop at 33. With word 5 at 0 the form is
// 2k + 1, so 12 becomes 13 and 0 becomes 1. With word 5 at 1 it is 4k + 1, so 14 becomes 17 and 2
// becomes 5.
TEST(AmbientOcclusionShader, TapForms) {
    struct Case {
        std::uint32_t word5, taps, want;
    } const cases[] = {{0, 13, 13}, {0, 12, 13}, {0, 40, 33}, {0, 0, 1}, {1, 13, 13}, {1, 14, 17}, {1, 40, 33}, {1, 2, 5}};
    for (const Case& c : cases) {
        ShaderRig rig;
        std::vector<std::uint32_t> words(14, 0);
        words[5] = c.word5;
        Ao* s = MakeAo(rig, words);
        ASSERT_NE(s, nullptr);
        s->SetBlurTaps(c.taps, 0);
        EXPECT_EQ(s->m_blurTaps, c.want) << c.word5 << " " << c.taps;
        // Word 4 starts at byte 4 x 4 = 16 of the parameter bytes. The rounded count must be
        // stored there as well as in the field, not the count that was asked for.
        std::uint32_t word4 = 0;
        std::memcpy(&word4, s->m_desiredParameters + 16, 4);
        EXPECT_EQ(word4, c.want);
    }
}

// Word 10 holds the mask and word 12 the level count. A block of ten words ends before both, so it
// has to behave as mask 0 with a single level.
TEST(AmbientOcclusionShader, OcclusionPassConstantsAndTheLevelClamp) {
    struct Case {
        std::vector<std::uint32_t> words;
        std::uint32_t levelsFilled;
    } const cases[] = {
        {std::vector<std::uint32_t>(10, 0), 1},                                         // 40-byte block: mask 0
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 0}, 3},                                 // radius per level, 3 levels
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 50, 0}, 8},                                // 50 levels kept to 8
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}, 1},                                 // 0 levels raised to 1
    };
    for (const Case& c : cases) {
        ShaderRig rig;
        Ao* s = MakeAo(rig, c.words);
        ASSERT_NE(s, nullptr);
        AccessoryShader a{rig};
        a.shader = s;
        CDX11Texture* target = rig.gfx->CreateRenderTexture(1920, 1080, 1, 0, 0, 1);
        ASSERT_NE(target, nullptr);
        s->SetOcclusionTargetAfterB(target);
        S_CAMERA camera;
        // A field of view of 90 degrees gives a half angle of 45, whose tangent is 1, which keeps
        // the expected radius values easy to work out by hand.
        camera.fieldOfView = 1.5707964f;
        camera.aspect = 1.0f;
        s->SetProjection(camera, S_VIEWPORT{1920, 1080, 0, 0, 0.0f, 1.0f});
        s->SetRadius(2.0f);
        ASSERT_TRUE(s->Begin());
        // Four passes means kinds 1, 2, 3, 4, so index 1 below is the occlusion pass. Were kind 1
        // off, the same index would be a blur pass.
        ASSERT_EQ(s->GetPassCount(), 4u);
        ASSERT_TRUE(s->BeginPass(1)) << "kind 2";
        EXPECT_EQ(s->GetPassKind(), 2);
        s->Apply();
        // Exact comparison works because the expected reciprocals are the same single-precision
        // divisions of the target's size.
        EXPECT_EQ(a.Own("vResolutionParam"), (Float4{1920, 1080, 1.0f / 1920, 1.0f / 1080}));
        // r = 2, "vViewParam".z = -tan(45 degrees) = -1: (4, -0.25, 2 x 0.5 x 1920, 1080 x 0.1).
        EXPECT_FLOAT_EQ(s->m_radiusParams[0].z, 1920.0f);
        EXPECT_FLOAT_EQ(s->m_radiusParams[0].w, 108.0f);
        // The first component is the squared radius, 4 for r = 2 at level 0, so a zero there marks
        // a level left unfilled. Eight entries are looked at even when fewer are expected, which
        // also catches levels written past the count.
        for (std::uint32_t i = 0; i < 8; ++i)
            EXPECT_EQ(s->m_radiusParams[i].x != 0.0f, i < c.levelsFilled) << "level " << i;
        s->ResetPass();
        s->EndPass();
        s->End();
        ReleaseRefLocked(target);
    }
}

TEST(AmbientOcclusionShader, BlurWeightsAndComputeDispatch) {
    ShaderRig rig;
    Ao* s = MakeAo(rig, std::vector<std::uint32_t>(14, 0));
    ASSERT_NE(s, nullptr);
    AccessoryShader a{rig};
    a.shader = s;
    CDX11Texture* occlusion = rig.gfx->CreateRenderTexture(960, 540, 1, 0, 0, 1);
    CDX11Texture* blur = rig.gfx->CreateRenderTexture(960, 540, 1, 0, 0, 1);
    ASSERT_TRUE(occlusion && blur);
    s->SetOcclusionTargetAfterB(occlusion);
    s->SetBlurTarget(blur);
    // Thirteen taps are one centre and six on each side, hence k = 6 below. The second component
    // is 1 / (2 x 3.5 x 3.5).
    s->SetBlurTaps(13, 0);
    ASSERT_TRUE(s->Begin());
    ASSERT_EQ(s->GetPassCount(), 4u);
    ASSERT_TRUE(s->BeginPass(2)) << "kind 3";
    // The mark is taken after BeginPass, so the commands searched below are the ones Apply
    // records.
    const std::uint32_t* from = rig.Mark();
    s->Apply();
    // k = 6, s = 3.5: 1 / 24.5.
    EXPECT_EQ(a.Own("vBlurParam")[0], 6.0f);
    EXPECT_FLOAT_EQ(a.Own("vBlurParam")[1], 1.0f / 24.5f);
    EXPECT_EQ(a.Own("vBlurParam")[2], 10.0f);
    bool occlusionBound = false;
    // A match needs pixel slot 2 in the command's high part and a non-zero texture operand.
    // Results are combined with OR because other slots are set in the same stretch, and clearing
    // slot 2 to null does not count.
    for (const auto& cmd : shadertest::OfOp(rig.Since(from), kGfxSetTexture))
        occlusionBound |= cmd.High() == ((2u << 8) | kGfxPixelStage) && cmd.Operand64(3) != 0;
    EXPECT_TRUE(occlusionBound) << "the occlusion result at resource 59's slot";
    std::uint32_t x = 0, y = 0, z = 0;
    EXPECT_FALSE(s->GetComputeDispatch(&x, &y, &z)) << "no compute program";
    s->ResetPass();
    s->EndPass();
    s->End();
    // 960 wide in groups of 320: 3.
    const std::uint32_t width = blur->m_binding.m_width, group = s->m_groupWidth;
    // Adding group - 1 rounds the division up, so a partly filled group still gets dispatched:
    // 1279 / 320 = 3 for a width of 960, while 961 would need 4.
    EXPECT_EQ((width + group - 1) / group, 3u);
    ReleaseRefLocked(occlusion);
    ReleaseRefLocked(blur);
}

// Each call steps the generator x = x * 69069 + 1 twice, taking blue from the first step and green
// from the second. The product is meant to wrap at 32 bits, and each byte comes from the upper 16
// bits of x.
TEST(AmbientOcclusionShader, NoiseBytesInFloatArithmetic) {
    // First value: x = 69070, (x >> 16) = 1, trunc(1 / 65535 x 255) = 0.
    std::uint32_t x = 1;
    std::uint8_t green = 0, blue = 0;
    Ao::NoiseTexel(&x, &green, &blue);
    EXPECT_EQ(blue, 0u);
    // x = 69070 x 69069 + 1 = 4770595831 mod 2^32 = 475628535; >> 16 = 7257;
    // 7257 / 65535 x 255 = 28.24: 28 (integer division first would give 0).
    EXPECT_EQ(green, 28u);
    // The generator's state is handed back through x, so the next texel continues the sequence
    // where this one stopped.
    EXPECT_EQ(x, 475628535u);
}

} // namespace
