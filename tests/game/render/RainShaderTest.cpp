// The rain pass shader: the pattern frame from the scene clock, the offsets' single wrap,
// the textures it holds and the ones it only passes on, how the depth surface is bound in
// its own format or another, and the camera and ramp terms it writes.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureBinding.h"
#include "game/render/RainShader.h"
#include "source/system/FrameStep.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;
using shadertest::OfOp;
using shadertest::ShaderRig;

// Gives sampler ids 128 to 131 the texture slots 1 to 4, so a test that sets id 128 looks for it
// in m_pendingTextures[1], and id 130 in [3]. Changing a slot here means changing those indices
// too. The tests assert that the result is not null before they use it.
CRainShader* MakeRain(ShaderRig& rig) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{128, 0, 1, 1, "g_tDepth"}, fixtures::ShaderSampler{129, 0, 2, 2, "g_tGBuf1"},
             fixtures::ShaderSampler{130, 0, 3, 3, "g_tExtra"}, fixtures::ShaderSampler{131, 0, 4, 4, "g_tRain"}});
    return static_cast<CRainShader*>(rig.Make<CRainShader>(fixtures::WriteShaderLibrary(lib), CRainShader::ConstantTable()));
}

TEST(RainShader, ThePatternFrameFollowsTheClockAtThirtyFrames) {
    struct Case {
        float seconds, cycles, length;
        std::uint32_t count, frame;
    };
    // The expected frame is (cycles * length + seconds) * 30, cut to a whole number, modulo the
    // count. 0.034 s gives 1.02, so frame 1; 0.134 s gives 4.02, so 4 % 4 = 0; two cycles of 10 s
    // plus 0.5 s give 20.5 * 30 = 615, so frame 3. A count of 0 and a NaN time must both give
    // frame 0.
    for (const Case& c : {Case{0.0f, 0, 0, 4, 0}, Case{0.034f, 0, 0, 4, 1}, Case{0.1f, 0, 0, 4, 3},
                          Case{0.134f, 0, 0, 4, 0}, Case{0.5f, 2, 10.0f, 4, (615u % 4)}, Case{0.1f, 0, 0, 0, 0},
                          Case{NAN, 0, 0, 4, 0}}) {
        EXPECT_EQ(RainPatternFrame(c.seconds, c.cycles, c.length, c.count), c.frame) << c.seconds << " " << c.cycles;
    }
    // Step 3 at speed 0.04: 0.12 a frame; 5000.08 wraps to 0.08, once.
    EXPECT_NEAR(StepRainOffset(4999.96f, 3 * 0.04f), 0.08f, 1e-3f);
    EXPECT_NEAR(StepRainOffset(100.0f, 3 * 0.04f), 100.12f, 1e-4f);
    // 4000 + 6000 is 10000, and taking 5000 off once leaves 5000; a full modulo would give 0 here.
    EXPECT_NEAR(StepRainOffset(4000.0f, 6000.0f), 5000.0f, 1e-3f) << "one wrap only";
}

TEST(RainShader, HoldsDepthBufferAndPatternButOnlyPassesOnId130) {
    ShaderRig rig;
    CRainShader* rain = MakeRain(rig);
    ASSERT_NE(rain, nullptr);
    shadertest::CountedOwner a, b;
    // The 1 is the test's own reference, so a count of 2 means the shader took one, and 1 after
    // the reset means it gave that one back.
    a.m_refCount = b.m_refCount = 1;
    S_TEXTURE_BINDING depth{}, extra{};
    rain->SetResource(128, &depth, &a);
    rain->SetResource(130, &extra, &b);
    EXPECT_EQ(a.m_refCount, 2u);
    EXPECT_EQ(b.m_refCount, 1u) << "id 130 takes no reference";
    // The held objects are indexed by id - 128 and the pending textures by sampler slot, so id 130
    // is entry 2 here and entry 3 below.
    EXPECT_EQ(rain->m_textures.objects[2], nullptr);
    EXPECT_EQ(rain->m_pendingTextures[3], &extra);
    rain->ResetRainShader();
    EXPECT_EQ(a.m_refCount, 1u);
    EXPECT_EQ(b.m_refCount, 1u);
    EXPECT_EQ(rain->m_alternativeFormat, 0u);
}

TEST(RainShader, TheDepthSurfaceIsBoundInItsOwnFormatThroughItsSlotElseDirectly) {
    for (const std::uint32_t format : {kRainOwnFormat, 0u}) {
        SCOPED_TRACE(format);
        ShaderRig rig;
        CRainShader* rain = MakeRain(rig);
        ASSERT_NE(rain, nullptr);
        S_TEXTURE_BINDING depth{};
        rain->SetResource(128, &depth, nullptr);
        rain->m_alternativeFormat = format;
        // Marked before Begin, so the search below covers commands recorded by Begin as well as by
        // Apply.
        const std::uint32_t* mark = rig.Mark();
        ASSERT_TRUE(rain->Begin());
        rain->Apply();
        if (format == kRainOwnFormat) {
            EXPECT_EQ(rain->m_pendingTextures[1], &depth);
        } else {
            EXPECT_EQ(rain->m_pendingTextures[1], kNoPendingTexture) << "bound here, not by the base";
            EXPECT_FALSE(OfOp(rig.Since(mark), kGfxSetTexture).empty());
        }
        rain->End();
        // The binding is a local of this pass and is destroyed before the rig, so the shader has
        // to drop its pointer first.
        rain->SetResource(128, nullptr, nullptr);
    }
}

TEST(RainShader, ApplyWritesTheCameraTermsTheScrollAndTheRamp) {
    ShaderRig rig;
    CRainShader* rain = MakeRain(rig);
    ASSERT_NE(rain, nullptr);
    // The frame step is global state. At 3 the scroll moves 3 * 0.04 = 0.12, which takes 4999.96
    // past 5000 and round to 0.08.
    SetFrameStep(3);
    rain->m_scrollOffset[0] = 4999.96f;
    rig.Draw(rain);
    CShaderConstantSet* set = rain->m_constantSet;
    const shadertest::Float4 param = shadertest::AccessoryShader::Get(set, kRainParam);
    EXPECT_NEAR(param[0], 0.08f, 1e-3f);
    EXPECT_NEAR(param[1], 0.12f, 1e-5f);
    EXPECT_FLOAT_EQ(param[2], 1.0f / 3000.0f);
    EXPECT_FLOAT_EQ(param[3], 2.0f);
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, kRainW2H), (shadertest::Float4{10, 10, 32000, 32000}));
    // The expected terms are worked out from the camera the shader itself uses, so they hold
    // whatever view the rig sets up. The third is negative because near is less than far.
    const S_CAMERA& camera = CurrentViewCamera(rain);
    const float t = std::tan(camera.fieldOfView * 0.5f);
    const shadertest::Float4 info = shadertest::AccessoryShader::Get(set, kRainViewInfo);
    EXPECT_FLOAT_EQ(info[0], t * camera.aspect);
    EXPECT_FLOAT_EQ(info[1], t);
    EXPECT_FLOAT_EQ(info[2], camera.farDistance / (camera.nearDistance - camera.farDistance));
    // An empty ramp fades nothing rather than dividing by zero.
    rain->m_rangeStart = rain->m_rangeEnd = 100.0f;
    rig.Draw(rain);
    const shadertest::Float4 flat = shadertest::AccessoryShader::Get(set, kRainParam);
    EXPECT_EQ(flat[2], 0.0f);
    EXPECT_EQ(flat[3], 0.0f);
    // Puts the step back to 1 so that later tests in the same process don't scroll three times as
    // fast.
    SetFrameStep(1);
}

} // namespace
