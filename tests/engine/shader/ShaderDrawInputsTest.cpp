// Draw inputs: sampler places and the sampler block, the texture-stage table from a
// material, variant re-selection only on a changed material, the bone palette's size,
// "vSAMap" by the file's pixel type, and the colour-source subset rule.
#include "engine/graphics/TextureBinding.h"
#include "engine/model/MeshMaterialRecord.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;
using fixtures::ShaderLibrary;
using fixtures::ShaderPass;
using shadertest::ShaderRig;

// A library of one technique and the given texture-stage, skinning and colour-source
// records; one pass per combination.
ShaderLibrary InputsLibrary(std::vector<std::array<std::uint32_t, 10>> stages,
                            std::vector<std::array<std::uint32_t, 4>> skinning = {},
                            std::vector<std::array<std::uint32_t, 2>> colors = {}) {
    // A dimension without records counts as one here, so one stage record with two colour records
    // gives 1 x 1 x 2 = 2 passes, where a plain product would give 0.
    const std::size_t n = std::max<std::size_t>(1, stages.size()) * std::max<std::size_t>(1, skinning.size()) *
                          std::max<std::size_t>(1, colors.size());
    ShaderLibrary lib = shadertest::StandardProgramLibrary(n);
    lib.textureStages = std::move(stages);
    lib.skinning = std::move(skinning);
    lib.colorSources = std::move(colors);
    return lib;
}

// Counts requests for a variant by key and then forwards them, so the selection still takes
// effect. A count rises before the result is known, which means a request that finds no record is
// counted too.
class SelectCountingShader : public CStandardShader {
public:
    bool SelectTextureStageVariantByKey(const std::uint32_t key[10]) override {
        ++stageSelections;
        return CShader::SelectTextureStageVariantByKey(key);
    }
    bool SelectColorSourceVariantByKey(const std::uint32_t key[2]) override {
        ++colorSelections;
        return CShader::SelectColorSourceVariantByKey(key);
    }
    int stageSelections = 0, colorSelections = 0;
};

// Fills coordinate set i into each of the 16 entries, including those past the given entry count,
// so a test may raise textureCount without touching the sets. The sphere-map entry is set to -1
// because the zero left by the initialiser is itself an entry index.
MeshMaterialRecord InputsMaterial(std::uint16_t entries, std::uint16_t stages) {
    MeshMaterialRecord m{};
    m.textureCount = entries;
    m.stageCount = stages;
    m.sphereMapEntry = -1;
    for (std::uint16_t i = 0; i < 16; ++i) m.textures[i].coordinateSet = i;
    return m;
}

// In these cases a code below 0x80 is its own place, and a code from 0x80 up lies 72 above its
// place: 0x81 is 129 and gives 57, 200 gives 128. A bank has 64 places, so 57 and 63 can hold an
// entry while 127 and 128 cannot.
TEST(ShaderDrawInputs, SamplerCodesPlaceIntoBanksOf64AndPastThemSetNothing) {
    S_SAMPLER_BLOCK block;
    CShader::ResetSamplerBlock(&block);
    EXPECT_EQ(block.empty, 1u);
    struct Case {
        std::uint32_t code, place;
    } const cases[] = {{5, 5}, {0x81, 57}, {0x87, 63}, {200, 128}, {0x7F, 127}};
    for (const Case& c : cases) EXPECT_EQ(SamplerPlace(c.code), c.place) << c.code;
    CShader::SetSamplerEntryA(&block, 200, 3, 2, "sFar");
    CShader::SetSamplerEntryA(&block, 0x7F, 3, 2, "sFar");
    EXPECT_EQ(block.empty, 1u) << "places past the bank set nothing";
    // A slot of -1 is stored as 16 for the texture and 8 for the sampler, not as a negative
    // number. The sampler count takes that stored value into account as well: 8 + 1 = 9.
    CShader::SetSamplerEntryB(&block, 0x81, -1, -1, "sNone");
    EXPECT_EQ(block.banks[1][57].textureSlot, 16u);
    EXPECT_EQ(block.banks[1][57].samplerSlot, 8u);
    EXPECT_EQ(block.samplerCount, 9u) << "raised to sampler slot + 1";
    // Sampler slot 2 would need a count of 3 only, so the 9 from the entry before has to stay: the
    // count rises and does not fall.
    CShader::SetSamplerEntryA(&block, 5, 4, 2, "sFive");
    EXPECT_EQ(block.banks[0][5].textureSlot, 4u);
    EXPECT_EQ(block.samplerCount, 9u);
    EXPECT_EQ(block.empty, 0u);
}

// Gives the draw tests a list of three textures whose sampler words differ, 0x1000 to 0x1002. The
// list holds plain addresses of the fixture's own array, so the expectations can compare pointers
// to tell which texture was taken.
class ShaderDrawInputsDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // One program stands in for the whole compiled set. A skip in SetUp keeps the test body
        // from running, so the bodies may rely on the programs being there.
        if (shadertest::StandardProgram("StandardMaterial.vs.cso").empty()) GTEST_SKIP() << "no compiled programs";
        for (std::uint32_t i = 0; i < 3; ++i) {
            textures[i].m_samplerWord = 0x1000 + i;
            list.m_textures[i] = &textures[i];
        }
        // With a count of 3, index 3 is the first one out of range, which the tests use as the
        // edge.
        list.m_count = 3;
    }
    ShaderRig rig;
    S_TEXTURE_BINDING textures[3];
    MaterialTextureList list;
};

TEST_F(ShaderDrawInputsDraw, OneStageEntryFillsSlotZeroAndTheVariantsOtherStagesStayEmpty) {
    // One texture-stage record of three stages that may exceed the material's.
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(InputsLibrary({{1, 3, 0, 0, 0, 0, 0, 0, 0, 0}})));
    ASSERT_NE(shader, nullptr);
    MeshMaterialRecord m = InputsMaterial(1, 1);
    m.textures[0].textureIndex = 1;
    ASSERT_TRUE(shader->Begin());
    // The list is held from here until End: its reference count is 1 after this call and 0 after
    // End.
    EXPECT_TRUE(shader->SetMaterial(&m, &list, 1));
    EXPECT_EQ(list.m_refCount, 1u);
    shader->Apply();
    EXPECT_EQ(shader->m_pendingTextures[0], &textures[2]) << "index 1 plus the offset 1";
    // A null pointer and kNoPendingTexture are different states. Slots 1 and 2 belong to the
    // variant's three stages and are pending as empty, while slot 3 lies past those stages and has
    // nothing pending.
    EXPECT_EQ(shader->m_pendingTextures[1], nullptr);
    EXPECT_EQ(shader->m_pendingTextures[2], nullptr);
    EXPECT_EQ(shader->m_pendingTextures[3], kNoPendingTexture);
    EXPECT_EQ(shader->m_textureStageScale[1], 1.0f);
    EXPECT_EQ(shader->m_textureStageScale[2], 2.0f);
    EXPECT_STREQ(shader->m_samplerNames[2], "sStage2");

    // An index equal to the list's count binds nothing.
    m.textures[0].textureIndex = 3;
    EXPECT_TRUE(shader->SetMaterial(&m, &list, 0));
    shader->Apply();
    EXPECT_EQ(shader->m_pendingTextures[0], nullptr);
    shader->End();
    EXPECT_EQ(list.m_refCount, 0u) << "End drops the list";
}

TEST_F(ShaderDrawInputsDraw, AnEqualMaterialAgainSelectsNoVariant) {
    // Two records: one stage, and two stages with blend pair (1, 0) at stage 1.
    CShader* shader = rig.Make<SelectCountingShader>(fixtures::WriteShaderLibrary(
        InputsLibrary({{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 1, 0, 0, 0, 0, 0, 0}})));
    ASSERT_NE(shader, nullptr);
    auto* counting = static_cast<SelectCountingShader*>(shader);
    MeshMaterialRecord m = InputsMaterial(2, 2);
    m.textures[1].colorBlend = 1;
    // The material has two stages and blend 1 at stage 1, so record 1 must win. Starting from a
    // material that matches record 1 shows that the key is really searched, since a selection left
    // at its first record would read 0.
    EXPECT_TRUE(shader->SetMaterial(&m, &list, 0));
    EXPECT_EQ(counting->stageSelections, 1);
    EXPECT_EQ(shader->m_selection[kShaderTextureStageVariants], 1u);
    EXPECT_EQ(shader->m_flags & kShaderFlagMaterialChanged, 0u);
    EXPECT_TRUE(shader->SetMaterial(&m, &list, 0));
    EXPECT_EQ(shader->m_flags & kShaderFlagMaterialChanged, 0u) << "equal records do not mark a change";
    EXPECT_EQ(counting->stageSelections, 1);
    // The context's state bit differing from the shader's copy asks again.
    rig.gfx->m_textureStageBit = 1;
    // The material is still equal, so the second request can come only from the context's bit. The
    // shader then keeps its own copy of that bit in its flags, which is what the next comparison
    // uses.
    shader->SetMaterial(&m, &list, 0);
    EXPECT_EQ(counting->stageSelections, 2);
    EXPECT_NE(shader->m_flags & kShaderFlagContextBit, 0u);
    rig.gfx->m_textureStageBit = 0;
}

// The expected size is bones x 3 registers, doubled by flag 0x80 and capped at 384, the registers
// in 6,144 bytes at 16 bytes each. So 200 bones ask for 600 and get 384, while 64 bones with a
// history ask for 64 x 3 x 2 = 384 and just fit.
TEST_F(ShaderDrawInputsDraw, ThePaletteRangeIsClippedToThreeRegistersABone) {
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(
        InputsLibrary({{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}, {{5, 0, 256, 0}})));
    ASSERT_NE(shader, nullptr);
    CShaderConstantSet* transform = shader->m_stateManager->Set(kSetTransform);
    S_SHADER_CONSTANT_SLOT& palette = *transform->Slot(kL2W);
    struct Case {
        std::uint32_t mode, bones, flags, first, registers;
    } const cases[] = {
        {2, 0, 0, 0, 9},      // no bones: mode + 1 of them
        {2, 0, 0x80, 0, 18},  // doubled with a history
        {0, 3, 0, 0, 9},
        {0, 200, 0, 0, 384},  // 200 bones: the palette's 6,144 bytes
        {0, 64, 0x80, 0, 384},
        {0, 3, 0, 9, 0},      // a range starting at the size is dropped
    };
    for (const Case& c : cases) {
        // The dirty range is set up afresh for each case because the call under test shortens or
        // drops it. It runs from the case's first register to the palette's end at 384, so
        // clipping has something to cut.
        transform->MarkDirty(kL2W);
        palette.dirtyFirst = static_cast<std::uint16_t>(c.first);
        palette.dirtyCount = static_cast<std::uint16_t>(384 - c.first);
        EXPECT_TRUE(shader->SetSkinningMatrixCount(c.mode, c.bones, c.flags, 0));
        // The count left is the size less the first register. The last case has a size of 3 x 3 =
        // 9 and starts at 9, so nothing remains; its table entry says 0 registers to mark that the
        // slot must also stop being dirty.
        EXPECT_EQ(palette.dirtyCount, c.registers - (c.registers ? c.first : 0)) << c.bones << " bones, mode " << c.mode;
        EXPECT_EQ(transform->IsDirty(kL2W), c.registers != 0);
    }
}

// The pixel type is compared with 0x10010: 0x10041 keeps the full values and 0x10000 halves them.
// For x that is -128 / 127, about -1.008, against about -0.504.
TEST_F(ShaderDrawInputsDraw, SAMapOfAKindFourTextureIsHalvedOnlyForOldPixelTypes) {
    // A record that lets entry 0 be of kind 4 (bit 8).
    fixtures::Bytes bytes = fixtures::WriteShaderLibrary(InputsLibrary({{0x101, 1, 0, 0, 0, 0, 0, 0, 0, 0}}));
    MeshMaterialRecord m = InputsMaterial(1, 1);
    m.textures[0].samplerB = 4;
    for (std::uint32_t pixelType : {0x10041u, 0x10000u}) {
        // Patching the one word in the finished bytes keeps the two libraries equal in everything
        // else, so a difference in the constant can come only from the pixel type. It has to
        // happen before Make reads the bytes.
        std::memcpy(&bytes[shader_file::kPixelType], &pixelType, 4);
        CShader* shader = rig.Make(bytes);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->Begin());
        shader->SetMaterial(&m, &list, 0);
        Vector4 v{};
        std::memcpy(&v, shader->m_stateManager->Set(kSetGlobal)->Slot(kSAMap)->value.bytes, 16);
        const float scale = pixelType < 0x10010 ? 0.5f : 1.0f;
        EXPECT_FLOAT_EQ(v.x, -128.0f / 127.0f * scale) << std::hex << pixelType;
        EXPECT_FLOAT_EQ(v.y, 255.0f / 128.0f * scale);
        EXPECT_FLOAT_EQ(v.w, 255.0f / 127.0f * scale);
        shader->End();
    }
}

// No new selection is asked for when the word's bits lie within the record's and each missing bit
// is tolerated. Against 0x0033, the word 0x0031 lacks 0x2, which is tolerated; 0x0013 lacks 0x20,
// which is not; 0x0133 adds 0x100, which the record does not have.
TEST_F(ShaderDrawInputsDraw, ColourSourceWordsSelectOnlyOutsideTheSubsetRule) {
    // Record 0 built for 0x0033 tolerating the diffuse vertex bit; record 1 for 0x0011.
    CShader* shader = rig.Make<SelectCountingShader>(fixtures::WriteShaderLibrary(
        InputsLibrary({{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}, {}, {{1, 0x0033}, {0, 0x0011}})));
    ASSERT_NE(shader, nullptr);
    auto* counting = static_cast<SelectCountingShader*>(shader);
    const Vector4 colors[4] = {{0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    struct Case {
        std::uint32_t word;
        int selections;
    } const cases[] = {
        {0x0033, 0}, // the record's own word
        {0x0031, 0}, // the diffuse vertex bit is tolerated
        {0x0013, 1}, // the ambient vertex bit is not
        {0x0133, 1}, // not a subset
    };
    for (const Case& c : cases) {
        // An earlier case may have moved the selection to another record, so each case starts
        // again from record 0. The counter is cleared after that, leaving only what
        // SetMaterialColors asks for.
        shader->SetColorSourceVariant(0);
        counting->colorSelections = 0;
        shader->SetMaterialColors(c.word, colors);
        EXPECT_EQ(counting->colorSelections, c.selections) << std::hex << c.word;
    }
    // Diffuse from the vertex only (0x2), ambient from the material (0x1).
    shader->SetMaterialColors(0x0012, colors);
    CShaderConstantSet* material = shader->m_stateManager->Set(kSetMaterial);
    Vector4 src{}, diff{}, amb{};
    std::memcpy(&src, material->Slot(kDiffSrc)->value.bytes, 16);
    std::memcpy(&diff, material->Slot(kDiff)->value.bytes, 16);
    std::memcpy(&amb, material->Slot(kAmb)->value.bytes, 16);
    EXPECT_EQ(src.x, 1.0f);
    EXPECT_EQ(src.y, 0.0f);
    EXPECT_EQ(src.z, 1.0f);
    EXPECT_EQ(src.w, 0.0f);
    // The first colour, 0.5, must not show up here, because the word 0x0012 has no material bit
    // for diffuse. Ambient does have its material bit and therefore takes the second colour, 0.25.
    EXPECT_EQ(diff.x, 1.0f) << "the material scale when the diffuse material bit is clear";
    EXPECT_EQ(amb.x, 0.25f);
}

} // namespace

namespace {

// Records who asked and how often, and does nothing else to the shader. The maps and the jitter
// texture the test later finds pending therefore come from the mapper's fields and not from this
// call.
class CountingMapper : public CShadowMapper {
public:
    void ApplyToReceiver(CShader* shader) override {
        ++calls;
        receiver = shader;
    }
    int calls = 0;
    CShader* receiver = nullptr;
};

TEST_F(ShaderDrawInputsDraw, AShadowReceiverTakesTheMappersMapsAndJitterAfterItsStages) {
    // Receives shadows with jitter (word 8 = 4), mode 14: three maps.
    ShaderLibrary lib = InputsLibrary({{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}});
    // The technique words are changed before the library is written, since the sampler layout
    // checked below is worked out when the shader is made.
    lib.techniques[0][8] = 4;
    lib.techniques[0][9] = 14;
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(shader, nullptr);
    // The shadow maps start behind the single stage at slot 1 and take three slots, and the jitter
    // texture follows at slot 4, so the total is 1 + 3 + 1 = 5.
    EXPECT_EQ(shader->m_samplerCounts[1], 1) << "after the one stage";
    EXPECT_EQ(shader->m_samplerCounts[2], 3);
    EXPECT_EQ(shader->m_samplerCounts[3], 5) << "index + maps + jitter";
    const char* const names[5] = {"sStage0", "sShadow", "sShadow2", "sShadow3", "sJitter"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(shader->m_samplerNames[i], names[i]);

    CountingMapper mapper;
    // Four maps are offered although the mode uses three. Slot 4 must then hold the jitter texture
    // and not the fourth map.
    S_TEXTURE_BINDING maps[4], jitter;
    for (int i = 0; i < 4; ++i) mapper.m_maps[i] = &maps[i];
    mapper.m_jitter = &jitter;
    S_SCENE_VIEW_BLOCK scene;
    scene.m_shadowMapper = &mapper;
    // The scene has to be in place before Begin, because the mapper has already been called once
    // when Begin returns.
    shader->m_stateManager->SetSceneContext(&scene);
    ASSERT_TRUE(shader->Begin());
    EXPECT_EQ(mapper.calls, 1);
    EXPECT_EQ(mapper.receiver, shader);
    MeshMaterialRecord m = InputsMaterial(1, 1);
    shader->SetMaterial(&m, &list, 0);
    shader->Apply();
    EXPECT_EQ(shader->m_pendingTextures[0], &textures[0]);
    EXPECT_EQ(shader->m_pendingTextures[1], &maps[0]);
    EXPECT_EQ(shader->m_pendingTextures[3], &maps[2]);
    EXPECT_EQ(shader->m_pendingTextures[4], &jitter);
    EXPECT_EQ(shader->m_pendingTextures[5], kNoPendingTexture);
    shader->End();
    // The scene and the mapper are locals of this test, while the state manager belongs to the
    // fixture's rig and lives on. Clearing the context keeps it from holding the address of a dead
    // object.
    shader->m_stateManager->SetSceneContext(nullptr);
}

// One state manager serves the whole table, so the order of the cases matters. Mode 8 has bit 2
// clear and leaves the loop count and jitter alone; the 12 and 1/32 expected there were set by
// mode 5 just before. Placed first, the same mode would be expected to show 0 loops.
TEST(ShaderState, ShadowSampleModesSetSwitchesLoopsAndJitter) {
    ShaderRig rig;
    CShaderStateManager* state = CShaderStateManager::Create(rig.gfx, nullptr);
    CShaderConstantSet* global = state->Set(kSetGlobal);
    struct Case {
        std::uint32_t mode;
        std::int32_t bsm[3];
        std::int32_t loops;
        float jitterZ;
    } const cases[] = {
        {0, {0, 0, 0}, 0, 1.0f},     {1, {1, 0, 0}, 0, 1.0f},        {2, {1, 1, 0}, 0, 1.0f},
        {3, {1, 0, 1}, 0, 1.0f},     {4, {1, 1, 1}, 4, 1.0f / 16},   {5, {1, 1, 1}, 12, 1.0f / 32},
        {8, {1, 1, 1}, 12, 1.0f / 32}, // bit 2 clear: no loop change
    };
    for (const Case& c : cases) {
        state->m_shadowSampleMode = c.mode;
        state->SetSampleModeConstants();
        std::int32_t bsm[3], loops = 0;
        std::memcpy(bsm, global->Slot(kBSM)->value.bytes, 12);
        std::memcpy(&loops, global->Slot(kNSSLoop)->value.bytes, 4);
        Vector4 jitter{};
        std::memcpy(&jitter, global->Slot(kJitter)->value.bytes, 16);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(bsm[k], c.bsm[k]) << c.mode << " " << k;
        EXPECT_EQ(loops, c.loops) << c.mode;
        EXPECT_FLOAT_EQ(jitter.z, c.jitterZ) << c.mode;
    }
    state->Release();
}

} // namespace

namespace {

TEST_F(ShaderDrawInputsDraw, AShadowMapShaderTakesEntryZeroAndTheAlphaTestedEntries) {
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(InputsLibrary({{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}})));
    ASSERT_NE(shader, nullptr);
    // The flag is set by hand, ahead of SetMaterial, because it changes which of the material's
    // entries are taken.
    shader->m_flags |= kShaderFlagShadowMap;
    // Entry 0 of code B 1 is taken; entry 1 (code B 1, alpha blend 4, set 1) follows in
    // order; entry 2 (code B 0) is not taken.
    MeshMaterialRecord m = InputsMaterial(3, 1);
    m.textures[0].samplerB = 1;
    m.textures[0].textureIndex = 2;
    m.textures[1] = {1, 1, 0, 1, 0, 4};
    m.textures[2] = {0, 5, 0, 0, 0, 4};
    ASSERT_TRUE(shader->Begin());
    EXPECT_TRUE(shader->SetMaterial(&m, &list, 0));
    shader->Apply();
    // The count comes from the entries taken, 0 and 1, and not from the material's own stage
    // count, which is 1.
    EXPECT_EQ(shader->m_textureStageCount, 2u);
    EXPECT_EQ(shader->m_pendingTextures[0], &textures[2]);
    EXPECT_EQ(shader->m_pendingTextures[1], &textures[1]);
    EXPECT_EQ(shader->m_textureStageScale[1], 1.0f);
    CShaderConstantSet* global = shader->m_stateManager->Set(kSetGlobal);
    // The shader constant holds the stage count as a float, so its four bytes are copied into a
    // float; read as an integer they would not be 2.
    float stages = 0;
    std::memcpy(&stages, global->Slot(kNStageNum)->value.bytes, 4);
    EXPECT_EQ(stages, 2.0f);
    Vector4 saMap{};
    std::memcpy(&saMap, global->Slot(kSAMap)->value.bytes, 16);
    EXPECT_EQ(saMap.x, 1.0f);
    EXPECT_EQ(saMap.z, 0.0f);

    // Without a texture list every stage of the record is empty with value 0.
    shader->SetMaterial(&m, nullptr, 0);
    shader->Apply();
    // The count stays at the record's two stages, so both slots are still emptied. The scale of
    // stage 1 drops from 1 to 0, and nothing of the material set before shows through.
    EXPECT_EQ(shader->m_textureStageCount, 2u);
    EXPECT_EQ(shader->m_pendingTextures[0], nullptr);
    EXPECT_EQ(shader->m_textureStageScale[1], 0.0f);
    shader->End();
}

} // namespace
