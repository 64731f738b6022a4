// Shell fur driven the way every caller drives a shader (ResetPass after each pass, one
// EndPass): shell colours from root to tip, the specular fade, the layer count ending the
// loop, the pore transform, and the material colours given back.
#include "engine/graphics/VertexStream.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShellFurShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// Bit 0 of word0 turns the pores on. Each set beyond the first is a copy of the first and brings
// two pass records of its own, because passCount is 2 and the records are laid out per set.
CWiiFurShader* MakeFur(ShaderRig& rig, std::uint32_t word0 = 0, std::uint32_t sets = 1) {
    fixtures::ShaderLibrary lib = shadertest::StandardProgramLibrary(2);
    lib.passCount = 2;
    shadertest::SetParameterWords(lib, {word0});
    for (std::uint32_t i = 1; i < sets; ++i) {
        lib.parameterSets.push_back(lib.parameterSets[0]);
        lib.passes.push_back(lib.passes[0]);
        lib.passes.push_back(lib.passes[0]);
    }
    return static_cast<CWiiFurShader*>(
        rig.Make<CWiiFurShader>(fixtures::WriteShaderLibrary(lib), &CWiiFurShader::ConstantTable()));
}

CShaderConstantSet* Material(const CShader* s) { return s->m_stateManager->Set(kSetMaterial); }
Float4 Mat(const CShader* s, std::uint32_t i) { return AccessoryShader::Get(Material(s), i); }
void SetMat(const CShader* s, std::uint32_t i, Float4 v) { SetConstantVectorCached(Material(s), i, v.data()); }

// One draw as the callers run it; `seen(i)` after each shell's Apply. The passes begun.
template <class Seen>
std::uint32_t Draw(CWiiFurShader* s, Seen seen) {
    // The pass count of 65535 is only an upper bound; the loop really ends when BeginPass refuses
    // an index. The refused index is not counted, so a refusal at 13 returns 13. EndPass comes
    // once, after the last ResetPass, and the callers check the material colours after that.
    EXPECT_TRUE(s->Begin());
    EXPECT_EQ(s->GetPassCount(), 65535u);
    std::uint32_t i = 0;
    for (; i < 65535 && s->BeginPass(i); ++i) {
        s->Apply();
        seen(i);
        s->ResetPass();
    }
    s->EndPass();
    s->End();
    return i;
}

TEST(ShellFurShader, ShellsRunFromRootToTipAndGiveTheColoursBack) {
    ShaderRig rig;
    CWiiFurShader* s = MakeFur(rig);
    ASSERT_NE(s, nullptr);
    // The 7 in the specular w is a marker: the fade scales x, y and z only and must leave it
    // alone.
    const Float4 diff{0.2f, 0.3f, 0.4f, 1}, amb{0.1f, 0.1f, 0.1f, 1}, specular{0.8f, 0.6f, 0.4f, 7};
    SetMat(s, kDiff, diff);
    SetMat(s, kAmb, amb);
    SetMat(s, kSpec, specular);
    std::vector<Float4> speculars;
    const std::uint32_t passes = Draw(s, [&](std::uint32_t i) {
        speculars.push_back(Mat(s, kSpec));
        // Shell 6 of 12 is half way, and the uneven spacing turns 0.5 into 0.5 ^ 0.6 = 0.65975.
        // The specular factor is the rest, 1 - 0.65975 = 0.34025, applied to the original colour
        // so that the fade does not build up from shell to shell.
        if (i != 6) return;
        // t = 0.5 ^ 0.6, a = t ^ exp(5.5 x 0.44 x 0.44), worked by hand.
        shadertest::ExpectNear4(Mat(s, kDiff), {0.65975f, 0.65975f, 0.65975f, 0.43123f}, 5e-4f, "shell 6 diffuse");
        EXPECT_EQ(Mat(s, kAmb), Mat(s, kDiff));
        shadertest::ExpectNear4(Mat(s, kSpec), {0.8f * 0.34025f, 0.6f * 0.34025f, 0.4f * 0.34025f, 7}, 5e-4f,
                                "cSpec x (1 - t), from pass 0's value");
        EXPECT_NEAR(AccessoryShader::Get(s->m_constantSet, CWiiFurShader::kVFur)[0], 0.65975f, 1e-4f);
    });
    EXPECT_EQ(passes, 13u) << "the base pass and 12 shells";
    // Pass 0 is the base pass and draws with the specular untouched.
    EXPECT_EQ(speculars[0], specular);
    EXPECT_EQ(Mat(s, kDiff), diff);
    EXPECT_EQ(Mat(s, kAmb), amb);
    EXPECT_EQ(Mat(s, kSpec), specular);
}

TEST(ShellFurShader, EvenSpacingEndsOnTheTipColour) {
    ShaderRig rig;
    CWiiFurShader* s = MakeFur(rig);
    ASSERT_NE(s, nullptr);
    // With this switch on, t is simply shell / layers: 3 / 12 = 0.25, and shell 12 reaches exactly
    // 1, so the exact comparisons below can hold.
    SetShaderParamInt(s->m_constantSet, CWiiFurShader::kBEqInt, 1);
    SetMat(s, kSpec, {1, 1, 1, 1});
    Draw(s, [&](std::uint32_t i) {
        if (i == 3) {
            EXPECT_NEAR(AccessoryShader::Get(s->m_constantSet, CWiiFurShader::kVFur)[0], 0.25f, 1e-6f);
        }
        if (i != 12) return;
        EXPECT_EQ(Mat(s, kDiff), (Float4{1, 1, 1, 1}));
        EXPECT_EQ(Mat(s, kSpec), (Float4{0, 0, 0, 1}));
    });
    // Index 12 is the last shell, since pass 0 comes on top of the 12 layers.
    EXPECT_TRUE(s->BeginPass(12));
    EXPECT_FALSE(s->BeginPass(13));
    SetShaderParamInt(s->m_constantSet, CWiiFurShader::kNLayer, 0);
    EXPECT_EQ(Draw(s, [](std::uint32_t) {}), 1u) << "no layers: the base pass only";
}

TEST(ShellFurShader, AFailedFirstPassGivesBackNothing) {
    ShaderRig rig;
    CWiiFurShader* s = MakeFur(rig);
    ASSERT_NE(s, nullptr);
    SetMat(s, kDiff, {0.5f, 0.5f, 0.5f, 1});
    // A complete draw first, so that the shader has once saved and given back the old 0.5 colours.
    // A later EndPass could wrongly write those again.
    Draw(s, [](std::uint32_t) {});
    // The next mesh's colours; its pass 0 cannot be applied.
    const Float4 next{0.9f, 0.1f, 0.2f, 1};
    SetMat(s, kDiff, next);
    ASSERT_TRUE(s->Begin());
    const std::uint64_t records = s->m_passRecords;
    // An offset this large makes pass 0 impossible to apply. The real value is kept and put back
    // before End.
    s->m_passRecords = ~std::uint64_t{0} >> 1;
    EXPECT_FALSE(s->BeginPass(0));
    // The failed pass saved no colours, so this EndPass must leave the new mesh's diffuse as it
    // is.
    s->EndPass();
    s->m_passRecords = records;
    s->End();
    EXPECT_EQ(Mat(s, kDiff), next);
}

TEST(ShellFurShader, PoresArePlacedOnlyWhileOn) {
    // Scale (2, 1), a rotation of 90 degrees and a shift of (0.5, 0). Rotation comes before scale:
    // row 0 is 2 x (cos, -sin) = (0, -2) with shift 0.5, and row 1 is (sin, cos) = (1, 0).
    const float sr[3] = {2, 1, 90}, t[2] = {0.5f, 0};
    for (std::uint32_t pores : {1u, 0u}) {
        ShaderRig rig; // one device at a time
        CWiiFurShader* s = MakeFur(rig, pores);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ArePoresOn(), pores != 0);
        SetShaderParamFloat3(s->m_constantSet, CWiiFurShader::kPoreIndSR, sr);
        SetShaderParamFloat2(s->m_constantSet, CWiiFurShader::kPoreIndT, t);
        Draw(s, [](std::uint32_t) {});
        // Two rows of three. With the pores off the same parameters are set, yet the transform
        // stays the identity.
        const float on[6] = {0, -2, 0.5f, 1, 0, 0}, identity[6] = {1, 0, 0, 0, 1, 0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(s->m_poreTransform[i], (pores ? on : identity)[i], 1e-6f) << i;
    }
}

TEST(ShellFurShader, TwoParameterSetsNeverMatch) {
    const std::uint8_t zero[4] = {}, one[4] = {1};
    {
        ShaderRig rig;
        CWiiFurShader* s = MakeFur(rig, 0, 2);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->MatchesParameterSet(zero, zero));
    }
    ShaderRig rig;
    CWiiFurShader* single = MakeFur(rig);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->MatchesParameterSet(zero, zero));
    // The two arguments are not interchangeable: a 1 in the first is accepted against a 0 in the
    // second, but not the other way round.
    EXPECT_TRUE(single->MatchesParameterSet(one, zero));
    EXPECT_FALSE(single->MatchesParameterSet(zero, one));
}

TEST(ShellFurShader, LayerStreamHoldsEachLayersValues) {
    ShaderRig rig;
    S_FUR_LAYER_RECORD r{{0, 0, 0, 0.5f}, {0.2f, 0.2f, 0.2f, 0}, {1, 1, 1, 1}, {0.6f, 0.6f, 0.6f, 0},
                         {1, 0, 1, 0}, 2, 2.0f, {0, 0}};
    CDX11VertexStream* stream = BuildFurLayerStream(rig.gfx, r);
    ASSERT_NE(stream, nullptr);
    void* p = nullptr;
    stream->LockAll(&p, 0);
    ASSERT_NE(p, nullptr);
    // Layer 0 at t = 0.5: worked by hand (curve factors 0 leave t as it is).
    const float want[12] = {0.5f, 0.5f, 0.5f, 0.75f, 0.4f, 0.4f, 0.4f, 0.5f, -0.5f, 0, 1, 0.5f};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(static_cast<const float*>(p)[i], want[i], 1e-6f) << i;
    // Each layer takes 12 floats, so this is float 10 of layer 1. With two layers t is 0.5 and
    // then 1, and the length 2 gives 1 and then 2.
    EXPECT_EQ(static_cast<const float*>(p)[12 + 10], 2.0f) << "layer 1 at the full length";
    stream->Unlock();
    ReleaseRefLocked(stream);
    r.layers = 0;
    // No layers means no stream, so there is nothing to release.
    EXPECT_EQ(BuildFurLayerStream(rig.gfx, r), nullptr);
}

} // namespace
