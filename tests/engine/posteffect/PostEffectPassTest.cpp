// The pass steps on recorded words: clears, rectangles and scissor, parameter copies,
// constant writes by type, sampler words, sampling offsets and the end of a pass.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"
#include "tests/engine/posteffect/PostEffectRig.h"

#include <cstring>

namespace {

using namespace posteffecttest;
using gfxtest::DecodedCommand;

// "Main" with one default pass into "texOut" (128 x 64, id 1), reading the scene.
fixtures::PostEffectPackage OutputPackage() {
    fixtures::PostEffectPackage p = SimplePackage(1, "PostEffectFunctorDefault");
    p.textures.push_back({"texOut", "", 3, 1});
    p.textureSizes.push_back({1, 128, 64});
    fixtures::PostEffectPass& pass = p.techniques[0].passes[0];
    // Ids count positions in the package's texture list. SimplePackage puts texScene at 0 and the
    // push above makes texOut 1, so the pass reads 0 and writes 1.
    pass.targetId = 1;
    pass.referenceId = 0;
    return p;
}

struct PassRig {
    PostEffectRig rig;
    fzgl::CPostEffect* effect = nullptr;
    fzgl::CPostEffectShader* shader = nullptr;
    fzgl::CPostEffectFunctor* functor = nullptr;

    // A refused package leaves effect, shader and functor null, so a test must assert one of them
    // before it uses the rig.
    explicit PassRig(const fixtures::PostEffectPackage& p) {
        effect = rig.Make(fixtures::WritePostEffectPackage(p));
        if (!effect) return;
        shader = effect->Shader();
        functor = effect->GetFunctor(0, 0);
    }
    // The body runs before the members are destroyed, so the effect is released while the device
    // and the system in rig still exist.
    ~PassRig() { fzgl::PostEffectDrop(effect); }
    // from must be an m_write saved earlier from this same device. The result is whatever was
    // recorded between the save and now, so where a test takes the save decides which commands it
    // counts.
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, rig.gfx->m_write);
    }
};

// Keeps the recorded order, so element 0 is the first command of that kind. An empty result means
// that none was recorded.
std::vector<DecodedCommand> PassOps(const std::vector<DecodedCommand>& words, std::uint32_t op) {
    std::vector<DecodedCommand> out;
    for (const DecodedCommand& c : words)
        if (c.op == op) out.push_back(c);
    return out;
}

TEST(PostEffectPass, ClearOnceClearsAtTheFirstBeginOnly) {
    fixtures::PostEffectPackage p = OutputPackage();
    p.techniques[0].passes[0].clear = 1;
    p.techniques[0].passes[0].clearOnce = 1;
    p.techniques[0].passes[0].clearColour = 0x11223344u;
    PassRig r(p);
    ASSERT_NE(r.functor, nullptr);
    std::vector<std::uint32_t> clears;
    for (int run = 0; run < 2; ++run) {
        // The start is taken anew in each run. With one start for both, the second run would also
        // find the first run's push and the count of 1 would fail.
        const std::uint32_t* from = r.rig.gfx->m_write;
        ASSERT_TRUE(r.shader->BeginPassToOutput(r.functor, 0, 0));
        EXPECT_TRUE(r.shader->EndPass());
        const std::vector<DecodedCommand> pushes = PassOps(r.Since(from), fzgl::kGfxPushRenderTargets);
        ASSERT_EQ(pushes.size(), 1u);
        // The clear flags sit in bits 16 to 23 of the push command's word 1: 15 when the first
        // begin clears, 0 at the second. The colour in word 2 is compared just for the run that
        // clears.
        clears.push_back((pushes[0].words[1] >> 16) & 0xFFu);
        if (run == 0) {
            EXPECT_EQ(pushes[0].words[2], 0x11223344u);
        }
    }
    EXPECT_EQ(clears, (std::vector<std::uint32_t>{15, 0}));

    // A description that clears every time still does not when clearing is refused.
    r.shader->PassDesc(0)->clear = 1;
    // With clear set and clearOnce off, the description asks for a clear at this begin too. The
    // false handed to BeginPassOnTarget has to win over it.
    r.shader->PassDesc(0)->clearOnce = 0;
    const std::uint32_t* from = r.rig.gfx->m_write;
    ASSERT_TRUE(r.shader->BeginPassOnTarget(r.functor, 0, 0, r.rig.scene, false));
    r.shader->EndPass();
    const std::vector<DecodedCommand> pushes = PassOps(r.Since(from), fzgl::kGfxPushRenderTargets);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ((pushes[0].words[1] >> 16) & 0xFFu, 0u);
    // The refusal holds for that one begin: the stored description still says clear, so a later
    // begin that allows clearing is not affected.
    EXPECT_EQ(r.shader->PassDesc(0)->clear, 1u);
}

TEST(PostEffectPass, BadIndicesChangeNothing) {
    PassRig r(OutputPackage());
    ASSERT_NE(r.functor, nullptr);
    const std::uint32_t* from = r.rig.gfx->m_write;
    // The package has one technique with one pass, so 0, 0 is the single valid pair. Each call
    // below breaks one argument and leaves the others good.
    EXPECT_FALSE(r.shader->BeginPassToOutput(r.functor, 1, 0));
    EXPECT_FALSE(r.shader->BeginPassToOutput(r.functor, 0, 1));
    EXPECT_FALSE(r.shader->BeginPassToOutput(nullptr, 0, 0));
    // An unmoved write pointer proves that the arguments are checked before anything is recorded.
    // A refusal after the target push would leave the target stack unbalanced.
    EXPECT_EQ(r.rig.gfx->m_write, from);
    // All ones stands for no open pass here, and GetPassOutputId gives the same value below for a
    // pass that does not exist.
    EXPECT_EQ(r.shader->m_currentPass, 0xFFFFFFFFu);
    EXPECT_EQ(r.shader->GetPassOutputId(0, 0), 1u);
    EXPECT_EQ(r.shader->GetPassOutputId(0, 5), 0xFFFFFFFFu);
}

// Source and target both 128 x 64: the scene entry holds a texture of the target's size.
struct BorderCase {
    std::int16_t targetBorder;
    bool scissor;
    // Holds x, y, width and height, not two corners. With a border of 2 the width is 128 + 2 * 2 =
    // 132 and the height 64 + 2 * 2 = 68, starting at -2, -2. It is compared just when scissor is
    // true.
    std::int32_t rect[4];
    // With a border of 2 the x scale is 1 - 4/128 = 0.96875 and the offset 2/128 = 0.015625.
    // Coordinate 0 then maps to 0.015625 and 1 to 0.984375, which is two texels in from either
    // side.
    float texParam[4]; // scale x, y, offset x, y
};

TEST(PostEffectPass, BordersGrowTheTargetAndTurnTheScissorOn) {
    const BorderCase cases[] = {
        {0, false, {}, {1.0f, 1.0f, 0.0f, 0.0f}},
        {2, true, {-2, -2, 132, 68}, {1.0f - 4.0f / 128, 1.0f - 4.0f / 64, 2.0f / 128, 2.0f / 64}},
    };
    for (const BorderCase& k : cases) {
        fixtures::PostEffectPackage p = OutputPackage();
        p.techniques[0].passes[0].targetBorder[0] = k.targetBorder;
        p.techniques[0].passes[0].targetBorder[1] = k.targetBorder;
        PassRig r(p);
        ASSERT_NE(r.functor, nullptr);
        fzgl::CDX11Texture* source = r.rig.gfx->CreateRenderTexture(128, 64, 1, 1, 0, 0);
        // The rig's own scene is 64 x 32, so a source of the target's size takes its place.
        // Otherwise the ratio of the two sizes could mix with the effect of the border.
        ASSERT_TRUE(r.effect->TextureList()->SetInputScene(source));
        // The pass is begun directly and not through Render, so the test hands the list to the
        // functor itself, before the begin.
        r.functor->SetTextureList(r.effect->TextureList());
        ASSERT_TRUE(r.shader->BeginPassToOutput(r.functor, 0, 0));
        // Saved after the begin, so that the commands found below come from SetPassRects alone.
        const std::uint32_t* from = r.rig.gfx->m_write;
        r.shader->SetPassRects(nullptr, nullptr);
        const std::vector<DecodedCommand> words = r.Since(from);
        const std::vector<DecodedCommand> rects = PassOps(words, fzgl::kGfxSetScissorRect);
        // The flag records that this pass turned the scissor on. EndPass must then turn it off
        // with one command, and record none for the pass without a border.
        EXPECT_EQ(r.shader->m_scissorOn, k.scissor ? 1u : 0u) << k.targetBorder;
        ASSERT_EQ(rects.size(), k.scissor ? 1u : 0u);
        if (k.scissor) {
            EXPECT_EQ(PassOps(words, fzgl::kGfxSetScissorEnable).size(), 1u);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<std::int32_t>(rects[0].words[1 + i]), k.rect[i]);
        }
        const float* param = r.shader->RuntimePass(0)->vertexShader->m_texParam;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(param[i], k.texParam[i]) << k.targetBorder << " " << i;
        from = r.rig.gfx->m_write;
        EXPECT_TRUE(r.shader->EndPass());
        EXPECT_EQ(PassOps(r.Since(from), fzgl::kGfxSetScissorEnable).size(), k.scissor ? 1u : 0u) << "off again";
        EXPECT_EQ(r.rig.gfx->m_states.scissorEnable, 0u);
        // Gives back the reference from CreateRenderTexture. The texture list holds its own, which
        // goes when r drops the effect at the end of the iteration.
        fzgl::PostEffectDropShared(source);
    }
}

TEST(PostEffectPass, DirtyParametersCopyAtLeastOneElementAndAtMostTheConstant) {
    fixtures::PostEffectPackage p = OutputPackage();
    fixtures::PostEffectConstant count;
    count.name = "iCount";
    count.type = 0; // integer scalar
    // Not being a parameter keeps CreateParamContainer from making an entry for iCount. The entry
    // added by hand below is therefore the first of constant 1, the one that counts.
    count.isParameter = 0;
    count.size = 4;
    count.value = {0, 0, 0, 0};
    p.constants.push_back(count);
    PassRig r(p);
    ASSERT_NE(r.effect, nullptr);
    // The argument asks for spare room beyond the package's own entries, needed for the two that
    // are added by hand.
    fzgl::CPostEffectParamContainer* c = r.effect->CreateParamContainer(160);
    ASSERT_NE(c, nullptr);
    // An entry of count 0 (one element) whose value is wider than the constant.
    fzgl::S_POSTEFFECT_PARAM* e = c->AddEntry(8, "iCount", nullptr, 1, 0, 0);
    ASSERT_NE(e, nullptr);
    // Eight bytes for a constant of four: 7 must arrive, while 9 would land behind the constant if
    // the entry's size were used for the copy.
    const std::int32_t value[2] = {7, 9};
    std::memcpy(e->Value(), value, 8);
    // Writing through Value() bypasses SetValue, so the entry has to be marked by hand or
    // CopyParameters would pass it over.
    e->dirty = 1;
    r.shader->CopyParameters(c);
    std::uint32_t size = 0;
    const std::uint8_t* data = r.shader->GetConstantData(1, &size);
    std::int32_t copied = 0;
    std::memcpy(&copied, data, 4);
    EXPECT_EQ(copied, 7);
    EXPECT_EQ(e->dirty, 0u);
    // Only the first entry of an index counts: a later one of constant 0 is passed over.
    fzgl::S_POSTEFFECT_PARAM* later = c->AddEntry(4, "fLater", nullptr, 0, 21, 1);
    ASSERT_NE(later, nullptr);
    const float five = 5.0f;
    std::memcpy(later->Value(), &five, 4);
    later->dirty = 1;
    r.shader->CopyParameters(c);
    float threshold = 0.0f;
    std::memcpy(&threshold, r.shader->GetConstantData(0, nullptr), 4);
    // fThreshold already has the container's own entry in front, so the 5 never reaches constant 0
    // and the package's 1.0 stays. The skipped entry keeps its dirty mark, since that is cleared
    // by a copy.
    EXPECT_EQ(threshold, 1.0f);
    EXPECT_EQ(later->dirty, 1u);
    fzgl::PostEffectDrop(c);
}

struct ConstantCase {
    // type and count go in; elementSize, in bytes, and elements are what the command must carry. A
    // float3 x 2 stays two elements of 12 bytes, but type 45 x 2 is split into 2 * 3 = 6 elements
    // of 4 bytes.
    std::uint32_t type, count;
    std::uint32_t elementSize, elements;
};

TEST(PostEffectPass, ConstantWritesTakeTheTypesShape) {
    PostEffectRig rig;
    const ConstantCase cases[] = {
        {21, 1, 4, 1},   // float: one register's first word
        {24, 2, 12, 2},  // float3 x 2: two registers
        {25, 1, 16, 1},  // float4
        {37, 1, 16, 3},  // three rows of four floats
        {41, 2, 64, 2},  // float4x4 x 2
        {45, 2, 4, 6},   // a flag-A float3 x 2: six words
        {0, 1, 4, 1},    // integer scalar
    };
    // The largest case, two float4x4, reads 2 * 64 = 128 bytes, well within these 256.
    const float data[64] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const ConstantCase& k : cases) {
        const std::uint32_t* from = rig.gfx->m_write;
        EXPECT_TRUE(fzgl::WritePixelConstants(rig.gfx, 0x10000020u, data, k.type, k.count)) << k.type;
        EXPECT_TRUE(fzgl::WriteVertexConstants(rig.gfx, 0x10000020u, data, k.type, k.count)) << k.type;
        const std::vector<DecodedCommand> words = gfxtest::DecodeWords(from, rig.gfx->m_write);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0].op, fzgl::kGfxSetPsConstantArray);
        EXPECT_EQ(words[1].op, fzgl::kGfxSetVsConstantArray);
        EXPECT_EQ(words[0].High(), k.elementSize) << k.type;
        EXPECT_EQ(words[0].words[1], 0x10000020u);
        // The element count fills the upper 16 bits of word 2 and the lower half stays 0. The
        // values begin at word 3.
        EXPECT_EQ(words[0].words[2], k.elements << 16) << k.type;
        // Holds for the integer type as well: the words are copied bit for bit, with no conversion
        // from float.
        EXPECT_EQ(fzgl::GfxBitsFloat(words[0].words[3]), 1.0f);
    }
    const std::uint32_t* from = rig.gfx->m_write;
    EXPECT_FALSE(fzgl::WritePixelConstants(rig.gfx, 0x10000020u, data, 84, 1)) << "no shape";
    EXPECT_FALSE(fzgl::WritePixelConstants(rig.gfx, 0x10000020u, nullptr, 21, 1)) << "no data";
    EXPECT_EQ(rig.gfx->m_write, from);
}

TEST(PostEffectPass, ProgramCountsWriteNoMoreThanTheConstantHolds) {
    PassRig r(OutputPackage());
    ASSERT_NE(r.functor, nullptr);
    fzgl::S_POSTEFFECT_RUNTIME_PASS* pass = r.shader->RuntimePass(0);
    ASSERT_EQ(pass->constantBindingCount, 1u);
    ASSERT_NE(pass->constantBindings[0].pixelLocation, 0u);
    // Four floats would read 16 bytes from a constant that holds 4. The write has to be cut to the
    // smaller of the two counts, here 1.
    pass->constantBindings[0].elementCount = 4; // the program says four floats, the package gave one
    ASSERT_TRUE(r.shader->BeginPassToOutput(r.functor, 0, 0));
    const std::uint32_t* from = r.rig.gfx->m_write;
    r.shader->ApplyPassResources();
    const std::vector<DecodedCommand> writes = PassOps(r.Since(from), fzgl::kGfxSetPsConstantArray);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].words[2] >> 16, 1u);
    r.shader->EndPass();
}

TEST(PostEffectPass, SamplerStatesRewriteTheWordExceptOfKindFive) {
    for (std::uint32_t kind : {0u, 5u}) {
        fixtures::PostEffectPackage p = OutputPackage();
        p.textures[0].kind = kind;
        p.samplers[0].states[0] = 2; // A
        p.samplers[0].states[1] = 3; // B
        p.samplers[0].states[2] = 4; // C
        p.samplers[0].states[3] = 5; // D
        PassRig r(p);
        ASSERT_NE(r.functor, nullptr);
        fzgl::CDX11Texture* texture = r.rig.gfx->CreateRenderTexture(16, 16, 1, 1, 0, 0);
        // The low half starts as all ones, so each bit that the states clear shows up. The high
        // half carries a pattern that has to survive the rewrite.
        texture->m_binding.m_samplerWord = 0x12345678FFFFFFFFull;
        ASSERT_TRUE(r.shader->SetTextureSlot(0, &texture->m_binding));
        ASSERT_TRUE(r.shader->BeginPassToOutput(r.functor, 0, 0));
        ASSERT_EQ(r.shader->RuntimePass(0)->samplerBindingCount, 1u);
        const fzgl::S_POSTEFFECT_SAMPLER_BINDING& binding = r.shader->RuntimePass(0)->samplerBindings[0];
        ASSERT_EQ(binding.found, 1u);
        const std::uint32_t* from = r.rig.gfx->m_write;
        r.shader->ApplyPassResources();
        const std::uint64_t expected = kind == 5 ? 0x12345678FFFFFFFFull : 0x12345678F823FF54ull;
        // The new word is stored in the texture's own binding, and the bind command checked below
        // carries the same value, so the rewrite has to come before the bind is recorded.
        EXPECT_EQ(texture->m_binding.m_samplerWord, expected) << kind;
        const std::vector<DecodedCommand> binds = PassOps(r.Since(from), fzgl::kGfxSetTexture);
        ASSERT_EQ(binds.size(), 1u);
        EXPECT_EQ(binds[0].Operand64(1), expected);
        // The end unbinds the slot in the words and in the cache.
        from = r.rig.gfx->m_write;
        EXPECT_TRUE(r.shader->EndPass());
        const std::vector<DecodedCommand> unbinds = PassOps(r.Since(from), fzgl::kGfxSetTexture);
        ASSERT_EQ(unbinds.size(), 1u);
        EXPECT_EQ(unbinds[0].Operand64(1), ~0ull);
        // A view left in the cache would still point at the texture that is dropped below.
        EXPECT_EQ(r.rig.gfx->m_views[fzgl::kGfxPixelStage][binding.slot], nullptr);
        // The slot was given the address of a binding inside the texture, so it is emptied before
        // the texture is released.
        r.shader->SetTextureSlot(0, nullptr);
        // The effect's release waits for replay, which still names the texture.
        fzgl::PostEffectDrop(r.effect);
        fzgl::PostEffectDropShared(texture);
    }
}

TEST(PostEffectPass, SamplingOffsetsAreDividedByTheSizeAndGuarded) {
    struct Case {
        std::uint8_t elementCount;
        std::uint32_t size;
        bool handed;
    };
    // Two float4 need 2 * 16 = 32 bytes, so a size of 16 is too short for them. 17 elements fit
    // their 272 bytes but are refused for their number, and a count of 0 hands over nothing.
    const Case cases[] = {{2, 32, true}, {2, 16, false}, {17, 272, false}, {0, 16, false}};
    for (const Case& k : cases) {
        fixtures::PostEffectPackage p = OutputPackage();
        fixtures::PostEffectConstant offsets;
        offsets.name = "vOffsets";
        offsets.type = 25;
        offsets.elementCount = k.elementCount;
        offsets.isParameter = 0;
        offsets.size = k.size;
        const float values[8] = {64, 32, -128, 16, 8, 8, 0, 0};
        offsets.value.resize(k.size);
        // The smaller size bounds the copy on both sides: 272 is more than the 32 bytes of values,
        // 16 is less. What resize added beyond them stays 0.
        std::memcpy(offsets.value.data(), values, std::min<std::size_t>(k.size, sizeof values));
        p.constants.push_back(offsets);
        p.techniques[0].passes[0].samplingConstant = 1;
        // Replaces the 1-tap program of kind 0 by the 4-tap one of kind 1. The cast to
        // CPostEffectVertexShaderSampling_4 below depends on this kind.
        p.vertexPrograms = {{4, 1, EngineProgram("PostEffectSampling4.vs.cso")}};
        PassRig r(p);
        ASSERT_NE(r.functor, nullptr) << int{k.elementCount};
        auto* vs = static_cast<fzgl::CPostEffectVertexShaderSampling_4*>(r.shader->RuntimePass(0)->vertexShader);
        ASSERT_TRUE(r.shader->BeginPassToOutput(r.functor, 0, 0));
        r.shader->SetSamplingOffsets(128, 64);
        // Each register holds two x, y pairs, with x divided by 128 and y by 64: 64/128 = 0.5,
        // 32/64 = 0.5, -128/128 = -1 and 16/64 = 0.25. A refused constant leaves zeros.
        const float expected[2][4] = {{0.5f, 0.5f, -1.0f, 0.25f}, {8.0f / 128, 8.0f / 64, 0, 0}};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_FLOAT_EQ(vs->m_offsets[i][j], k.handed ? expected[i][j] : 0.0f) << int{k.elementCount};
        r.shader->EndPass();
    }
}

TEST(PostEffectPass, OverridesLastOnePass) {
    fixtures::PostEffectPackage p = OutputPackage();
    PassRig r(p);
    ASSERT_NE(r.functor, nullptr);
    // The overrides are set before the begin, which applies them. EndPass clears both switches, so
    // a caller has to set them again for another pass.
    r.shader->m_blendOverride = 1;
    r.shader->m_blendOverrideEnable = 1;
    r.shader->m_blendOverrideWord = 0x111100u;
    r.shader->m_alphaOverride = 1;
    r.shader->m_alphaOverrideEnable = 1;
    r.shader->m_alphaOverrideFunction = 4;
    r.shader->m_alphaOverrideReference = 9;
    ASSERT_TRUE(r.shader->BeginPassToOutput(r.functor, 0, 0));
    // Index 7 is the last of the eight targets, which shows that the override is not limited to
    // target 0.
    EXPECT_EQ(r.rig.gfx->m_states.blendEnable[7], 1u);
    EXPECT_EQ(r.rig.gfx->m_states.blendWord[0] & 0x7FFFFFFFu, 0x111100u);
    EXPECT_EQ(r.rig.gfx->m_states.alphaTest, 1u);
    EXPECT_EQ(r.rig.gfx->m_states.alphaRef, 9u);
    EXPECT_EQ(r.functor->m_refCount, 2u) << "the shader holds the functor";
    EXPECT_TRUE(r.shader->EndPass());
    EXPECT_EQ(r.functor->m_refCount, 1u);
    EXPECT_EQ(r.shader->m_blendOverride, 0u);
    EXPECT_EQ(r.shader->m_alphaOverride, 0u);
    ASSERT_TRUE(r.shader->BeginPassToOutput(r.functor, 0, 0));
    EXPECT_EQ(r.rig.gfx->m_states.blendEnable[0], 0u) << "the record's own state again";
    EXPECT_EQ(r.rig.gfx->m_states.alphaTest, 0u);
    r.shader->EndPass();
}

} // namespace
