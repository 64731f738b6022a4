// The shader library files of the default archive: packed containers of the planned
// item counts whose items read as libraries through the engine's reader; the character
// shaders are the standard material.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/ShaderLibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;

std::uint32_t ShaderWord(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

TEST(DefaultShaderLibraries, EveryItemReadsAsALibrary) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::BuildDefaultData(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
    std::vector<std::uint8_t> index, body;
    sink.Archive().Build(index, body);
    std::vector<std::uint8_t> memory(1 << 20);
    CMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
    const bool withProgram = datagen::FindDataGenProgram("DepthCopy.ps.cso") != nullptr;
    struct Case {
        std::uint32_t id, count;
        const char* prefix;
    };
    for (const Case& c : {Case{173, 78, "PassShader"}, Case{174, 122, "CharacterShader"}}) {
        SCOPED_TRACE(c.id);
        const std::uint8_t* record = index.data() + 32u * c.id;
        ASSERT_EQ(ShaderWord(record + 24), 0u); // stored raw
        const std::uint8_t* file = body.data() + ShaderWord(record);
        const std::uint32_t fileSize = ShaderWord(record + 8);
        ASSERT_EQ(ShaderWord(file), c.count);
        for (std::uint32_t i : {0u, c.count - 1}) {
            const std::uint32_t offset = ShaderWord(file + 4 + 8 * i), size = ShaderWord(file + 8 + 8 * i);
            ASSERT_LE(std::uint64_t{offset} + size, fileSize);
            CByteArrayInputStream stream;
            stream.Attach(file + offset, 0, size);
            CShaderFile* lib = CShaderFile::CreateFromStream(&stream, &heap, &heap);
            ASSERT_NE(lib, nullptr) << i;
            EXPECT_EQ(std::string(lib->GetName()), c.prefix + std::to_string(i));
            ASSERT_EQ(lib->GetPassRecordCount(), 1u);
            const S_SHADER_PASS_RECORD pass = lib->GetPassRecord(0);
            if (c.id == 174 && FindStandardMaterialProgram("StandardMaterial.vs.cso")) {
                // One technique with the standard limits, a vertex and a pixel program.
                EXPECT_EQ(lib->GetAccessoryCount(), 0u);
                EXPECT_EQ(pass.program[0], 0);
                EXPECT_EQ(pass.program[1], 0);
                EXPECT_EQ(lib->GetVariantCount(kShaderTechniques), 1u);
                EXPECT_EQ(lib->U32(lib->GetVariantTable(kShaderTechniques) + 4), 2u) << "two directional lights";
                EXPECT_NE(lib->GetGlobalMask(), 0u);
                lib->Release();
                continue;
            }
            ASSERT_EQ(lib->GetAccessoryCount(), 1u);
            const std::uint8_t* key = FindParamByNameHash(lib->GetAccessoryRecord(0), "Index");
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(ShaderKeyValue(key), i);
            const std::uint32_t technique[12] = {i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            bool exact = false;
            EXPECT_EQ(lib->FindTechnique(technique, &exact), 0);
            EXPECT_EQ(pass.program[0], -1);
            if (withProgram) {
                // The depth copy reads its texture at t0 through s0.
                EXPECT_EQ(pass.program[1], 0);
                EXPECT_EQ(lib->GetProgramCount(kShaderStagePixel), 1u);
                ASSERT_EQ(lib->GetSamplerCount(pass.samplerTable), 1u);
                const S_SHADER_SAMPLER_RECORD s = lib->GetSampler(pass.samplerTable, 0);
                EXPECT_STREQ(s.name, "texDepth");
                EXPECT_EQ(s.code, 0x81);
                EXPECT_EQ(s.textureSlot, 0);
                EXPECT_EQ(s.samplerSlot, 0);
            } else {
                EXPECT_EQ(pass.program[1], -1);
            }
            lib->Release();
        }
    }
}

} // namespace
