// Render-state blocks and the cached all-target blend word on the recording backend:
// the commands a block records, read back by the command decoder, and what the
// context's mirror holds afterwards.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/RenderStateMirror.h"
#include "engine/shader/RenderStateBlock.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fzgl;

// Applies render states to a recording device and checks both the commands written and the mirror
// the context keeps of its current state. The fixture resets the states before each test, so a
// command is expected only where a request differs from that known start. The write pointer serves
// as a marker: saved before a call, it either bounds the words to decode or, if unmoved, proves
// that nothing was recorded. The tests cover a whole state block, the blend word shared by all
// targets, and a saver that restores states when it goes out of scope.
class RenderStateBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx = device.gfx;
        gfx->ResetRenderStates();
    }
    std::vector<gfxtest::DecodedCommand> Since(const std::uint32_t* from) const {
        // Decodes from the saved position up to the current write position, so both must lie in
        // the same stretch of command memory.
        return gfxtest::DecodeWords(from, gfx->m_write);
    }
    fixtures::NullGraphics device{32ull << 20};
    CDX11GraphicsDevice* gfx = nullptr;
};

TEST_F(RenderStateBlockTest, ABlockAppliedTwiceRecordsOnlyTheFirstTimeAndCapturesWhatItSet) {
    S_RENDER_STATE_BLOCK block;
    // Only some fields are set here; the others keep the block's defaults and are applied as well.
    block.cullMode = 3;
    block.blendEnable[2] = 1;
    block.colorWrite[1] = 1;
    block.alphaWrite[1] = 1;
    block.stencilEnable = 1;
    block.stencilFunc = 5, block.stencilRef = 9, block.stencilReadMask = 0x0F;
    block.stencilPass = 2;
    block.alphaFunc = 4, block.alphaRef = 100;
    const std::uint32_t* before = gfx->m_write;
    ApplyRenderStateBlock(block, gfx);
    const std::vector<gfxtest::DecodedCommand> first = Since(before);
    ASSERT_FALSE(first.empty());
    // The order: cull first, depth write (unchanged from the reset: on) never.
    EXPECT_EQ(first.front().op, std::uint32_t{kGfxSetCullMode});
    std::vector<std::uint32_t> ops;
    for (const gfxtest::DecodedCommand& c : first) ops.push_back(c.op);
    // Blend enable appears once, for target 2, and the write mask six times, for targets 2 to 7.
    // Depth function and depth test appear although they are not set above, because the block's
    // defaults differ from the reset context.
    const std::vector<std::uint32_t> expected = {kGfxSetCullMode, kGfxSetBlendFunc, kGfxSetStencilFunc,
                                                 kGfxSetStencilOps, kGfxSetAlphaFunc, kGfxSetDepthFunc,
                                                 kGfxSetBlendEnable, kGfxSetColorWriteMask, kGfxSetColorWriteMask,
                                                 kGfxSetColorWriteMask, kGfxSetColorWriteMask, kGfxSetColorWriteMask,
                                                 kGfxSetColorWriteMask, kGfxSetStencilTest, kGfxSetDepthTest};
    // Fill 3, the write mask 255, target 0 and 1's writes and the depth write match the
    // reset context; targets 2-7 stop writing.
    EXPECT_EQ(ops, expected);
    const std::uint32_t* again = gfx->m_write;
    ApplyRenderStateBlock(block, gfx);
    EXPECT_EQ(gfx->m_write, again) << "nothing differs the second time";

    S_RENDER_STATE_BLOCK captured;
    // The captured block is initialised before the copy, so a field the copy missed would hold its
    // default and not a stray value.
    InitRenderStateBlock(&captured);
    CopyRenderStateDesc(&captured, gfx->m_states);
    // Fields are flattened into a vector and compared one by one, which keeps padding bytes out of
    // it: 17 single values and 3 for each of 8 targets, 41 in all. A new field in the block has to
    // be added here to be covered.
    const auto fields = [](const S_RENDER_STATE_BLOCK& b) {
        std::vector<std::uint32_t> v = {b.cullMode, b.fillMode, b.blendWord, b.stencilFunc, b.stencilRef,
                                        b.stencilReadMask, b.stencilFail, b.stencilDepthFail, b.stencilPass,
                                        b.stencilWriteMask, b.alphaFunc, b.alphaRef, b.depthFunc, b.stencilEnable,
                                        b.alphaTestEnable, b.depthTestEnable, b.depthWrite};
        for (int t = 0; t < 8; ++t) v.insert(v.end(), {b.blendEnable[t], b.colorWrite[t], b.alphaWrite[t]});
        return v;
    };
    EXPECT_EQ(fields(captured), fields(block)) << "the mirror holds every state the block set";
    // A null context must be accepted; returning without a crash is the whole check.
    ApplyRenderStateBlock(block, nullptr);
}

// A per-target change of target 1 alone marks target 0's word: the all-target word is
// recorded again though target 0's value is unchanged.
TEST_F(RenderStateBlockTest, TheAllTargetBlendWordSeesATargetOneChange) {
    SetBlendStateAllTargetsCached(gfx, 0x554400u);
    const std::uint32_t* unchanged = gfx->m_write;
    SetBlendStateAllTargetsCached(gfx, 0x554400u);
    EXPECT_EQ(gfx->m_write, unchanged);
    // This changes the mirror for target 1 directly, and the true result confirms that the value
    // differed. The marker is taken afterwards, so only the next call is measured.
    ASSERT_TRUE(gfx->m_states.SetBlendFunc(1, 0x1100u));
    const std::uint32_t* before = gfx->m_write;
    SetBlendStateAllTargetsCached(gfx, 0x554400u);
    const std::vector<gfxtest::DecodedCommand> words = Since(before);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].op, std::uint32_t{kGfxSetBlendFunc});
    // One command with the mask 0xFF covers all targets, instead of one command for each.
    EXPECT_EQ(words[0].High(), 0xFFu);
    EXPECT_EQ(words[0].words[1], 0x554400u);
    // Target 1 must have lost its 0x1100 again, so the mirror agrees with the recorded command for
    // every target.
    for (std::uint32_t w : gfx->m_states.blendWord) EXPECT_EQ(w, 0x554400u);
}

TEST_F(RenderStateBlockTest, TheSaverPutsBackWhatItFound) {
    RecordCullMode(gfx, 2);
    RecordDepthWrite(gfx, true);
    {
        // The inner braces matter: the saver restores in its destructor, so the checks must come
        // after the closing brace.
        CRenderStateSaver saver(gfx);
        RecordCullMode(gfx, 3);
        RecordDepthWrite(gfx, false);
        // Target 4 was never touched before the saver was made, so its blending must return to the
        // reset state, off. This shows that targets other than 0 are restored too.
        RecordBlendEnable(gfx, 4, true);
    }
    EXPECT_EQ(gfx->m_states.cullMode, 2u);
    EXPECT_EQ(gfx->m_states.depthWrite, 1u);
    EXPECT_EQ(gfx->m_states.blendEnable[4], 0u);
}

} // namespace
