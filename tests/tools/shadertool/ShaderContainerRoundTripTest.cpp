// HLSL -> ovt_shadertool (at build time) -> container -> reader: what the device asks
// of reflection comes out as HLSL defines it. Expected offsets follow HLSL packing by
// hand: 16-byte registers, nothing straddles one, array elements start a register.
#include "tests/tools/shadertool/ShaderToolTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace shadertool_test;

// Follows one compiled vertex program from its constant buffers through its input and output
// signatures to the GLSL and SPIR-V stored beside them. Where a pointer or an element is used
// next, an ASSERT comes first, so that a missing entry ends the test instead of crashing it.
TEST(ShaderContainerRoundTrip, VertexProgramReflection) {
    plat::ShaderReflection r;
    std::string error;
    ASSERT_TRUE(LoadBuilt("scene.vs.cso", r, error)) << error;
    EXPECT_EQ(r.stage, plat::ShaderStage::kVertex);

    // Buffers in slot order; the globals take b1, the first slot cbFrame leaves free.
    ASSERT_EQ(r.constantBuffers.size(), 3u);
    EXPECT_EQ(r.constantBuffers[0].name, "cbFrame");
    EXPECT_EQ(r.constantBuffers[1].name, "$Globals");
    EXPECT_EQ(r.constantBuffers[2].name, "cbScene");
    std::vector<std::uint32_t> slots;
    for (const plat::ShaderResourceBinding& b : r.resources)
        if (b.type == plat::kShaderInputCBuffer) slots.push_back(b.bindPoint);
    // The resources list the buffers in the same order as constantBuffers, so slots[2] below is
    // the slot of cbScene. Here a buffer's place in the list and its slot are the same number.
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(r.constantBuffers[0].size, 16u);
    EXPECT_EQ(r.constantBuffers[2].size, 176u);

    // vLight: 4 float4 at 32 of slot 2, the device's handle 0x20040020.
    const plat::ShaderVariable* light = r.FindVariable(2, "vLight");
    ASSERT_NE(light, nullptr);
    const plat::ShaderType* lightType = r.TypeOf(*light);
    EXPECT_EQ(light->size, 64u);
    // The slot takes the top 4 bits, the element count the next 12 and the byte offset the low 16:
    // 2 << 12 | 4 is 0x2004, shifted up by 16 it is 0x20040000, and offset 32 adds 0x20.
    EXPECT_EQ((slots[2] << 12 | lightType->elements) << 16 | light->startOffset, 0x20040020u);
    EXPECT_EQ(lightType->name, "float4");

    // The offsets carry on from vLight, which ends at 32 + 64 = 96. The matrix fills four
    // registers up to 160, the float3 ends at 172, and the scalar fits into the last 4 bytes of
    // that same register, which gives the buffer its size of 176.
    const struct {
        const char* name;
        std::uint32_t offset, size;
        std::uint16_t varClass, rows, columns;
    } cbScene[] = {
        {"mViewProj", 96, 64, plat::kShaderClassMatrixColumns, 4, 4},
        {"vLightDir", 160, 12, plat::kShaderClassVector, 1, 3},
        {"fPower", 172, 4, plat::kShaderClassScalar, 1, 1},
    };
    for (const auto& c : cbScene) {
        const plat::ShaderVariable* v = r.FindVariable(2, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->startOffset, c.offset) << c.name;
        EXPECT_EQ(v->size, c.size) << c.name;
        EXPECT_EQ(r.TypeOf(*v)->varClass, c.varClass) << c.name;
        EXPECT_EQ(r.TypeOf(*v)->rows, c.rows) << c.name;
        EXPECT_EQ(r.TypeOf(*v)->columns, c.columns) << c.name;
    }
    // A lookup keeps to the buffer it is given: vLight exists, but in cbScene, so asking the
    // globals for it yields null.
    EXPECT_NE(r.FindVariable(1, "vTint"), nullptr);
    EXPECT_EQ(r.FindVariable(1, "vLight"), nullptr);

    // Inputs keep declaration order as registers: the input layout feeds them so.
    const struct {
        const char* name;
        std::uint32_t index, reg;
        // One bit per component from x up: 0x7 is a float3, 0xF a float4, 0x3 a float2.
        std::uint8_t mask;
    } inputs[] = {{"POSITION", 0, 0, 0x7}, {"COLOR", 0, 1, 0xF}, {"TEXCOORD", 3, 2, 0x3}};
    // TEXCOORD 3 sits in register 2 because it is declared third; the semantic's index has no say
    // in the register.
    ASSERT_EQ(r.inputs.size(), 3u);
    for (const auto& c : inputs) {
        const plat::ShaderSignatureElement* e = Element(r.inputs, c.name, c.index);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->reg, c.reg) << c.name;
        EXPECT_EQ(e->mask, c.mask) << c.name;
        EXPECT_EQ(e->componentType, plat::kShaderComponentFloat32);
    }
    const plat::ShaderSignatureElement* position = Element(r.outputs, "SV_Position", 0);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->systemValue, plat::kShaderSvPosition);

    // The GL program: UBO binding stage x 14 + slot, varyings at their semantic's place.
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 0, std140) uniform cbFrame"));
    // The block has another name in GLSL, where $ cannot stand in an identifier.
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 1, std140) uniform _Global"));
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 2, std140) uniform cbScene"));
    EXPECT_TRUE(Contains(r.glsl, "layout(location = 0) out vec2"));
    EXPECT_TRUE(Contains(r.glsl, "layout(location = 16) out vec4"));
    ASSERT_FALSE(r.spirv.empty());
    // The first word of every SPIR-V module is this magic number, so reading it intact also shows
    // that the words kept their byte order.
    EXPECT_EQ(r.spirv[0], 0x07230203u);
}

TEST(ShaderContainerRoundTrip, PixelProgramSamplerPairsAndBindings) {
    plat::ShaderReflection r;
    std::string error;
    ASSERT_TRUE(LoadBuilt("scene.ps.cso", r, error)) << error;
    EXPECT_EQ(r.stage, plat::ShaderStage::kPixel);

    // Samplers, then textures, then buffers, each by slot.
    std::vector<std::pair<std::string, std::uint32_t>> order;
    for (const plat::ShaderResourceBinding& b : r.resources) order.emplace_back(b.name, b.bindPoint);
    // Slots count separately for samplers, textures and buffers, so 0 appears three times. The
    // globals get b0 here, as cbMaterial holds only b1.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"smpPoint", 0}, {"smpLinear", 1}, {"texBase", 0}, {"texMask", 3}, {"$Globals", 0}, {"cbMaterial", 1}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(r.FindResource("smpLinear")->type, plat::kShaderInputSampler);
    EXPECT_EQ(r.FindResource("texMask")->dimension, plat::kShaderDimensionTexture2D);
    ASSERT_NE(r.FindVariable(0, "vATest"), nullptr);
    EXPECT_EQ(r.FindVariable(0, "vATest")->startOffset, 0u);

    // GLSL's sampler2D joins a texture and a sampler, so each combination that the program uses
    // becomes a uniform of its own, named after both. The dummy sampler stands for reads of
    // texMask that use no sampler, hence no sampler slot.
    const struct {
        const char* uniform;
        std::uint32_t texture, sampler;
    } pairs[] = {
        {"SPIRV_Cross_CombinedtexBasesmpLinear", 0, 1},
        {"SPIRV_Cross_CombinedtexMasksmpPoint", 3, 0},
        {"SPIRV_Cross_CombinedtexBasesmpPoint", 0, 0},
        {"SPIRV_Cross_CombinedtexMaskSPIRV_Cross_DummySampler", 3, plat::kShaderNoSlot},
    };
    ASSERT_EQ(r.samplerPairs.size(), 4u);
    std::set<std::uint32_t> units;
    for (const auto& c : pairs) {
        const plat::ShaderSamplerPair* found = nullptr;
        for (const plat::ShaderSamplerPair& p : r.samplerPairs)
            if (p.uniformName == c.uniform) found = &p;
        ASSERT_NE(found, nullptr) << c.uniform;
        EXPECT_EQ(found->textureSlot, c.texture) << c.uniform;
        EXPECT_EQ(found->samplerSlot, c.sampler) << c.uniform;
        // Pixel programs own units 64-79.
        EXPECT_GE(found->unit, 64u);
        EXPECT_LT(found->unit, 80u);
        units.insert(found->unit);
        // The unit in the reflection has to be the one written in the GLSL; otherwise a texture
        // would be bound where the program does not look.
        EXPECT_TRUE(Contains(r.glsl, "layout(binding = " + std::to_string(found->unit) + ") uniform sampler2D " + c.uniform + ";"))
            << c.uniform;
    }
    // The set drops repeats, so four entries mean that no two pairs share a unit.
    EXPECT_EQ(units.size(), 4u);
    // By the rule of stage x 14 + slot, the pixel stage counts as 4: 4 x 14 + 0 = 56, and slot 1
    // gives 57.
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 56, std140) uniform _Global"));
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 57, std140) uniform cbMaterial"));

    // The vertex program's outputs meet these inputs by semantic, whatever the order.
    EXPECT_TRUE(Contains(r.glsl, "layout(location = 0) in vec2"));
    EXPECT_TRUE(Contains(r.glsl, "layout(location = 16) in vec4"));
    ASSERT_NE(Element(r.outputs, "SV_Target", 0), nullptr);
    EXPECT_EQ(Element(r.outputs, "SV_Target", 0)->systemValue, plat::kShaderSvTarget);
    // glslang drops inputs the program does not read (SV_Position here).
    ASSERT_NE(Element(r.inputs, "TEXCOORD", 0), nullptr);
    EXPECT_EQ(Element(r.inputs, "TEXCOORD", 0)->reg, 0u);
    ASSERT_NE(Element(r.inputs, "COLOR", 0), nullptr);
    // Unlike the vertex inputs, these registers are the varying locations: COLOR 0 is at 16, where
    // the vertex program writes its vec4, and not at 1 as the second input.
    EXPECT_EQ(Element(r.inputs, "COLOR", 0)->reg, 16u);
    EXPECT_TRUE(r.outputNames.empty());
}

TEST(ShaderContainerRoundTrip, ComputeProgramViews) {
    plat::ShaderReflection r;
    std::string error;
    ASSERT_TRUE(LoadBuilt("counter.cs.cso", r, error)) << error;
    EXPECT_EQ(r.stage, plat::ShaderStage::kCompute);
    // Read-only views and UAVs number their slots apart, so inputs at 2 is t2, while image and
    // counters are u0 and u1. The type tells which numbering applies.
    const struct {
        const char* name;
        std::uint32_t type, slot;
    } views[] = {
        {"inputs", plat::kShaderInputStructured, 2},
        {"image", plat::kShaderInputUavRwTyped, 0},
        {"counters", plat::kShaderInputUavRwStructured, 1},
    };
    ASSERT_EQ(r.resources.size(), 3u);
    for (const auto& c : views) {
        const plat::ShaderResourceBinding* b = r.FindResource(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->type, c.type) << c.name;
        EXPECT_EQ(b->bindPoint, c.slot) << c.name;
    }
    EXPECT_EQ(r.FindResource("inputs")->numSamples, 16u);  // the structure's stride
    // A compute program is fed by no vertex stream or earlier stage, so both signatures stay
    // empty.
    EXPECT_TRUE(r.inputs.empty());
    EXPECT_TRUE(r.outputs.empty());
    // UAVs sit at 24 + slot; a typed UAV read needs its format in GLSL.
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 24, rgba32f) uniform image2D image;"));
    // Slot 1 gives 24 + 1 = 25. A structured buffer becomes a std430 storage block, while the
    // typed image above keeps its texel format in the layout.
    EXPECT_TRUE(Contains(r.glsl, "layout(binding = 25, std430) buffer counters"));
}

}  // namespace
