// The standard material library against the state manager's constant tables: every
// constant a built program names has the table's type and element count, the program
// records bind global, masked global, own and extra sets in that order with the codes
// the programs report, and a draw that changes only the material colour writes one
// constant command.
#include "engine/graphics/Shader.h"
#include "engine/model/MeshMaterialRecord.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "platform/gpu/ShaderReflection.h"
#include "tests/engine/shader/ShaderRig.h"
#include "tools/fixtures/ShaderLibraryWriter.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;

// Value type of a reflected variable in the tables' numbering; 0 for anything else.
std::uint32_t StdReflectedType(const plat::ShaderType& t) {
    // The matrix class is tested before the component type, because a 4x4 float matrix is also of
    // float type and would otherwise come back as its column count, 4, like a float4.
    if (t.varClass == plat::kShaderClassMatrixRows || t.varClass == plat::kShaderClassMatrixColumns) {
        return t.rows == 4 && t.columns == 4 ? kShaderMatrix : 0;
    }
    if (t.varType == plat::kShaderTypeInt) return t.columns == 1 ? kShaderInt : 0;
    if (t.varType == plat::kShaderTypeBool) return t.columns == 1 ? kShaderBool : 0;
    // A float3 gives 3 and a float4 gives 4, which relies on the tables numbering their float
    // types by component count.
    if (t.varType == plat::kShaderTypeFloat) return t.columns;
    return 0;
}

// Searches the state sets in index order and returns the first descriptor of that name, or null
// when no set has it.
const S_SHADER_CONSTANT_DESC* StdFindDescriptor(const std::string& name) {
    for (std::uint32_t s = 0; s < kStateSetCount; ++s) {
        const CShaderConstantTable* table = StateSetTable(s);
        for (std::uint32_t i = 0; i < table->count; ++i) {
            if (name == table->descriptors[i].name) return &table->descriptors[i];
        }
    }
    return nullptr;
}

class StandardMaterial : public ::testing::Test {
protected:
    void SetUp() override {
        library = shaderlib::BuildStandardMaterialLibrary("StandardMaterial");
        // Skipping in SetUp keeps the test body from running, so no test has to deal with an empty
        // library.
        if (library.empty()) GTEST_SKIP() << "a build without the shader tools carries no programs";
    }
    ShaderRig rig;
    fixtures::Bytes library;
};

TEST_F(StandardMaterial, EveryConstantAProgramNamesHasTheTablesTypeAndCount) {
    CShader* shader = rig.Make(library, nullptr, true);
    ASSERT_NE(shader, nullptr);
    std::uint32_t checked = 0;
    // Stage 0 is the vertex program and stage 1 the pixel program, and the same numbers are the
    // bit positions in a descriptor's stage mask: a mask of 2 means the pixel stage alone.
    for (std::uint32_t stage : {0u, 1u}) {
        ASSERT_NE(shader->m_programs[stage][0], nullptr);
        const plat::ShaderReflection* r = shader->m_programs[stage][0]->program->m_reflection;
        ASSERT_NE(r, nullptr);
        for (const plat::ShaderConstantBuffer& buffer : r->constantBuffers) {
            for (const plat::ShaderVariable& v : buffer.variables) {
                const S_SHADER_CONSTANT_DESC* d = StdFindDescriptor(v.name);
                ASSERT_NE(d, nullptr) << v.name << " is in no table";
                const plat::ShaderType* type = r->TypeOf(v);
                ASSERT_NE(type, nullptr);
                EXPECT_EQ(StdReflectedType(*type), d->type) << v.name;
                EXPECT_EQ(type->elements, d->count) << v.name << ": an array descriptor is an HLSL array";
                EXPECT_NE(d->stageMask >> stage & 1u, 0u) << v.name << " read by a stage its table leaves out";
                ++checked;
            }
        }
    }
    // The vertex program reads the palette, its skinning switches and the projection.
    for (const char* name : {"mL2W", "nBLoop", "wmask", "bSkin", "mW2P"}) {
        // FindConstant gives 0 for a name the program doesn't have, so a non-zero code proves the
        // constant is really read.
        EXPECT_NE(shader->m_programs[0][0]->program->FindConstant(name), 0u) << name;
    }
    for (const char* name : {"ambLit", "litDir", "litCol", "cDiff", "fog", "cFog", "vEye", "nDirLit", "nStageNum"}) {
        EXPECT_NE(shader->m_programs[1][0]->program->FindConstant(name), 0u) << name;
    }
    // With empty reflection data the loops above would pass without comparing anything; this floor
    // rules that out.
    EXPECT_GT(checked, 20u);
}

TEST_F(StandardMaterial, ProgramRecordsBindGlobalMaskedOwnAndExtraSetsInOrderWithTheProgramsCodes) {
    // The own table names a constant that neither program reads, with both stage bits set, so each
    // stage's record must still hold an entry for it. As statics, the tables outlive the fixture's
    // rig, which is torn down after the body.
    static const S_SHADER_CONSTANT_DESC kOwn[] = {{"cDiffUnused", 3, kShaderFloat4, 0, 0}};
    static const CShaderConstantTable kOwnTable{nullptr, 0, 1, kOwn};
    CShader* shader = rig.Make(library, &kOwnTable, true);
    ASSERT_NE(shader, nullptr);
    CShaderStateManager* state = shader->m_stateManager;
    const std::uint64_t mask = shader->m_shaderFile->GetGlobalMask();
    // A mask of 0 would leave the global part of the expected list empty, and the order check
    // would then say nothing about it.
    EXPECT_NE(mask, 0u);
    EXPECT_EQ(mask & ~kGlobalMaskBits, 0u);
    for (std::uint32_t stage : {0u, 1u}) {
        const S_SHADER_PROGRAM_RECORD* record = shader->m_programs[stage][0];
        // The expected names are gathered in binding order, so that index b here is index b in the
        // record: first the sets from transform to eye, limited to constants with an index for
        // this stage, then the masked globals, then the own constant.
        std::vector<std::string> names;
        for (std::uint32_t s = kSetTransform; s <= kSetEye; ++s) {
            const CShaderConstantSet* set = state->Set(s);
            for (std::uint32_t i = 0; i < set->GetConstantCount(); ++i) {
                if (set->Slot(i)->stageIndex[stage] >= 0) names.push_back(set->GetDescriptor(i)->name);
            }
        }
        for (std::uint32_t i = 0; i < kGlobalCount; ++i) {
            const S_SHADER_CONSTANT_DESC& d = StateSetTable(kSetGlobal)->descriptors[i];
            // A global needs two bits to take part: bit i of the library's mask for descriptor i,
            // and this stage's bit in the descriptor. A mask of 0b101 admits descriptors 0 and 2
            // only.
            if ((mask >> i & 1u) && (d.stageMask >> stage & 1u)) names.push_back(d.name);
        }
        names.push_back("cDiffUnused");
        ASSERT_EQ(record->bindingCount, names.size()) << stage;
        for (std::uint32_t b = 0; b < names.size(); ++b) {
            const std::uint32_t code = record->program->FindConstant(names[b].c_str());
            EXPECT_EQ(record->Bindings()[b].code, code) << names[b];
            // The count is carried in bits 16 to 27 of the code: 0x00040010 would give 4.
            EXPECT_EQ(record->Bindings()[b].count, (code >> 16) & 0xFFFu) << names[b];
        }
        // An unread constant keeps its place in the record with code 0 instead of being dropped,
        // so the entry count doesn't depend on what the programs read.
        EXPECT_EQ(record->Bindings()[names.size() - 1].code, 0u) << "the own constant no program reads";
    }
}

TEST_F(StandardMaterial, ASecondDrawChangingOnlyTheMaterialColourWritesOneConstantCommand) {
    CShader* shader = rig.Make(library, nullptr, true);
    ASSERT_NE(shader, nullptr);
    CShaderStateManager* state = shader->m_stateManager;
    const Vector4 colors[4] = {{1, 0.5f, 0.25f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    auto draw = [&](const Vector4& diffuse) {
        // Only the first colour varies between draws; the other three are passed again with the
        // same values and must not cause a write.
        const Vector4 c[4] = {diffuse, colors[1], colors[2], colors[3]};
        return rig.Draw(shader, [&] { shader->SetMaterialColors(0x0011, c); });
    };
    // The first draw has to come before the measured one, since it brings the programs and
    // constants into the state that the second is compared with.
    const auto first = draw(colors[0]);
    EXPECT_FALSE(first.empty());
    const auto second = draw({0, 1, 0, 1});
    ASSERT_EQ(second.size(), 1u) << "programs, textures and every other constant are unchanged";
    EXPECT_EQ(second[0].op, kGfxSetPsConstants);
    const std::uint32_t code = shader->m_programs[1][0]->program->FindConstant("cDiff");
    // Word 1 is the constant's code and the value starts at word 2. For {0, 1, 0, 1} that puts 0
    // in word 2 and 1 in word 3, both different from the first draw's 1 and 0.5, so a stale value
    // can't pass.
    EXPECT_EQ(second[0].words[1], code);
    EXPECT_EQ(shadertest::F(second[0].words[3]), 1.0f);
    EXPECT_EQ(shadertest::F(second[0].words[2]), 0.0f);
    (void)state;
}

TEST_F(StandardMaterial, WithNoGlobalTakingPartTheOwnSetStillBindsAfterTheTransformSets) {
    // The same programs in a library whose global mask is 0: the program records hold the
    // transform to eye sets, then the own set at once. The own "cDiff" must take the
    // pixel program's register.
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    for (std::uint32_t stage : {0u, 1u}) {
        const S_EMBEDDED_FILE* f = FindStandardMaterialProgram(stage ? "StandardMaterial.ps.cso" : "StandardMaterial.vs.cso");
        ASSERT_NE(f, nullptr);
        lib.programs[stage] = {fixtures::Bytes(f->bytes, f->bytes + f->size)};
    }
    lib.samplerTables = {{}};
    fixtures::ShaderPass pass;
    // The first two entries choose program 0 of the vertex and pixel stages; -1 leaves the other
    // four stages without a program.
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    lib.globalMask = 0;
    // Stage mask 2 limits this constant to the pixel stage, and its name is one the pixel program
    // does read, unlike the own constant of the earlier test.
    static const S_SHADER_CONSTANT_DESC kOwn[] = {{"cDiff", 2, kShaderFloat4, 0, 0}};
    static const CShaderConstantTable kOwnTable{nullptr, 0, 1, kOwn};
    CShader* shader = rig.Make(fixtures::WriteShaderLibrary(lib), &kOwnTable, true);
    ASSERT_NE(shader, nullptr);
    rig.Draw(shader);
    const std::uint32_t code = shader->m_programs[1][0]->program->FindConstant("cDiff");
    // Without this check two zero codes would compare equal below, and a constant that was never
    // bound would pass.
    ASSERT_NE(code, 0u);
    EXPECT_EQ(shader->m_constantSet->Slot(0)->code[1], code);
}

TEST(MeshMaterialRecordLayout, TheShadersCopyReadsTheRecordsFields) {
    MeshMaterialRecord record{};
    record.textureCount = 2;
    record.stageCount = 1;
    record.sphereMapEntry = -1;
    record.textures[1].coordinateSet = 7;
    std::uint8_t bytes[kMaterialRecordBytes];
    // Equal sizes keep the copy below from reading past the record or leaving bytes of the array
    // unset.
    static_assert(sizeof record == kMaterialRecordBytes);
    std::memcpy(bytes, &record, sizeof bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[2], 1);
    // -1 in two's complement has every bit set, so the byte at offset 4 reads 0xFF.
    EXPECT_EQ(bytes[4], 0xFF);
    EXPECT_EQ(bytes[8 + 12 + 2], 7) << "entry 1's coordinate set at 8 + 12 + 2";
}

} // namespace
