// The tool chain's known gaps, each with its fixture: a probe that the gap is still
// there (so a tool upgrade that closes it is noticed) and the check that the tool
// bridges it. Then the programs the tool refuses, and GLSL that GL compilers accept.
#include "tests/tools/shadertool/ShaderToolTestSupport.h"
#include "tools/fixtures/ScratchFolder.h"
#include "tools/shadertool/ShaderTool.h"
#include "tools/shadertool/ShaderToolProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace shadertool_test;

class ShaderTool : public ::testing::Test {
protected:
    void SetUp() override {
        m_scratch = fixtures::MakeScratchFolder("ovt-shadertool");
        ASSERT_FALSE(m_scratch.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_scratch, ignored);
    }
    shadertool::ShaderToolResult Compile(const std::string& fixture) {
        shadertool::ShaderToolOptions options;
        options.source = std::string(OVT_SHADER_SOURCES) + "/" + fixture;
        options.output = m_scratch + "/out.cso";
        options.glslang = OVT_GLSLANG;
        return shadertool::CompileShader(options);
    }
    std::string m_scratch;
};

// Gap: glslang writes OpAtomicIAdd with a signed value for InterlockedAdd(0, 1). The
// tool validates every program, so the build stops; the 1u form compiles.
TEST_F(ShaderTool, InvalidSpirvFromASignedInterlockedLiteralFailsTheBuild) {
    const shadertool::ShaderToolResult result = Compile("refused/counter_signed.cs.hlsl");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(Contains(result.message, "spirv-val")) << result.message;
    EXPECT_TRUE(Contains(result.message, "AtomicIAdd")) << result.message;
    EXPECT_FALSE(std::filesystem::exists(m_scratch + "/out.cso"));
    plat::ShaderReflection r;
    std::string error;
    EXPECT_TRUE(LoadBuilt("counter.cs.cso", r, error)) << error;
}

// Gap: glslang has no HLSL to OpenGL SPIR-V, so the GL backend runs GLSL.
TEST_F(ShaderTool, HlslHasNoOpenGlSpirvSoContainersCarryGlsl) {
    const shadertool::ProcessResult probe = shadertool::RunProgram(
        {OVT_GLSLANG, "-D", "-G", "-S", "frag", "-e", "main", "-o", m_scratch + "/gl.spv",
         std::string(OVT_SHADER_SOURCES) + "/shaders/scene.ps.hlsl"});
    EXPECT_TRUE(probe.started);
    EXPECT_NE(probe.exitCode, 0) << probe.output;
    plat::ShaderReflection r;
    std::string error;
    ASSERT_TRUE(LoadBuilt("scene.ps.cso", r, error)) << error;
    EXPECT_EQ(r.glsl.rfind("#version 450\n", 0), 0u);
}

// Gap: spirv-cross refuses HLSL packing that std140 cannot express; the tool flattens
// the buffer to vec4s and puts the array back in a numbered std140 block. Offsets stay
// HLSL's.
TEST_F(ShaderTool, HlslPackingGoesOverAsAFlattenedBlock) {
    const shadertool::ProcessResult probe = shadertool::RunProgram(
        {OVT_SPIRV_CROSS, "--version", "450", std::string(OVT_SHADER_BUILD) + "/packing.ps.cso.spv"});
    EXPECT_NE(probe.exitCode, 0) << "spirv-cross now expresses HLSL packing: the flattening may go";

    plat::ShaderReflection r;
    std::string error;
    ASSERT_TRUE(LoadBuilt("packing.ps.cso", r, error)) << error;
    ASSERT_EQ(r.constantBuffers.size(), 1u);
    EXPECT_EQ(r.constantBuffers[0].size, 128u);
    const struct {
        const char* name;
        std::uint32_t offset, size;
        std::uint16_t elements;
    } packing[] = {
        {"fA", 0, 4, 0}, {"vB", 4, 12, 0}, {"vC", 16, 8, 0}, {"fD", 24, 4, 0}, {"mE", 32, 48, 0}, {"fArr", 80, 36, 3},
    };
    for (const auto& c : packing) {
        const plat::ShaderVariable* v = r.FindVariable(0, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->startOffset, c.offset) << c.name;
        EXPECT_EQ(v->size, c.size) << c.name;
        EXPECT_EQ(r.TypeOf(*v)->elements, c.elements) << c.name;
    }
    const plat::ShaderType* matrix = r.TypeOf(*r.FindVariable(0, "mE"));
    EXPECT_EQ(matrix->varClass, plat::kShaderClassMatrixColumns);
    EXPECT_EQ(matrix->rows, 4);
    EXPECT_EQ(matrix->columns, 3);
    EXPECT_EQ(matrix->name, "float4x3");
    // Pixel stage, slot 3: binding 4 x 14 + 3.
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 59, std140) uniform cbPacking_flat\n{\n    vec4 cbPacking[8];\n};"))
        << r.glsl;
}

// Gap: the hull program's partitioning and winding do not reach the domain program's
// GLSL, which is where GL reads them; the tool copies them over.
TEST_F(ShaderTool, HullModesAreCopiedIntoTheDomainProgram) {
    const shadertool::ProcessResult probe = shadertool::RunProgram(
        {OVT_SPIRV_CROSS, "--version", "450", std::string(OVT_SHADER_BUILD) + "/tess.ds.cso.spv"});
    EXPECT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_FALSE(Contains(probe.output, "spacing")) << "spirv-cross now writes the spacing itself";

    plat::ShaderReflection domain, hull;
    std::string error;
    ASSERT_TRUE(LoadBuilt("tess.ds.cso", domain, error)) << error;
    ASSERT_TRUE(LoadBuilt("tess.hs.cso", hull, error)) << error;
    EXPECT_TRUE(Contains(domain.glsl, "layout(triangles) in;\nlayout(fractional_odd_spacing, cw) in;")) << domain.glsl;

    // Statistics: 3 control points, triangle domain (2), fractional odd (3), clockwise
    // triangles (3).
    EXPECT_EQ(hull.Statistic(plat::kShaderStatControlPoints), 3u);
    EXPECT_EQ(hull.Statistic(plat::kShaderStatTessellatorDomain), 2u);
    EXPECT_EQ(hull.Statistic(plat::kShaderStatHsPartitioning), 3u);
    EXPECT_EQ(hull.Statistic(plat::kShaderStatHsOutputPrimitive), 3u);
    EXPECT_EQ(domain.Statistic(plat::kShaderStatControlPoints), 3u);
    EXPECT_EQ(domain.Statistic(plat::kShaderStatTessellatorDomain), 2u);

    // Patch constants: three edge factors, one inside factor, one user value, on both
    // sides of the patch.
    for (const plat::ShaderReflection* r : {&hull, &domain}) {
        ASSERT_EQ(r->patchConstants.size(), 5u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const plat::ShaderSignatureElement* edge = Element(r->patchConstants, "SV_TessFactor", i);
            ASSERT_NE(edge, nullptr) << i;
            EXPECT_EQ(edge->systemValue, plat::kShaderSvFinalTriEdgeTessFactor);
            EXPECT_EQ(edge->mask, 0x1);
        }
        ASSERT_NE(Element(r->patchConstants, "SV_InsideTessFactor", 0), nullptr);
        EXPECT_EQ(Element(r->patchConstants, "SV_InsideTessFactor", 0)->systemValue, plat::kShaderSvFinalTriInsideTessFactor);
        ASSERT_NE(Element(r->patchConstants, "POSITION", 1), nullptr);
    }
    // The control points carry their semantics, not the patch array.
    ASSERT_NE(Element(hull.inputs, "POSITION", 0), nullptr);
    EXPECT_EQ(Element(hull.inputs, "POSITION", 0)->mask, 0x7);
    EXPECT_TRUE(Contains(hull.glsl, "layout(binding = 14, std140) uniform _Global"));
}

// Gap: Mesa ignores xfb_offset on gl_Position, so stream output goes by varying name;
// the container names the GLSL variable of every output.
TEST_F(ShaderTool, StreamOutputVaryingsAreNamed) {
    plat::ShaderReflection r;
    std::string error;
    ASSERT_TRUE(LoadBuilt("stream.gs.cso", r, error)) << error;
    EXPECT_FALSE(Contains(r.glsl, "xfb_offset"));
    ASSERT_EQ(r.outputNames.size(), r.outputs.size());
    ASSERT_EQ(r.outputNames.size(), 3u);
    for (const plat::ShaderOutputName& n : r.outputNames) {
        if (n.semanticName == "SV_Position") {
            EXPECT_EQ(n.varying, "gl_Position");
            continue;
        }
        const std::string location = n.semanticName == "TEXCOORD" ? "0" : "16";
        EXPECT_TRUE(Contains(r.glsl, "layout(location = " + location + ") out vec")) << n.semanticName;
        EXPECT_TRUE(Contains(r.glsl, " " + n.varying + ";")) << n.varying;
    }
    EXPECT_EQ(r.Statistic(plat::kShaderStatGsMaxOutputVertexCount), 4u);
    EXPECT_EQ(r.Statistic(plat::kShaderStatGsOutputTopology), 5u);
    EXPECT_EQ(r.Statistic(plat::kShaderStatInputPrimitive), 1u);
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 42, std140) uniform cbSprite"));
}

TEST_F(ShaderTool, RefusedProgramsSayWhy) {
    const struct {
        const char* fixture;
        const char* reason;
    } cases[] = {
        {"refused/texture_buffer.ps.hlsl", "tbuffer"},
        {"refused/texture_buffer_included.ps.hlsl", "tbuffer tbLights"},
        {"refused/unknown_semantic.vs.hlsl", "WORLDPOS"},
        {"refused/missing.ps.hlsl", "cannot be read"},
        {"shaders/scene.hlsl", "name the stage"},
    };
    for (const auto& c : cases) {
        const shadertool::ShaderToolResult result = Compile(c.fixture);
        EXPECT_FALSE(result.ok) << c.fixture;
        EXPECT_TRUE(Contains(result.message, c.reason)) << c.fixture << ": " << result.message;
    }
}

TEST(ShaderToolSource, TBufferIsFoundAsAKeywordOnly) {
    const struct {
        const char* source;
        bool declares;
    } cases[] = {
        {"tbuffer t { float4 a; };", true},
        {"float4 x;\n  tbuffer\tt{float a;}", true},
        {"// tbuffer t\ncbuffer c { float a; };", false},
        {"/* tbuffer */ cbuffer c { float a; };", false},
        {"float4 mytbuffer; float tbuffers;", false},
    };
    for (const auto& c : cases) EXPECT_EQ(shadertool::DeclaresTBuffer(c.source), c.declares) << c.source;
}

// Every GLSL program the build wrote compiles as GL GLSL: the rewrites keep it valid.
TEST_F(ShaderTool, EveryBuiltProgramIsValidGlsl) {
    const char* extensions[] = {".vert", ".tesc", ".tese", ".geom", ".frag", ".comp"};
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OVT_SHADER_BUILD)) {
        if (entry.path().extension() != ".cso") continue;
        plat::ShaderReflection r;
        std::string error;
        ASSERT_TRUE(LoadBuilt(entry.path().filename().string(), r, error)) << entry.path() << ": " << error;
        const std::string file = m_scratch + "/program" + extensions[static_cast<int>(r.stage)];
        std::ofstream(file) << r.glsl;
        const shadertool::ProcessResult check = shadertool::RunProgram({OVT_GLSLANG, file});
        EXPECT_EQ(check.exitCode, 0) << entry.path() << "\n" << check.output << "\n" << r.glsl;
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

}  // namespace

namespace {

// A program lists only the constants it reads, each at its declared offset; an array
// read at a run-time index is listed whole.
TEST_F(ShaderTool, ListsOnlyTheConstantsAProgramReads) {
    struct Case {
        const char* fixture;
        const char* buffer;
        std::uint32_t size; // bytes of every member, listed or not
        std::vector<std::pair<std::string, std::uint32_t>> listed; // name, byte offset
    };
    const Case cases[] = {
        {"reads/one_of_three.ps.hlsl", "cbThree", 48, {{"vSecond", 16}}},
        {"reads/one_of_three.ps.hlsl", "$Globals", 32, {{"vGlobalB", 16}}},
        {"reads/dynamic_element.ps.hlsl", "cbThree", 96, {{"vArr", 16}, {"vThird", 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.buffer);
        const shadertool::ShaderToolResult result = Compile(c.fixture);
        ASSERT_TRUE(result.ok) << result.message;
        const std::size_t b = BufferIndex(result.reflection, c.buffer);
        ASSERT_LT(b, result.reflection.constantBuffers.size());
        const plat::ShaderConstantBuffer& buffer = result.reflection.constantBuffers[b];
        EXPECT_EQ(buffer.size, c.size);
        std::vector<std::pair<std::string, std::uint32_t>> listed;
        for (const plat::ShaderVariable& v : buffer.variables) listed.emplace_back(v.name, v.startOffset);
        EXPECT_EQ(listed, c.listed);
    }
}

// Blocks in t slots from the unordered bindings on get the lowest bindings the
// program's own blocks leave free, and the pairs say which: slot 125 is past many
// contexts' bindings and t24 would share u0's.
TEST(ShaderToolStorage, BlocksPastTheUnorderedBindingsGetFreeBindingsAndPairs) {
    plat::ShaderReflection r;
    std::string error;
    ASSERT_TRUE(LoadBuilt("tables.cs.cso", r, error)) << error;
    ASSERT_EQ(r.storagePairs.size(), 2u);
    EXPECT_EQ(r.storagePairs[0].slot, 125u);
    EXPECT_EQ(r.storagePairs[0].binding, 1u);
    EXPECT_EQ(r.storagePairs[1].slot, 127u);
    EXPECT_EQ(r.storagePairs[1].binding, 3u);
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 1, std430) readonly buffer permutation")) << r.glsl;
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 3, std430) readonly buffer vectors")) << r.glsl;
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 2, std430) readonly buffer next")) << r.glsl;
    EXPECT_FALSE(Contains(r.glsl, "binding = 125")) << r.glsl;
    // The reflection keeps the D3D slots the device binds by.
    const plat::ShaderResourceBinding* vectors = r.FindResource("vectors");
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(vectors->bindPoint, 127u);
}

}  // namespace
