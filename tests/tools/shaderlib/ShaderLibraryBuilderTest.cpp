/*
 * Builds shader libraries from short text descriptions, with the programs they name taken from the
 * source folder, and reads the bytes back through the engine's own reader, so that the writer is
 * held to what the engine expects. The checks then go from the file object to its passes, sampler
 * tables, parameter and initial-value blocks, and from there to raw offsets in the image.
 * Descriptions with a mistake must be refused with a message that tells what is wrong. The
 * instanced form is checked as text alone: one description goes in, another comes out, and nothing
 * is compiled.
 */
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/shader/ShaderFile.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

// The allocator hands out pieces of memory, so memory is declared first: members are destroyed in
// reverse order, and the storage outlives the allocator. Initialize runs in the constructor's
// body, when the vector already has its 1 MiB and its address is settled. A file made with this
// heap must be released before the Heap ends.
struct Heap {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 20);
    CMemoryAllocator heap;
    Heap() { heap.Initialize(memory.data(), memory.size(), 4, 4, 16); }
};

// The library a description builds, read back; null (a failure reported) when either fails.
CShaderFile* BuildAndRead(const char* description, Heap& h) {
    // The build result and the stream end with this function, while the callers go on reading the
    // file, so the file may not depend on either. The heap belongs to the caller and must outlast
    // the file.
    const shaderlib::BuildResult built =
        shaderlib::BuildShaderLibrary(description, shaderlib::CompileFromFolder(OVT_SHADERLIB_SOURCES, OVT_SHADERLIB_WORK));
    EXPECT_TRUE(built.ok) << built.message;
    if (!built.ok) return nullptr;
    CByteArrayInputStream stream;
    stream.Attach(built.file.data(), 0, built.file.size());
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, &h.heap, &h.heap);
    EXPECT_NE(file, nullptr);
    return file;
}

// Two technique lines call for two pass lines: the first pass draws with a pixel program and two
// textures, the second with the vertex program alone. A tex= entry is name, code and second code.
// The block line gives two 32-bit words, which fill the 8 bytes that the parameters line
// announces.
const char kTwoTechniques[] = R"(# a lit surface, and its depth-only pass
library Lit
globals vEye mL2W vTint mW2P
technique 1 0 0 0 0 0 0 0 0 0 0 0
technique 2 0 0 0 0 0 0 0 0 0 0 0
parameters 8
block 0x3F800000 7
pass vs=lit.vs.hlsl ps=lit.ps.hlsl tex=texBase:0x81:0 tex=texNorm:0x82:0x82
pass vs=lit.vs.hlsl
accessory Rim 2 AB=7 Type=3
)";

TEST(ShaderLibraryBuilder, BuildsALibraryTheEngineReads) {
    const shaderlib::BuildResult built =
        shaderlib::BuildShaderLibrary(kTwoTechniques, shaderlib::CompileFromFolder(OVT_SHADERLIB_SOURCES, OVT_SHADERLIB_WORK));
    ASSERT_TRUE(built.ok) << built.message;
    // The next check reads eight bytes straight from the buffer, so a shorter file has to stop the
    // test here.
    ASSERT_GE(built.file.size(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(built.file.data()), 8), std::string("_S2G3000"));
    Heap h;
    CByteArrayInputStream stream;
    stream.Attach(built.file.data(), 0, built.file.size());
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, &h.heap, &h.heap);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetName(), "Lit");
    // mL2W (1), vTint (2) and mW2P (3) are read; vEye is not.
    EXPECT_EQ(file->GetGlobalMask(), 0xEu);
    EXPECT_EQ(file->GetVariantCount(kShaderTechniques), 2u);
    EXPECT_EQ(file->GetProgramCount(kShaderStageVertex), 1u) << "one program named twice is kept once";
    EXPECT_EQ(file->GetProgramCount(kShaderStagePixel), 1u);
    ASSERT_EQ(file->GetPassRecordCount(), 2u);
    const S_SHADER_PASS_RECORD lit = file->GetPassRecord(0), depth = file->GetPassRecord(1);
    // program holds indices into the program list of each stage, vertex first, then pixel. Both
    // passes share vertex program 0, and -1 marks the stage that the depth pass leaves out.
    EXPECT_EQ(lit.program[0], 0);
    EXPECT_EQ(lit.program[1], 0);
    EXPECT_EQ(depth.program[0], 0);
    EXPECT_EQ(depth.program[1], -1);
    ASSERT_EQ(file->GetSamplerCount(lit.samplerTable), 2u);
    EXPECT_EQ(file->GetSamplerCount(depth.samplerTable), 0u);
    // Slots are the programs' register bindings: t2 with s3, t5 with s1.
    const S_SHADER_SAMPLER_RECORD base = file->GetSampler(lit.samplerTable, 0);
    const S_SHADER_SAMPLER_RECORD norm = file->GetSampler(lit.samplerTable, 1);
    EXPECT_STREQ(base.name, "texBase");
    EXPECT_EQ(base.code, 0x81);
    EXPECT_EQ(base.secondCode, 0);
    EXPECT_EQ(base.textureSlot, 2);
    EXPECT_EQ(base.samplerSlot, 3);
    EXPECT_STREQ(norm.name, "texNorm");
    EXPECT_EQ(norm.code, 0x82);
    EXPECT_EQ(norm.secondCode, 0x82);
    EXPECT_EQ(norm.textureSlot, 5);
    EXPECT_EQ(norm.samplerSlot, 1);
    ASSERT_EQ(file->GetParameterSetCount(), 1u);
    const std::uint8_t* block = file->GetParameterSet(0);
    ASSERT_NE(block, nullptr);
    // The words lie in the file low byte first: 0x3F800000 becomes 00 00 80 3F, and 7 becomes 07
    // 00 00 00.
    const std::uint8_t expectedBlock[8] = {0, 0, 0x80, 0x3F, 7, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block, expectedBlock, 8), 0);
    ASSERT_EQ(file->GetAccessoryCount(), 1u);
    // The key is found by the hash of its name and not by its place, so AB=7 standing before it
    // does not matter.
    const std::uint8_t* key = FindParamByNameHash(file->GetAccessoryRecord(0), "Type");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(ShaderKeyValue(key), 3u);
    file->Release();
}

TEST(ShaderLibraryBuilder, RefusesDescriptionsWithTheLine) {
    struct Case {
        const char* description;
        const char* message; // a part of the reason
    };
    // Several cases sit just past a limit: type 8 where 1 to 7 are allowed, code 0x10000 where 16
    // bits end at 0xFFFF, and 256 for a field that is read back as one byte. "block 1" gives 4
    // bytes where 8 were announced. In "binding 4" before the pass only the order is wrong, since
    // the same statement is accepted after one.
    const Case cases[] = {
        {"technique 1 2 3\n", "line 1: technique takes 12 numbers"},
        {"library A\nfrobnicate 1\n", "line 2: unknown"},
        {"pass vs=missing.vs.hlsl\n", "missing.vs.hlsl could not be had"},
        {"pass vs=lit.vs.hlsl tex=texBase:1:0\n", "texture texBase is read by none"},
        {"pass ps=lit.ps.hlsl tex=texBase:0x10000:0\n", "bad texture codes"},
        {"technique 1 0 0 0 0 0 0 0 0 0 0 0\ntechnique 2 0 0 0 0 0 0 0 0 0 0 0\npass vs=lit.vs.hlsl\n",
         "need 2 pass lines, found 1"},
        {"parameters 8\nblock 1\n", "block size"},
        {"binding 4\npass vs=lit.vs.hlsl\n", "line 1: binding before any pass"},
        {"pass vs=lit.vs.hlsl\nbinding 5\n", "line 2: unknown or malformed"},
        {"constant cTint 8 0 0\n", "line 1: constant <name> <type 1-7>"},
        {"constant cTint 4 0 0 1 x\n", "bad default x"},
        {"resource rBase 0x81 0 slot 0\n", "line 1: resource <name>"},
        {"resource rBase 0x81 0 -1 0 256\n", "line 1: resource <name>"},
    };
    const shaderlib::ProgramSource source = shaderlib::CompileFromFolder(OVT_SHADERLIB_SOURCES, OVT_SHADERLIB_WORK);
    for (const Case& c : cases) {
        const shaderlib::BuildResult r = shaderlib::BuildShaderLibrary(c.description, source);
        EXPECT_FALSE(r.ok) << c.description;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

// The initial-value statements write the block the general shader reads: its version,
// counts, then each entry's fields where the format puts them.
TEST(ShaderLibraryBuilder, InitialValueStatementsWriteTheBlock) {
    Heap h;
    // The order on a line is not the order in the record. For the constant, type 4 lands at +4,
    // the 0 at +8 and the flags 2 at +0. For the resource, 0x81 lands at +4, 7 at +8, -1 at +24,
    // 0xFF at +0 and 16 in the byte at +20.
    CShaderFile* file = BuildAndRead(
        "initial 5000\nconstant cTint 4 0 2 0.5 0.25 1 1\nresource rDetail 0x81 7 -1 0xFF 16\npass vs=lit.vs.hlsl\n", h);
    ASSERT_NE(file, nullptr);
    const std::uint32_t block = file->GetInitialValues();
    // This is an offset into the image; with 0 the reads below would take the file's own header
    // for the block.
    ASSERT_NE(block, 0u);
    const std::uint8_t* b = file->Image() + block;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4), 4), "5000");
    EXPECT_EQ(file->U32(block + 8), 1u) << "one constant";
    EXPECT_EQ(file->U32(block + 12), 1u) << "one resource";
    // Each offset counts from the start of the structure that holds it: the table's from the
    // block, the entry's from the table, the name's and the defaults' from the entry. Adding the
    // wrong base would land in another record.
    const std::uint32_t constants = block + file->U32(block + 20);
    const std::uint32_t constant = constants + file->U32(constants);
    EXPECT_EQ(file->U32(constant + 4), 4u) << "float4";
    EXPECT_EQ(file->U32(constant + 8), 0u);
    EXPECT_EQ(file->U32(constant), 2u) << "the flags";
    EXPECT_STREQ(reinterpret_cast<const char*>(file->Image() + constant + file->U32(constant + 16)), "cTint");
    const std::uint32_t defaults = constant + file->U32(constant + 32);
    EXPECT_EQ(file->U32(defaults), 0x3F000000u) << "0.5";
    // Defaults are 4 bytes each, so +12 is the fourth value, the last 1 on the constant line.
    EXPECT_EQ(file->U32(defaults + 12), 0x3F800000u) << "1.0";
    const std::uint32_t resources = block + file->U32(block + 24);
    const std::uint32_t resource = resources + file->U32(resources);
    EXPECT_EQ(file->U32(resource), 0xFFu);
    EXPECT_EQ(file->U32(resource + 4), 0x81u);
    EXPECT_EQ(file->U32(resource + 8), 7u);
    EXPECT_EQ(file->Image()[resource + 20], 16u);
    EXPECT_EQ(file->U32(resource + 24), 0xFFFFFFFFu) << "no fixed slot";
    EXPECT_STREQ(reinterpret_cast<const char*>(file->Image() + resource + file->U32(resource + 28)), "rDetail");
    file->Release();
}

// A binding table is the sampler table of the pass line above it: the engine finds a
// texture's slot in it by code.
TEST(ShaderLibraryBuilder, ABindingTableIsTheLastPassesTextures) {
    Heap h;
    CShaderFile* file = BuildAndRead("pass ps=lit.ps.hlsl tex=texBase:0x81:0 tex=texNorm:0x82:0\nbinding 4\n", h);
    ASSERT_NE(file, nullptr);
    // The binding stores the number of the pass's sampler table, so both lead to the same records.
    EXPECT_EQ(file->GetBindingTable(4), static_cast<std::int32_t>(file->GetPassRecord(0).samplerTable));
    EXPECT_EQ(file->GetBindingTable(0), -1);
    EXPECT_EQ(file->FindBindingSlot(4, 0x81), 2); // t2, as the first test's lit pass
    EXPECT_EQ(file->FindBindingSlot(4, 0x82), 5);
    EXPECT_EQ(file->FindBindingSlot(0, 0x81), 16) << "no table A";
    file->Release();
}

} // namespace

namespace {

// The instanced form: a second skinning record with the engine's instanced flag, and each
// technique's passes followed by their copies drawn by the instanced vertex program (the
// pass records run technique outermost, skinning inside it).
TEST(ShaderLibraryBuilder, TheInstancedFormCopiesEachTechniquesPasses) {
    const std::string d = "library L\ntechnique 1 0 0 0 0 0 0 0 0 0 0 0\ntechnique 2 0 0 0 0 0 0 0 0 0 0 0\n"
                          "skinning 5 0 128 0\npass vs=StandardMaterial.vs.hlsl ps=a.ps.hlsl\n"
                          "pass vs=StandardMaterial.vs.hlsl ps=b.ps.hlsl\npass vs=StandardMaterial.vs.hlsl ps=c.ps.hlsl\n"
                          "pass vs=Other.vs.hlsl ps=d.ps.hlsl\n";
    const std::string i = "vs=StandardMaterialInstanced.vs.hlsl";
    // Four passes over two techniques make two passes each, so the copies go in after every second
    // line. The new skinning record's first number is 5 + 256 = 261. A pass with another vertex
    // program is copied unchanged: each technique needs as many passes in the second half as in
    // the first.
    EXPECT_EQ(shaderlib::WithInstancedForm(d),
              "library L\ntechnique 1 0 0 0 0 0 0 0 0 0 0 0\ntechnique 2 0 0 0 0 0 0 0 0 0 0 0\n"
              "skinning 5 0 128 0\nskinning 261 0 128 0\n"
              "pass vs=StandardMaterial.vs.hlsl ps=a.ps.hlsl\npass vs=StandardMaterial.vs.hlsl ps=b.ps.hlsl\n"
              "pass " + i + " ps=a.ps.hlsl\npass " + i + " ps=b.ps.hlsl\n"
              "pass vs=StandardMaterial.vs.hlsl ps=c.ps.hlsl\npass vs=Other.vs.hlsl ps=d.ps.hlsl\n"
              "pass " + i + " ps=c.ps.hlsl\npass vs=Other.vs.hlsl ps=d.ps.hlsl\n");
    // Left as they are: no skinning record, two of them, or lines after the passes.
    for (const std::string& same :
         {std::string("library L\npass vs=StandardMaterial.vs.hlsl\n"),
          std::string("library L\nskinning 5 0 128 0\nskinning 1 0 0 0\npass vs=a\npass vs=b\n"),
          std::string("library L\nskinning 5 0 128 0\npass vs=a\nbinding 0\n")})
        EXPECT_EQ(shaderlib::WithInstancedForm(same), same) << same;
}

} // namespace
