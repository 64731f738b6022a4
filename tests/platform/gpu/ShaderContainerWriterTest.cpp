/*
 * Round-trip tests for the container writer: a ShaderReflection filled in by hand is turned into
 * bytes by WriteShaderContainer, and ReadShaderContainer must give the same content back. One full
 * geometry reflection serves both the field-by-field comparison and the damage test, while the
 * tessellation test builds a nearly empty one for each stage. Bytes straight from the writer are
 * read as they are. Bytes changed afterwards must pass through SealShaderContainer before reading,
 * or the checksum error hides the one under test.
 */
#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderContainerWriter.h"
#include "platform/gpu/ShaderReflection.h"

#include <gtest/gtest.h>

namespace {

// A geometry shader with everything the writer knows: a structure type with a nested
// array member, two buffers (one without variables), every binding kind the program
// chunk declares, an output on stream 1 (so the stream signature form), statistics,
// and the four GL chunks.
plat::ShaderReflection WriterTestFullReflection() {
    plat::ShaderReflection r;
    r.stage = plat::ShaderStage::kGeometry;
    r.creator = "ovt_shadertool";
    r.compileFlags = 0x10;
    // Variables and members name their type by position in this list. "lights" has type 2, the
    // structure, whose member "frames" at offset 16 has type 1, the float4x4 with 3 elements.
    // Reordering these entries means renumbering the variables below too.
    r.types = {
        {plat::kShaderClassVector, plat::kShaderTypeFloat, 1, 4, 0, "float4", {}},
        {plat::kShaderClassMatrixColumns, plat::kShaderTypeFloat, 4, 4, 3, "float4x4", {}},
        {plat::kShaderClassStruct, plat::kShaderTypeVoid, 1, 20, 2, "Light", {{"color", 0, 0}, {"frames", 16, 1}}},
    };
    r.constantBuffers = {
        {"$Globals", plat::kShaderBufferCBuffer, 48, 0, {{"vTint", 0, 16, plat::kShaderVariableUsed, 0}, {"fPad", 16, 4, 0, 0}}},
        {"cbLights", plat::kShaderBufferCBuffer, 448, 0, {{"lights", 0, 448, plat::kShaderVariableUsed, 2}}},
        {"cbEmpty", plat::kShaderBufferCBuffer, 16, 0, {}},
    };
    // No bind point equals the entry's position in the list (3, 5, 0, 4, 13, 6 against 0 to 5), so
    // a writer or reader that confused the two would fail the comparison.
    r.resources = {
        {"smp", plat::kShaderInputSampler, 0, 0, 0, 3, 1, 0},
        {"tex", plat::kShaderInputTexture, plat::kShaderReturnFloat, plat::kShaderDimensionTextureCube, 0xFFFFFFFF, 5, 1, 12},
        {"$Globals", plat::kShaderInputCBuffer, 0, 0, 0, 0, 1, 0},
        {"cbLights", plat::kShaderInputCBuffer, 0, 0, 0, 4, 1, 0},
        {"cbEmpty", plat::kShaderInputCBuffer, 0, 0, 0, 13, 1, 0},
        {"particles", plat::kShaderInputStructured, plat::kShaderReturnMixed, plat::kShaderDimensionBuffer, 32, 6, 1, 0},
    };
    r.inputs = {{"POSITION", 0, plat::kShaderSvUndefined, plat::kShaderComponentFloat32, 0, 0xF, 0xF, 0},
                {"SV_PrimitiveID", 0, plat::kShaderSvPrimitiveId, plat::kShaderComponentUint32, 1, 0x1, 0x1, 0}};
    // The two masks of an output complement each other within four components: TEXCOORD has 0x3
    // for x and y and 0xC for the other two, SV_Position has 0xF and 0. The last field is the
    // stream.
    r.outputs = {{"SV_Position", 0, plat::kShaderSvPosition, plat::kShaderComponentFloat32, 0, 0xF, 0, 0},
                 {"TEXCOORD", 2, plat::kShaderSvUndefined, plat::kShaderComponentFloat32, 1, 0x3, 0xC, 1}};
    r.statistics[plat::kShaderStatGsMaxOutputVertexCount] = 4;
    r.statistics[plat::kShaderStatInstructionCount] = 77;
    // Index 36 is the last word of a 37-word statistics chunk, so a table cut short by even one
    // word shows up as a difference.
    r.statistics[36] = 0xDEADBEEF;
    r.spirv = {0x07230203, 0x00010000, 0x00080001, 9, 0};
    r.glsl = "#version 450\nvoid main() {}\n";
    // Each entry is uniform name, texture unit, texture slot and sampler slot. The second pair has
    // a texture but no sampler, so kShaderNoSlot has to survive the trip as well.
    r.samplerPairs = {{"SPIRV_Cross_Combinedtexsmp", 0, 5, 3}, {"SPIRV_Cross_CombinedtexSPIRV_Cross_DummySampler", 1, 5, plat::kShaderNoSlot}};
    r.outputNames = {{"SV_Position", 0, 0, "gl_Position"}, {"TEXCOORD", 2, 1, "out_TEXCOORD2"}};
    // Slot first, then storage binding: slot 125 is reached at binding 1 and slot 127 at binding
    // 3.
    r.storagePairs = {{125, 1}, {127, 3}};
    return r;
}

// The function returns void because ASSERT_EQ needs that. A size mismatch leaves only this helper,
// before the loop can index past the shorter list, and the calling test carries on.
void WriterTestExpectSignature(const std::vector<plat::ShaderSignatureElement>& a,
                               const std::vector<plat::ShaderSignatureElement>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].semanticName, b[i].semanticName);
        EXPECT_EQ(a[i].semanticIndex, b[i].semanticIndex);
        EXPECT_EQ(a[i].systemValue, b[i].systemValue);
        EXPECT_EQ(a[i].componentType, b[i].componentType);
        EXPECT_EQ(a[i].reg, b[i].reg);
        EXPECT_EQ(a[i].mask, b[i].mask);
        EXPECT_EQ(a[i].readWriteMask, b[i].readWriteMask);
        EXPECT_EQ(a[i].stream, b[i].stream);
    }
}

TEST(ShaderContainerWriter, EverythingWrittenIsReadBack) {
    const plat::ShaderReflection w = WriterTestFullReflection();
    const std::vector<std::uint8_t> bytes = plat::WriteShaderContainer(w);
    // Names such as "gl_Position", with 11 characters, do not fill whole words, so the total stays
    // a multiple of 4 only if the writer pads them.
    EXPECT_EQ(bytes.size() % 4, 0u);
    plat::ShaderReflection r;
    ASSERT_EQ(plat::ReadShaderContainer(bytes.data(), bytes.size(), r), plat::ShaderContainerError::kOk);

    EXPECT_EQ(r.stage, w.stage);
    EXPECT_EQ(r.creator, w.creator);
    EXPECT_EQ(r.compileFlags, w.compileFlags);
    ASSERT_EQ(r.constantBuffers.size(), 3u);
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(r.constantBuffers[b].name, w.constantBuffers[b].name);
        EXPECT_EQ(r.constantBuffers[b].size, w.constantBuffers[b].size);
        ASSERT_EQ(r.constantBuffers[b].variables.size(), w.constantBuffers[b].variables.size());
        for (std::size_t v = 0; v < w.constantBuffers[b].variables.size(); ++v) {
            const plat::ShaderVariable& a = r.constantBuffers[b].variables[v];
            const plat::ShaderVariable& e = w.constantBuffers[b].variables[v];
            EXPECT_EQ(a.name, e.name);
            EXPECT_EQ(a.startOffset, e.startOffset);
            EXPECT_EQ(a.size, e.size);
            EXPECT_EQ(a.flags, e.flags);
            // Types are compared through TypeOf and by name, not by index, so the reader is free
            // to number them differently from the writer's input.
            EXPECT_EQ(r.TypeOf(a)->name, w.TypeOf(e)->name);
        }
    }
    // The structure's nested member keeps its own type: float4x4[3] at 16.
    const plat::ShaderType* light = r.TypeOf(*r.FindVariable(1, "lights"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->varClass, plat::kShaderClassStruct);
    EXPECT_EQ(light->elements, 2);
    ASSERT_EQ(light->members.size(), 2u);
    EXPECT_EQ(light->members[1].name, "frames");
    EXPECT_EQ(light->members[1].offset, 16u);
    // The member's type is an index into the list of the reflection that was read, so it must be
    // looked up in r.types and not in w.types.
    const plat::ShaderType& frames = r.types[light->members[1].type];
    EXPECT_EQ(frames.name, "float4x4");
    EXPECT_EQ(frames.rows, 4);
    EXPECT_EQ(frames.elements, 3);
    EXPECT_EQ(frames.varClass, plat::kShaderClassMatrixColumns);

    ASSERT_EQ(r.resources.size(), w.resources.size());
    for (std::size_t i = 0; i < w.resources.size(); ++i) {
        EXPECT_EQ(r.resources[i].name, w.resources[i].name);
        EXPECT_EQ(r.resources[i].type, w.resources[i].type);
        EXPECT_EQ(r.resources[i].returnType, w.resources[i].returnType);
        EXPECT_EQ(r.resources[i].dimension, w.resources[i].dimension);
        EXPECT_EQ(r.resources[i].numSamples, w.resources[i].numSamples);
        EXPECT_EQ(r.resources[i].bindPoint, w.resources[i].bindPoint);
        EXPECT_EQ(r.resources[i].flags, w.resources[i].flags);
    }
    WriterTestExpectSignature(r.inputs, w.inputs);
    WriterTestExpectSignature(r.outputs, w.outputs);
    EXPECT_EQ(r.statistics, w.statistics);
    EXPECT_EQ(r.spirv, w.spirv);
    EXPECT_EQ(r.glsl, w.glsl);
    ASSERT_EQ(r.samplerPairs.size(), 2u);
    EXPECT_EQ(r.samplerPairs[1].uniformName, w.samplerPairs[1].uniformName);
    EXPECT_EQ(r.samplerPairs[1].unit, 1u);
    EXPECT_EQ(r.samplerPairs[1].textureSlot, 5u);
    EXPECT_EQ(r.samplerPairs[1].samplerSlot, plat::kShaderNoSlot);
    ASSERT_EQ(r.outputNames.size(), 2u);
    EXPECT_EQ(r.outputNames[1].semanticName, "TEXCOORD");
    EXPECT_EQ(r.outputNames[1].semanticIndex, 2u);
    EXPECT_EQ(r.outputNames[1].stream, 1u);
    EXPECT_EQ(r.outputNames[1].varying, "out_TEXCOORD2");
    ASSERT_EQ(r.storagePairs.size(), 2u);
    EXPECT_EQ(r.storagePairs[1].slot, 127u);
    EXPECT_EQ(r.storagePairs[1].binding, 3u);
}

// Hull and domain programs carry the patch-constant signature; the others do not.
TEST(ShaderContainerWriter, PatchConstantsOfTessellationStages) {
    for (plat::ShaderStage stage : {plat::ShaderStage::kHull, plat::ShaderStage::kDomain, plat::ShaderStage::kPixel,
                                    plat::ShaderStage::kCompute, plat::ShaderStage::kVertex}) {
        plat::ShaderReflection w;
        w.stage = stage;
        // Set for every stage, including those that do not carry it. The empty list expected for
        // pixel, compute and vertex then shows that it was dropped, not that there was nothing to
        // write.
        w.patchConstants = {{"SV_TessFactor", 2, plat::kShaderSvFinalTriEdgeTessFactor, plat::kShaderComponentFloat32, 2, 0x1, 0xE, 0}};
        w.statistics[plat::kShaderStatControlPoints] = 3;
        const std::vector<std::uint8_t> bytes = plat::WriteShaderContainer(w);
        plat::ShaderReflection r;
        ASSERT_EQ(plat::ReadShaderContainer(bytes.data(), bytes.size(), r), plat::ShaderContainerError::kOk);
        EXPECT_EQ(r.stage, stage);
        EXPECT_EQ(r.Statistic(plat::kShaderStatControlPoints), 3u);
        const bool tessellation = stage == plat::ShaderStage::kHull || stage == plat::ShaderStage::kDomain;
        if (tessellation)
            WriterTestExpectSignature(r.patchConstants, w.patchConstants);
        else
            EXPECT_TRUE(r.patchConstants.empty());
    }
}

// Damage inside the GL chunks is refused like any other damage.
TEST(ShaderContainerWriter, DamagedPrivateChunksAreRefused) {
    std::vector<std::uint8_t> bytes = plat::WriteShaderContainer(WriterTestFullReflection());
    // The GLSL chunk's length word is the first word after its tag and size.
    const std::uint8_t tag[4] = {'O', 'G', 'L', 'S'};
    // Zero can stand for "not found" because a container begins with its own DXBC tag, so no chunk
    // tag can match there. The search does not stop at a match, so the last one counts.
    std::size_t at = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == tag[0] && bytes[i + 1] == tag[1] && bytes[i + 2] == tag[2] && bytes[i + 3] == tag[3]) at = i;
    ASSERT_NE(at, 0u);
    // Tag and size take 8 bytes, so the length word starts at +8. Setting its two low bytes makes
    // the length at least 65535, far beyond the chunk that holds this 28-character text. The
    // chunk's own size at +4 stays intact, so the chunk table still holds and the error comes from
    // the private chunk itself.
    bytes[at + 8] = 0xFF;
    bytes[at + 9] = 0xFF;
    // Without a new checksum the reader would answer kBadChecksum and never reach the damaged
    // length.
    plat::SealShaderContainer(bytes);
    plat::ShaderReflection r;
    EXPECT_EQ(plat::ReadShaderContainer(bytes.data(), bytes.size(), r), plat::ShaderContainerError::kBadPrivateChunk);
}

}  // namespace
