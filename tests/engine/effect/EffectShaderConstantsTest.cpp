/*
 * Checks the numbers the effect shader hands to its programs and the stencil commands it records.
 * The first tests call plain functions for depth decoding, viewport mapping, depth bias, stencil
 * references, pass plans and light constants, and compare the results with values worked out by
 * hand. The upload masks are then driven through a sequence of passes, since their answer depends
 * on the pass before. The last tests draw items into a recording context and decode the command
 * words written since a saved position.
 */
#include "engine/effect/EffectShader.h"
#include "engine/effect/EffectShaderConstants.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/effect/EffectTestDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fzgl;

void ExpectVector(const Vector4& v, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-6f) << what;
    EXPECT_NEAR(v.y, y, 1e-6f) << what;
    EXPECT_NEAR(v.z, z, 1e-6f) << what;
    EXPECT_NEAR(v.w, w, 1e-6f) << what;
}

TEST(EffectShaderConstants, DepthDotVectorByModeSwapAndRange) {
    // With near 1 and far 1000, a is -0.999 and c is 999. In mode 3 a depth of 0 then gives 1, and
    // a depth of 1 gives -0.999 + 1 = 0.001.
    const float a = 0.001f - 1.0f, c = 999.0f;
    // Weights for a depth split over three channels. They add up to exactly 1 (65280 + 255 + 1 =
    // 65536 parts of 65536), so three full channels give the same result as a single channel of 1.
    constexpr float k0 = 255.0f / 256.0f, k1 = 255.0f / 65536.0f, k2 = 256.0f / 16777216.0f;
    // Modes 1, 2, 5 and 6 spread the factor over the three weights, while 3, 4, 7 and 8 keep it in
    // x alone. Modes 0 and 9 lie outside the range and give a zero vector.
    struct Case {
        std::uint32_t mode;
        float x, y, z, w;
    } cases[] = {
        {1, a * k0, a * k1, a * k2, 1}, {2, a * k0, a * k1, a * k2, 1}, {3, a, 0, 0, 1},
        {4, a, 0, 0, 1}, {5, c * k0, c * k1, c * k2, 0.001f}, {6, c * k0, c * k1, c * k2, 0.001f},
        {7, c, 0, 0, 0.001f}, {8, c, 0, 0, 0.001f}, {0, 0, 0, 0, 0}, {9, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const Vector4 v = EffectDepthDotVector(k.mode, 1.0f, 1000.0f, false, false, 0.0f, 1.0f);
        ExpectVector(v, k.x, k.y, k.z, k.w, ("mode " + std::to_string(k.mode)).c_str());
    }
    // Swapped: near and far trade places before anything is worked out.
    ExpectVector(EffectDepthDotVector(3, 1000.0f, 1.0f, true, false, 0, 1), a, 0, 0, 1, "swapped");
    ExpectVector(EffectDepthDotVector(7, 1000.0f, 1.0f, true, false, 0, 1), c, 0, 0, 0.001f, "swapped linear");
    // The depth range [0.25, 0.75]: a and c over the range, b = (1/n)(min c / f + 1).
    const float cr = c / 0.5f;
    // The range is 0.5 wide, so x doubles to -1.998 and cr is 1998. That makes w 0.25 * 1998 /
    // 1000 + 1 = 1.4995.
    ExpectVector(EffectDepthDotVector(3, 1.0f, 1000.0f, false, true, 0.25f, 0.75f), a / 0.5f, 0, 0,
                 0.25f * cr / 1000.0f + 1.0f, "remapped");
    // In this mode the range only scales x; w stays at 0.001.
    ExpectVector(EffectDepthDotVector(7, 1.0f, 1000.0f, false, true, 0.25f, 0.75f), cr, 0, 0, 0.001f, "remapped linear");
}

TEST(EffectShaderConstants, PortsMapTheViewportIntoTheTexturesRegion) {
    Vector4 v{};
    // The fields are the viewport, the target size, the default-port flag, the texture region and
    // the texture size.
    S_EFFECT_PORT_INPUT full{{0, 0, 1920, 1080}, {1920, 1080}, false, {0, 0, 1920, 1080}, {1920, 1080}};
    ASSERT_TRUE(EffectPortVector(full, &v));
    // x and y are scale and offset for the horizontal axis, z and w for the vertical. Clip -1 to 1
    // becomes 0 to 1, and the negative z flips the vertical axis, because texture rows run
    // downwards.
    ExpectVector(v, 0.5f, 0.5f, -0.5f, 0.5f, "full view");
    // The right half of the target into the region (256, 128, 512, 256) of a 1024 x 512 texture.
    S_EFFECT_PORT_INPUT half{{960, 0, 960, 1080}, {1920, 1080}, false, {256, 128, 512, 256}, {1024, 512}};
    ASSERT_TRUE(EffectPortVector(half, &v));
    // The viewport covers 0.5 to 1 of the target's width, so its centre is 0.75 and its half width
    // 0.25. x is 0.125 and y is 0.625, which sends clip -1 to 0.5 and clip 1 to 0.75: texels 512
    // to 768, the right half of the region.
    ExpectVector(v, 0.25f * 512 / 1024, (0.75f * 512 + 256) / 1024, -0.5f * 256 / 512, (0.5f * 256 + 128) / 512,
                 "sub-rectangle");
    // The default port ignores the viewport and needs no colour target.
    S_EFFECT_PORT_INPUT byDefault{{960, 0, 960, 1080}, {0, 0}, true, {0, 0, 1, 1}, {1, 1}};
    ASSERT_TRUE(EffectPortVector(byDefault, &v));
    ExpectVector(v, 0.5f, 0.5f, -0.5f, 0.5f, "default port");
    // Without a colour target the previous value stays.
    v = {9, 9, 9, 9};
    S_EFFECT_PORT_INPUT noTarget = full;
    noTarget.targetSize[0] = noTarget.targetSize[1] = 0;
    // A zero target size has to be caught before the viewport is divided by it. The caller learns
    // of it from the return value, and the vector keeps its nines.
    EXPECT_FALSE(EffectPortVector(noTarget, &v));
    ExpectVector(v, 9, 9, 9, 9, "kept");
}

TEST(EffectShaderConstants, ZBiasByProjectionStyle) {
    // Style 2 gives far / (far - near), the depth scale of a 0 to 1 clip range. Style 0 gives (far
    // + near) / (far - near), that of a -1 to 1 range.
    EXPECT_FLOAT_EQ(EffectZBias(1.0f, 1000.0f, 2), 1000.0f / 999.0f);
    EXPECT_FLOAT_EQ(EffectZBias(1.0f, 1000.0f, 0), 1001.0f / 999.0f);
}

TEST(EffectShaderConstants, StencilReferencesRunThroughTheMasksSubsets) {
    // Collects n references in a row. Each case asks for one more than the mask has non-zero
    // subsets, so the last entry shows the wrap.
    auto run = [](std::uint32_t option, int n) {
        std::vector<std::uint32_t> out;
        std::uint32_t r = FirstEffectStencilReference(option);
        for (int i = 0; i < n; ++i, r = NextEffectStencilReference(r, option)) out.push_back(r);
        return out;
    };
    EXPECT_EQ(run(7, 8), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 1}));
    // Mask 6 is binary 110, so only 2, 4 and 6 fit in it. The run starts at the lowest set bit and
    // skips 0 when it wraps.
    EXPECT_EQ(run(6, 4), (std::vector<std::uint32_t>{2, 4, 6, 2}));
}

TEST(EffectShaderConstants, PassPlanRows) {
    // The expected plan of one pass. The row picks one of two tables of blend words, and lowBits
    // says that the index into it comes from bits 0-2 of the item's word instead of bits 3-5.
    struct Case {
        std::uint32_t pass;
        E_EFFECT_WRITER writer;
        std::uint8_t textures, row;
        bool lowBits, copy, twice;
    } cases[] = {
        {0, kEffectWriterStencil, 1, 0, false, false, false},  {9, kEffectWriterPlain, 2, 0, false, false, false},
        {16, kEffectWriterPlain, 2, 1, false, false, false},   {29, kEffectWriterPlain, 1, 0, false, true, false},
        {31, kEffectWriterPlain, 2, 0, false, true, false},    {32, kEffectWriterStencil, 1, 0, false, false, false},
        {33, kEffectWriterPlain, 1, 0, false, true, true},     {45, kEffectWriterPlain, 2, 0, false, true, false},
        {46, kEffectWriterStencil, 1, 0, false, false, false}, {52, kEffectWriterPlain, 3, 0, false, false, false},
        {58, kEffectWriterInstanced, 1, 0, false, false, false}, {62, kEffectWriterNone, 0, 0, false, false, false},
        {65, kEffectWriterInstanced, 1, 1, true, false, false}, {72, kEffectWriterInstanced, 2, 1, true, false, false},
        {76, kEffectWriterInstanced, 1, 0, false, true, false}, {84, kEffectWriterInstanced, 3, 0, true, false, false},
        {88, kEffectWriterInstanced, 2, 0, false, true, false}, {97, kEffectWriterInstanced, 2, 0, false, true, false},
        {98, kEffectWriterNone, 0, 0, false, false, false},
    };
    for (const Case& k : cases) {
        const S_EFFECT_PASS_PLAN p = EffectPassPlan(k.pass);
        EXPECT_EQ(p.writer, k.writer) << k.pass;
        EXPECT_EQ(p.textures, k.textures) << k.pass;
        EXPECT_EQ(p.blendRow, k.row) << k.pass;
        EXPECT_EQ(p.blendFromLowBits, k.lowBits) << k.pass;
        EXPECT_EQ(p.copy, k.copy) << k.pass;
        // Copying the scene and using the fixed blend word go together, so the table needs only
        // one column for both.
        EXPECT_EQ(p.copy, p.fixedBlend) << k.pass;
        EXPECT_EQ(p.twice, k.twice) << k.pass;
    }
    // Every pass that takes a copy samples the scene copy.
    for (std::uint32_t p = 0; p < kEffectPassCount; ++p) {
        // Ties two separate sources together: a pass planned to copy the scene without sampling it
        // would pay for a copy that nothing reads.
        if (EffectPassPlan(p).copy) {
            EXPECT_TRUE(PassUsesSceneTexture(p)) << p;
        }
    }
    EXPECT_TRUE(PassUsesDepthTexture(17));
    EXPECT_FALSE(PassUsesDepthTexture(16));
}

TEST(EffectShaderConstants, LightListsFillTheirSlotsWithNeutralFillers) {
    Vector4 staging[kEffectLightStagingVectors] = {};
    // Sevens mark the staging area, so a component that was not written can be told from a filler.
    for (Vector4& v : staging) v = {7, 7, 7, 7};
    S_EFFECT_LIGHT_CONSTANT parts[7];
    // Lists A and C have no lights but 2 + 1 slots, so all three slots must be filled with neutral
    // values.
    S_EFFECT_LIGHTS none{};
    none.lists[kEffectLightsA].capacity = 2;
    none.lists[kEffectLightsC].capacity = 1;
    none.defaultPosition = {0, 0, 0, 1};
    FillEffectLightConstants(none, staging, parts);
    ASSERT_EQ(parts[0].vectors, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) ExpectVector(staging[parts[0].firstVector + i], 0, 1, 0, 0, "direction filler");
    // Directions and colours take all three slots, but only one slot here needs a position or a
    // second parameter, so those parts are shorter. Offsets must therefore come from the part's
    // firstVector.
    ASSERT_EQ(parts[1].vectors, 1u);
    ExpectVector(staging[parts[1].firstVector], 0, 0, 0, 1, "default position");
    EXPECT_EQ(parts[2].vectors, 3u);
    EXPECT_EQ(parts[4].vectors, 1u);
    ExpectVector(staging[parts[4].firstVector], 1, 0, 0, 0, "second parameter filler");
    ASSERT_EQ(parts[6].vectors, 1u) << "three scalars in one whole vector";
    ExpectVector(staging[parts[6].firstVector], 1, 1, 1, 7, "intensities; the vector's rest untouched");

    // More lights than slots: only the first `capacity` are taken; intensities given.
    const Vector4 b[12] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {2, 0, 0, 0}, {3, 0, 0, 0},
                           {5, 0, 0, 1}, {2, 2, 2, 1}, {6, 0, 0, 0}, {7, 0, 0, 0},
                           {9, 0, 0, 1}, {3, 3, 3, 1}, {8, 0, 0, 0}, {8, 0, 0, 0}};
    const float intensity[3] = {0.5f, 0.25f, 0.125f};
    S_EFFECT_LIGHTS some{};
    // The list gets three lights but two slots. A light is four vectors long, so the second starts
    // at b[4]: position b[4], colour b[5] and last parameter b[7].
    some.lists[kEffectLightsB] = {b, 3, 2};
    some.intensities[kEffectLightsB] = intensity;
    FillEffectLightConstants(some, staging, parts);
    ASSERT_EQ(parts[1].vectors, 2u);
    ExpectVector(staging[parts[1].firstVector + 1], 5, 0, 0, 1, "second light's position");
    ExpectVector(staging[parts[2].firstVector + 1], 2, 2, 2, 1, "second light's colour");
    ExpectVector(staging[parts[4].firstVector + 1], 7, 0, 0, 0, "second light's P2");
    ASSERT_EQ(parts[6].vectors, 1u);
    // Intensities are packed as scalars, so the second light's is in y of the same vector and not
    // in the next one. The third light's 0.125 has no slot.
    EXPECT_EQ(staging[parts[6].firstVector].x, 0.5f);
    EXPECT_EQ(staging[parts[6].firstVector].y, 0.25f);
}

TEST(EffectShaderConstants, FreeMasksAndUploads) {
    // Pass 0 reads nothing, 1 has no vertex program, 2 reads in both stages.
    const std::int16_t programs[3][2] = {{0, 0}, {-1, 1}, {2, 2}};
    // Stands in for shader reflection: only program 2 reads constants.
    auto reads = [](void*, std::uint32_t, std::int32_t program) { return program == 2; };
    SEffectUploadMasks m{};
    BuildEffectFreeMasks(3, programs, reads, nullptr, &m.free[0], &m.free[1]);
    // Pass 1 has -1 as its vertex program. With no program there is nothing to read constants, so
    // the pass counts as free.
    EXPECT_TRUE(m.free[0].Has(0) && m.free[0].Has(1) && !m.free[0].Has(2));
    EXPECT_TRUE(m.free[1].Has(0) && m.free[1].Has(1) && !m.free[1].Has(2));
    EXPECT_FALSE(m.free[0].Has(200)) << "passes past the set read constants";

    // Runs one pass in the order the masks need: begin the stage, ask about the upload, then
    // report the pass as applied. The next call's answer depends on that last step.
    auto pass = [&m](std::uint32_t p) {
        const bool onlyProgram = m.BeginStage(0, p);
        const bool uploads = m.Uploads(0, p);
        m.Applied(p);
        return std::pair{onlyProgram, uploads};
    };
    EXPECT_EQ(pass(0), std::pair(false, true)) << "first time";
    EXPECT_EQ(pass(0), std::pair(true, false)) << "a free pass again: once";
    // Pass 2 reads constants, so it uploads, and applying it ends the run of free passes that let
    // pass 0 skip its upload.
    EXPECT_EQ(pass(2), std::pair(false, true));
    EXPECT_EQ(pass(0), std::pair(false, true)) << "a reading pass between: again";
    m.Reset();
    EXPECT_EQ(pass(0), std::pair(false, true)) << "a new begin uploads again";

    // Tracking off: empty sets, every pass uploads.
    SEffectUploadMasks off{};
    EXPECT_TRUE(off.Uploads(0, 0));
    off.Applied(0);
    // Pass 0 is in no free set here, so having applied it does not spare the second upload.
    EXPECT_TRUE(off.Uploads(0, 0));
}

// The stencil draw path records into a null-backend context.
class EffectStencilPath : public ::testing::Test {
protected:
    // The start must be a write position saved earlier in the same recording, because everything
    // from there to the current position is decoded.
    std::vector<gfxtest::DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, rig.gfx->m_write);
    }
    effecttest::SEffectTestDevice rig;
};

TEST_F(EffectStencilPath, ModeOneAdvancesTheReference) {
    // The word holds the vertex count from bit 20 (6) and the stencil mode from bit 6 (1).
    const EffectDrawItem item{(6u << 20) | (1u << 6) | 3u, 0, nullptr, 0, nullptr};
    std::uint32_t ref = FirstEffectStencilReference(6);
    ref = DrawEffectItemStencil(item, rig.gfx, ref, 6);
    // The call returns the reference for the next item, while the state keeps the one this item
    // was drawn with: 2 drawn and 4 returned, then 4 drawn and 6 returned. A caller has to pass
    // the result on to the next call.
    EXPECT_EQ(ref, 4u);
    EXPECT_EQ(rig.gfx->m_states.stencilRef, 2u);
    ref = DrawEffectItemStencil(item, rig.gfx, ref, 6);
    EXPECT_EQ(ref, 6u);
    EXPECT_EQ(rig.gfx->m_states.stencilRef, 4u);
}

TEST_F(EffectStencilPath, ModesTwoAndThreeDrawWholeQuadsWithTheColourMaskOffAndBack) {
    // A known depth function, so that a change made by the draw path would show at the end.
    rig.gfx->m_states.SetDepthFunc(4);
    const std::uint8_t colour = rig.gfx->m_states.colorWrite[0];
    for (std::uint32_t mode : {2u, 3u}) {
        // Seven vertices from 10: quads at 10 and 12 only (14 would read vertex 17).
        const EffectDrawItem item{(7u << 20) | (mode << 6) | 4u, 10, nullptr, 0, nullptr};
        const std::uint32_t* from = rig.gfx->m_write;
        EXPECT_EQ(DrawEffectItemStencil(item, rig.gfx, 3, 7), 3u) << "the reference stays";
        std::vector<std::uint32_t> firsts;
        for (const auto& c : Since(from)) {
            EXPECT_NE(c.op, kGfxSetDepthFunc) << "never the depth function";
            if (c.op == kGfxDraw) {
                EXPECT_EQ(c.words[0], GfxWord(kGfxDraw, 4));
                EXPECT_EQ(c.words[2], 4u);
                firsts.push_back(c.words[1]);
            }
        }
        // Quads start two vertices apart and use four each, so the first takes 10 to 13 and the
        // second 12 to 15. Each is drawn twice in a row, first to mark the stencil and then to
        // show colour, before the next quad begins.
        EXPECT_EQ(firsts, (std::vector<std::uint32_t>{10, 10, 12, 12})) << mode;
        EXPECT_EQ(rig.gfx->m_states.colorWrite[0], colour) << "mask restored";
        EXPECT_EQ(rig.gfx->m_states.depthFunc, 4u);
        EXPECT_EQ(rig.gfx->m_states.stencilFunc, 2u);
    }
    // The colour mask is recorded off then on around each marking draw.
    const EffectDrawItem pair{(4u << 20) | (2u << 6) | 4u, 0, nullptr, 0, nullptr};
    const std::uint32_t* from = rig.gfx->m_write;
    DrawEffectItemStencil(pair, rig.gfx, 3, 7);
    std::vector<std::uint32_t> ops = gfxtest::OpsOf(Since(from));
    // Other state commands are dropped, so only the order of mask changes and draws counts.
    std::vector<std::uint32_t> kept;
    for (std::uint32_t op : ops)
        if (op == kGfxSetColorWriteMask || op == kGfxDraw) kept.push_back(op);
    // Four vertices make one quad: mask off, marking draw, mask on, visible draw.
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{kGfxSetColorWriteMask, kGfxDraw, kGfxSetColorWriteMask, kGfxDraw}));
}

} // namespace
