// The deferred indirect pass shader: its inputs set and cleared, the depth blend term only
// for an 8-byte record, the inputs bound at their registers, and its record comparison.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/render/DeferredIndirectPassShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;

// Each sampler is given as its id, a zero, its register twice and its name, so ids 128, 129 and 17
// land at registers 1, 2 and 4. The number of words sets the record's size, which decides whether
// the depth blend is written; an empty list leaves the library's record untouched.
CDeferredIndirectPassShader* MakeIndirect(ShaderRig& rig, std::vector<std::uint32_t> words) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{128, 0, 1, 1, "sDepth"}, fixtures::ShaderSampler{129, 0, 2, 2, "sGBuf0"},
             fixtures::ShaderSampler{17, 0, 4, 4, "sVolume"}});
    if (!words.empty()) shadertest::SetParameterWords(lib, words);
    return static_cast<CDeferredIndirectPassShader*>(rig.Make<CDeferredIndirectPassShader>(
        fixtures::WriteShaderLibrary(lib), CDeferredIndirectPassShader::ConstantTable()));
}

TEST(DeferredIndirectPassShader, ThreeInputsClearTheOtherThree) {
    ShaderRig rig;
    CDeferredIndirectPassShader* shader = MakeIndirect(rig, {0, 0});
    ASSERT_NE(shader, nullptr);
    CDX11Texture* textures[6] = {};
    for (CDX11Texture*& t : textures) {
        t = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
        ASSERT_NE(t, nullptr);
    }
    // Each texture starts with the test's one reference, and being set as an input adds a second.
    SetIndirectPassInputs(shader, textures, 6);
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(textures[i]->m_refCount, 2u) << i;
    // A shorter list also releases the slots beyond it, so inputs 3 to 5 fall back to one
    // reference and a null handle.
    SetIndirectPassInputs(shader, textures, 3);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(textures[i]->m_refCount, i < 3 ? 2u : 1u) << i;
        EXPECT_EQ(shader->m_inputHandles[i], i < 3 ? &textures[i]->m_binding : nullptr) << i;
    }
    // Bound at their registers when drawn; the volume (id 17) too.
    S_TEXTURE_BINDING volume{};
    shader->SetResource(17, &volume, nullptr);
    // The pending textures are looked at between Apply and End, while the shader is still active.
    ASSERT_TRUE(shader->Begin());
    shader->Apply();
    EXPECT_EQ(shader->m_pendingTextures[1], &textures[0]->m_binding);
    EXPECT_EQ(shader->m_pendingTextures[2], &textures[1]->m_binding);
    EXPECT_EQ(shader->m_pendingTextures[4], &volume);
    shader->End();
    // A count of zero clears all six inputs, leaving the test's reference as the last one before
    // each texture is released.
    SetIndirectPassInputs(shader, nullptr, 0);
    // The volume binding is a local, so the shader must not keep its address.
    shader->SetResource(17, nullptr, nullptr);
    for (CDX11Texture* t : textures) {
        EXPECT_EQ(t->m_refCount, 1u);
        ReleaseRefLocked(t);
    }
}

TEST(DeferredIndirectPassShader, TheDepthBlendIsWrittenOnlyForAnEightByteRecord) {
    struct Case {
        float a, b, blend;
        float x, y;
    };
    ShaderRig rig;
    CDeferredIndirectPassShader* shader = MakeIndirect(rig, {0, 0});
    ASSERT_NE(shader, nullptr);
    const float tiny = 1.1920929e-5f;
    // At blend 0 the pair is 2 / (b - a) and a / (b - a): 2 and 10 give 2 / 8 = 0.25 for both. At
    // blend 1 it is 0 and -1. Blends of 2 and -1 give the results of 1 and 0, and an empty range
    // such as 5 to 5 is divided by tiny instead of zero.
    for (const Case& c : {Case{0, 10, 1.0f, 0, -1}, Case{0, 10, 0.0f, 0.2f, 0}, Case{5, 5, 0.0f, 2 / tiny, 5 / tiny},
                          Case{0, 10, 2.0f, 0, -1}, Case{2, 10, -1.0f, 0.25f, 0.25f}}) {
        SetIndirectPassDepthRange(shader, 3, c.a, c.b, c.blend);
        const shadertest::Float4 v = shadertest::AccessoryShader::Get(shader->m_constantSet, kIndirectAmdLerp);
        EXPECT_FLOAT_EQ(v[0], c.x) << c.a << " " << c.b << " " << c.blend;
        EXPECT_FLOAT_EQ(v[1], c.y) << c.a << " " << c.b << " " << c.blend;
    }
    // The second argument ends up in word 1 of the desired record.
    EXPECT_EQ(ParameterBlockWord(shader, shader->m_desiredParameters, 1), 3u);

    // Three words make a 12-byte record, for which the same call must leave both the constant and
    // the record alone.
    CDeferredIndirectPassShader* other = MakeIndirect(rig, {0, 0, 0});
    ASSERT_NE(other, nullptr);
    SetIndirectPassDepthRange(other, 3, 0, 10, 1.0f);
    // The second component is the telling one: a write at blend 1 would have made it -1, while the
    // first would be 0 either way.
    EXPECT_EQ(shadertest::AccessoryShader::Get(other->m_constantSet, kIndirectAmdLerp)[1], 0.0f) << "a 12-byte record";
    EXPECT_EQ(ParameterBlockWord(other, other->m_desiredParameters, 1), 0u);
}

TEST(DeferredIndirectPassShader, RecordsCompareTheirFirstEightBytes) {
    ShaderRig rig;
    CDeferredIndirectPassShader* shader = MakeIndirect(rig, {0, 0, 0});
    ASSERT_NE(shader, nullptr);
    // The shader's own record is 12 bytes long, yet a difference at byte 8 must not count.
    std::uint32_t a[3] = {1, 2, 3}, b[3] = {1, 2, 4};
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    EXPECT_TRUE(shader->MatchesParameterSet(pa, pb)) << "word 2 is past the eight bytes";
    // Word 1 starts at byte 4, inside the compared range.
    b[1] = 5;
    EXPECT_FALSE(shader->MatchesParameterSet(pa, pb));
}

} // namespace
