// The light propagation volume passes: the compute dispatch from the volume's width and
// the group size of the parameter words, the textures bound through the context (B after
// A, the previous-level pair only whole), the unbinding after each pass, and the switch
// words.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/LPVShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;
using fixtures::ShaderSampler;
using shadertest::ShaderRig;

// A propagation shader whose binding table E maps codes 128-134 to compute slots 0-6,
// with one parameter block of `words`.
CLPVPropagationShader* MakePropagation(ShaderRig& rig, std::vector<std::uint32_t> words) {
    fixtures::ShaderLibrary lib = shadertest::StandardProgramLibrary();
    fixtures::ShaderSamplerTable table;
    // The loop index is the compute slot, and the sampler code lies 128 above it, so code 131
    // lands at slot 3.
    for (std::uint16_t i = 0; i < 7; ++i)
        table.samplers.push_back(ShaderSampler{static_cast<std::uint16_t>(128 + i), 0, static_cast<std::int16_t>(i), -1, "sLpv"});
    lib.samplerTables.push_back(table);
    lib.bindingTables[4] = 1;
    shadertest::SetParameterWords(lib, words);
    return static_cast<CLPVPropagationShader*>(
        rig.Make<CLPVPropagationShader>(fixtures::WriteShaderLibrary(lib), CLPVPropagationShader::GetConstantTable()));
}

// A binding with just a width and a key: the width drives the dispatch size, and the key
// identifies the binding in recorded commands.
S_TEXTURE_BINDING Volume(std::uint16_t width, std::uint64_t key) {
    S_TEXTURE_BINDING t;
    t.m_width = width;
    t.m_samplerWord = key;
    return t;
}

// The volume is a cube in effect, so each count is the width divided by that axis's group size: 32
// with groups of 8, 8 and 4 gives 4, 4, 8. Words 2, 3 and 4 replace these sizes when they lie in
// the block and are not zero; a 16 in word 3 at width 64 makes y = 4.
TEST(LPVPropagationShader, DispatchRowsFromWidthAndGroupWords) {
    struct Case {
        std::vector<std::uint32_t> words;
        std::uint16_t width;
        std::uint32_t x, y, z;
        const char* why;
    } const cases[] = {
        {{}, 32, 4, 4, 8, "default group (8, 8, 4)"},
        {{}, 16, 4, 4, 8, "a 16-wide volume counts as 32"},
        {{0, 0, 4, 4, 4}, 64, 16, 16, 16, "20-byte block, words 2-4"},
        {{0, 0, 0, 16, 0}, 64, 8, 4, 16, "zero words keep their defaults"},
        {{0, 0, 2}, 32, 16, 4, 8, "a 12-byte block: words 3 and 4 lie outside"},
        {{0, 0}, 32, 4, 4, 8, "an 8-byte block has no group words"},
    };
    for (const Case& c : cases) {
        ShaderRig rig;
        CLPVPropagationShader* s = MakePropagation(rig, c.words);
        ASSERT_NE(s, nullptr) << c.why;
        S_TEXTURE_BINDING input = Volume(c.width, 1);
        // Only the first input is given, so the width can come from nowhere else.
        s->SetInputs(&input, nullptr, nullptr, nullptr);
        std::uint32_t x = 0, y = 0, z = 0;
        EXPECT_TRUE(s->GetComputeDispatch(&x, &y, &z));
        EXPECT_EQ(x, c.x) << c.why;
        EXPECT_EQ(y, c.y) << c.why;
        EXPECT_EQ(z, c.z) << c.why;
    }
}

TEST(LPVPropagationShader, BindingsOrderAndTheirUnbinding) {
    ShaderRig rig;
    CLPVPropagationShader* s = MakePropagation(rig, {0, 0, 0, 0, 0, 0, 0});
    ASSERT_NE(s, nullptr);
    // Slot entry 3 is the occlusion input, which the A and B setters share; the order check below
    // depends on that.
    EXPECT_EQ(s->m_slots[3], 3u);
    // Every binding has its own key, so the commands show which one was bound and in what order.
    S_TEXTURE_BINDING in[3] = {Volume(32, 0x10), Volume(32, 0x11), Volume(32, 0x12)};
    S_TEXTURE_BINDING occA = Volume(32, 0x20), occB = Volume(32, 0x21), previous = Volume(32, 0x30);
    s->SetInputs(&in[0], &in[1], &in[2], &occA);
    s->SetInputsB(&in[0], &in[1], &in[2], &occB);
    // The second half is null on purpose: the pair must be bound as a whole or not at all.
    s->SetPreviousLevel(&previous, nullptr);
    ASSERT_TRUE(s->Begin());
    // Marking after Begin keeps its commands out of the list examined next.
    const std::uint32_t* from = rig.Mark();
    s->Apply();
    std::vector<std::uint64_t> atOcclusion;
    for (const auto& c : shadertest::OfOp(rig.Since(from), kGfxSetTexture)) {
        EXPECT_EQ(c.High() & 0xFF, 5u) << "compute stage";
        EXPECT_NE(c.Operand64(1) & 0xFFFF, 0x30u) << "half a previous-level pair is not bound";
        // The slot sits above the low byte of the command's high word, and the stage in that low
        // byte. Keeping each key found at slot 3 preserves the order of binding.
        if ((c.High() >> 8) == 3) atOcclusion.push_back(c.Operand64(1) & 0xFF);
    }
    ASSERT_EQ(atOcclusion.size(), 2u);
    // The last binding at a slot is the one the dispatch sees, so the B input replaces A's.
    EXPECT_EQ(atOcclusion.back(), 0x21u) << "B after A";
    from = rig.Mark();
    s->ResetPass();
    const auto unbound = rig.Since(from);
    std::vector<std::uint32_t> slots;
    for (const auto& c : shadertest::OfOp(unbound, kGfxSetTexture)) slots.push_back(c.High() >> 8);
    // Slot 3 is unbound once although it was bound twice, and the inputs are cleared in slot
    // order.
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{0, 1, 2, 3})) << "slot 6 was empty; 4 and 5 not a pair";
    EXPECT_EQ(shadertest::OfOp(unbound, kGfxSetComputeUav).size(), 4u) << "no extra output: slots 0-3";
    s->End();
}

TEST(LPVPropagationShader, SwitchWordsSetTheResolveFlagOnlyOnChange) {
    ShaderRig rig;
    // Word 1 starts at 1 and word 5 at 0, so one setter below meets an equal value and the other a
    // change.
    CLPVPropagationShader* s = MakePropagation(rig, {0, 1, 0, 0, 0, 0, 0});
    ASSERT_NE(s, nullptr);
    // Clears the flag that creation may have left set; otherwise the first check could not tell a
    // change from an old request.
    s->m_flags &= ~kShaderFlagResolveParameters;
    // Any non-zero argument is stored as 1, so 7 equals the present value and asks for no new
    // resolve.
    s->SetParameterWord1(7);
    EXPECT_FALSE(s->m_flags & kShaderFlagResolveParameters) << "1 already";
    s->SetParameterWord5(1);
    EXPECT_TRUE(s->m_flags & kShaderFlagResolveParameters);
    std::uint32_t word5 = 0;
    // Word 5 starts at byte 5 x 4 = 20 of the desired block.
    std::memcpy(&word5, s->m_desiredParameters + 20, 4);
    EXPECT_EQ(word5, 1u);
}

} // namespace
