// Texture animation: the scroll and flip-book offsets a role's constants and the engine
// timer give, where they land in "txTrs01".."txTrs67", what is never written, and how
// the stage is found in the pass's sampler table.
#include "engine/shader/TexAnimationAccessory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// Marks components that must stay untouched. None of the expected offsets is 9, so a stray write
// to the other half of a constant shows up.
constexpr float kOld = 9.0f;

class TexAnimation : public ::testing::Test {
protected:
    // The creators are registered before any shader is made, because the libraries ask for these
    // accessories by name.
    void SetUp() override {
        RegisterTexAnimationCreators();
        RegisterGeneralTexAnimationCreator();
    }
    ShaderRig rig;
};

// One row of inputs and the expected constant. Scroll holds the speed in x, y and the phase in z,
// w; the flip-book holds columns, rows, frame length and start frame; the timer's time is x + y *
// z. An even stage uses the first two components of its target, an odd one the last two.
struct TransformCase {
    const char* what;
    Float4 scroll, flipBook, timer;
    std::int32_t stage;
    std::uint32_t target;
    Float4 want;
};

TEST_F(TexAnimation, OffsetsFromTheScrollFlipBookAndSplitTimer) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"TexAnimationColor0", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    const std::uint32_t first = a.Index("txC0");
    // WriteTexAnimationTransform is given only the scroll's index, so the flip-book constant has
    // to follow directly after it.
    ASSERT_EQ(a.Index("txCrC0"), first + 1);
    // The split timer gives 2 + 1 * 3600 = 3602, times 0.001 is 3.602, and only the fraction 0.602
    // is kept. In the flip-book row 3.2 / 0.5 = 6.4 selects frame 6: column 2 of 4 gives 0.5 and
    // row 1 of 2 gives 0.5. Starting at frame 3 makes it 9, which wraps over 8 cells to frame 1,
    // so 0.25 and 0.
    const TransformCase cases[] = {
        {"scroll", {0.25f, 0, 0, 0}, {}, {2, 0, 3600, 0}, 0, kTxTrs01, {0.5f, 0, kOld, kOld}},
        {"split timer", {0.001f, 0, 0, 0}, {}, {2, 1, 3600, 0}, 0, kTxTrs01, {0.602f, 0, kOld, kOld}},
        {"phase", {0, 0.5f, 0.25f, 0.125f}, {}, {1, 0, 3600, 0}, 0, kTxTrs01, {0.25f, 0.625f, kOld, kOld}},
        {"flip-book frame 6 of 8", {}, {4, 2, 0.5f, 0}, {3.2f, 0, 3600, 0}, 0, kTxTrs01, {0.5f, 0.5f, kOld, kOld}},
        {"start frame wraps", {}, {4, 2, 0.5f, 3}, {3.2f, 0, 3600, 0}, 0, kTxTrs01, {0.25f, 0, kOld, kOld}},
        {"no frame length: scroll only", {0.25f, 0, 0, 0}, {4, 2, 0, 0}, {2, 0, 3600, 0}, 0, kTxTrs01, {0.5f, 0, kOld, kOld}},
        {"negative speed stays negative", {-0.25f, 0, 0, 0}, {}, {2, 0, 3600, 0}, 0, kTxTrs01, {-0.5f, 0, kOld, kOld}},
        {"odd stage writes z, w", {0.25f, 0, 0, 0}, {}, {2, 0, 3600, 0}, 3, kTxTrs23, {kOld, kOld, 0.5f, 0}},
        {"even stage writes x, y", {0.25f, 0, 0, 0}, {}, {2, 0, 3600, 0}, 2, kTxTrs23, {0.5f, 0, kOld, kOld}},
        {"stage -1 is odd", {0.25f, 0, 0, 0}, {}, {2, 0, 3600, 0}, -1, kTxTrs01, {kOld, kOld, 0.5f, 0}},
        {"stage 7", {0, 0.25f, 0, 0}, {}, {2, 0, 3600, 0}, 7, kTxTrs67, {kOld, kOld, 0, 0.5f}},
        // Grids without a column or a cell would divide by zero: the step is skipped.
        {"half a column", {0.25f, 0, 0, 0}, {0.5f, 2, 1, 0}, {2, 0, 3600, 0}, 0, kTxTrs01, {0.5f, 0, kOld, kOld}},
        {"most negative frame over -1 cells", {}, {1, -1, 1, 0}, {-3e10f, 0, 3600, 0}, 0, kTxTrs01, {0, 0, kOld, kOld}},
        {"NaN frame length", {}, {4, 2, NAN, 0}, {2, 0, 3600, 0}, 0, kTxTrs01, {0, 0, kOld, kOld}},
    };
    for (const TransformCase& c : cases) {
        // All four constants are refilled for each case, so nothing written by the previous one
        // can satisfy the next. They are also marked as used, since a constant the programs don't
        // read is not written.
        for (std::uint32_t k = kTxTrs01; k <= kTxTrs67; ++k) {
            a.SetGlobal(k, {kOld, kOld, kOld, kOld});
            a.UseGlobal(k);
        }
        a.SetGlobal(kTimer, c.timer);
        a.SetOwn("txC0", c.scroll);
        a.SetOwn("txCrC0", c.flipBook);
        // Filling the inputs sets dirty bits too; clearing them here means the bit checked below
        // can only come from the call under test.
        a.CleanGlobals();
        EXPECT_TRUE(WriteTexAnimationTransform(a.shader, first, c.stage)) << c.what;
        shadertest::ExpectNear4(a.Global(c.target), c.want, 1e-6f, c.what);
        EXPECT_TRUE(a.Global()->IsDirty(c.target)) << c.what;
        // Unchanged inputs: no second write.
        a.CleanGlobals();
        WriteTexAnimationTransform(a.shader, first, c.stage);
        EXPECT_FALSE(a.Global()->IsDirty(c.target)) << c.what;
    }
}

TEST_F(TexAnimation, NothingIsWrittenForAnUnreadConstantOrAStageOutsideTheEight) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"TexAnimationColor1", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    a.SetGlobal(kTimer, {2, 0, 3600, 0});
    a.SetOwn("txC1", {0.25f, 0, 0, 0});
    a.SetGlobal(kTxTrs01, {kOld, kOld, kOld, kOld});
    // This constant is the one a write past the eight stages would hit. It is marked as used so
    // that being unread can't be what protects it.
    a.SetGlobal(kDithAlp, {kOld, kOld, kOld, kOld});
    a.UseGlobal(kTxTrs01, false);
    a.UseGlobal(kDithAlp);
    a.CleanGlobals();
    a.Find("TexAnimationColor1")->Apply(a.shader);
    EXPECT_EQ(a.Global(kTxTrs01), (Float4{kOld, kOld, kOld, kOld}));
    // Stage 8 would be entry 18, "vDithAlp".
    EXPECT_FALSE(WriteTexAnimationTransform(a.shader, a.Index("txC1"), 8));
    // Stage -1 is accepted in the cases above and lands in the first constant; -2 is the nearest
    // stage below it that is refused.
    EXPECT_FALSE(WriteTexAnimationTransform(a.shader, a.Index("txC1"), -2));
    EXPECT_EQ(a.Global(kDithAlp), (Float4{kOld, kOld, kOld, kOld}));
    // The whole mask is checked, so a write to a global that isn't compared by value would be
    // caught as well.
    EXPECT_EQ(a.Global()->m_dirtyMask, 0u);
    // Read: colour 1 always animates stage 1, the odd half of "txTrs01".
    a.UseGlobal(kTxTrs01);
    a.Find("TexAnimationColor1")->Apply(a.shader);
    EXPECT_EQ(a.Global(kTxTrs01), (Float4{kOld, kOld, 0.5f, 0}));
}

TEST_F(TexAnimation, ShaderMapKindsTakeTheStageOfTheirSamplerCode) {
    using fixtures::ShaderSampler;
    // The fourth number of a record is the stage an accessory takes, so {7, 3, 1, 4} stands for
    // stage 4, not 1.
    const std::vector<ShaderSampler> samplers = {
        {7, 3, 1, 4, "sNormalByB"},      // normal map by code B
        {3, 0, 2, 6, "sNormalLater"},    // a later match is not taken
        {0, 5, 3, 2, "sOccByB"},         // code B 5 is not the occlusion map's
        {11, 0, 4, 3, "sOcc"},
    };
    AccessoryShader a = shadertest::MakeAccessoryShader(
        rig, {{"TexAnimationNormalMap", 0, {}}, {"TexAnimationOcclusionMap", 0, {}}, {"TexAnimationEmissiveMap", 0, {}}},
        samplers);
    ASSERT_NE(a.shader, nullptr);
    // The first record matches through code B, 3, and wins over the second, whose code 3 would
    // have given stage 6. The occlusion map passes over the record with code B 5 and takes stage 3
    // from code 11.
    EXPECT_EQ(static_cast<CShaderTexAnimationAccTemplate<3>*>(a.Find("TexAnimationNormalMap"))->m_stage, 4);
    EXPECT_EQ(static_cast<CShaderTexAnimationAccTemplate<5>*>(a.Find("TexAnimationOcclusionMap"))->m_stage, 3);
    // No emissive record: the stage stays 0, so stage 0 animates.
    auto* emissive = static_cast<CShaderTexAnimationAccTemplate<19>*>(a.Find("TexAnimationEmissiveMap"));
    EXPECT_EQ(emissive->m_stage, 0);
    // Constants follow in record order, two each.
    EXPECT_EQ(a.Index("txNm") + 2, a.Index("txOc"));
    EXPECT_EQ(a.Index("txOc") + 2, a.Index("txEm"));
    EXPECT_EQ(a.Index("txCrEm"), a.Index("txEm") + 1);
}

TEST_F(TexAnimation, TheGeneralAccessoryMapsEveryRoleAndAnimatesThePresentOnes) {
    using fixtures::ShaderSampler;
    const std::vector<ShaderSampler> samplers = {
        {3, 0, 0, 5, "sNm"}, {128, 0, 1, 6, "sS0"}, {131, 0, 2, 7, "sS3"}, {19, 0, 3, 2, "sEm"},
        {40, 25, 4, 3, "sGl"}, {5, 0, 5, 1, "sOcc"}, {11, 0, 6, 4, "sOccLater"}, {40, 0, 7, 0, "sOther"},
    };
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"TexAnimationAll", 0, {}}}, samplers);
    ASSERT_NE(a.shader, nullptr);
    auto* all = static_cast<CGeneralTexAnimationAccessory*>(a.Find("TexAnimationAll"));
    ASSERT_NE(all, nullptr);
    const std::int32_t colours = a.shader->m_samplerCounts[0];
    // Colour roles take stages 0 to 3 as far as the shader's colour count reaches, and -1 beyond
    // it. The others come from the records: code 3 gives role 4 stage 5, codes 128 and 131 give
    // roles 5 and 8 stages 6 and 7, and roles 6 and 7 have no record, so they stay at -1.
    const std::int32_t want[kTexAnimationRoles] = {colours > 0 ? 0 : -1, colours > 1 ? 1 : -1, colours > 2 ? 2 : -1,
                                                   colours > 3 ? 3 : -1, 5, 6, -1, -1, 7, 2, 3, 4};
    for (std::uint32_t j = 0; j < kTexAnimationRoles; ++j) EXPECT_EQ(all->m_stage[j], want[j]) << "role " << j;
    // Twelve roles with two constants each make 24, which puts the last one 23 after the first.
    // Roles without a stage still have their constants.
    EXPECT_EQ(a.Index("txCrOc"), a.Index("txC0") + 23);
    // Role 4 (normal map, stage 5) scrolls the odd half of "txTrs45".
    a.SetGlobal(kTimer, {2, 0, 3600, 0});
    a.SetGlobal(kTxTrs45, {kOld, kOld, kOld, kOld});
    a.UseGlobal(kTxTrs45);
    a.SetOwn("txNm", {0.25f, 0, 0, 0});
    all->Apply(a.shader);
    EXPECT_EQ(a.Global(kTxTrs45), (Float4{0, 0, 0.5f, 0})) << "the glossiness map's stage 4 wrote x, y";
}

TEST_F(TexAnimation, InitializeClearsTheScrollAndOnlyColourKindsTheFlipBook) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"TexAnimationColor2", 0, {}}, {"TexAnimationShader1", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    // Non-zero values go in first, so a cleared constant can be told from one that was never
    // touched.
    for (const char* n : {"txC2", "txCrC2", "txS1", "txCrS1"}) a.SetOwn(n, {1, 2, 3, 4});
    a.CleanOwn();
    EXPECT_TRUE(a.Find("TexAnimationColor2")->Initialize(a.shader));
    EXPECT_TRUE(a.Find("TexAnimationShader1")->Initialize(a.shader));
    EXPECT_EQ(a.Own("txC2"), (Float4{0, 0, 0, 0}));
    EXPECT_EQ(a.Own("txCrC2"), (Float4{0, 0, 0, 0}));
    EXPECT_EQ(a.Own("txS1"), (Float4{0, 0, 0, 0}));
    // A shader-map kind leaves its flip-book constant as the material set it: neither its value
    // nor its dirty bit changes.
    EXPECT_EQ(a.Own("txCrS1"), (Float4{1, 2, 3, 4}));
    EXPECT_FALSE(a.OwnDirty("txCrS1"));
    a.CleanOwn();
    a.Find("TexAnimationColor2")->Initialize(a.shader);
    EXPECT_EQ(a.shader->m_constantSet->m_dirtyMask, 0u) << "zeros over zeros set no dirty bit";
}

// Kinds run from 0 to 11, one for each role of the general accessory, so 12 is the first that must
// be refused. Construct then returns null instead of an object in the given memory.
TEST_F(TexAnimation, AKindPastElevenConstructsNothing) {
    CTextureAnimationAccessoryCreator odd("TexAnimationOdd", 12);
    alignas(16) unsigned char memory[64];
    EXPECT_EQ(odd.Construct(memory, nullptr), nullptr);
}

} // namespace
