// Hair and light saber: the hair's defaults written over near values, its switch word;
// the saber's pulse from its own clock and its cull override recorded only on a change.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/HairSaberShaders.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// Builds a shader of class T from a library without accessory records. A non-empty word list
// becomes its parameter block; with the default empty list the library is left as it comes, so a
// test that reads or switches parameter words has to pass some.
template <class T>
T* MakeOwn(ShaderRig& rig, std::vector<std::uint32_t> words = {}) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    if (!words.empty()) shadertest::SetParameterWords(lib, words);
    return static_cast<T*>(rig.Make<T>(fixtures::WriteShaderLibrary(lib), &T::ConstantTable()));
}

TEST(HairShader, SetupWritesTheShiftJustAboveItsRoundValues) {
    ShaderRig rig;
    // The single zero word gives the block room for word 0, which the switch check at the end of
    // this test needs.
    auto* hair = MakeOwn<CHairShader>(rig, {0});
    ASSERT_NE(hair, nullptr);
    // Both defaults sit a few float steps or less above the round value: 0.7f is about 0.69999999
    // and the next float is 0.70000005. The comparisons must therefore be exact; a tolerance would
    // accept either value.
    const shadertest::Float4 shift = AccessoryShader::Get(hair->m_constantSet, CHairShader::kSpShif);
    EXPECT_EQ(shift[0], 0.100000024f);
    EXPECT_NE(shift[0], 0.1f);
    EXPECT_EQ(shift[1], 0.70000005f);
    EXPECT_NE(shift[1], 0.7f);
    shadertest::ExpectNear4(AccessoryShader::Get(hair->m_constantSet, CHairShader::kClSp2), {1, 1, 1, 5}, 0, "clSp2");
    // A stored (0.1, 0.7) is not the default: a second Setup overwrites it.
    const float round[2] = {0.1f, 0.7f};
    SetShaderParamFloat2(hair->m_constantSet, CHairShader::kSpShif, round);
    // With the mask cleared, a set bit afterwards can only come from the second Setup.
    hair->m_constantSet->m_dirtyMask = 0;
    ASSERT_TRUE(hair->Setup());
    EXPECT_TRUE(hair->m_constantSet->m_dirtyMask & (1ull << CHairShader::kSpShif));
    EXPECT_EQ(AccessoryShader::Get(hair->m_constantSet, CHairShader::kSpShif)[0], 0.100000024f);

    hair->SetHairSwitch(true);
    EXPECT_EQ(ParameterBlockWord(hair, hair->m_desiredParameters, 0), 1u);
    // The block still holds 0 while the desired word is now 1, so the two sets must differ.
    EXPECT_FALSE(hair->MatchesParameterSet(hair->m_parameterBlock, hair->m_desiredParameters));
}

// Writes the two pulse parameters and the pulse switch straight into the constant set, bypassing
// any setter of the shader.
void SetSaber(CLightSaberShader* s, float x, float y, std::int32_t pulse) {
    const float params[2] = {x, y};
    SetShaderParamFloat2(s->m_constantSet, CLightSaberShader::kParams, params);
    SetShaderParamInt(s->m_constantSet, CLightSaberShader::kPulse, pulse);
}

TEST(LightSaberShader, TheAmplitudePulsesWithItsOwnClock) {
    ShaderRig rig;
    auto* saber = MakeOwn<CLightSaberShader>(rig);
    ASSERT_NE(saber, nullptr);
    EXPECT_TRUE(saber->IsCullOverrideOn());
    EXPECT_EQ(saber->m_cullMode, 2u);
    SetSaber(saber, 0.5f, 0.5f, 2);
    struct Case {
        float seconds;
        std::uint32_t hours;
        float amplitude;
    };
    // 0.5 sin(frac(t) x 2 pi) + 0.5: 1 at 0.25 s, 0.5 at 0 and at a whole hour.
    for (const Case& c : {Case{0.25f, 0, 1.0f}, Case{0, 0, 0.5f}, Case{0, 3, 0.5f}, Case{0.75f, 0, 0.0f}}) {
        // The clock lives in the shader's own members, so the test sets it directly before each
        // draw. At 0.75 s the sine is -1 and the result 0.5 x -1 + 0.5 = 0; three whole hours add
        // only whole turns.
        saber->m_seconds = c.seconds;
        saber->m_hours = c.hours;
        rig.Draw(saber);
        EXPECT_NEAR(AccessoryShader::Get(saber->m_constantSet, CLightSaberShader::kAmplitude)[0], c.amplitude, 1e-3f)
            << c.seconds << " s, " << c.hours << " h";
    }
}

TEST(LightSaberShader, TheCullOverrideIsRecordedOnlyOnAChange) {
    for (const std::uint32_t before : {0u, 2u}) {
        SCOPED_TRACE(before);
        ShaderRig rig;
        auto* saber = MakeOwn<CLightSaberShader>(rig);
        ASSERT_NE(saber, nullptr);
        CDX11SynergisticGraphicsContext* gfx = rig.gfx;
        // The starting mode is set before the write position is taken, so whatever this call
        // records is not counted.
        gfx->m_states.SetCullMode(before);
        const std::uint32_t* start = gfx->m_write;
        ASSERT_TRUE(saber->Begin());
        EXPECT_EQ(gfx->m_states.cullMode, 2u) << "drawn in its own mode";
        saber->End();
        EXPECT_EQ(gfx->m_states.cullMode, before) << "the context's mode given back";
        // From mode 0, Begin records the change to 2 and End the change back, two commands. From
        // mode 2 neither call changes anything.
        EXPECT_EQ(shadertest::OfOp(rig.Since(start), kGfxSetCullMode).size(), before != 2u ? 2u : 0u);
    }
}

} // namespace
