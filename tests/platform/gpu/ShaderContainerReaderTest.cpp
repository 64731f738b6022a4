#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderContainerWriter.h"
#include "platform/gpu/ShaderReflection.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = fixtures::Bytes;

// The project's fixture writer, with the two shapes this layout repeats.
struct ReaderFixtureOut : fixtures::ByteWriter {
    void Words(std::initializer_list<std::uint32_t> words) {
        for (std::uint32_t w : words) U32(w);
    }
    void Tag(const char* fourCc) { Text(std::string_view(fourCc, 4), false); }
};

// A vertex shader container laid out by hand from the public container layout: one
// constant buffer "cbScene" in slot 2 holding fScale (float at 16) and vLight (float4[4]
// at 32), texture texBase in t0, sampler smpBase in s1, inputs POSITION and TEXCOORD3,
// output SV_Position. Every offset below is counted by hand; the sizes are checked so
// that a slip in the counting shows.
Bytes HandVertexContainer() {
    ReaderFixtureOut rdef;
    rdef.Words({1, 156, 3, 60});      // one buffer at 156, three bindings at 60
    rdef.U8(0);                       // minor version
    rdef.U8(5);                       // major version
    rdef.U16(0xFFFF);                 // vertex program
    rdef.Words({0, 332});             // flags, creator
    rdef.Tag("RD11");
    rdef.Words({60, 24, 32, 40, 36, 12, 0});
    EXPECT_EQ(rdef.Size(), 60u);
    rdef.Words({336, 3, 0, 0, 0, 1, 1, 0});                    // smpBase: sampler s1
    rdef.Words({344, 2, 5, 4, 0xFFFFFFFF, 0, 1, 0x0C});        // texBase: float4 2D texture t0
    rdef.Words({352, 0, 0, 0, 0, 2, 1, 0});                    // cbScene: constant buffer b2
    EXPECT_EQ(rdef.Size(), 156u);
    rdef.Words({352, 2, 180, 96, 0, 0});                       // cbScene: 2 variables at 180, 96 bytes
    EXPECT_EQ(rdef.Size(), 180u);
    rdef.Words({367, 16, 4, 2, 296, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0});   // fScale
    rdef.Words({360, 32, 64, 2, 260, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0});  // vLight
    EXPECT_EQ(rdef.Size(), 260u);
    rdef.U16(1), rdef.U16(3), rdef.U16(1), rdef.U16(4), rdef.U16(4), rdef.U16(0);  // float4[4]
    rdef.Words({0, 0, 0, 0, 0, 374});
    rdef.U16(0), rdef.U16(3), rdef.U16(1), rdef.U16(1), rdef.U16(0), rdef.U16(0);  // float
    rdef.Words({0, 0, 0, 0, 0, 381});
    EXPECT_EQ(rdef.Size(), 332u);
    for (const char* s : {"ovt", "smpBase", "texBase", "cbScene", "vLight", "fScale", "float4", "float"}) rdef.Text(s);
    EXPECT_EQ(rdef.Size(), 387u);
    rdef.U8(0);

    ReaderFixtureOut isgn;
    isgn.Words({2, 8});
    isgn.Words({56, 0, 0, 3, 0}), isgn.U8(0x7), isgn.U8(0x7), isgn.U16(0);  // POSITION xyz
    isgn.Words({65, 3, 0, 3, 1}), isgn.U8(0x3), isgn.U8(0x3), isgn.U16(0);  // TEXCOORD3 xy
    isgn.Text("POSITION"), isgn.Text("TEXCOORD");
    isgn.U16(0);
    EXPECT_EQ(isgn.Size(), 76u);

    ReaderFixtureOut osgn;
    osgn.Words({1, 8});
    osgn.Words({32, 0, 1, 3, 0}), osgn.U8(0xF), osgn.U8(0x0), osgn.U16(0);  // SV_Position
    osgn.Text("SV_Position");
    EXPECT_EQ(osgn.Size(), 44u);

    ReaderFixtureOut shex;
    shex.Words({0x00010050, 7, 0x04000059, 0x00208E46, 2, 6, 0x0100003E});

    ReaderFixtureOut stat;
    for (int i = 0; i < 37; ++i) stat.U32(i == 0 ? 12 : 0);

    ReaderFixtureOut file;
    file.Tag("DXBC");
    file.Words({0, 0, 0, 0, 1, 776, 5, 52, 448, 532, 584, 620});
    const std::pair<const char*, const Bytes*> chunks[] = {
        {"RDEF", &rdef.View()}, {"ISGN", &isgn.View()}, {"OSGN", &osgn.View()}, {"SHEX", &shex.View()}, {"STAT", &stat.View()}};
    for (const auto& [tag, bytes] : chunks) {
        file.Tag(tag);
        file.U32(static_cast<std::uint32_t>(bytes->size()));
        file.Raw(*bytes);
    }
    EXPECT_EQ(file.Size(), 776u);
    Bytes container = file.Take();
    plat::SealShaderContainer(container);
    return container;
}

plat::ShaderContainerError ReaderTestRead(const Bytes& bytes, plat::ShaderReflection& out) {
    return plat::ReadShaderContainer(bytes.data(), bytes.size(), out);
}

TEST(ShaderContainerReader, AnswersTheDeviceQueriesOfAHandBuiltContainer) {
    plat::ShaderReflection r;
    ASSERT_EQ(ReaderTestRead(HandVertexContainer(), r), plat::ShaderContainerError::kOk);
    EXPECT_EQ(r.stage, plat::ShaderStage::kVertex);
    EXPECT_EQ(r.creator, "ovt");

    ASSERT_EQ(r.constantBuffers.size(), 1u);
    EXPECT_EQ(r.constantBuffers[0].name, "cbScene");
    EXPECT_EQ(r.constantBuffers[0].size, 96u);
    EXPECT_EQ(r.constantBuffers[0].kind, plat::kShaderBufferCBuffer);
    const plat::ShaderVariable* light = r.FindVariable(0, "vLight");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->startOffset, 32u);
    EXPECT_EQ(light->size, 64u);
    ASSERT_NE(r.TypeOf(*light), nullptr);
    EXPECT_EQ(r.TypeOf(*light)->elements, 4);
    EXPECT_EQ(r.TypeOf(*light)->name, "float4");
    const plat::ShaderVariable* scale = r.FindVariable(0, "fScale");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(r.TypeOf(*scale)->elements, 0);
    EXPECT_EQ(r.TypeOf(*scale)->varClass, plat::kShaderClassScalar);
    EXPECT_EQ(r.FindVariable(0, "vATest"), nullptr);
    EXPECT_EQ(r.FindVariable(1, "vLight"), nullptr);

    // A constant table's handle for vLight: slot of the buffer's binding, element count,
    // offset: an array of 4 float4 at 32 in slot 2.
    const plat::ShaderResourceBinding* buffer = r.FindResource("cbScene");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->type, plat::kShaderInputCBuffer);
    const std::uint32_t handle = (buffer->bindPoint << 12 | r.TypeOf(*light)->elements) << 16 | light->startOffset;
    EXPECT_EQ(handle, 0x20040020u);

    const plat::ShaderResourceBinding* sampler = r.FindResource("smpBase");
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->type, plat::kShaderInputSampler);
    EXPECT_EQ(sampler->bindPoint, 1u);
    const plat::ShaderResourceBinding* texture = r.FindResource("texBase");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->dimension, plat::kShaderDimensionTexture2D);
    EXPECT_EQ(texture->returnType, plat::kShaderReturnFloat);

    ASSERT_EQ(r.inputs.size(), 2u);
    EXPECT_EQ(r.inputs[1].semanticName, "TEXCOORD");
    EXPECT_EQ(r.inputs[1].semanticIndex, 3u);
    EXPECT_EQ(r.inputs[1].reg, 1u);
    EXPECT_EQ(r.inputs[1].mask, 0x3);
    EXPECT_EQ(r.inputs[0].componentType, plat::kShaderComponentFloat32);
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(r.outputs[0].systemValue, plat::kShaderSvPosition);
    EXPECT_EQ(r.Statistic(plat::kShaderStatInstructionCount), 12u);
    EXPECT_TRUE(r.spirv.empty());
    EXPECT_TRUE(r.glsl.empty());
}

// Damage at each level of the container: header, chunk table, each chunk kind. The
// byte positions are the hand fixture's (RDEF data at 60, ISGN at 456, OSGN chunk at
// 532, SHEX data at 592, chunk table at 32). Every case but the checksum one reseals,
// so the damage itself is what is caught.
TEST(ShaderContainerReader, RefusesDamagedContainersWithTheReason) {
    using E = plat::ShaderContainerError;
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool reseal;
        E expected;
    } cases[] = {
        {"magic", 0, 0x43425858, true, E::kBadMagic},
        {"container version", 20, 2, true, E::kBadVersion},
        {"size field", 24, 780, true, E::kSizeMismatch},
        {"a byte of the statistics", 700, 0x12345678, false, E::kBadChecksum},
        {"chunk count", 28, 1000, true, E::kBadChunkTable},
        {"chunk offset past the end", 40, 770, true, E::kBadChunkTable},
        {"chunk size past the end", 536, 0xFFFFFF00, true, E::kBadChunkTable},
        {"program chunk renamed", 584, 0x52444853, true, E::kMissingChunk},
        {"variable count", 220, 0xFFFFFFFF, true, E::kBadResources},
        {"buffer name offset", 216, 0xFFFF, true, E::kBadResources},
        {"last string unterminated", 444, 0x78787878, true, E::kBadResources},
        {"type offset", 256, 385, true, E::kBadResources},
        {"binding count", 68, 0x10000000, true, E::kBadResources},
        {"extension magic", 88, 0, true, E::kBadResources},
        {"input count", 456, 1000, true, E::kBadSignature},
        {"input name offset", 464, 76, true, E::kBadSignature},
        {"program stage is pixel", 592, 0x00000050, true, E::kStageMismatch},
        {"declaration of length 0", 600, 0x00000059, true, E::kBadProgram},
        {"program length past the chunk", 596, 8, true, E::kBadProgram},
    };
    for (const auto& c : cases) {
        Bytes bytes = HandVertexContainer();
        fixtures::ByteWriter patched;
        patched.Raw(bytes);
        patched.PatchU32(c.at, c.value);
        bytes = patched.Take();
        if (c.reseal) plat::SealShaderContainer(bytes);
        plat::ShaderReflection r;
        EXPECT_EQ(ReaderTestRead(bytes, r), c.expected) << c.what;
    }
    plat::ShaderReflection r;
    for (std::size_t size : {0u, 20u, 31u, 40u, 775u}) {
        Bytes bytes = HandVertexContainer();
        bytes.resize(size);
        EXPECT_EQ(ReaderTestRead(bytes, r), size < 32 ? E::kTooShort : E::kSizeMismatch) << size;
    }
    EXPECT_EQ(plat::ReadShaderContainer(nullptr, 0, r), E::kTooShort);
}

// A structure whose member is the structure itself is a cycle, not an endless read.
TEST(ShaderContainerReader, ReadsASelfReferencingStructureOnce) {
    fixtures::ByteWriter container;
    container.Raw(HandVertexContainer());
    // The float type at 296 becomes a structure with one member whose type is itself;
    // the member record {name "fScale", type 296, offset 0} takes the type's unused
    // words at 312.
    const std::size_t type = 60 + 296;
    container.PatchU32(type, 0x00030005);           // struct class, float
    container.PatchU32(type + 8, 0x00010000);       // 0 elements, 1 member
    container.PatchU32(type + 12, 312);             // members at 312
    container.PatchU32(type + 16, 367);
    container.PatchU32(type + 20, 296);
    container.PatchU32(type + 24, 0);
    Bytes bytes = container.Take();
    plat::SealShaderContainer(bytes);
    plat::ShaderReflection r;
    ASSERT_EQ(ReaderTestRead(bytes, r), plat::ShaderContainerError::kOk);
    const plat::ShaderType* structure = r.TypeOf(*r.FindVariable(0, "fScale"));
    ASSERT_NE(structure, nullptr);
    ASSERT_EQ(structure->members.size(), 1u);
    EXPECT_EQ(&r.types[structure->members[0].type], structure);
}

}  // namespace
