// The shader base class: building with and without a library entry, the type-word
// rule, selections by key, parameter sets, compute passes and their flag commands,
// End, the pass bounds and the small answers.
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace fzgl;
using fixtures::ShaderLibrary;
using fixtures::ShaderPass;
using shadertest::ShaderRig;

// Counts the setters and answers parameter sets by their first word.
class CountingShader : public CStandardShader {
public:
    bool Setup() override {
        ++setups;
        return true;
    }
    // Forwarding after counting keeps the selection working, so a test can check both the number
    // of calls and the resulting state.
    bool SetTechnique(std::uint32_t i) override {
        ++techniqueSets;
        return CShader::SetTechnique(i);
    }
    // Only the first four bytes of a block decide. The second word of the eight-byte blocks below
    // has no say in a match.
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override {
        return std::memcmp(candidate, desired, 4) == 0;
    }
    void OnParameterSetMiss() override { ++misses; }
    int setups = 0, techniqueSets = 0, misses = 0;
};

// A technique record is twelve words and is used whole as the key. Word 0 carries the flags and
// the rest stay zero, so two records differ just there.
std::array<std::uint32_t, 12> BaseTechnique(std::uint32_t flags) {
    std::array<std::uint32_t, 12> t{};
    t[0] = flags;
    return t;
}

ShaderLibrary BaseLibrary() {
    ShaderLibrary lib = shadertest::StandardProgramLibrary(2);
    lib.techniques = {BaseTechnique(0), BaseTechnique(0x10)};
    return lib;
}

fixtures::Bytes BaseBlock(std::uint32_t first) {
    fixtures::Bytes b(8, 0);
    std::memcpy(b.data(), &first, 4);
    return b;
}

TEST(ShaderBase, WithoutAFileItSetsUpWithSixteenSamplersAndNoShadowIndex) {
    ShaderRig rig;
    // Only the context is filled in: no library entry is named, so the shader has to come up on
    // its defaults.
    S_SHADER_FACTORY_ARGS args;
    args.context = rig.gfx;
    CShader* shader = CreateShaderFromFile<CountingShader>(args);
    ASSERT_NE(shader, nullptr);
    rig.shaders.push_back(shader);
    EXPECT_EQ(static_cast<CountingShader*>(shader)->setups, 1);
    EXPECT_EQ(shader->m_samplerCounts[3], 16);
    EXPECT_EQ(shader->m_samplerCounts[1], -1);
    // There is nothing to create without an entry, and that counts as success.
    EXPECT_TRUE(shader->CreatePrograms());
    EXPECT_STREQ(shader->GetName(), "");
    // 0x3C0 is bits 6 to 9, all set on a fresh shader. 0x2407 is bits 0, 1, 2, 10 and 13, all
    // clear.
    EXPECT_EQ(shader->m_flags & 0x3C0u, 0x3C0u);
    EXPECT_EQ(shader->m_flags & 0x2407u, 0u);
}

TEST(ShaderBase, TypeWordsOutsideTheRuleRefuseTheEntry) {
    ShaderRig rig;
    ShaderLibrary hull = BaseLibrary();
    // The hull slot reuses the vertex program's bytes. The case is about the type words, and no
    // draw is made with it.
    hull.programs[2] = {shadertest::StandardProgram("StandardMaterial.vs.cso")};
    fixtures::Bytes bytes = fixtures::WriteShaderLibrary(hull);
    EXPECT_NE(rig.Make(bytes), nullptr) << "hull with pixel 0x10041 and hull 0x20041";
    // The word is stored low byte first, so replacing the single byte 0x41 by 0x10 turns 0x10041
    // into 0x10010.
    bytes[shader_file::kPixelType] = 0x10; // pixel type 0x10010
    EXPECT_EQ(rig.Make(bytes), nullptr);

    ShaderLibrary pixelOnly = BaseLibrary();
    pixelOnly.programs[0].clear();
    // The passes must stop naming the removed vertex program as well. Otherwise a bad program
    // index, and not the type rule, could cause the refusal.
    pixelOnly.passes[0].programs[0] = pixelOnly.passes[1].programs[0] = -1;
    EXPECT_EQ(rig.Make(fixtures::WriteShaderLibrary(pixelOnly)), nullptr) << "neither vertex nor compute";
}

TEST(ShaderBase, SelectingTheCurrentRecordByKeyCallsNoSetterAndAnotherSetsFlags24) {
    ShaderRig rig;
    CShader* shader = rig.Make<CountingShader>(fixtures::WriteShaderLibrary(BaseLibrary()));
    ASSERT_NE(shader, nullptr);
    auto* counting = static_cast<CountingShader*>(shader);
    // 24 is bits 3 and 4. Creation may have left them set, so they are cleared first to show
    // whether the selection sets them.
    shader->m_flags &= ~24u;
    const std::array<std::uint32_t, 12> current = BaseTechnique(0);
    // The key equals the record in use, so the call ends at the comparison: no setter runs and no
    // work is queued.
    shader->SelectTechniqueByKey(current.data());
    EXPECT_EQ(counting->techniqueSets, 0);
    EXPECT_EQ(shader->m_flags & 24u, 0u);
    const std::array<std::uint32_t, 12> other = BaseTechnique(0x10);
    EXPECT_TRUE(shader->SelectTechniqueByKey(other.data()));
    EXPECT_EQ(counting->techniqueSets, 1);
    EXPECT_EQ(shader->m_selection[0], 1u);
    EXPECT_EQ(shader->m_technique[0], 0x10u);
    EXPECT_EQ(shader->m_flags & 24u, 24u) << "programs bound again, passes looked up again";
    EXPECT_FALSE(shader->SetParameterSet(0)) << "no parameter sets: refused";
    EXPECT_FALSE(shader->SetTechnique(7)) << "past the table: refused";
    // Both refused calls leave the index and the copied record as they were, so a failed selection
    // never leaves a mixed state.
    EXPECT_EQ(shader->m_selection[0], 1u);
    EXPECT_EQ(shader->m_technique[0], 0x10u);
}

TEST(ShaderBase, ParameterSetsResolveToTheFirstMatchOrDropTheWish) {
    ShaderRig rig;
    ShaderLibrary lib = BaseLibrary();
    lib.parameterSetSize = 8;
    lib.parameterSets = {BaseBlock(10), BaseBlock(20), BaseBlock(30)};
    ShaderPass pass;
    pass.programs = {0, 0, -1, -1, -1, -1};
    // There is one pass for each pair of technique and parameter set, so two techniques and three
    // sets need six.
    lib.passes.assign(2 * 3, pass);
    CShader* shader = rig.Make<CountingShader>(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(shader, nullptr);
    auto* counting = static_cast<CountingShader*>(shader);
    std::uint32_t word = 0;
    std::memcpy(&word, shader->m_parameterBlock, 4);
    // Creation selects set 0, whose block starts with 10. The wish starts out matching it, which
    // the first resolve below relies on.
    EXPECT_EQ(word, 10u);

    shader->m_flags &= ~24u;
    EXPECT_TRUE(shader->ResolveParameterSet());
    EXPECT_EQ(shader->m_flags & 24u, 0u) << "the current set still matches";

    word = 30;
    std::memcpy(shader->m_desiredParameters, &word, 4);
    // A changed wish is not noticed by itself; the flag asks for a resolve. GetPassCount then
    // carries it out before answering, finds 30 in the third block and clears the flag.
    shader->m_flags |= kShaderFlagResolveParameters;
    EXPECT_EQ(shader->GetPassCount(), 1u);
    EXPECT_EQ(shader->m_selection[6], 2u);
    EXPECT_EQ(shader->m_flags & kShaderFlagResolveParameters, 0u);

    word = 99;
    std::memcpy(shader->m_desiredParameters, &word, 4);
    // No block starts with 99, so the miss hook runs once. Set 2 stays active and its 30
    // overwrites the wish.
    EXPECT_FALSE(shader->ResolveParameterSet());
    EXPECT_EQ(counting->misses, 1);
    std::memcpy(&word, shader->m_desiredParameters, 4);
    EXPECT_EQ(word, 30u) << "the wish is replaced by the active block";
}

TEST(ShaderBase, ComputePassesWriteThePassFlagCommandsOnlyOnChange) {
    const fixtures::Bytes compute = shadertest::TestProgram("Count.cs.cso");
    if (compute.empty() || shadertest::StandardProgram("StandardMaterial.vs.cso").empty()) GTEST_SKIP() << "no compiled programs";
    ShaderRig rig;
    ShaderLibrary lib = BaseLibrary();
    lib.techniques = {BaseTechnique(0)};
    lib.programs[5] = {compute};
    lib.passCount = 4;
    ShaderPass computePass, drawPass;
    // The six positions are the shader stages, with vertex at 0, pixel at 1 and compute at 5. A
    // value of -1 means no program in that stage.
    computePass.programs = {-1, -1, -1, -1, -1, 0};
    drawPass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {computePass, computePass, drawPass, computePass};
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->Begin());
    // Runs one whole pass and returns just its pass-flag commands. The flag's state carries over
    // between calls, so the order of the four calls below matters.
    auto flags = [&](std::uint32_t pass) {
        const std::uint32_t* from = rig.Mark();
        EXPECT_TRUE(shader->BeginPass(pass));
        shader->Apply();
        shader->ResetPass();
        std::vector<std::uint32_t> ops;
        for (const auto& c : rig.Since(from)) {
            if (c.op == kGfxSetPassFlag || c.op == kGfxClearPassFlag) ops.push_back(c.op);
        }
        return ops;
    };
    // The flag starts clear, so the first compute pass sets it and the second finds it set. The
    // draw pass clears it, and the last compute pass has to set it again.
    EXPECT_EQ(flags(0), std::vector<std::uint32_t>{kGfxSetPassFlag});
    EXPECT_TRUE(flags(1).empty());
    EXPECT_EQ(flags(2), std::vector<std::uint32_t>{kGfxClearPassFlag});
    EXPECT_EQ(flags(3), std::vector<std::uint32_t>{kGfxSetPassFlag});
    const std::uint32_t* from = rig.Mark();
    shader->EndPass();
    shader->EndPass();
    const auto ends = rig.Since(from);
    // Pass 3 left the flag set. The first EndPass writes the clear command and the second has
    // nothing left to do.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].op, kGfxClearPassFlag);
    EXPECT_FALSE(shader->BeginPass(4)) << "past the pass count";
    shader->End();
    EXPECT_EQ(shader->m_stateManager->GetProgram(kShaderStageCompute), nullptr);
}

TEST(ShaderBase, EndKeepsVertexAndPixelProgramsAndUnbindsTheRest) {
    if (shadertest::StandardProgram("StandardMaterial.vs.cso").empty()) GTEST_SKIP() << "no compiled programs";
    ShaderRig rig;
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(BaseLibrary()));
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->Begin());
    ASSERT_TRUE(shader->BeginPass(0));
    shader->Apply();
    // The mark is taken after Apply, so binding the two programs for the pass is not counted
    // against End.
    const std::uint32_t* from = rig.Mark();
    shader->End();
    for (const auto& c : rig.Since(from)) {
        EXPECT_NE(c.op, kGfxSetVertexShader);
        EXPECT_NE(c.op, kGfxSetPixelShader);
    }
    EXPECT_NE(rig.gfx->m_vertexShader, nullptr);
    EXPECT_NE(rig.gfx->m_pixelShader, nullptr);
    // Bits 6 to 8 are set again, as they are on a freshly created shader.
    EXPECT_EQ(shader->m_flags & 0x1C0u, 0x1C0u);
}

TEST(ShaderBase, AnEntryWithoutPassesHasNoSamplerTableAndRefusesEveryPass) {
    ShaderRig rig;
    ShaderLibrary lib = BaseLibrary();
    // The count and the list are emptied together so that the entry stays consistent and is
    // accepted.
    lib.passCount = 0;
    lib.passes.clear();
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->m_passSamplerTable, -1);
    EXPECT_FALSE(shader->ApplyPass(0));
}

TEST(ShaderBase, ParameterChoicesAndIdsWithoutAnOwnSet) {
    // Built directly and never created from a file, so it has neither a library entry nor a
    // constant set of its own.
    CStandardShader shader;
    struct Case {
        const char* choices;
        std::uint32_t count;
    } const counts[] = {{nullptr, 0}, {"", 1}, {"Low", 1}, {"Low;High", 2}, {"Low;High;", 2}, {";", 1}};
    // A semicolon ends a choice and does not open another, so "Low;High;" still has two and ";"
    // one. An empty string is one empty choice, while null means there is none.
    for (const Case& c : counts) EXPECT_EQ(shader.CountParameterChoices("Quality", c.choices), c.count) << (c.choices ? c.choices : "null");
    char buffer[8] = "x";
    EXPECT_EQ(shader.GetParameterChoice(buffer, sizeof buffer, "Quality", "Low;High", 1), 4u);
    EXPECT_STREQ(buffer, "High");
    EXPECT_EQ(shader.GetParameterChoice(buffer, sizeof buffer, "Quality", "Low;High", 2), 0u);
    EXPECT_STREQ(buffer, "") << "past the last choice: empty";
    // "High" needs five bytes with its terminator. With four, the buffer is emptied and not filled
    // with a cut name, and the returned length tells the caller what is needed.
    EXPECT_EQ(shader.GetParameterChoice(buffer, 4, "Quality", "Low;High", 1), 4u) << "the length even when it does not fit";
    EXPECT_STREQ(buffer, "");

    S_PARAMETER_BINDING_LIST list{};
    list.count = 1;
    list.entries[0].id = 77;
    list.entries[0].name = "cDiff";
    shader.ResolveParameterIds(&list);
    EXPECT_EQ(list.entries[0].id, 77u) << "no own constant set: unchanged";
    EXPECT_FALSE(shader.ReservedQuery());
    EXPECT_FALSE(shader.TestFlag13());
}

} // namespace

namespace {

TEST(ShaderBase, ConstantIdsNameTheOwnSetOrTheExtraSlotAndWritesFindThem) {
    // The extra set's storage outlives the rig, whose shader drops its references last.
    alignas(16) std::uint8_t storage[ShaderConstantSetBytes(2)];
    Vector4 extraArray[4] = {};
    ShaderRig rig;
    static const S_SHADER_CONSTANT_DESC kOwn[] = {{"vOwnA", 3, kShaderFloat4, 0, 0}, {"vOwnB", 3, kShaderFloat4, 0, 0}};
    static const CShaderConstantTable kOwnTable{nullptr, 0, 2, kOwn};
    static const S_SHADER_CONSTANT_DESC kExtra[] = {{"fExtra", 2, kShaderFloat, 0, 0}, {"vExtra", 2, kShaderFloat4, 4, 0}};
    static const CShaderConstantTable kExtraTable{nullptr, 0, 2, kExtra};
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(BaseLibrary()), &kOwnTable);
    ASSERT_NE(shader, nullptr);
    CShaderConstantSet* extra = CShaderConstantSet::Attach(storage, &kExtraTable);
    // vExtra is an array and has no value of its own, so it needs outside memory before it can be
    // written. The 64 bytes hold its four elements.
    extra->BindExternal(1, extraArray, sizeof extraArray);
    ASSERT_TRUE(shader->AttachParameterPage(extra));
    // One reference belongs to the attached set and one to the shader's slot.
    EXPECT_EQ(extra->m_refCount, 2u);
    EXPECT_EQ(shader->FindParameterPage(&kExtraTable), extra);
    EXPECT_EQ(shader->FindParameterPage(&kOwnTable), nullptr) << "the own set is not an extra one";

    // Repeats the binding list's layout with room for three entries, because the list is cast to
    // the real type below. The two leading words must stay as they are.
    struct List {
        std::uint32_t count, reserved;
        S_PARAMETER_BINDING entries[3];
    } list{3, 0, {}};
    const char* const names[3] = {"vOwnB", "vExtra", "vMissing"};
    for (int i = 0; i < 3; ++i) list.entries[i].name = names[i];
    shader->ResolveParameterIds(reinterpret_cast<S_PARAMETER_BINDING_LIST*>(&list));
    // Index 1 in the low byte and position 1 shifted by 8 give 0x101. The extra set's id below has
    // no position part, just the index and the slot code from bit 14 up.
    EXPECT_EQ(list.entries[0].id, 0x101u) << "own set: index 1, position 1 of its node, set code 0";
    EXPECT_EQ(list.entries[1].id, (1u << 14) | 1u) << "extra slot 0: code 1";
    // A name found nowhere is marked 0xFFFF, unlike a shader without an own set, which leaves the
    // ids alone.
    EXPECT_EQ(list.entries[2].id, 0xFFFFu);

    const float value[4] = {1, 2, 3, 4};
    EXPECT_TRUE(shader->SetConstantById(list.entries[1].id, kShaderFloat4, 1, value, "vExtra"));
    EXPECT_EQ(extraArray[0].z, 3.0f) << "an array constant takes the array writer";
    const float f = 0.5f;
    EXPECT_TRUE(shader->SetConstantByName("fExtra", kShaderFloat, 1, &f));
    EXPECT_TRUE(extra->IsDirty(0));
    EXPECT_TRUE(shader->SetConstantByName("vOwnA", kShaderFloat4, 1, value));
    EXPECT_TRUE(shader->m_constantSet->IsDirty(0));
    EXPECT_FALSE(shader->SetConstantByName("vMissing", kShaderFloat4, 1, value));
    // The same set may sit in several slots. Slot 0 is already taken, so three more calls fill the
    // four and the next one is refused.
    for (int slot = 1; slot < 4; ++slot) ASSERT_TRUE(shader->AttachParameterPage(extra));
    EXPECT_FALSE(shader->AttachParameterPage(extra)) << "all four slots used";
}

} // namespace
