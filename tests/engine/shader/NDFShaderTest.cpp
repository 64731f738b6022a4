// The NDF material: its defaults, and the count and word 1 following the material's
// code-129 and code-130 textures, only where there are parameter sets to choose from.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/NDFShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

fixtures::Bytes Words2(std::uint8_t a, std::uint8_t b) { return fixtures::Bytes{a, 0, 0, 0, b, 0, 0, 0}; }

// Words (0 or 3 NDFs) x (word 1 off or on), or one set only.
CNDFShader* MakeNDF(ShaderRig& rig, bool severalSets) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{129, 0, 1, 1, "sNDF"}, {130, 0, 2, 2, "sNDFMask"}});
    lib.parameterSetSize = 8;
    lib.parameterSets = {Words2(0, 0)};
    if (severalSets) {
        lib.parameterSets = {Words2(0, 0), Words2(3, 0), Words2(0, 1), Words2(3, 1)};
        for (int i = 0; i < 3; ++i) lib.passes.push_back(lib.passes[0]);
    }
    return static_cast<CNDFShader*>(rig.Make<CNDFShader>(fixtures::WriteShaderLibrary(lib), &CNDFShader::ConstantTable()));
}

// A material of `count` entries after one stage, entry i carrying code A codes[i - 1].
void SetMaterialCodes(CNDFShader* s, std::uint16_t count, std::initializer_list<std::uint16_t> codes) {
    std::memset(s->m_materialRecord, 0, sizeof s->m_materialRecord);
    const auto put = [s](std::uint32_t at, std::uint16_t v) {
        s->m_materialRecord[at] = static_cast<std::uint8_t>(v);
        s->m_materialRecord[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put(0, count);
    put(2, 1);
    std::uint32_t entry = 1;
    for (std::uint16_t code : codes) put(8 + 12 * entry++ + 4, code);
    s->m_flags |= kShaderFlagMapSamplers;
}

std::int32_t NDFNum(const CNDFShader* s) { return SlotInt(s->m_constantSet, CNDFShader::kNDFNum); }

void Draw(CNDFShader* s) {
    ASSERT_TRUE(s->Begin());
    s->Apply();
    s->End();
}

TEST(NDFShader, SetupWritesOneScaleEachAndNoCount) {
    ShaderRig rig;
    CNDFShader* s = MakeNDF(rig, false);
    ASSERT_NE(s, nullptr);
    for (const auto& scale : s->m_scales) {
        EXPECT_EQ(scale[0], 1.0f);
        EXPECT_EQ(scale[2], 1.0f);
    }
    EXPECT_EQ(NDFNum(s), 0);
}

TEST(NDFShader, TheCountAndWordOneFollowTheMaterial) {
    ShaderRig rig;
    CNDFShader* s = MakeNDF(rig, true);
    ASSERT_NE(s, nullptr);
    // With its distribution texture: the count kept, the set of three chosen.
    SetMaterialCodes(s, 2, {129});
    s->SetNDFCount(3);
    Draw(s);
    EXPECT_EQ(NDFNum(s), 3);
    EXPECT_EQ(ParameterBlockWord(s, s->m_parameterBlock, 0), 3u);
    EXPECT_EQ(ParameterBlockWord(s, s->m_parameterBlock, 1), 0u);
    // The next material has none: the count and word 0 back to 0.
    SetMaterialCodes(s, 2, {7});
    Draw(s);
    EXPECT_EQ(NDFNum(s), 0);
    EXPECT_EQ(ParameterBlockWord(s, s->m_parameterBlock, 0), 0u);
    // Both textures: word 1 on; the count stays what it was set to.
    SetMaterialCodes(s, 3, {129, 130});
    s->SetNDFCount(3);
    Draw(s);
    EXPECT_EQ(NDFNum(s), 3);
    EXPECT_EQ(ParameterBlockWord(s, s->m_parameterBlock, 1), 1u);
    // A material of one entry: the block's indices left from the last one are stale.
    SetMaterialCodes(s, 1, {});
    Draw(s);
    EXPECT_EQ(NDFNum(s), 0);
    EXPECT_EQ(ParameterBlockWord(s, s->m_parameterBlock, 1), 0u);
}

TEST(NDFShader, OneParameterSetLeavesTheCountAlone) {
    ShaderRig rig;
    CNDFShader* s = MakeNDF(rig, false);
    ASSERT_NE(s, nullptr);
    SetShaderParamInt(s->m_constantSet, CNDFShader::kNDFNum, 3);
    SetMaterialCodes(s, 2, {7});
    Draw(s);
    EXPECT_EQ(NDFNum(s), 3);
}

} // namespace
