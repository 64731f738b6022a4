// Fur shells: which program pass each fur pass draws with, the direction-map pass into
// the ring's target, the per-layer colours and offsets worked out by hand, and the render
// states saved at the first shell and restored only when they were saved.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/FurAccessories.h"
#include "engine/shader/FurShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

class FurShaderTest : public ::testing::Test {
protected:
    // Registered before a test body runs, so that the "Dir" records passed to Make find their
    // creator.
    void SetUp() override { RegisterFurDirectionMapCreator(); }
    // passes sets both the number of programs in the library and its pass count, which keeps the
    // two in step. It must cover the direction pass, the base pass and the shell pass where the
    // records ask for them.
    CFurUtilShader* Make(std::vector<fixtures::ShaderAccessoryRecord> records, std::size_t passes) {
        fixtures::ShaderLibrary lib = shadertest::StandardProgramLibrary(passes);
        lib.passCount = static_cast<std::uint32_t>(passes);
        lib.accessories = records;
        a.shader = rig.Make<CFurUtilShader>(fixtures::WriteShaderLibrary(lib), CFurUtilShader::ConstantTable());
        return static_cast<CFurUtilShader*>(a.shader);
    }
    // The program pass of each fur pass until BeginPass refuses.
    std::vector<std::int32_t> Routing(CFurUtilShader* s) {
        // Runs the full sequence Begin, GetPassCount, BeginPass/Apply/ResetPass, EndPass, End. An
        // empty result means that the first BeginPass was refused.
        std::vector<std::int32_t> programs;
        EXPECT_TRUE(s->Begin());
        // The count is an upper bound and not the real number of passes; the loop ends when
        // BeginPass returns false.
        EXPECT_EQ(s->GetPassCount(), 65535u);
        // The cap of 100 keeps a BeginPass that fails to refuse from hanging the test.
        for (std::uint32_t n = 0; n < 100 && s->BeginPass(n); ++n) {
            programs.push_back(s->m_currentPass);
            s->Apply();
            s->ResetPass();
        }
        s->EndPass();
        s->End();
        return programs;
    }
    // Declared before the accessor, which is built from it and is destroyed first.
    ShaderRig rig;
    AccessoryShader a{rig};
};

TEST_F(FurShaderTest, PassRoutingByLayersAndDirectionRecord) {
    CFurUtilShader* plain = Make({}, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Routing(plain), std::vector<std::int32_t>(12, 0)) << "12 shells on program pass 0";
    // Set on the same shader after its first run, so the layer count is read anew for each loop.
    SetShaderParamInt(plain->m_constantSet, kFurLayers, 0);
    EXPECT_TRUE(Routing(plain).empty()) << "no layers, no base passes";

    // Type 2 with DrawBase adds two passes ahead of the shells: direction at program pass 0 and
    // base at 1, which leaves pass 2 for the shells.
    CFurUtilShader* both = Make({{"Dir", 0, {{"Type", 2}, {"DrawBase", 1}}}}, 3);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->m_directionPass, 0);
    EXPECT_EQ(both->m_basePassCount, 2);
    EXPECT_TRUE(Routing(both).empty()) << "no ring: the direction pass ends the loop at once";
    CDX11Texture* target = rig.gfx->CreateRenderTexture(16, 16, 1, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    CFurDirectionMapRing ring;
    ring.count = 1;
    // The entry points into the target, and the shader is handed a pointer to this local ring, so
    // both must stay alive while Routing runs.
    ring.entries[0] = {&target->m_binding, target->m_surfaces};
    both->SetDirectionMapRing(&ring);
    SetShaderParamInt(both->m_constantSet, kFurLayers, 3);
    // Passes 0 and 1 are direction and base; passes 2, 3 and 4 are the three layers, which share
    // program pass 2.
    std::vector<std::int32_t> want = {0, 1, 2, 2, 2};
    EXPECT_EQ(Routing(both), want) << "direction, base, three shells on pass 2";
    EXPECT_EQ(both->m_ring, nullptr) << "EndPass drops the ring";
    ring.count = 0;
    // Set again because the previous run dropped it at EndPass; a ring serves one loop.
    both->SetDirectionMapRing(&ring);
    EXPECT_TRUE(Routing(both).empty()) << "a ring without entries has no target";
    both->SetDirectionMapRing(nullptr);
    ReleaseRefLocked(target);

    // Type 0 makes no direction pass, so base moves down to program pass 0, the two shells use
    // pass 1, and no ring is needed.
    CFurUtilShader* base = Make({{"Dir", 0, {{"Type", 0}, {"DrawBase", 1}}}}, 2);
    ASSERT_NE(base, nullptr);
    SetShaderParamInt(base->m_constantSet, kFurLayers, 2);
    EXPECT_EQ(Routing(base), (std::vector<std::int32_t>{0, 1, 1}));
}

// Steps through the 12 default layers and compares each layer's constants with the formulas, from
// the first shell near the skin to t = 1.
TEST_F(FurShaderTest, LayerColoursAndOffsets) {
    CFurUtilShader* s = Make({}, 1);
    ASSERT_NE(s, nullptr);
    // Material diffuse (0.2, 0.4, 0.6, 1), ambient (0.5, 0.5, 0.5, 1), specular (1, 1, 1, 0.5).
    CShaderConstantSet* material = s->m_stateManager->Set(kSetMaterial);
    const float diffuse[4] = {0.2f, 0.4f, 0.6f, 1}, ambient[4] = {0.5f, 0.5f, 0.5f, 1}, specular[4] = {1, 1, 1, 0.5f};
    SetConstantVectorCached(material, kDiff, diffuse);
    SetConstantVectorCached(material, kAmb, ambient);
    SetConstantVectorCached(material, kSpec, specular);
    const float roc[2] = {0.0f, 0.0f};
    // The curve exponent is exp(5.5 * x * x), so x = 0 gives exponent 1 and the expected values
    // stay linear in t.
    SetShaderParamFloat2(s->m_constantSet, kFurRoC, roc);
    ASSERT_TRUE(s->Begin());
    s->GetPassCount();
    for (std::uint32_t n = 0; n < 12; ++n) {
        ASSERT_TRUE(s->BeginPass(n));
        s->Apply();
        s->ResetPass();
        // Layer 2 has t = 0.25 and sx = 0.75, so its diffuse red is 0.25 + 0.75 * 0.2 = 0.4 and
        // its diffuse alpha 0.75. For the same layer d is -(0.0625 + 0.1) = -0.1625.
        const float t = (n + 1) / 12.0f, sx = 1 - t;
        // "RoC" 0: the alpha curves are t itself. End colours (1, 1, 1, 0) and (1, 1, 1, 1).
        const Float4 dif = a.Own("curDif");
        EXPECT_NEAR(dif[0], t + sx * 0.2f, 1e-6f) << n;
        EXPECT_NEAR(dif[3], sx * 1.0f, 1e-6f) << n;
        EXPECT_NEAR(a.Own("curAmb")[3], t, 1e-6f) << n;
        EXPECT_NEAR(a.Own("curSpc")[0], t, 1e-6f) << n;
        // Offset (0.405105, 0.868689, 1, 0.4), length 1: d = -(t^2 + 0.4 t).
        const float d = -(t * t + 0.4f * t);
        const Float4 of = a.Own("vOfSc");
        EXPECT_NEAR(of[0], d * 0.405105f, 1e-6f) << n;
        EXPECT_NEAR(of[2], t, 1e-6f) << n;
    }
    // Read after the loop: the constants still hold the values of the last layer.
    EXPECT_FLOAT_EQ(a.Own("vOfSc")[3], 1.0f) << "layer 11: t = 1";
    s->EndPass();
    s->End();
    // "RoC" x = 0.44: the exponent is exp(1.0648).
    EXPECT_NEAR(std::exp(5.5f * 0.44f * 0.44f), std::exp(1.0648f), 1e-5f);
}

TEST_F(FurShaderTest, ShellStatesRestoredOnlyWhenSaved) {
    CFurUtilShader* s = Make({{"Dir", 0, {{"Type", 0}, {"DrawBase", 1}}}}, 2);
    ASSERT_NE(s, nullptr);
    // A loop that ends in the base pass never saved the states: EndPass writes nothing.
    ASSERT_TRUE(s->Begin());
    s->GetPassCount();
    ASSERT_TRUE(s->BeginPass(0));
    s->Apply();
    s->ResetPass();
    // Marked after ResetPass, so the commands checked below come from EndPass and End alone and
    // not from the base pass.
    const std::uint32_t* from = rig.Mark();
    s->EndPass();
    s->End();
    for (std::uint32_t op : {kGfxSetBlendEnable, kGfxSetDepthWrite, kGfxSetStencilWriteMask})
        EXPECT_TRUE(shadertest::OfOp(rig.Since(from), op).empty()) << op;
    EXPECT_FALSE(rig.gfx->m_states.blendEnable[0]);
    // Through a shell: blending on, then back off at EndPass.
    ASSERT_TRUE(s->Begin());
    s->GetPassCount();
    // Pass 0 is the base and pass 1 the first shell, the shortest loop in which the states get
    // saved.
    for (std::uint32_t n = 0; n < 2; ++n) {
        ASSERT_TRUE(s->BeginPass(n));
        s->Apply();
        s->ResetPass();
    }
    // ResetPass leaves the shell's blending on; it stays until EndPass restores the saved state.
    EXPECT_TRUE(rig.gfx->m_states.blendEnable[0]);
    from = rig.Mark();
    s->EndPass();
    s->End();
    // Exactly one command: the restore is written once, and the state cache agrees with it.
    EXPECT_EQ(shadertest::OfOp(rig.Since(from), kGfxSetBlendEnable).size(), 1u);
    EXPECT_FALSE(rig.gfx->m_states.blendEnable[0]);
    EXPECT_TRUE(shadertest::OfOp(rig.Since(from), kGfxSetDepthWrite).empty()) << "threshold 0: depth writes untouched";
}

} // namespace

namespace {

// Checks that the derived shader keeps the fur stepping and adds the ambient constants. It is
// outside the fixture, so it registers the creator itself.
TEST(PhysicallyBasedFurShader, AmbientConstantsFollowTheFurConstants) {
    fzgl::RegisterFurDirectionMapCreator();
    ShaderRig rig;
    AccessoryShader a{rig};
    a.shader = rig.Make<CPhysicallyBasedFurShader>(fixtures::WriteShaderLibrary(shadertest::StandardProgramLibrary()),
                                                   CPhysicallyBasedFurShader::ConstantTable());
    ASSERT_NE(a.shader, nullptr);
    // Fixed indices pin the table layout: an added or removed fur constant would shift the ambient
    // ones.
    EXPECT_EQ(a.Index("vAmbParam"), 14u);
    EXPECT_EQ(a.Index("vAmbSpcScl"), 19u);
    EXPECT_TRUE(a.shader->IsFurShader());
    ASSERT_TRUE(a.shader->Begin());
    a.shader->GetPassCount();
    // The pass is opened by hand so that the constants can be read while the first shell is still
    // current. Layer 0 of 12 has t = 1/12.
    ASSERT_TRUE(a.shader->BeginPass(0));
    a.shader->Apply();
    EXPECT_EQ(a.Own("vAmbOccRat"), (Float4{1, 0, 1, 0}));
    EXPECT_NEAR(a.Own("vOfSc")[2], 1.0f / 12, 1e-6f) << "the util shader's step ran too";
    a.shader->ResetPass();
    a.shader->EndPass();
    a.shader->End();
}

} // namespace
