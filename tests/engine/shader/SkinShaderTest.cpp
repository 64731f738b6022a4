// The skin shader: tap counts, the per-channel kernel weights and tap offsets worked out
// by hand, aliasing targets refused, and the blur's recorded order with every state the
// lighting pass changed given back.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/SkinShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// Builds a skin shader from a library of four passes, all copies of one, although LightingPass
// expects GetPassCount() to report 2. Its sampler record puts code 128 at slot 1, which the last
// test relies on. The tap count goes straight into parameter word 0 of the library without passing
// through SetTapCount, so a test can hand in a count that call would have cut down.
CSkinShader* MakeSkin(ShaderRig& rig, std::uint32_t taps = 7) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{128, 0, 1, 1, "sBlur"}});
    lib.passCount = 4;
    lib.passes.assign(4, lib.passes[0]);
    shadertest::SetParameterWords(lib, {taps, 0, 0});
    return static_cast<CSkinShader*>(rig.Make<CSkinShader>(fixtures::WriteShaderLibrary(lib), &CSkinShader::ConstantTable()));
}

// Holds one reference to each of three equally sized targets and gives it back on destruction. A
// shader that accepts a target adds its own reference, so the count reads 2 while both hold it.
struct Targets {
    CDX11Texture* t[3];
    explicit Targets(ShaderRig& rig, std::uint32_t w = 1024, std::uint32_t h = 512) {
        for (CDX11Texture*& x : t) x = rig.gfx->CreateRenderTexture(w, h, 1, 0, 0, 1);
    }
    ~Targets() {
        for (CDX11Texture* x : t) ReleaseRefLocked(x);
    }
};

// The lighting pass and its blur, as the callers run them.
std::vector<shadertest::DecodedCommand> LightingPass(ShaderRig& rig, CSkinShader* s) {
    // The mark is taken before Begin() so that Since() returns everything recorded up to End(). No
    // draw is issued here, so any draw in the result belongs to the blur.
    const std::uint32_t* from = rig.Mark();
    EXPECT_TRUE(s->Begin());
    EXPECT_EQ(s->GetPassCount(), 2u);
    EXPECT_TRUE(s->BeginPass(0));
    s->Apply();
    s->ResetPass();
    s->EndPass();
    s->End();
    return rig.Since(from);
}

// A skin shader of `taps` whose three w x h targets are set, after one lighting pass.
struct BlurredSkin {
    // Member order matters: the rig is built first because MakeSkin and Targets both use it, and
    // is destroyed last, after the targets have dropped their references.
    ShaderRig rig;
    CSkinShader* s;
    Targets t;
    BlurredSkin(std::uint32_t taps, std::uint32_t w, std::uint32_t h) : s(MakeSkin(rig, taps)), t(rig, w, h) {
        if (s && s->SetRenderTargets(t.t[0], t.t[1], t.t[2])) LightingPass(rig, s);
    }
};

TEST(SkinShader, TapCountsAreKeptToSevenEachSide) {
    ShaderRig rig;
    CSkinShader* s = MakeSkin(rig);
    ASSERT_NE(s, nullptr);
    // 8 and 12 come down to 7, 0 comes up to 1, and 3 is kept as asked.
    for (const auto& [asked, stored] : {std::pair{8, 7u}, {12, 7u}, {0, 1u}, {3, 3u}}) {
        s->SetTapCount(asked);
        EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 0), stored) << asked;
    }
}

TEST(SkinShader, KernelWeightsPerChannelAtWidth1024) {
    BlurredSkin b(7, 1024, 512);
    CSkinShader* s = b.s;
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_cachedWidth, 1024u);
    // s = 256 / 1024 = 0.25: red before normalising 1, exp(-0.00125), exp(-0.005), ...
    float sum = 1;
    // The centre tap counts once and each other tap twice, for its two sides. Red has variance 25,
    // so k = 1 gives 0.5 * 0.0625 / 25 = 0.00125.
    for (int k = 1; k < 8; ++k) sum += 2 * std::exp(-0.5f * (0.25f * k) * (0.25f * k) / 25.0f);
    EXPECT_NEAR(s->m_weights[0][0], 1 / sum, 1e-6f);
    // Dividing by the centre weight cancels the normalising sum, so these lines check the shape of
    // the kernel independently of its scale.
    EXPECT_NEAR(s->m_weights[1][0] / s->m_weights[0][0], std::exp(-0.00125f), 1e-6f);
    EXPECT_NEAR(s->m_weights[2][0] / s->m_weights[0][0], std::exp(-0.005f), 1e-6f);
    EXPECT_NEAR(s->m_weights[1][1] / s->m_weights[0][1], std::exp(-0.00625f), 1e-6f) << "green, variance 5";
    // A variance of 0 can't go through the exponential, which would divide by it; blue must keep
    // its whole weight on the centre tap.
    EXPECT_EQ(s->m_weights[0][2], 1.0f) << "blue, variance 0";
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(s->m_weights[k][2], 0.0f) << k;
        EXPECT_EQ(s->m_weights[k][3], s->m_weights[k][0]) << "w takes the widest kernel, red's";
    }
    // Both constants hold half a texel: the horizontal one in x from the width, the vertical one
    // in y from the height.
    EXPECT_NEAR(AccessoryShader::Get(s->m_constantSet, CSkinShader::kGbPix)[0], 0.5f / 1024, 1e-9f);
    EXPECT_NEAR(AccessoryShader::Get(s->m_constantSet, CSkinShader::kVLMOf)[1], 0.5f / 512, 1e-9f);
}

TEST(SkinShader, TapOffsetsWithAndWithoutBilinearTaps) {
    BlurredSkin b(7, 1024, 512);
    CSkinShader* s = b.s;
    ASSERT_NE(s, nullptr);
    // Offsets leave out the centre, so entry 0 is tap 1, whereas weight 0 is the centre itself.
    // The vertical taps start at entry 8.
    EXPECT_FLOAT_EQ(s->m_offsets[0][0], 1.0f / 1024);
    EXPECT_FLOAT_EQ(s->m_offsets[1][0], 2.0f / 1024);
    EXPECT_FLOAT_EQ(s->m_offsets[8 + 1][1], 2.0f / 512) << "vertical";
    s->SetBilinearTaps(true);
    EXPECT_EQ(s->m_cachedWidth, 0u) << "rebuilt at the next blur";
    LightingPass(b.rig, s);
    // Each tap now falls midway between two texels, at 2i + 1.5: entry 0 between texels 1 and 2,
    // entry 6 between 13 and 14.
    EXPECT_FLOAT_EQ(s->m_offsets[0][0], 1.5f / 1024);
    EXPECT_FLOAT_EQ(s->m_offsets[1][0], 3.5f / 1024);
    EXPECT_FLOAT_EQ(s->m_offsets[6][0], 13.5f / 1024);
}

TEST(SkinShader, AWordZeroPastSevenIsReadAsSeven) {
    BlurredSkin b(20, 256, 256); // a library's own word is not clamped by SetTapCount
    CSkinShader* s = b.s;
    ASSERT_NE(s, nullptr);
    // Entry 6 is the seventh tap, 7 texels out, and its weight sits one index higher because
    // weight 0 is the centre.
    EXPECT_FLOAT_EQ(s->m_offsets[6][0], 7.0f / 256);
    EXPECT_GT(s->m_weights[7][0], 0.0f);
}

TEST(SkinShader, AliasingTargetsAreRefused) {
    ShaderRig rig;
    CSkinShader* s = MakeSkin(rig);
    ASSERT_NE(s, nullptr);
    Targets t(rig);
    EXPECT_FALSE(s->SetRenderTargets(t.t[0], t.t[0], t.t[2]));
    EXPECT_FALSE(s->SetRenderTargets(t.t[0], t.t[2], t.t[2]));
    EXPECT_EQ(s->m_targets[0], nullptr) << "nothing changed";
    EXPECT_FALSE(s->BeginPass(0)) << "no first target";
    ASSERT_TRUE(s->SetRenderTargets(t.t[0], t.t[1], t.t[2]));
    // One reference is the test's and the other the shader's; the refused calls above must not
    // have added any.
    EXPECT_EQ(t.t[1]->m_refCount, 2u);
    EXPECT_FALSE(s->BeginPass(2));
}

TEST(SkinShader, TheBlurRecordsInOrderAndGivesEveryStateBack) {
    ShaderRig rig;
    CSkinShader* s = MakeSkin(rig);
    ASSERT_NE(s, nullptr);
    Targets t(rig);
    ASSERT_TRUE(s->SetRenderTargets(t.t[0], t.t[1], t.t[2]));
    CDX11SynergisticGraphicsContext* c = rig.gfx;
    // These states are set by hand first, so that the comparisons after the pass have known values
    // to return to.
    RecordDepthWrite(c, true);
    RecordDepthTest(c, true);
    RecordBlendEnable(c, 0, true);
    RecordCullMode(c, 2);
    RecordColorWrite(c, 0, 3, false);
    const S_RENDER_STATE_MIRROR before = c->m_states;
    const std::vector<shadertest::DecodedCommand> all = LightingPass(rig, s);
    std::vector<std::uint32_t> order;
    for (const auto& cmd : all) {
        if (cmd.op == kGfxPushRenderTargets || cmd.op == kGfxPopRenderTargets || cmd.op == kGfxDraw) order.push_back(cmd.op);
    }
    // The first push and pop enclose the lighting pass, which draws nothing here. The two pairs
    // after it are the blurs, with one draw inside each.
    const std::vector<std::uint32_t> want = {kGfxPushRenderTargets, kGfxPopRenderTargets, kGfxPushRenderTargets, kGfxDraw,
                                             kGfxPopRenderTargets,  kGfxPushRenderTargets, kGfxDraw, kGfxPopRenderTargets};
    EXPECT_EQ(order, want);
    // Each blur binds its source at slot 0 before drawing.
    std::size_t draws = 0, boundBefore = 0;
    bool bound = false;
    for (const auto& cmd : all) {
        // The high part of the command holds the slot above bit 8 and the stage below it. Clearing
        // the flag at each draw makes the second blur bind its own source: a single bind serving
        // both draws would leave boundBefore at 1.
        if (cmd.op == kGfxSetTexture && cmd.High() == ((0u << 8) | kGfxPixelStage)) bound = true;
        if (cmd.op == kGfxDraw) {
            ++draws;
            boundBefore += bound;
            bound = false;
        }
    }
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(boundBefore, 2u);
    EXPECT_EQ(c->m_states.depthWrite, before.depthWrite);
    EXPECT_EQ(c->m_states.depthTest, before.depthTest);
    EXPECT_EQ(c->m_states.blendEnable[0], before.blendEnable[0]);
    EXPECT_EQ(c->m_states.alphaTest, before.alphaTest);
    EXPECT_EQ(c->m_states.cullMode, 2u);
    EXPECT_EQ(c->m_states.colorWrite[0], 3u);
    EXPECT_EQ(c->m_states.alphaWrite[0], 0u);
    EXPECT_EQ(c->m_vertexStreams[0], nullptr) << "the caller's stream back";
    // The second skin pass samples the third target at code 128's slot.
    ASSERT_TRUE(s->Begin());
    ASSERT_TRUE(s->BeginPass(1));
    s->Apply();
    EXPECT_EQ(s->m_pendingTextures[1], &t.t[2]->m_binding);
    s->ResetPass();
    s->EndPass();
    s->End();
}

} // namespace
