/*
 * Drives the mapper through a rig that records graphics commands, then checks both its fields and
 * the recorded words. The render mask decides which cascades get atlas space, and rectangles,
 * viewports and offsets have to agree on it. Caster tests carve their point arrays from one
 * caller-owned scratch area. A fit leaves a dirty flag behind, which applying the receivers
 * consumes.
 */
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shadow/CascadeLspShadowMapper.h"
#include "tests/engine/shadow/ShadowMapperRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fzgl;
using shadowtest::MapperRig;
using shadowtest::OfOp;

namespace {

struct CascadeLspMapper : ::testing::Test {
    MapperRig r;
    ShadowMapperFits fits;
    // The mapper is given the rig's bias and the address of fits, so both must be declared before
    // it: they are then built first and destroyed last.
    CCascadeLSPShadowMapper m{r.bias, &fits, nullptr};
    void SetUp() override {
        r.Attach(m);
        r.PushScreen();
    }
    // Returns x, y, width and height of the viewport one pass records, skipping the header word.
    // Unless there is exactly one viewport the result is empty, so the comparison fails instead of
    // reading a wrong command.
    std::vector<std::uint32_t> ViewportOf(std::uint32_t cascade) {
        const std::uint32_t* from = r.Mark();
        EXPECT_TRUE(m.BeginPass(r.gfx, cascade));
        auto v = OfOp(r.Since(from), kGfxSetViewport);
        m.EndPass(r.gfx);
        if (v.size() != 1) return {};
        return std::vector<std::uint32_t>(v[0].words.begin() + 1, v[0].words.begin() + 5);
    }
};

TEST_F(CascadeLspMapper, DrawnNeighboursShareTheirBorderRowsInViewportsAndOffsets) {
    ASSERT_TRUE(m.SetTarget(r.Target(1024, 2048, 78), nullptr, 0));  // tall: one column
    m.m_renderMask = 3;
    m.UpdateLspCascadeAtlasOffsets();
    const CascadeRect a = m.m_cascadeRects[0], b = m.m_cascadeRects[1];
    EXPECT_EQ(b.y, 1025u);
    // Width grows by both border columns but height by one row only: the upper cascade takes in
    // the row below its rectangle, the lower one the row above.
    EXPECT_EQ(ViewportOf(0), (std::vector<std::uint32_t>{a.x - 1, a.y, a.width + 2, a.height + 1}));
    EXPECT_EQ(ViewportOf(1), (std::vector<std::uint32_t>{b.x - 1, b.y - 1, b.width + 2, b.height + 1}));
    EXPECT_FLOAT_EQ(m.m_atlasOffsets[0].y, (a.height + 1) / 2048.0f);
    EXPECT_FLOAT_EQ(m.m_atlasOffsets[0].w, a.y / 2048.0f) << "no half texel";
    EXPECT_FLOAT_EQ(m.m_atlasOffsets[1].w, (b.y - 1) / 2048.0f);
    EXPECT_FLOAT_EQ(m.m_atlasOffsets[0].z, 0.0f);
}

TEST_F(CascadeLspMapper, TenCastersInTwoCascadesTakeOneReservation) {
    alignas(16) static std::uint32_t words[8192];
    ShadowScratchArea scratch{words, 0, 8192};
    EXPECT_FALSE(m.GetCasterTest(2, &scratch, 10));
    EXPECT_EQ(m.m_depthParamsDirty, 0);
    EXPECT_FALSE(m.GetCasterTest(1, &scratch, 10)) << "no cascade has receivers";
    EXPECT_EQ(m.m_depthParamsDirty, 1) << "fitted at once";
    m.m_lspCascadeFit.validMask = 3;
    m.m_lspCascadeFit.params.lspEnabled = 1;
    ASSERT_TRUE(m.GetCasterTest(1, &scratch, 10));
    // Ten casters at 48 points of 16 bytes are 7680 bytes a cascade, 15360 for two, plus 16 more.
    EXPECT_EQ(scratch.usedWords * 4, 15376u);
    const LspShadowFit& r0 = m.m_lspCascadeFit.cascadeRecords[0];
    const LspShadowFit& r1 = m.m_lspCascadeFit.cascadeRecords[1];
    EXPECT_EQ(r1.casterPoints, r0.casterPoints + 480);
    EXPECT_EQ(r1.casterPointCapacity, 480u);
    EXPECT_EQ(m.m_casterTest, ELspCasterTest::kWeighted);
    // Only 192 words are left here, 768 bytes.
    ShadowScratchArea full{words, 8000, 8192};
    EXPECT_FALSE(m.GetCasterTest(1, &full, 10)) << "no room: refused";
}

TEST_F(CascadeLspMapper, TechniqueNineRecomputesEachCascadesDepthRowsAfterAFit) {
    ASSERT_TRUE(m.SetTarget(r.Target(1024, 512, 78), nullptr, 0));
    fits.setup.lightDirection = Vector4{0, -1, 0, 0};
    for (auto& c : m.m_cascadeMatrices) c = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    m.m_renderMask = 3;
    m.m_depthParamsDirty = 1;
    ShadowReceiveRecord record{0, 9, 6, 0};
    m.ApplyCascadeReceiver(ShadowReceiverTarget{r.state, r.gfx, &record});
    EXPECT_EQ(m.m_depthParamsDirty, 0);
    EXPECT_NE(m.m_cascadeDepthParams[1].row0.z, -1.0f) << "recomputed from the texture matrix";
    EXPECT_EQ(&m.GetCascadeMatrix(0), &m.m_cascadeMatrices[0]);
    m.m_renderMask = 1;
    EXPECT_NE(&m.GetCascadeMatrix(1), &m.m_cascadeMatrices[1]);
}

}  // namespace
