// The engine's functors on recorded words: draws per run, once until reset, private
// targets exchanged, several targets with their write masks, the colour derivations.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectColorFunctors.h"
#include "engine/posteffect/PostEffectFunctorDOF.h"
#include "engine/posteffect/PostEffectFunctorDefault.h"
#include "engine/posteffect/PostEffectFunctorLensFlare.h"
#include "engine/posteffect/PostEffectFunctorMGF.h"
#include "engine/posteffect/PostEffectFunctorStar.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/posteffect/PostEffectRig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>

namespace {

using namespace posteffecttest;
using gfxtest::DecodedCommand;

// One pass of `functor` into "texOut" (128 x 64, id 1) and "texOut2" (id 2).
fixtures::PostEffectPackage FunctorPackage(const char* functor) {
    // The new textures follow the scene, which is id 0, and both take the 128 x 64 size pushed
    // below. Tests that push more textures after this call get ids from 3 on.
    fixtures::PostEffectPackage p = SimplePackage(1, functor);
    p.textures.push_back({"texOut", "", 3, 1});
    p.textures.push_back({"texOut2", "", 3, 1});
    p.textureSizes.push_back({1, 128, 64});
    p.techniques[0].passes[0].targetId = 1;
    return p;
}

std::size_t FunctorCount(const std::vector<DecodedCommand>& words, std::uint32_t op) {
    std::size_t n = 0;
    for (const DecodedCommand& c : words) n += c.op == op ? 1 : 0;
    return n;
}

// Float `i` of a constant's value (the package's data need not be aligned).
float FunctorConstantFloat(fzgl::CPostEffectShader* shader, const char* name, std::uint32_t i) {
    // A name the shader lacks reads as 0.0, so an expected zero says more beside a nonzero check
    // on the same constant, as in the star test.
    const std::uint8_t* data = shader->GetConstantDataByName(name, nullptr);
    float value = 0.0f;
    if (data) std::memcpy(&value, data + 4 * i, 4);
    return value;
}

// Holds one loaded effect and its parameter container. The container is made only when the effect
// loaded, so a test that asserts the container is not null has covered both steps.
struct FunctorRig {
    PostEffectRig rig;
    fzgl::CPostEffect* effect = nullptr;
    fzgl::CPostEffectParamContainer* container = nullptr;

    explicit FunctorRig(const fixtures::PostEffectPackage& p) {
        effect = rig.Make(fixtures::WritePostEffectPackage(p));
        if (effect) container = effect->CreateParamContainer(0);
    }
    // The container goes before the effect that made it, and both go before the rig, since members
    // are destroyed after this body has run.
    ~FunctorRig() {
        fzgl::PostEffectDrop(container);
        fzgl::PostEffectDrop(effect);
    }
    // Draws of one render of technique 0.
    std::vector<DecodedCommand> Run() {
        // The write position is taken first, so the decoded list holds this render's words alone;
        // whatever a test recorded beforehand, such as a colour mask, stays out of its counts.
        const std::uint32_t* from = rig.gfx->m_write;
        effect->Render(nullptr, 0, container);
        return gfxtest::DecodeWords(from, rig.gfx->m_write);
    }
};

TEST(PostEffectFunctors, DefaultDrawsTheQuadIntoItsOutput) {
    FunctorRig r(FunctorPackage("PostEffectFunctorDefault"));
    ASSERT_NE(r.container, nullptr);
    const std::vector<DecodedCommand> words = r.Run();
    ASSERT_EQ(FunctorCount(words, fzgl::kGfxDraw), 1u);
    for (const DecodedCommand& c : words) {
        if (c.op != fzgl::kGfxDraw) continue;
        EXPECT_EQ(c.words[0], 0x0004002Du);
        EXPECT_EQ(c.words[2], 4u);
    }
    EXPECT_EQ(FunctorCount(words, fzgl::kGfxPushRenderTargets), 1u);
    EXPECT_EQ(FunctorCount(words, fzgl::kGfxPopRenderTargets), 1u);
    EXPECT_EQ(FunctorCount(words, fzgl::kGfxSetPsConstantArray), 1u) << "fThreshold";
    // All ones is the index when no pass is being drawn, so this shows that the render closed its
    // pass.
    EXPECT_EQ(r.effect->Shader()->m_currentPass, 0xFFFFFFFFu);
}

TEST(PostEffectFunctors, OnceRendersUntilReset) {
    FunctorRig r(FunctorPackage("PostEffectFunctorOnce"));
    ASSERT_NE(r.container, nullptr);
    // The arguments are technique and pass. The functor keeps its done flag between renders, so
    // the counts go 1, 0, and 1 again after Reset.
    fzgl::CPostEffectFunctor* once = r.effect->GetFunctor(0, 0);
    EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 1u);
    EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 0u);
    once->Reset();
    EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 1u);
}

TEST(PostEffectFunctors, SwitchTexExchangesThePrivateTargetsAfterEachRun) {
    fixtures::PostEffectPackage p = FunctorPackage("PostEffectFunctorSwitchTex");
    p.textures.push_back({"texHistoryA", "", 4, 1}); // id 3
    p.textures.push_back({"texHistoryB", "", 4, 1}); // id 4
    // The pass arguments are floats even when they name textures: 3 and 4 are the ids of the two
    // history textures, whose type 4 makes the container hold them privately.
    p.techniques[0].passes[0].arguments[0] = 3.0f;
    p.techniques[0].passes[0].arguments[1] = 4.0f;
    FunctorRig r(p);
    ASSERT_NE(r.container, nullptr);
    ASSERT_EQ(r.container->PrivateCount(), 2u);
    // Read before the first run, because later runs exchange what the two records hold.
    fzgl::CDX11Texture* a = r.container->PrivateRecord(0)->texture;
    fzgl::CDX11Texture* b = r.container->PrivateRecord(1)->texture;
    std::vector<fzgl::CDX11Texture*> underA;
    for (int run = 0; run < 3; ++run) {
        r.Run();
        // The list still shows the pair the run has just used, so an exchange is seen one run
        // later: a after the first run, b after the second, a after the third.
        underA.push_back(r.effect->TextureList()->Find(3));
    }
    EXPECT_EQ(underA, (std::vector<fzgl::CDX11Texture*>{a, b, a}));
    EXPECT_EQ(r.effect->TextureList()->Find(4), b);
}

// Keeps the commands in recorded order, so a comparison checks that a mask is changed before it is
// put back, and that no further mask is written.
std::vector<std::uint32_t> FunctorColorWrites(const std::vector<DecodedCommand>& words) {
    std::vector<std::uint32_t> out;
    for (const DecodedCommand& c : words)
        if (c.op == fzgl::kGfxSetColorWriteMask) out.push_back(c.words[0]);
    return out;
}

TEST(PostEffectFunctors, MrtGivesTheExtraTargetsTargetZerosMaskForThePass) {
    // One row: the target count passed as an argument, the colour bits set on target 0, the number
    // of targets that should be pushed (0 when the functor refuses), and the mask words the run
    // should record.
    struct Case {
        float count;
        std::uint32_t target0Bits;
        std::size_t targets;
        std::vector<std::uint32_t> writes;
    };
    // Bits 0 stop the three colour channels and 7 lets them through, while the last argument keeps
    // alpha writing. Target 1 starts at 7, so a target 0 that also has 7 needs no words, and one
    // with 0 needs a change before the draw and another after it.
    const std::uint32_t t1Off = fzgl::S_RENDER_STATE_MIRROR::ColorWriteWord(1, 0, true);
    const std::uint32_t t1On = fzgl::S_RENDER_STATE_MIRROR::ColorWriteWord(1, 7, true);
    const Case cases[] = {
        {1.0f, 7, 1, {}},
        {2.0f, 7, 2, {}},
        {2.0f, 0, 2, {t1Off, t1On}},
        {5.0f, 7, 0, {}}, // more than the four it holds: refused
    };
    for (const Case& k : cases) {
        fixtures::PostEffectPackage p = FunctorPackage("PostEffectFunctorMRT");
        p.techniques[0].passes[0].arguments[0] = k.count;
        // Id 2 is texOut2, the extra target.
        p.techniques[0].passes[0].arguments[1] = 2.0f;
        FunctorRig r(p);
        ASSERT_NE(r.container, nullptr);
        // Set before Run, so target 0's own mask never shows up in the compared words.
        fzgl::RecordColorWrite(r.rig.gfx, 0, k.target0Bits, true);
        const std::vector<DecodedCommand> words = r.Run();
        EXPECT_EQ(FunctorColorWrites(words), k.writes) << k.count << " " << k.target0Bits;
        EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw), k.targets ? 1u : 0u) << k.count;
        // Stays 0 when nothing is pushed, which is what the refused row expects. The low byte of
        // the push's second word is the number of targets.
        std::size_t pushed = 0;
        for (const DecodedCommand& c : words)
            if (c.op == fzgl::kGfxPushRenderTargets) pushed = c.words[1] & 0xFFu;
        EXPECT_EQ(pushed, k.targets) << k.count;
        // Checks the recorded state as well as the words: later passes compare against this
        // mirror, so a stale value would make them skip or repeat a mask.
        EXPECT_EQ(r.rig.gfx->m_states.colorWrite[1], 7u) << "target 1's own mask is back";
    }
}

TEST(PostEffectFunctors, WithoutAnOutputOffsetsScaleByTheOverrideSize) {
    fixtures::PostEffectPackage p = FunctorPackage("PostEffectFunctorDefault");
    fixtures::PostEffectConstant offsets;
    offsets.name = "vOffsets";
    offsets.type = 25;
    offsets.isParameter = 0;
    offsets.size = 16;
    const float values[4] = {100, 50, 25, 5};
    offsets.value.resize(16);
    std::memcpy(offsets.value.data(), values, 16);
    p.constants.push_back(offsets);
    p.techniques[0].passes[0].targetId = 9; // no such entry
    // Makes the pass take its tap offsets from vOffsets, given in texels, which the vertex shader
    // must divide by an output size.
    p.techniques[0].passes[0].samplingConstant = 1;
    // The cast further down relies on this four-tap program, which gives the pass its Sampling_4
    // vertex shader.
    p.vertexPrograms = {{4, 1, EngineProgram("PostEffectSampling4.vs.cso")}};
    const fzgl::S_POSTEFFECT_SIZE size{200, 100};
    PostEffectRig rig;
    fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(p), &size);
    ASSERT_NE(effect, nullptr);
    // Deliberately a different size from the override. Dividing by this target would give 100 / 32
    // = 3.125 for the first offset.
    fzgl::CDX11Texture* target = rig.gfx->CreateRenderTexture(32, 16, 1, 1, 0, 0);
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    effect->Render(nullptr, 0, nullptr);
    auto* vs = static_cast<fzgl::CPostEffectVertexShaderSampling_4*>(effect->Shader()->RuntimePass(0)->vertexShader);
    // Offsets alternate between width and height of the 200 x 100 override: 100 / 200, 50 / 100,
    // 25 / 200 and 5 / 100.
    EXPECT_FLOAT_EQ(vs->m_offsets[0][0], 0.5f);
    EXPECT_FLOAT_EQ(vs->m_offsets[0][1], 0.5f);
    EXPECT_FLOAT_EQ(vs->m_offsets[0][2], 0.125f);
    EXPECT_FLOAT_EQ(vs->m_offsets[0][3], 0.05f);
    // Balances the push made by hand above; the effect had no output of its own and drew into
    // whatever was current.
    rig.gfx->PopRenderTargets(0);
    // The effect's release waits for replay, which still names the target.
    fzgl::PostEffectDrop(effect);
    fzgl::PostEffectDropShared(target);
}

TEST(PostEffectFunctors, PackagesNameTheColourCorrectionAsTheySpellIt) {
    PostEffectRig rig;
    for (const char* name : {"ImabeBasedColorCorrect", "BrightnessAndContrast", "PostEffectFunctorMRT"}) {
        fzgl::CPostEffect* effect = rig.Make(fixtures::WritePostEffectPackage(SimplePackage(1, name)));
        EXPECT_NE(effect, nullptr) << name;
        fzgl::PostEffectDrop(effect);
    }
    // An unknown functor name makes the whole load fail, so a package that used the usual spelling
    // would give no effect at all, not one with a pass left out.
    EXPECT_EQ(rig.Make(fixtures::WritePostEffectPackage(SimplePackage(1, "ImageBasedColorCorrect"))), nullptr);
}

TEST(PostEffectFunctors, BrightnessAndContrastPerChannel) {
    const float b[3] = {0.1f, 0.2f, 0.3f}, a[3] = {0.5f, 0.4f, 0.2f};
    // One contrast k is used for all three channels, with the scale and offset each channel should
    // get from its own brightness b and average a.
    struct Case {
        float k;
        float scale[3], offset[3];
    };
    // For k from 0 up, the scale is 1 / (1 - k) and the offset is (b - k x a) times that scale: k
    // = 0.5 gives 2, and k = 1 is held at 0.999, which gives 1000 instead of a division by zero.
    // For k = -0.5 the scale is 1.5 and the offset, b less half the average, is not scaled.
    const Case cases[] = {
        {0.0f, {1, 1, 1}, {0.1f, 0.2f, 0.3f}},
        {0.5f, {2, 2, 2}, {2 * (0.1f - 0.25f), 2 * (0.2f - 0.2f), 2 * (0.3f - 0.1f)}},
        {-0.5f, {1.5f, 1.5f, 1.5f}, {0.1f - 0.25f, 0.2f - 0.2f, 0.3f - 0.1f}},
        {1.0f, {1000, 1000, 1000}, {(0.1f - 0.999f * 0.5f) * 1000, (0.2f - 0.999f * 0.4f) * 1000,
                                    (0.3f - 0.999f * 0.2f) * 1000}},
    };
    for (const Case& c : cases) {
        const float k[3] = {c.k, c.k, c.k};
        float scale[3], offset[3];
        fzgl::CBrightnessAndContrastFunctor::Derive(b, k, a, scale, offset);
        for (int i = 0; i < 3; ++i) {
            // The tolerance grows with the scale, because 1 - 0.999 loses digits in float and the
            // quotient near 1000 shows it. The offset check has a floor of 1e-3, since some
            // expected offsets are 0.
            EXPECT_NEAR(scale[i], c.scale[i], 1e-4f * c.scale[i]) << c.k;
            EXPECT_NEAR(offset[i], c.offset[i], 1e-3f * std::max(1.0f, std::fabs(c.offset[i]))) << c.k;
        }
    }
    float z2w[4];
    // The two depths are 100 apart: the second value is 101 / 100, the third minus the distance,
    // the fourth -1 / 100. As the first depth is 1, a factor of it would not show in these
    // numbers.
    fzgl::CImageBasedColorCorrectFunctor::Derive(1.0f, 101.0f, z2w);
    EXPECT_FLOAT_EQ(z2w[0], 101.0f);
    EXPECT_FLOAT_EQ(z2w[1], 1.01f);
    EXPECT_FLOAT_EQ(z2w[2], -100.0f);
    EXPECT_FLOAT_EQ(z2w[3], -0.01f);
}

// Builds a twelve-byte constant and leaves isParameter at its default, so the container holds its
// own copy, which the functor can change between runs.
fixtures::PostEffectConstant FunctorFloat3(const char* name, float x, float y, float z) {
    fixtures::PostEffectConstant c;
    c.name = name;
    c.type = 24;
    c.size = 12;
    const float v[3] = {x, y, z};
    c.value.resize(12);
    std::memcpy(c.value.data(), v, 12);
    return c;
}

TEST(PostEffectFunctors, DerivedColourValuesReachTheShaderOneRunLater) {
    fixtures::PostEffectPackage p = FunctorPackage("BrightnessAndContrast");
    p.constants.push_back(FunctorFloat3("cBrightness", 0.1f, 0.1f, 0.1f));
    p.constants.push_back(FunctorFloat3("cContrast", 0.5f, 0.5f, 0.5f));
    p.constants.push_back(FunctorFloat3("cAverage", 0.2f, 0.2f, 0.2f));
    // Starts at 9, which the derivation cannot give here, so a value that was copied can be told
    // from one that was worked out.
    p.constants.push_back(FunctorFloat3("ccSc", 9.0f, 9.0f, 9.0f));
    p.constants.push_back(FunctorFloat3("ccOff", 0.0f, 0.0f, 0.0f));
    FunctorRig r(p);
    ASSERT_NE(r.container, nullptr);
    fzgl::CPostEffectShader* shader = r.effect->Shader();
    // A render first copies the container's parameters to the shader and then lets the functor
    // derive new ones into the container. The first draw therefore uses 9, the container holds 1 /
    // (1 - 0.5) = 2 afterwards, and the second render takes that 2 along.
    EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 1u);
    EXPECT_EQ(FunctorConstantFloat(shader, "ccSc", 0), 9.0f) << "the first run copies what the parameter held";
    const float* held = static_cast<const float*>(r.container->GetValueByName("ccSc", nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(held[0], 2.0f);
    r.Run();
    EXPECT_FLOAT_EQ(FunctorConstantFloat(shader, "ccSc", 0), 2.0f);
    EXPECT_FLOAT_EQ(FunctorConstantFloat(shader, "ccOff", 2), 2.0f * (0.1f - 0.5f * 0.2f));
}

// The blur's downsample pass reads the scene into "texBase" (id 1); sub-passes 0-2
// go base -> work (id 2) -> base -> "texMerge" (id 3), which the levels are added into.
fixtures::PostEffectPackage MgfPackage(std::uint32_t baseWidth, std::uint32_t baseHeight) {
    fixtures::PostEffectPackage p = SimplePackage(4, "PostEffectFunctorMGF");
    p.textures.push_back({"texBase", "", 3, 1});
    p.textures.push_back({"texWork", "", 3, 1});
    // The merge target takes the second size, 64 x 32, so it stays the same whatever base size a
    // test asks for.
    p.textures.push_back({"texMerge", "", 3, 2});
    p.textureSizes.push_back({1, baseWidth, baseHeight});
    p.textureSizes.push_back({1, 64, 32});
    p.samplers.push_back({"smpBase", "", 1, {1, 1, 1, 1}});
    p.samplers.push_back({"smpWork", "", 2, {1, 1, 1, 1}});
    std::vector<fixtures::PostEffectPass>& passes = p.techniques[0].passes;
    const std::uint16_t outputs[4] = {1, 2, 1, 3};
    // These are sampler indices: 0 reads the scene, 1 is smpBase and 2 is smpWork. Each sub-pass
    // thus reads what the pass before it wrote, and never its own target.
    const std::uint32_t reads[4] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        passes[i].targetId = outputs[i];
        passes[i].samplers = {reads[i]};
        // A sub-pass has no functor of its own, because the blur draws it once per level; the draw
        // counts show that it adds nothing by itself.
        if (i > 0) passes[i].functor.clear();
    }
    // The options are the indices of the blur's sub-passes within the technique, 1, 2 and 3, so
    // they must change when the blur is moved to another place in the chain.
    for (int k = 0; k < 3; ++k) passes[0].functorOptions[k] = static_cast<std::uint8_t>(k + 1);
    return p;
}

TEST(PostEffectFunctors, MgfHalvesFiveLevelsAndAddsThemUp) {
    struct Case {
        std::uint32_t height;
        std::size_t levels;
    };
    // A level keeps a border of one texel on each side and halves what lies inside. Height 130 has
    // 128 rows inside and reaches the limit of five levels; height 4 has 2, then 1, so two levels;
    // height 3 has 1 and stops at once.
    for (const Case& k : {Case{130, 5}, Case{4, 2}, Case{3, 1}}) {
        FunctorRig r(MgfPackage(258, k.height));
        ASSERT_NE(r.container, nullptr) << k.height;
        auto* mgf = static_cast<fzgl::CPostEffectFunctorMGF*>(r.effect->GetFunctor(0, 0));
        if (k.height == 130) {
            // Each row is a record index, a width and a height. Inside its border the base is 256
            // x 128, so the next level is 128 x 64, or 130 x 66 with the border, and the one after
            // it 64 x 32, or 66 x 34.
            const std::uint32_t sizes[4][3] = {{4, 130, 66}, {7, 128, 64}, {8, 66, 34}, {11, 64, 32}};
            for (const auto& s : sizes) {
                const fzgl::CDX11Texture* t = mgf->m_records[s[0]].textureB;
                ASSERT_NE(t, nullptr) << s[0];
                EXPECT_EQ(t->m_binding.m_width, s[1]) << s[0];
                EXPECT_EQ(t->m_binding.m_height, s[2]) << s[0];
            }
        }
        if (k.height == 4) {
            // The second level has a single row inside, so its bordered texture is 3 high and the
            // other 1. Halving once more would leave no rows.
            EXPECT_EQ(mgf->m_records[4].textureB->m_binding.m_height, 3u);
            EXPECT_EQ(mgf->m_records[7].textureB->m_binding.m_height, 1u);
            EXPECT_EQ(mgf->m_records[8].textureB, nullptr) << "the chain stops";
        }
        // Taken before the run, because the blur puts its own level textures under the package's
        // ids while it draws.
        fzgl::CDX11Texture* base = r.effect->TextureList()->Find(1);
        const std::vector<DecodedCommand> words = r.Run();
        // Each level costs one downsample and three sub-pass draws, plus one rectangle when it is
        // added to the merge target: 20 draws and 5 rectangles for five levels.
        EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw), 4 * k.levels) << k.height;
        EXPECT_EQ(FunctorCount(words, fzgl::kGfxDrawRect2D), k.levels) << k.height;
        EXPECT_EQ(r.effect->TextureList()->Find(1), base) << "the package's texture is back";
        // The merge clears its target, then adds with the 2D copy program.
        bool cleared = false, additive = false, copy = false;
        // The third byte of a push's second word holds the clear flags, 15 here; the
        // depth-of-field merge must show 0 there, as it draws over the scene.
        for (const DecodedCommand& c : words) {
            if (c.op == fzgl::kGfxPushRenderTargets && ((c.words[1] >> 16) & 0xFFu) == 15) cleared = true;
            if (c.op == fzgl::kGfxSetBlendFunc && c.words.size() > 1 && c.words[1] == 0x111100u) additive = true;
            if (c.op == fzgl::kGfxSet2DPixelShader && c.words[0] == 0x00030046u) copy = true;
        }
        EXPECT_TRUE(cleared && additive && copy) << k.height;
    }
}

TEST(PostEffectFunctors, MgfFailuresRecordNothingOrPutEverythingBack) {
    // No merge target: refused before any word.
    fixtures::PostEffectPackage p = MgfPackage(66, 34);
    // Pass 3 is the last sub-pass, and its output is where the levels are added up; 0xFFFF names
    // no texture.
    p.techniques[0].passes[3].targetId = 0xFFFF;
    {
        FunctorRig r(p);
        ASSERT_NE(r.container, nullptr);
        EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 0u);
    }
    // A sub-pass that names no pass has no output either: refused the same way.
    p = MgfPackage(66, 34);
    // The package has four passes, so index 9 lies outside the technique.
    p.techniques[0].passes[0].functorOptions[1] = 9;
    {
        FunctorRig r(p);
        ASSERT_NE(r.container, nullptr);
        EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 0u);
    }
    // A render that fails (the target stack is full): the list's textures and the pass
    // index are put back.
    FunctorRig r(MgfPackage(66, 34));
    ASSERT_NE(r.container, nullptr);
    fzgl::CDX11Texture* base = r.effect->TextureList()->Find(1);
    fzgl::CDX11Texture* scene = r.rig.scene;
    // Counts the pushes that went through, so that exactly as many can be popped at the end. The
    // limit of 64 only keeps the loop finite; the assertion after it makes sure the stack really
    // did refuse.
    std::uint32_t pushed = 0;
    while (pushed < 64 && r.rig.gfx->PushRenderTargets(&scene->m_surfaces, 1, 1, 0, 0)) ++pushed;
    ASSERT_LT(pushed, 64u);
    auto* mgf = static_cast<fzgl::CPostEffectFunctorMGF*>(r.effect->GetFunctor(0, 0));
    const std::uint32_t* from = r.rig.gfx->m_write;
    // Called directly because Render does not hand the functor's result to the test. By the time
    // the push fails the functor has begun to swap textures, so the checks below cover its way
    // back.
    EXPECT_FALSE(mgf->Execute(r.container, r.rig.gfx, r.effect->Shader()));
    EXPECT_EQ(FunctorCount(gfxtest::DecodeWords(from, r.rig.gfx->m_write), fzgl::kGfxDraw), 0u);
    EXPECT_EQ(r.effect->TextureList()->Find(1), base);
    EXPECT_EQ(r.effect->TextureList()->Find(0), scene);
    EXPECT_EQ(mgf->m_pass, 0u);
    for (std::uint32_t i = 0; i < pushed; ++i) r.rig.gfx->PopRenderTargets(0);
}

TEST(PostEffectFunctors, LensFlareAddsThirteenGhostsAboutTheCentre) {
    fixtures::PostEffectPackage p = SimplePackage(1, "PostEffectFunctorRenderLensFlare");
    p.textures.push_back({"texFlare", "", 3, 1});
    p.textureSizes.push_back({1, 1280, 720});
    p.techniques[0].passes[0].targetId = 1;
    {
        fixtures::PostEffectPackage missing = p;
        // Works on a copy so that the valid package can still be used below.
        missing.techniques[0].passes[0].arguments[0] = 7.0f; // no texture of id 7
        FunctorRig r(missing);
        ASSERT_NE(r.container, nullptr);
        const std::vector<DecodedCommand> words = r.Run();
        EXPECT_EQ(FunctorCount(words, fzgl::kGfxPushRenderTargets) + FunctorCount(words, fzgl::kGfxDrawRect2D), 0u)
            << "nothing recorded without a source";
    }
    FunctorRig r(p);
    ASSERT_NE(r.container, nullptr);
    const std::vector<DecodedCommand> words = r.Run();
    std::vector<DecodedCommand> ghosts;
    // Every ghost is one rectangle, kept in drawing order, so index 0 is the first ghost and index
    // 12 the halo.
    for (const DecodedCommand& c : words)
        if (c.op == fzgl::kGfxDrawRect2D) ghosts.push_back(c);
    ASSERT_EQ(ghosts.size(), 13u);
    // Corners in pixels of the 1280 x 720 target, first x and y, then the opposite x and y. The
    // first ghost is 0.7 of the target about its centre: 640 - 448 = 192 and 640 + 448 = 1088. The
    // halo is six times as large and mirrored, so its corners are swapped: 640 + 3840 = 4480 and
    // 640 - 3840 = -3200.
    const float first[4] = {192, 108, 1088, 612}, halo[4] = {4480, 2520, -3200, -1800};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(fzgl::GfxBitsFloat(ghosts[0].words[1 + i]), first[i]) << i;
        EXPECT_FLOAT_EQ(fzgl::GfxBitsFloat(ghosts[12].words[1 + i]), halo[i]) << i;
    }
    EXPECT_EQ(r.rig.scene->m_binding.m_samplerWord & 0xFFu, 0x33u) << "border addressing stays";
    bool cleared = false;
    for (const DecodedCommand& c : words)
        if (c.op == fzgl::kGfxPushRenderTargets && ((c.words[1] >> 16) & 0xFFu) == 15) cleared = true;
    EXPECT_TRUE(cleared);
}

// A star pass on the 8-tap program over the 64 x 32 scene into "texStar" (id 1), with
// the two weight constants and a line-count parameter of type `lineType`.
fixtures::PostEffectPackage StarPackage(const char* functor, std::uint32_t lineType) {
    fixtures::PostEffectPackage p = SimplePackage(1, functor);
    p.textures.push_back({"texStar", "", 3, 1});
    p.textureSizes.push_back({1, 64, 32});
    // Eight vectors of sixteen bytes make the 128. They are not parameters: the functor writes
    // them into the shader's own data, which is where the tests read them.
    fixtures::PostEffectConstant weights;
    weights.name = "g_vStarWeight";
    weights.type = 25;
    weights.elementCount = 8;
    weights.isParameter = 0;
    weights.size = 128;
    weights.value.assign(128, 0);
    // Starts as a copy of the weights and so also is no parameter; type, element count, size and
    // value all have to be replaced to make it a single float.
    fixtures::PostEffectConstant merge = weights;
    merge.name = "g_fStarMergeWeight";
    merge.type = 21;
    merge.elementCount = 1;
    merge.size = 4;
    merge.value.assign(4, 0);
    fixtures::PostEffectConstant lines;
    lines.name = "iLines";
    lines.semantic = "STAR_PARAM_LINE_NUM";
    lines.type = lineType;
    // A four-byte integer 4 with its low byte first. Only the declared type tells the functor that
    // this is a whole number, so the refusal test can pass another type with the same bytes.
    lines.value = {4, 0, 0, 0};
    p.constants.push_back(weights);
    p.constants.push_back(merge);
    p.constants.push_back(lines);
    p.techniques[0].passes[0].targetId = 1;
    // For the star this is the highest line count allowed. The anamorphic star reads the same
    // argument as its source texture, so its test sets it to 0.
    p.techniques[0].passes[0].arguments[0] = 4.0f;
    p.vertexPrograms = {{4, 2, EngineProgram("PostEffectSampling8.vs.cso")}};
    return p;
}

TEST(PostEffectFunctors, StarDrawsThreeBlursALineAtItsAngles) {
    FunctorRig r(StarPackage("PostEffectFunctorRenderStar", 42));
    ASSERT_NE(r.container, nullptr);
    const std::vector<DecodedCommand> words = r.Run();
    // Four lines with three blurs each.
    EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw), 12u);
    std::vector<DecodedCommand> taps;
    // Picks out the tap uploads. Their floats start at word 3 with two for each tap, so tap 1 sits
    // at words 5 and 6.
    for (const DecodedCommand& c : words)
        if (c.op == fzgl::kGfxSetVsConstantArray && (c.words[2] >> 16) == 4) taps.push_back(c);
    ASSERT_EQ(taps.size(), 12u);
    // The lines start at 25 degrees and are 360 / 4 = 90 degrees apart.
    const float angles[4] = {25, 115, 205, 295};
    for (int line = 0; line < 4; ++line) {
        // Tap 1 of the first blur is one step: (sin, cos) x 0.3 / size.
        const float u = fzgl::GfxBitsFloat(taps[3 * line].words[3 + 2]) * 64.0f;
        const float v = fzgl::GfxBitsFloat(taps[3 * line].words[3 + 3]) * 32.0f;
        float degrees = std::atan2(u, v) * 57.29578f;
        if (degrees < 0) degrees += 360.0f;
        EXPECT_NEAR(degrees, angles[line], 0.01f) << line;
        EXPECT_NEAR(std::sqrt(u * u + v * v), 0.3f, 1e-5f);
    }
    fzgl::CPostEffectShader* shader = r.effect->Shader();
    // One over the four lines, so that together they add up to full weight.
    EXPECT_FLOAT_EQ(FunctorConstantFloat(shader, "g_fStarMergeWeight", 0), 0.25f);
    // The last blur (295 degrees, 64 steps a tap): taps 4.. reach 0.9 and weigh nothing.
    EXPECT_GT(FunctorConstantFloat(shader, "g_vStarWeight", 3 * 4), 0.0f);
    // A tap of this blur moves 64 x 0.3 = 19.2 texels, of which about 0.906 goes along u: 17.4 /
    // 64 = 0.27. Tap 3 is at 0.82 and still counts, tap 4 is already at 1.09. The index steps by
    // four because each weight fills a whole vector.
    for (std::uint32_t s = 4; s < 8; ++s) EXPECT_EQ(FunctorConstantFloat(shader, "g_vStarWeight", s * 4), 0.0f) << s;
    EXPECT_EQ(shader->m_blendOverride, 0u) << "the override lasted one pass";
    EXPECT_EQ(shader->GetTextureSlot(0), &r.rig.scene->m_binding) << "the source's slot holds the source again";
}

TEST(PostEffectFunctors, StarRefusesBadParametersBeforeAnyDraw) {
    {
        // Same package, but with the line count declared as type 21, the type of the single-float
        // merge weight.
        FunctorRig r(StarPackage("PostEffectFunctorRenderStar", 21));
        ASSERT_NE(r.container, nullptr);
        EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 0u) << "a float line count";
    }
    FunctorRig r(StarPackage("PostEffectFunctorRenderStar", 42));
    ASSERT_NE(r.container, nullptr);
    const std::int32_t five = 5;
    // The write itself succeeds, since the container knows no limit; the functor compares the
    // value with the package's four when it runs.
    ASSERT_TRUE(r.container->SetValueBySemantic("STAR_PARAM_LINE_NUM", &five, 4));
    EXPECT_EQ(FunctorCount(r.Run(), fzgl::kGfxDraw), 0u) << "above the package's four";
    fzgl::CPostEffectFunctorRenderStarBase star;
    // The first row asks for far more lines than are allowed and is held at 64. In the second, a 0
    // leaves the default of four lines, while the next argument still sets the source id to 3.
    const float huge[4] = {1e9f, 0, 0, 0}, none[4] = {0, 3, 0, 0};
    star.Configure(huge);
    EXPECT_EQ(star.m_maxLines, 64u);
    fzgl::CPostEffectFunctorRenderStarBase kept;
    kept.Configure(none);
    EXPECT_EQ(kept.m_lineCount, 4u);
    EXPECT_EQ(kept.m_sourceId, 3u);
}

TEST(PostEffectFunctors, AnamorphicStarStreaksBothWays) {
    fixtures::PostEffectPackage p = StarPackage("PostEffectFunctorRenderAnamorphicStar", 42);
    p.techniques[0].passes[0].arguments[0] = 0.0f; // the scene is the source
    FunctorRig r(p);
    ASSERT_NE(r.container, nullptr);
    const std::vector<DecodedCommand> words = r.Run();
    // Two opposite directions with three blurs each, although the package's line parameter says 4.
    EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw), 6u);
    std::vector<float> steps;
    // Keeps how far tap 1 moves along u, in texels of the 64-wide scene. Indices 0 to 2 belong to
    // one direction and 3 to 5 to the other.
    for (const DecodedCommand& c : words)
        if (c.op == fzgl::kGfxSetVsConstantArray && (c.words[2] >> 16) == 4)
            steps.push_back(fzgl::GfxBitsFloat(c.words[3 + 2]) * 64.0f);
    ASSERT_EQ(steps.size(), 6u);
    // Each blur steps eight times as far as the one before: 0.3, then 8 x 0.3 = 2.4.
    EXPECT_NEAR(steps[0], 0.3f, 1e-6f);
    EXPECT_NEAR(steps[1], 2.4f, 1e-5f) << "eight steps";
    EXPECT_NEAR(steps[3], -0.3f, 1e-6f) << "the other way";
    // One half, for the two directions.
    EXPECT_FLOAT_EQ(FunctorConstantFloat(r.effect->Shader(), "g_fStarMergeWeight", 0), 0.5f);
}

// Makes a single float that functors look up by semantic instead of by name; type and size stay at
// the fixture's defaults.
fixtures::PostEffectConstant FunctorFloatBySemantic(const char* name, const char* semantic, float value) {
    fixtures::PostEffectConstant c;
    c.name = name;
    c.semantic = semantic;
    c.value.resize(4);
    std::memcpy(c.value.data(), &value, 4);
    return c;
}

TEST(PostEffectFunctors, DofTablesMapDepthToSignedBlur) {
    // The camera, the number of texels, the byte expected in each, and the depth at the table's
    // end, which is 1 except in the row without a range.
    struct Case {
        fzgl::S_DOF_CAMERA camera;
        std::uint32_t count;
        std::vector<std::uint8_t> texels;
        float z1 = 1.0f;
    };
    // Focus 10, near 1, far 100, height 100, tan(fov / 2) = 0.5: at z = 0 the distance is
    // 1 (blur 90: far in front), at z = 1 it is 100 (blur 9 behind: 240).
    const float fov = 2.0f * std::atan(0.5f);
    // A texel of 127 means in focus, lower is in front and higher behind. The blurs named here fit
    // |distance - focus| / distance times 100 / (2 x 0.5) / focus: for focus 10 that is 9 / 1 x 10
    // = 90, 90 / 100 x 10 = 9 and 40 / 50 x 10 = 8. Inputs that give nothing finite fill the table
    // with 127.
    const Case cases[] = {
        {{10, fov, 1, 1, 100}, 2, {1, 240}},
        {{1, fov, 1, 1, 100}, 1, {127}},           // one texel, at the focus distance
        {{10, fov, 1, 0, 100}, 2, {127, 127}},     // near at 0: nothing finite
        {{10, fov, 1, 50, 50}, 2, {239, 239}},     // near = far: every depth at 50, blur 8 behind
        {{10, fov, 1, 1, 100}, 2, {127, 127}, 0.0f}, // no depth range
    };
    for (const Case& c : cases) {
        // Zeroed before each row, and no row expects a 0, so a byte the function left out would
        // show.
        std::uint8_t texels[8] = {};
        fzgl::CPostEffectFunctorDOFMerge::FillWeightTable(texels, c.count, 4, c.camera, 100.0f, 0.0f, c.z1);
        for (std::uint32_t i = 0; i < c.count; ++i) {
            // Texels are four bytes apart, and the first and last byte of each must hold the same
            // value.
            EXPECT_EQ(texels[4 * i], c.texels[i]) << c.camera.focus << " " << c.camera.nearZ << " " << i;
            EXPECT_EQ(texels[4 * i + 3], c.texels[i]) << "every byte";
        }
    }
}

fixtures::PostEffectPackage DofMergePackage() {
    fixtures::PostEffectPackage p = SimplePackage(1, "PostEffectFunctorDOFMerge");
    p.textures.push_back({"texWeight", "", 5, 1});
    p.textureSizes.push_back({1, 16, 1});
    p.constants.push_back(FunctorFloatBySemantic("fFocus", "CAMERA_PARAM_EYE_TO_AT_LENGTH", 10));
    p.constants.push_back(FunctorFloatBySemantic("fFov", "CAMERA_PARAM_FOV", 0.9f));
    p.constants.push_back(FunctorFloatBySemantic("fAperture", "CAMERA_PARAM_APERTURE", 1));
    p.constants.push_back(FunctorFloatBySemantic("fNear", "CAMERA_PARAM_NEAR", 1));
    // Has to stay the last constant: the refusal test removes the camera's far distance with
    // pop_back.
    p.constants.push_back(FunctorFloatBySemantic("fFar", "CAMERA_PARAM_FAR", 100));
    return p;
}

TEST(PostEffectFunctors, DofMergeWritesOnlyTheScenesAlphaAndAlternatesTables) {
    {
        FunctorRig r(DofMergePackage());
        ASSERT_NE(r.container, nullptr);
        auto* merge = static_cast<fzgl::CPostEffectFunctorDOFMerge*>(r.effect->GetFunctor(0, 0));
        ASSERT_NE(merge->m_tables[0], nullptr);
        ASSERT_NE(merge->m_tables[1], nullptr);
        // Bits 0 for the colours with alpha kept on: the blur goes into the scene's alpha and the
        // picture itself is left as it was. The second word opens all channels again for later
        // passes.
        const std::uint32_t alphaOnly = fzgl::S_RENDER_STATE_MIRROR::ColorWriteWord(0, 0, true);
        const std::uint32_t back = fzgl::S_RENDER_STATE_MIRROR::ColorWriteWord(0, 7, true);
        for (std::uint32_t run = 0; run < 2; ++run) {
            const std::vector<DecodedCommand> words = r.Run();
            EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw), 1u);
            EXPECT_EQ(FunctorColorWrites(words), (std::vector<std::uint32_t>{alphaOnly, back}));
            // Fixes the packed word itself; the comparison above uses ColorWriteWord on one side
            // and the recorder on the other, and both could change together.
            EXPECT_EQ(alphaOnly, 0x10000007u);
            std::size_t pushes = 0;
            for (const DecodedCommand& c : words) {
                if (c.op != fzgl::kGfxPushRenderTargets) continue;
                ++pushes;
                EXPECT_EQ((c.words[1] >> 16) & 0xFFu, 0u) << "the scene is never cleared";
            }
            EXPECT_EQ(pushes, 1u);
            // The container's texWeight entry is pointed at the table this run used, so the shader
            // samples it by the package's name. Run 0 uses table 0 and moves on to 1, run 1 uses
            // table 1 and moves back to 0.
            const std::uint32_t entry = r.container->FindIndex("texWeight");
            EXPECT_EQ(r.container->GetTextureByIndex(entry), &merge->m_tables[run]->m_binding) << run;
            EXPECT_EQ(merge->m_currentTable, 1 - run);
        }
    }
    // Without its camera the merge refuses before any state changes.
    fixtures::PostEffectPackage p = DofMergePackage();
    p.constants.pop_back();
    FunctorRig bare(p);
    ASSERT_NE(bare.container, nullptr);
    const std::vector<DecodedCommand> words = bare.Run();
    // Neither count can be negative, so a sum of 0 means no draw and no mask change.
    EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw) + FunctorColorWrites(words).size(), 0u);
}

fixtures::PostEffectPackage HexPackage() {
    fixtures::PostEffectPackage p = SimplePackage(1, "PostEffectFunctorRenderHexDOF");
    p.textures.push_back({"texHexA", "", 3, 1}); // id 1
    p.textures.push_back({"texHexB", "", 3, 1}); // id 2
    p.textureSizes.push_back({1, 64, 32});
    fixtures::PostEffectConstant weight = FunctorFloatBySemantic("fWeight", "HEX_DOF_PARAM_RENDER_WEIGHT", 0);
    // Not a parameter, because the functor sets the weight in the shader's data; the scale below
    // is one, and comes from the container.
    weight.isParameter = 0;
    p.constants.push_back(weight);
    p.constants.push_back(FunctorFloatBySemantic("fScale", "HEX_DOF_PARAM_SCALE", 2.0f));
    p.techniques[0].passes[0].targetId = 1;
    p.techniques[0].passes[0].arguments[0] = 2.0f; // second output
    p.techniques[0].passes[0].arguments[1] = 0.0f; // source A: the scene
    p.techniques[0].passes[0].arguments[2] = 2.0f; // source B
    p.vertexPrograms = {{4, 2, EngineProgram("PostEffectSampling8.vs.cso")}};
    return p;
}

TEST(PostEffectFunctors, HexDofDrawsThreeGroupsOfTwoIntoTwoTargets) {
    FunctorRig r(HexPackage());
    ASSERT_NE(r.container, nullptr);
    // With target 0's colours off, the second target must be switched off for the pass and on
    // again after it, as in the MRT test.
    fzgl::RecordColorWrite(r.rig.gfx, 0, 0, true);
    const std::vector<DecodedCommand> words = r.Run();
    // Three groups with two blurs each. Uploads come in that order, so taps 0 and 1 are the two
    // blurs of the first group.
    EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw), 6u);
    std::vector<std::uint32_t> clears;
    std::vector<DecodedCommand> taps;
    for (const DecodedCommand& c : words) {
        if (c.op == fzgl::kGfxPushRenderTargets) {
            EXPECT_EQ(c.words[1] & 0xFFu, 2u) << "two targets";
        }
        if (c.op == fzgl::kGfxSetVsConstantArray && (c.words[2] >> 16) == 4) taps.push_back(c);
    }
    ASSERT_EQ(taps.size(), 6u);
    // Tap 0 of the first blur sits half a texel along 0 degrees, doubled by the scale.
    EXPECT_NEAR(fzgl::GfxBitsFloat(taps[0].words[3]) * 64.0f, 0.0f, 1e-5f);
    // Half a texel times the scale of 2 gives one texel, all of it along v, as the angle is 0.
    EXPECT_NEAR(fzgl::GfxBitsFloat(taps[0].words[4]) * 32.0f, 1.0f, 1e-5f);
    // The group's second blur turns by 120 degrees.
    const float u = fzgl::GfxBitsFloat(taps[1].words[3]) * 64.0f, v = fzgl::GfxBitsFloat(taps[1].words[4]) * 32.0f;
    EXPECT_NEAR(std::atan2(u, v) * 57.29578f, 120.0f, 0.01f);
    const std::uint32_t t1Off = fzgl::S_RENDER_STATE_MIRROR::ColorWriteWord(1, 0, true);
    const std::uint32_t t1On = fzgl::S_RENDER_STATE_MIRROR::ColorWriteWord(1, 7, true);
    EXPECT_EQ(FunctorColorWrites(words), (std::vector<std::uint32_t>{t1Off, t1On}));
    // Three groups add up in the targets, so each weighs a third.
    EXPECT_FLOAT_EQ(FunctorConstantFloat(r.effect->Shader(), "fWeight", 0), 1.0f / 3.0f);
}

// One technique of every kind of functor, as a frame's chain runs them: bright pass,
// blur (with its three sub-passes), star, flare, colour, depth-of-field merge, hexagon.
fixtures::PostEffectPackage ChainPackage() {
    fixtures::PostEffectPackage p = SimplePackage(10, "PostEffectFunctorDefault");
    const char* names[] = {"texBright", "texBase", "texWork", "texMerge", "texStar",
                           "texFlare",  "texColour", "texHexA", "texHexB"};
    for (const char* name : names) p.textures.push_back({name, "", 3, 1}); // ids 1-9
    p.textures.push_back({"texWeight", "", 5, 2});                            // id 10
    // With its border removed, a 64 x 32 base leaves 30 rows, which halve to 15, 7, 3 and 1, just
    // enough for the blur's five levels.
    p.textureSizes.push_back({1, 64, 32});
    p.textureSizes.push_back({1, 16, 1});
    // Sampler 0 already reads the scene, so sampler t reads texture t and the two numbers can be
    // used alike in the steps below.
    for (std::uint32_t t = 1; t <= 3; ++t) p.samplers.push_back({"smp" + std::to_string(t), "", t, {1, 1, 1, 1}});
    fixtures::PostEffectConstant weights;
    weights.name = "g_vStarWeight";
    weights.type = 25;
    weights.elementCount = 8;
    weights.isParameter = 0;
    weights.size = 128;
    weights.value.assign(128, 0);
    fixtures::PostEffectConstant merge = FunctorFloatBySemantic("g_fStarMergeWeight", "", 0);
    merge.isParameter = 0;
    fixtures::PostEffectConstant hexWeight = FunctorFloatBySemantic("fHexWeight", "HEX_DOF_PARAM_RENDER_WEIGHT", 0);
    hexWeight.isParameter = 0;
    p.constants.insert(p.constants.end(), {weights, merge, hexWeight});
    // All five camera values are needed, or the merge refuses to draw and the frame's count falls
    // short. No line count is given, so the star falls back on its default of four lines.
    for (const auto& [name, semantic, value] :
         std::initializer_list<std::tuple<const char*, const char*, float>>{
             {"fFocus", "CAMERA_PARAM_EYE_TO_AT_LENGTH", 10}, {"fFov", "CAMERA_PARAM_FOV", 0.9f},
             {"fAperture", "CAMERA_PARAM_APERTURE", 1}, {"fNear", "CAMERA_PARAM_NEAR", 1},
             {"fFar", "CAMERA_PARAM_FAR", 100}}) {
        p.constants.push_back(FunctorFloatBySemantic(name, semantic, value));
    }
    p.constants.push_back(FunctorFloat3("cBrightness", 0, 0, 0));
    p.constants.push_back(FunctorFloat3("cContrast", 0, 0, 0));
    p.constants.push_back(FunctorFloat3("cAverage", 0, 0, 0));
    std::vector<fixtures::PostEffectPass>& passes = p.techniques[0].passes;
    // What sets one pass apart: its functor (empty for the blur's sub-passes), its output id, its
    // sampler and its first three arguments, which are 0 where none are listed.
    struct Step {
        const char* functor;
        std::uint16_t target;
        std::uint32_t sampler;
        float arguments[3];
    };
    // The arguments link the passes by texture id. The star allows four lines and reads the blur's
    // merge target, 4; the flare reads the star, 5; the hexagon writes to 9 as its second output
    // and reads the scene, 0, and the colour result, 7. The merge has no output of its own, hence
    // 0xFFFF.
    const Step steps[10] = {
        {"PostEffectFunctorDefault", 1, 0, {}},           {"PostEffectFunctorMGF", 2, 1, {}},
        {"", 3, 2, {}},                                   {"", 2, 3, {}},
        {"", 4, 2, {}},                                   {"PostEffectFunctorRenderStar", 5, 0, {4, 4}},
        {"PostEffectFunctorRenderLensFlare", 6, 0, {5}},  {"BrightnessAndContrast", 7, 0, {}},
        {"PostEffectFunctorDOFMerge", 0xFFFF, 0, {}},     {"PostEffectFunctorRenderHexDOF", 8, 0, {9, 0, 7}},
    };
    for (int i = 0; i < 10; ++i) {
        passes[i].functor = steps[i].functor;
        passes[i].targetId = steps[i].target;
        passes[i].samplers = {steps[i].sampler};
        for (int a = 0; a < 3; ++a) passes[i].arguments[a] = steps[i].arguments[a];
    }
    // The blur is pass 1 here, so its sub-passes are 2, 3 and 4.
    for (int k = 0; k < 3; ++k) passes[1].functorOptions[k] = static_cast<std::uint8_t>(k + 2);
    return p;
}

TEST(PostEffectFunctors, AChainOfEveryFunctorDrawsEachOnesShare) {
    FunctorRig r(ChainPackage());
    ASSERT_NE(r.container, nullptr);
    std::vector<fzgl::CDX11Texture*> before;
    // The scene and the nine targets; each functor that swaps textures while drawing must have put
    // them all back by the end of the frame.
    for (std::uint32_t id = 0; id <= 9; ++id) before.push_back(r.effect->TextureList()->Find(id));
    // The second frame shows that nothing left over from the first changes the counts.
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<DecodedCommand> words = r.Run();
        // Bright 1, blur 5 + 15, star 12, colour 1, merge 1, hexagon 6; the blur's five
        // levels and the flare's thirteen ghosts are rectangles.
        EXPECT_EQ(FunctorCount(words, fzgl::kGfxDraw), 41u) << frame;
        // The blur's five and the flare's thirteen together.
        EXPECT_EQ(FunctorCount(words, fzgl::kGfxDrawRect2D), 18u) << frame;
        EXPECT_EQ(FunctorCount(words, fzgl::kGfxPushRenderTargets), FunctorCount(words, fzgl::kGfxPopRenderTargets));
        for (std::uint32_t id = 0; id <= 9; ++id) EXPECT_EQ(r.effect->TextureList()->Find(id), before[id]) << id;
        EXPECT_EQ(r.effect->Shader()->m_blendOverride, 0u);
        EXPECT_EQ(r.effect->Shader()->m_currentPass, 0xFFFFFFFFu);
    }
    // The merge is pass 8. Each frame moves it on by one table, so after two frames it is back at
    // 0.
    EXPECT_EQ(static_cast<fzgl::CPostEffectFunctorDOFMerge*>(r.effect->GetFunctor(0, 8))->m_currentTable, 0u)
        << "two frames, two tables";
}

} // namespace
