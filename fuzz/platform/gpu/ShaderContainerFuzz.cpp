// The shader container reader over arbitrary bytes. Each input is read twice: as it
// is, and with its size field and checksum made right, so that mutations reach the
// chunks behind the checksum. A container that reads must have consistent indices.
#include "fuzz/FuzzTarget.h"

#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderContainerWriter.h"
#include "platform/gpu/ShaderReflection.h"

#include <cstdlib>

namespace {

// Parses each input into a fresh reflection and, when the reader reports success, follows the type
// indices in it and checks the stage. A refused container is not examined further. The seeds go
// the other way: a reflection filled by hand is turned into container bytes by the writer.
void ShaderFuzzCheck(const plat::ShaderReflection& r) {
    for (const plat::ShaderConstantBuffer& buffer : r.constantBuffers)
        for (const plat::ShaderVariable& variable : buffer.variables)
            if (r.TypeOf(variable) == nullptr) std::abort();
    // Members name their type by index into the same list, so with 2 types only 0 and 1 pass.
    for (const plat::ShaderType& type : r.types)
        for (const plat::ShaderTypeMember& member : type.members)
            if (member.type >= r.types.size()) std::abort();
    if (static_cast<int>(r.stage) >= plat::kShaderStageCount) std::abort();
}

void ShaderFuzzRead(const std::uint8_t* data, std::size_t size) {
    plat::ShaderReflection r;
    if (plat::ReadShaderContainer(data, size, r) == plat::ShaderContainerError::kOk) ShaderFuzzCheck(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ShaderFuzzRead(data, size);
    // The size field patched below takes bytes 24 to 27, so a shorter input could be written past
    // its end.
    if (size >= 32) {
        std::vector<std::uint8_t> sealed(data, data + size);
        // Lowest byte first: a size of 300, 0x12C, is stored as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) sealed[24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        // Sealing comes after the size is written, because a later change to the bytes could leave
        // the checksum stale.
        plat::SealShaderContainer(sealed);
        ShaderFuzzRead(sealed.data(), sealed.size());
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    plat::ShaderReflection r;
    r.stage = plat::ShaderStage::kHull;
    r.creator = "seed";
    // Type 1 is a struct whose one member points back at type 0, which gives the member check an
    // index to follow.
    r.types = {{plat::kShaderClassVector, plat::kShaderTypeFloat, 1, 4, 2, "float4", {}},
               {plat::kShaderClassStruct, plat::kShaderTypeVoid, 1, 4, 0, "S", {{"a", 0, 0}}}};
    r.constantBuffers = {{"$Globals", plat::kShaderBufferCBuffer, 32, 0, {{"v", 0, 32, 2, 0}, {"s", 0, 16, 2, 1}}}};
    r.resources = {{"$Globals", plat::kShaderInputCBuffer, 0, 0, 0, 0, 1, 0},
                   {"t", plat::kShaderInputTexture, plat::kShaderReturnFloat, plat::kShaderDimensionTexture2D, 0xFFFFFFFF, 0, 1, 12},
                   {"s", plat::kShaderInputSampler, 0, 0, 0, 0, 1, 0}};
    r.inputs = {{"POSITION", 0, 0, plat::kShaderComponentFloat32, 0, 0xF, 0xF, 0}};
    r.outputs = {{"POSITION", 0, 0, plat::kShaderComponentFloat32, 0, 0xF, 0, 0}};
    r.patchConstants = {{"SV_TessFactor", 0, plat::kShaderSvFinalTriEdgeTessFactor, plat::kShaderComponentFloat32, 0, 1, 0xE, 0}};
    r.statistics[plat::kShaderStatControlPoints] = 3;
    // Just the five-word SPIR-V header, with no instructions after it.
    r.spirv = {0x07230203, 0x00010000, 0, 1, 0};
    r.glsl = "#version 450\n";
    r.samplerPairs = {{"SPIRV_Cross_Combinedts", 0, 0, 0}};
    r.outputNames = {{"POSITION", 0, 0, "out_POSITION0"}};
    r.storagePairs = {{125, 1}};
    seeds.push_back(plat::WriteShaderContainer(r));
    // The second seed keeps everything set above, patch constants included, and changes only the
    // stage and the output's stream.
    r.stage = plat::ShaderStage::kGeometry;
    r.outputs[0].stream = 1;
    seeds.push_back(plat::WriteShaderContainer(r));
}
