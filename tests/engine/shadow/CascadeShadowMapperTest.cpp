/*
 * Checks the cascade mapper from atlas layout to receiver constants, using a rig whose command
 * stream can be marked and decoded. Setting a target or a cascade count lays out one cell per
 * cascade, and compaction later shares the atlas among the drawn ones. Passes then turn cells into
 * viewports and scissors, and must be opened in order when a single push serves them all.
 * Receivers get their matrices and offsets from the same render mask, while the caster tests work
 * on the fit's own masks.
 */
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "tests/engine/shadow/ShadowMapperRig.h"

#include <gtest/gtest.h>

using namespace fzgl;
using shadowtest::MapperRig;
using shadowtest::OfOp;

namespace {

struct CascadeMapper : ::testing::Test {
    MapperRig r;
    ShadowMapperFits fits;
    CCascadeShadowMapper m{r.bias, &fits, nullptr};
    void SetUp() override {
        r.Attach(m);
        r.PushScreen();
    }
};

void ExpectRect(const CascadeRect& c, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.width, w);
    EXPECT_EQ(c.height, h);
}

// Skips the header word and copies the next n. Nothing checks the command's length, so n must not
// exceed its operand count.
std::vector<std::uint32_t> Operands(const gfxtest::DecodedCommand& c, std::size_t n) {
    return std::vector<std::uint32_t>(c.words.begin() + 1, c.words.begin() + 1 + n);
}

TEST_F(CascadeMapper, TwoCascadesSplitAWideAtlasIntoCellsWithTheirOffsets) {
    ASSERT_TRUE(m.SetTarget(r.Target(2048, 1024, 78), nullptr, 0));
    // Each cell is 2048 / 2 = 1024 wide and loses one border texel on every side: 1022 remain,
    // starting at 1 and at 1024 + 1.
    ExpectRect(m.m_cascadeRects[0], 1, 1, 1022, 1022);
    ExpectRect(m.m_cascadeRects[1], 1025, 1, 1022, 1022);
    const Vector4& a = m.m_atlasOffsets[0];
    const Vector4& b = m.m_atlasOffsets[1];
    // x and y are the cell's share of the atlas, z and w its origin plus half a texel: 0.5 / 2048
    // = 0.000244140625 across and 0.5 / 1024 = 0.00048828125 down.
    EXPECT_FLOAT_EQ(a.x, 0.5f);
    EXPECT_FLOAT_EQ(a.y, 1.0f);
    EXPECT_FLOAT_EQ(a.z, 0.000244140625f);
    EXPECT_FLOAT_EQ(a.w, 0.00048828125f);
    EXPECT_FLOAT_EQ(b.x, 0.5f);
    EXPECT_FLOAT_EQ(b.z, 0.500244140625f);
    EXPECT_FLOAT_EQ(b.w, 0.00048828125f);
    EXPECT_EQ(m.m_cascadeFit.cascadeRecords[1].resolutionX, 1024) << "texel snapping uses the whole cell";
}

TEST_F(CascadeMapper, FourCascadesTakeARowInAWideAtlasAndTwoByTwoInASquareOne) {
    m.SetCascadeCount(4);
    ASSERT_TRUE(m.SetTarget(r.Target(4096, 1024, 78), nullptr, 0));
    for (std::uint32_t i = 0; i < 4; ++i) ExpectRect(m.m_cascadeRects[i], 1 + 1024 * i, 1, 1022, 1022);
    // A new target lays the cells out again with the count kept at four; cascade 2 now opens the
    // second row.
    ASSERT_TRUE(m.SetTarget(r.Target(2048, 2048, 78), nullptr, 0));
    ExpectRect(m.m_cascadeRects[1], 1025, 1, 1022, 1022);
    ExpectRect(m.m_cascadeRects[2], 1, 1025, 1022, 1022);
    m.SetCascadeCount(9);
    EXPECT_EQ(m.m_passCount, 4u) << "clamped to four";
    m.SetCascadeCount(0);
    EXPECT_EQ(m.m_passCount, 1u);
}

TEST_F(CascadeMapper, OnlyTheDrawnCascadesArePackedAndOnlyWhenThatSetChanges) {
    m.SetCascadeCount(3);
    ASSERT_TRUE(m.SetTarget(r.Target(3072, 1024, 78), nullptr, 0));
    m.m_clearMask = 7;  // last frame drew all three
    // Mask 5 draws cascades 0 and 2, so 3072 texels are shared by two: 1536 each, 1534 inside the
    // borders, the second starting at 1537. The undrawn cascade 1 shrinks to a single texel at the
    // origin.
    m.m_renderMask = 5;
    m.CompactCascadeRects();
    ExpectRect(m.m_cascadeRects[0], 1, 1, 1534, 1022);
    ExpectRect(m.m_cascadeRects[1], 0, 0, 1, 1);
    ExpectRect(m.m_cascadeRects[2], 1537, 1, 1534, 1022);
    EXPECT_FLOAT_EQ(m.m_atlasOffsets[2].x, 0.5f);
    // The same set next frame keeps the layout, even if the caller moved a cell.
    m.m_clearMask = 5;
    m.m_cascadeRects[0].x = 7;
    m.CompactCascadeRects();
    EXPECT_EQ(m.m_cascadeRects[0].x, 7u);
}

TEST_F(CascadeMapper, OnePushSpansEveryPassWhenTheTargetStaysPushed) {
    m.SetCascadeCount(3);
    ASSERT_TRUE(m.SetTarget(r.Target(3072, 1024, 78), nullptr, 0));
    m.m_keepTargetPushed = 1;
    // Only cascade 2 is drawn, yet pass 0 still has to push and clear the target the later passes
    // rely on. Its false result means there is nothing to draw, not that the push failed.
    m.m_renderMask = 4;
    const std::uint32_t* from = r.Mark();
    EXPECT_FALSE(m.BeginPass(r.gfx, 0));
    auto words = r.Since(from);
    ASSERT_EQ(OfOp(words, kGfxPushRenderTargets).size(), 1u);
    EXPECT_EQ((OfOp(words, kGfxPushRenderTargets)[0].words[1] >> 16) & 0xFF, 63u & ~15u) << "pass 0 clears";
    EXPECT_TRUE(OfOp(words, kGfxPopRenderTargets).empty());
    from = r.Mark();
    EXPECT_FALSE(m.BeginPass(r.gfx, 1));
    EXPECT_EQ(r.Mark(), from) << "pass 1 does nothing";
    ASSERT_TRUE(m.BeginPass(r.gfx, 2));
    // The mark dates from before pass 1, so this span covers passes 1 and 2 and shows that neither
    // pushes again.
    words = r.Since(from);
    EXPECT_TRUE(OfOp(words, kGfxPushRenderTargets).empty());
    auto viewport = OfOp(words, kGfxSetViewport);
    ASSERT_EQ(viewport.size(), 1u);
    // The viewport is the whole cell, so the projection maps to all 1024 texels, while the scissor
    // stays one texel inside and keeps the border free of casters.
    EXPECT_EQ(Operands(viewport[0], 4), (std::vector<std::uint32_t>{2048, 0, 1024, 1024}));
    auto scissor = OfOp(words, kGfxSetScissorRect);
    ASSERT_EQ(scissor.size(), 1u);
    EXPECT_EQ(Operands(scissor[0], 4), (std::vector<std::uint32_t>{2049, 1, 1022, 1022}));
    from = r.Mark();
    // Ending the last pass pops the target pushed in pass 0.
    m.EndPass(r.gfx);
    auto pops = OfOp(r.Since(from), kGfxPopRenderTargets);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].words[1], 0x40000000u);
    EXPECT_EQ(m.m_currentCascade, -1);
}

TEST_F(CascadeMapper, PerCascadeTexturesOverlapTheirScissorsByARow) {
    CDX11Texture* maps[2] = {r.Target(512, 512, 78), r.Target(512, 512, 78)};
    ASSERT_TRUE(m.SetCascadeTargets(maps, nullptr, 2));
    ExpectRect(m.m_cascadeRects[1], 1, 1, 510, 510);
    m.m_renderMask = 3;
    const std::uint32_t* from = r.Mark();
    ASSERT_TRUE(m.BeginPass(r.gfx, 0));
    // Both scissors are 511 rows high, one more than the rectangle: cascade 0 covers rows 1 to 511
    // and cascade 1 rows 0 to 510, so each extends towards its neighbour.
    EXPECT_EQ(Operands(OfOp(r.Since(from), kGfxSetScissorRect)[0], 4), (std::vector<std::uint32_t>{1, 1, 510, 511}));
    m.EndPass(r.gfx);
    from = r.Mark();
    ASSERT_TRUE(m.BeginPass(r.gfx, 1));
    EXPECT_EQ(Operands(OfOp(r.Since(from), kGfxSetScissorRect)[0], 4), (std::vector<std::uint32_t>{1, 0, 510, 511}));
    m.EndPass(r.gfx);
    EXPECT_FALSE(m.SetTargetSlice(maps[0], 0, nullptr, 0));
}

TEST_F(CascadeMapper, AnUndrawnCascadeReceivesTheZeroMatrixButCascadeZeroNever) {
    ASSERT_TRUE(m.SetTarget(r.Target(1024, 512, 78), nullptr, 0));
    // Identity matrices make the change to texture space readable: x becomes 0.5 x + 0.5, so
    // m[0][0] and m[3][0] both read 0.5. The atlas scale is not folded in, as that would give
    // 0.25; it travels in the offsets.
    for (auto& c : m.m_cascadeMatrices) c = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    m.m_renderMask = 2;
    m.m_selectConstants.value[0] = 0.25f;
    ShadowReceiveRecord record{0, 8, 8, 0};
    m.ApplyCascadeReceiver(ShadowReceiverTarget{r.state, r.gfx, &record});
    EXPECT_FLOAT_EQ(r.state->m_data->w2s[0].m[3][0], 0.5f) << "cascade 0 keeps its matrix";
    EXPECT_FLOAT_EQ(r.state->m_data->w2s[1].m[0][0], 0.5f);
    // Now cascade 1 is the undrawn one, and its earlier matrix must be replaced rather than left
    // in the state.
    m.m_renderMask = 1;
    m.ApplyCascadeReceiver(ShadowReceiverTarget{r.state, r.gfx, &record});
    const Matrix44& undrawn = r.state->m_data->w2s[1];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(undrawn.m[i][j], i == 3 && j == 3 ? 1.0f : 0.0f);
    // Addresses are compared, not values: undrawn cascades share one matrix object.
    EXPECT_EQ(&m.GetCascadeMatrix(1), &m.GetCascadeMatrix(3)) << "the constant matrix";
    float s2vz[4];
    std::memcpy(s2vz, r.state->Set(kSetGlobal)->Slot(kS2VZ)->value.bytes, 16);
    EXPECT_FLOAT_EQ(s2vz[0], 0.25f);
    // Variant 8 reads four cascades: the technique-8 planes start at element 8.
    EXPECT_FLOAT_EQ(m.m_cascadePlanes[8].w, 1000.0f);
    // These two slots point into the mapper's own arrays, unlike the select constant read above
    // from the slot's bytes, so the mapper has to outlive their use.
    EXPECT_EQ(r.state->Set(kSetGlobal)->Slot(kLPlane)->value.bound.pointer, m.m_cascadePlanes);
    EXPECT_EQ(r.state->Set(kSetGlobal)->Slot(kSMOf)->value.bound.pointer, m.m_atlasOffsets);
}

TEST_F(CascadeMapper, CasterTestsOnlyForDirectionalLightsAndCascadesWithReceivers) {
    EXPECT_FALSE(m.WantsCasterTest(2, 10));
    EXPECT_FALSE(m.WantsCasterTest(1, 0));
    m.m_cascadeFit.hitMask = 1;
    EXPECT_FALSE(m.WantsCasterTest(1, 10)) << "no receivers: fitted at once";
    EXPECT_EQ(m.m_renderMask, 1u);
    const OrientedBox box{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The box reaches 1 from the origin on each axis. No cascade is marked valid yet, so it hits
    // none, whatever its position.
    EXPECT_EQ(m.ProbeCaster(box), 0u);
    m.m_cascadeFit.validMask = 1;
    auto& rec = m.m_cascadeFit.cascadeRecords[0];
    rec.receiverBounds = BoundingBox{{-5, -5, -5, 1}, {5, 5, 5, 1}};
    EXPECT_EQ(m.ProbeCaster(box), 1u);
    EXPECT_EQ(rec.hasCasters, 0u) << "the probe changes nothing";
    // Cleared so that the bit found afterwards can only come from AcceptCaster, which records the
    // hit that the probe merely reports.
    m.m_cascadeFit.hitMask = 0;
    EXPECT_EQ(m.AcceptCaster(box), 1u);
    EXPECT_EQ(m.m_cascadeFit.hitMask, 1u);
    EXPECT_EQ(rec.hasCasters, 1u);
    // The stored depth is the lower end of the box's reach of -1 to 1.
    EXPECT_FLOAT_EQ(fits.casterDepth[0], -1.0f);
}

}  // namespace
