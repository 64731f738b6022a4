// The shader library files of the default archive: packed containers of the planned
// item counts whose items read as libraries through the engine's reader; the character
// shaders are the standard material.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/core/System.h"
#include "engine/environment/PhysicallyBasedVegetationShaders.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/AmbientOcclusionShader.h"
#include "engine/shader/CalmWaterShader.h"
#include "engine/shader/ConstantColorShader.h"
#include "engine/shader/DeferredShadingShader.h"
#include "engine/shader/EnvMapShader.h"
#include "engine/shader/EyeShader.h"
#include "engine/shader/GeneralShader.h"
#include "engine/shader/HairSaberShaders.h"
#include "engine/shader/HeightFogShader.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/LPVShader.h"
#include "engine/shader/MotionBlurShader.h"
#include "engine/shader/MultiBRDFData.h"
#include "engine/shader/MultiBRDFShader.h"
#include "engine/shader/NDFShader.h"
#include "engine/shader/NormalMapShader.h"
#include "engine/shader/NoiseShader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFile.h"
#include "game/render/ClusterCountShaders.h"
#include "game/render/DeferredIndirectPassShader.h"
#include "game/render/LightPassShader.h"
#include "game/render/RainShader.h"
#include "game/render/ReflectionShaders.h"
#include "game/render/TessellatedHairShader.h"
#include "engine/shader/ShellFurShader.h"
#include "engine/shader/SkinShader.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "engine/shader/WaterShader.h"
#include "engine/shader/WavingAnimationShader.h"
#include "engine/shader/WriteDepthShader.h"
#include "game/action/model/OcShader.h"
#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;

// Puts a 32-bit word together from four bytes, lowest first, so it reads at any alignment; the
// bytes 78, 0, 0, 0 give 78. The top byte is cast to unsigned before its shift, because a promoted
// int of 128 or more shifted by 24 would not fit in a signed int.
std::uint32_t ShaderWord(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Goes from the archive index to a container and then to its items. An index record gives the
// file's offset in the body at byte 0, its size at byte 8 and a zero at byte 24 for a file stored
// raw. The container starts with its item count, followed by one offset and size pair per item.
// The first and the last item of each file are opened as libraries.
TEST(DefaultShaderLibraries, EveryItemReadsAsALibrary) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    // One MiB that backs the heap the libraries are read into. It is declared before the heap, so
    // it is destroyed after it, and each library is released within its own turn of the loop.
    std::vector<std::uint8_t> memory(1 << 20);
    CMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
    // Tells whether the build carries the depth copy program. The test libraries have a pixel
    // program only then, so the checks at the end of the loop split on it.
    const bool withProgram = datagen::FindDataGenProgram("DepthCopy.ps.cso") != nullptr;
    struct Case {
        std::uint32_t id, count;
        const char* prefix;
    };
    // Each case is an index id, the item count the container must state and the stem of its item
    // names: item 121 of file 174 must call itself CharacterShader121.
    for (const Case& c : {Case{173, 78, "PassShader"}, Case{174, 122, "CharacterShader"}}) {
        SCOPED_TRACE(c.id);
        // Records are 32 bytes each, so file 173 has its record at byte 5536 of the index and file
        // 174 at byte 5568.
        const std::uint8_t* record = index.data() + 32u * c.id;
        // The items are read straight out of the body below, with no unpacking step, so the test
        // has to stop here if the file is not raw.
        ASSERT_EQ(ShaderWord(record + 24), 0u); // stored raw
        const std::uint8_t* file = body.data() + ShaderWord(record);
        const std::uint32_t fileSize = ShaderWord(record + 8);
        ASSERT_EQ(ShaderWord(file), c.count);
        // The first and last item; in file 173 rows 56 and 57, which stay test libraries.
        const bool deferred = FindStandardMaterialProgram("DeferredShading.ps.cso") != nullptr;
        // With the deferred programs every row of file 173 is an engine library (the
        // factory test below builds each); otherwise its first and last are test libraries.
        const bool engineRows = c.id == 173 && deferred;
        // Items 0 and 77 for file 173, items 0 and 121 for file 174.
        const std::uint32_t first = 0, last = c.count - 1;
        for (std::uint32_t i : {first, last}) {
            // The pair of item i lies at 4 + 8 * i, after the count word: for item 77 the offset
            // is at byte 620 and the size at byte 624. Offsets count from the start of the
            // container, not of the body.
            const std::uint32_t offset = ShaderWord(file + 4 + 8 * i), size = ShaderWord(file + 8 + 8 * i);
            // The sum is taken in 64 bits. In 32 bits an offset of 0xFFFFFFF0 with a size of 0x20
            // would wrap to 0x10 and pass the check.
            ASSERT_LE(std::uint64_t{offset} + size, fileSize);
            CByteArrayInputStream stream;
            // The stream covers this item's bytes alone and reads them where they lie in the
            // archive body.
            stream.Attach(file + offset, 0, size);
            CShaderFile* lib = CShaderFile::CreateFromStream(&stream, &heap, &heap);
            ASSERT_NE(lib, nullptr) << i;
            EXPECT_EQ(std::string(lib->GetName()), c.prefix + std::to_string(i));
            // The engine libraries differ in their pass counts from row to row, so here the name
            // and at least one pass are all that is asked. The exact checks below are for the
            // one-pass libraries.
            if (engineRows) {
                EXPECT_GE(lib->GetPassRecordCount(), 1u) << i;
                lib->Release();
                continue;
            }
            // From here on the library is a character shader or a test library, and both have
            // exactly one pass.
            ASSERT_EQ(lib->GetPassRecordCount(), 1u);
            const S_SHADER_PASS_RECORD pass = lib->GetPassRecord(0);
            if (c.id == 174 && FindStandardMaterialProgram("StandardMaterial.vs.cso")) {
                // The standard material or, for types 4 and 5, the physically based one
                // (items 0 and 121 are type 4: its occlusion scale, glossiness fader and
                // indexed rim). One technique with the standard limits, a vertex and a pixel
                // program.
                EXPECT_EQ(lib->GetAccessoryCount(), 3u);
                // Slot 0 of the pass is the vertex program and slot 1 the pixel program. The value
                // is an index among the library's programs of that stage, so 0 is the first one;
                // -1, as the test libraries have it below, stands for no program.
                EXPECT_EQ(pass.program[0], 0);
                EXPECT_EQ(pass.program[1], 0);
                EXPECT_EQ(lib->GetVariantCount(kShaderTechniques), 1u);
                // The count is the second word of the technique variant table, four bytes in.
                EXPECT_EQ(lib->U32(lib->GetVariantTable(kShaderTechniques) + 4), 2u) << "two directional lights";
                EXPECT_NE(lib->GetGlobalMask(), 0u);
                // The library goes back to the heap on this path too, since the continue skips the
                // release at the end of the loop body.
                lib->Release();
                continue;
            }
            ASSERT_EQ(lib->GetAccessoryCount(), 1u);
            // A test library has a single accessory, whose one looked-up parameter carries the
            // item's own number. A library stored at the wrong place in the container would
            // therefore fail even if its name were right.
            const std::uint8_t* key = FindParamByNameHash(lib->GetAccessoryRecord(0), "Index");
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(ShaderKeyValue(key), i);
            // A technique key of twelve words with the item number first and zeros after it. For
            // item 121 it is 121 followed by eleven zeros, and it must lead to technique 0.
            const std::uint32_t technique[12] = {i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            bool exact = false;
            EXPECT_EQ(lib->FindTechnique(technique, &exact), 0);
            // A test library has no vertex program, whether or not the build has the depth copy.
            EXPECT_EQ(pass.program[0], -1);
            if (withProgram) {
                // The depth copy reads its texture at t0 through s0.
                EXPECT_EQ(pass.program[1], 0);
                EXPECT_EQ(lib->GetProgramCount(kShaderStagePixel), 1u);
                // The pass names its sampler table by index, and the sampler is then looked up in
                // that table, so both calls need the value from this pass.
                ASSERT_EQ(lib->GetSamplerCount(pass.samplerTable), 1u);
                const S_SHADER_SAMPLER_RECORD s = lib->GetSampler(pass.samplerTable, 0);
                EXPECT_STREQ(s.name, "texDepth");
                EXPECT_EQ(s.code, 0x81);
                EXPECT_EQ(s.textureSlot, 0);
                EXPECT_EQ(s.samplerSlot, 0);
            } else {
                // Without the compiled program the library must still read and be found by its
                // key; its pass just has no program in either slot.
                EXPECT_EQ(pass.program[1], -1);
            }
            lib->Release();
        }
    }
}

// Every item of the kinds and types the engine's libraries fill builds the class the
// game makes of it (the deferred path's accessories registered as at start-up).
TEST(DefaultShaderLibraries, EngineLibrariesBuildTheirClasses) {
    // The libraries are built from the compiled programs, so without them there is nothing to make
    // classes of and the test is skipped rather than failed.
    if (!FindStandardMaterialProgram("DeferredShading.ps.cso")) GTEST_SKIP() << "no programs in this build";
    // The three creators are registered before the first library is turned into a shader, because
    // the libraries of the deferred path name these accessories.
    RegisterGBufferCreator();
    RegisterClusterLightListCreator();
    RegisterClusterDecalListCreator();
    fixtures::NullGraphics rig{96ull << 20};
    // These options are not local to the test. They are set to 8 before any shader is made and put
    // to 0 again at the very end.
    ASSERT_TRUE(ResetGBufferOptions(8));
    // Takes a description through the whole path: build the library file in memory, read it back,
    // let the caller's factory make the shader, release everything. Any step that fails gives
    // false, so the caller's message names the row but not the step.
    const auto build = [&](const std::string& description, auto make) {
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, datagen::PassShaderPrograms());
        if (!built.ok) return false;
        CByteArrayInputStream stream;
        // The stream reads the bytes held by the build result, which stays in scope until the
        // lambda returns.
        stream.Attach(built.file.data(), 0, built.file.size());
        CShaderFile* file = CShaderFile::CreateFromStream(&stream, GetSystem()->m_allocator, GetSystem()->m_allocator);
        if (!file) return false;
        // Context and file are the same for every class and are filled in here. The constant table
        // belongs to the class, so the factory sets it, on its own copy of the arguments.
        S_SHADER_FACTORY_ARGS args;
        args.context = rig.gfx;
        args.file = file;
        CShader* shader = make(args);
        const bool ok = shader != nullptr;
        // A shader that was made is released before its library file, and the file is released
        // even when no shader came of it.
        if (shader) shader->Release();
        file->Release();
        return ok;
    };
    // Counts the rows that have a description. By the kinds listed after the loop they come to 38
    // + 8 + 6 + 4 + 3 + 3 and sixteen single rows, 78 in all, the item count the first test
    // expects of file 173.
    std::uint32_t built = 0;
    for (std::uint32_t i = 0; i < datagen::kPassShaderCount; ++i) {
        const std::string d = datagen::PassShaderDescription(i, "PassShader" + std::to_string(i));
        // An empty description means no engine library for this row. It is passed over without a
        // failure here, but it leaves the count short after the loop.
        if (d.empty()) continue;
        ++built;
        // Chooses the class by the row's kind and hands over that class's own constant table. It
        // captures the row number by reference and is called at once, within the same turn of the
        // loop.
        const auto make = [&](S_SHADER_FACTORY_ARGS args) -> CShader* {
            switch (datagen::PassShaderKind(i)) {
            case 5: args.table = CTwinkleEyeTranslucenceShader::ConstantTable(); return CreateShaderFromFile<CTwinkleEyeTranslucenceShader>(args);
            case 8: args.table = CPhysicallyBasedStandardShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedStandardShader>(args);
            case 9: args.table = CPhysicallyBasedAnisotropicShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedAnisotropicShader>(args);
            // The vegetation classes give their tables as objects, so the address is taken here;
            // the other cases already get a pointer.
            case 12: args.table = &CPhysicallyBasedTreeShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedTreeShader>(args);
            case 13: args.table = &CPhysicallyBasedGrassShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedGrassShader>(args);
            case 14: args.table = TessellatedHairConstantTable(); return CreateShaderFromFile<CTessellatedHairShader>(args);
            case 29: args.table = CPhysicallyBasedReflectiveShadowMapShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedReflectiveShadowMapShader>(args);
            case 18: args.table = CClusterLightCountShader::ConstantTable(); return CreateShaderFromFile<CClusterLightCountShader>(args);
            case 21: args.table = CClusterDecalCountShader::ConstantTable(); return CreateShaderFromFile<CClusterDecalCountShader>(args);
            case 7: args.table = CRainShader::ConstantTable(); return CreateShaderFromFile<CRainShader>(args);
            case 17: args.table = CDeferredIndirectPassShader::ConstantTable(); return CreateShaderFromFile<CDeferredIndirectPassShader>(args);
            case 6: args.table = CLightPassShader::ConstantTable(); return CreateShaderFromFile<CLightPassShader>(args);
            case 25: args.table = CRealtimeLocalReflectionShader::ConstantTable(); return CreateShaderFromFile<CRealtimeLocalReflectionShader>(args);
            case 26: args.table = CMergeRLRShader::ConstantTable(); return CreateShaderFromFile<CMergeRLRShader>(args);
            case 16: args.table = CPhysicallyBasedDeferredShadingShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedDeferredShadingShader>(args);
            case 19: args.table = CPhysicallyBasedDeferredDecalShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedDeferredDecalShader>(args);
            case 20: args.table = CPhysicallyBasedGBufferEditShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedGBufferEditShader>(args);
            case 22: args.table = CPhysicallyBasedSnowCoverShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedSnowCoverShader>(args);
            case 23: args.table = CPhysicallyBasedRippleShader::ConstantTable(); return CreateShaderFromFile<CPhysicallyBasedRippleShader>(args);
            case 24: args.table = CHorizonBasedAmbientOcclusionShader::ConstantTable(); return CreateShaderFromFile<CHorizonBasedAmbientOcclusionShader>(args);
            case 27: args.table = CLPVInjectionShader::ConstantTable(); return CreateShaderFromFile<CLPVInjectionShader>(args);
            case 28: args.table = CLPVPropagationShader::ConstantTable(); return CreateShaderFromFile<CLPVPropagationShader>(args);
            // A kind with no case makes no shader, so the row fails with its kind in the message.
            // A new kind in the generator needs a case here.
            default: return nullptr;
            }
        };
        // An expectation rather than an assertion, so one bad row does not hide the rows after it.
        EXPECT_TRUE(build(d, make)) << "pass shader " << i << " of kind " << datagen::PassShaderKind(i);
    }
    // Kind 8: 38 rows, 9: 8, 12 (the trees): 6, 16: 4, 13 (the grass) and 29 (the reflective shadow maps): 3,
    // 6 (the light pass), 7 (the rain), 14 (the hair), 17 (the indirect light), 18 and 21 (the count overlays),
    // 25 and 26 (the reflection trace and merge), 19, 20, 22, 23, 24, 27, 28 and 5: one each. Every row.
    EXPECT_EQ(built, datagen::kPassShaderCount);
    // Counts the described character rows: 72 + 12 + 28 + 1 + 2 = 115. The first test counts 122
    // items in the file, so seven rows are expected to have no description.
    std::uint32_t characters = 0;
    for (std::uint32_t i = 0; i < datagen::kCharacterShaderCount; ++i) {
        const std::string d = datagen::CharacterShaderDescription(i, "CharacterShader" + std::to_string(i));
        if (d.empty()) continue;
        ++characters;
        const std::uint32_t type = datagen::CharacterShaderType(i);
        // Types 1, 3 and 5 have classes of their own and every other type is made as the standard
        // one. Unlike the pass shaders there is no failing default, so a new type would be tried
        // as a standard shader until it gets its own branch.
        EXPECT_TRUE(build(d, [&](S_SHADER_FACTORY_ARGS args) -> CShader* {
            if (type == 1) {
                args.table = CVeskOcShader::ConstantTable();
                CShader* oc = CreateShaderFromFile<CVeskOcShader>(args);
                // The per-model parameters the draw coordinator binds are the shader's own.
                if (oc != nullptr) {
                    // A lookup by name answers with an index, negative when there is none. A
                    // library that builds but lacks one of these parameters is therefore caught
                    // here.
                    EXPECT_GE(FindShaderParameterByName(oc->m_constantSet, -1, "ParamRimColor"), 0) << i;
                    EXPECT_GE(FindShaderParameterByName(oc->m_constantSet, -1, "ParamScale"), 0) << i;
                }
                // Returned even when null, so that the build step reports the failure; the check
                // above only keeps the lookups off a null shader.
                return oc;
            }
            if (type == 3) {
                args.table = CTwinkleEyeTranslucenceShader::ConstantTable();
                return CreateShaderFromFile<CTwinkleEyeTranslucenceShader>(args);
            }
            if (type == 5) {
                args.table = CPhysicallyBasedAnisotropicShader::ConstantTable();
                return CreateShaderFromFile<CPhysicallyBasedAnisotropicShader>(args);
            }
            args.table = CPhysicallyBasedStandardShader::ConstantTable();
            return CreateShaderFromFile<CPhysicallyBasedStandardShader>(args);
        })) << "character shader " << i;
    }
    EXPECT_EQ(characters, 115u) << "72 + 12 of the groups, their 28 OC rows, row 116 (the eye), rows 120 and 121";
    ResetGBufferOptions(0);
}

// The stage and scene shader files: every row reads back as the library it was built as, and with the
// build's programs makes the engine class its reader will make of it.
TEST(DefaultShaderLibraries, StageAndSceneShaderFilesHoldTheirEngineLibraries) {
    // Unlike the test before it, this one takes the libraries from the generated archive itself,
    // so it covers the stored containers as well as the classes.
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    // Without the programs the loop still reads every library and checks its name; the pass counts
    // and the classes are checked only with them.
    const bool programs = FindStandardMaterialProgram("DeferredShading.ps.cso") != nullptr;
    fixtures::NullGraphics rig{96ull << 20};
    // One wave set for the whole test, created from the system allocator and so after the rig. The
    // test owns it; only the waving shadow map row passes it on.
    CShaderConstantSet* wave = CreateWaveSet(GetSystem()->m_allocator);
    ASSERT_NE(wave, nullptr);
    // One expected item: its container, its place there, its name, its pass count and the way to
    // make its shader. The factory is a plain function pointer, so its lambdas cannot capture
    // anything, and the wave set comes in as an argument.
    struct Row {
        std::uint32_t file, row;
        const char* name;
        std::uint32_t passRecords; // with the build's programs
        CShader* (*make)(S_SHADER_FACTORY_ARGS, CShaderConstantSet*);
    };
    using W = S_SHADER_FACTORY_ARGS;
    using S = CShaderConstantSet*;
    // One entry for each item, ten for the stage file and thirteen for the scene file. The loop
    // below compares these two numbers with the containers, so a new library needs both an entry
    // here and a higher count there.
    const Row rows[] = {
        {datagen::kStageShaderFileId, 0, "StageShader0", 1, [](W a, S) -> CShader* { return CreateShaderFromFile<CGeneralShader>(a); }},
        {datagen::kStageShaderFileId, 1, "StageShader1", 1, [](W a, S) -> CShader* {
             // The arguments are this lambda's own copy, so the table set here does not reach the
             // next row. The rows that set no table leave the field as the argument structure
             // starts it.
             a.table = &CWaterShaderBase::ConstantTable();
             return CreateShaderFromFile<CWaterShaderBase>(a);
         }},
        {datagen::kStageShaderFileId, 2, "StageShader2", 1, [](W a, S) -> CShader* {
             a.table = &CStreamWaterShader::ConstantTable();
             return CreateShaderFromFile<CStreamWaterShader>(a);
         }},
        // Four layers, the fade and the second texture: 64 blocks of one pass.
        {datagen::kStageShaderFileId, 3, "StageShader3", 64, [](W a, S) -> CShader* {
             a.table = &CHeightFogShader::ConstantTable();
             return CreateShaderFromFile<CHeightFogShader>(a);
         }},
        {datagen::kStageShaderFileId, 4, "StageShader4", 2, [](W a, S) -> CShader* {
             a.table = &WriteDepthConstantTable();
             return CreateShaderFromFile<CWriteDepthShader>(a);
         }},
        {datagen::kStageShaderFileId, 5, "StageShader5", 1, [](W a, S) -> CShader* {
             a.table = &CNoiseShader::ConstantTable();
             return CreateShaderFromFile<CNoiseShader>(a);
         }},
        {datagen::kStageShaderFileId, 6, "StageShader6", 3, [](W a, S) -> CShader* {
             a.table = &WavingConstantTable();
             return CreateShaderFromFile<CWavingAnimationShader>(a);
         }},
        {datagen::kStageShaderFileId, 7, "StageShader7", 6, [](W a, S) -> CShader* {
             a.table = &WavingDepthConstantTable();
             return CreateShaderFromFile<CWavingAnimationDepthShader>(a);
         }},
        // Plain and alpha-tested, three waving modes each; the wave set is its owner's.
        {datagen::kStageShaderFileId, 8, "StageShader8", 6, [](W a, S wave) -> CShader* {
             a.table = &WavingConstantTable();
             // One extra constant set, passed as an array of one: the address is that of the
             // lambda's own parameter, so it is good only until the lambda returns.
             a.extraSetCount = 1;
             a.extraSets = &wave;
             return CreateShaderFromFile<CWavingAnimationShadowMapShader>(a);
         }},
        // The flat material colour.
        {datagen::kStageShaderFileId, 9, "StageShader9", 1,
         [](W a, S) -> CShader* { return CreateShaderFromFile<CConstantColorShader>(a); }},
        // One block per sample count.
        {datagen::kSceneShaderFileId, 0, "SceneShader0", 8, [](W a, S) -> CShader* {
             a.table = &CMotionBlurShader::ConstantTable();
             return CreateShaderFromFile<CMotionBlurShader>(a);
         }},
        {datagen::kSceneShaderFileId, 1, "SceneShader1", 1, [](W a, S) -> CShader* {
             a.table = &CCalmWaterShader::ConstantTable();
             return CreateShaderFromFile<CCalmWaterShader>(a);
         }},
        {datagen::kSceneShaderFileId, 2, "SceneShader2", 1, [](W a, S) -> CShader* {
             a.table = &CCalmWaterShader2::ConstantTable();
             return CreateShaderFromFile<CCalmWaterShader2>(a);
         }},
        {datagen::kSceneShaderFileId, 3, "SceneShader3", 1, [](W a, S) -> CShader* {
             a.table = &CLightSaberShader::ConstantTable();
             return CreateShaderFromFile<CLightSaberShader>(a);
         }},
        // The normal map's two words in every combination.
        {datagen::kSceneShaderFileId, 4, "SceneShader4", 4, [](W a, S) -> CShader* { return CreateShaderFromFile<CNormalMapShader>(a); }},
        {datagen::kSceneShaderFileId, 5, "SceneShader5", 2, [](W a, S) -> CShader* {
             // The three environment map classes all take the table of the state they share, not
             // one of their own.
             a.table = &S_ENV_MAP_STATE::ConstantTable();
             return CreateShaderFromFile<CStandardEnvMapShader>(a);
         }},
        {datagen::kSceneShaderFileId, 6, "SceneShader6", 2, [](W a, S) -> CShader* {
             a.table = &S_ENV_MAP_STATE::ConstantTable();
             return CreateShaderFromFile<CPerPixelEnvMapShader>(a);
         }},
        {datagen::kSceneShaderFileId, 7, "SceneShader7", 8, [](W a, S) -> CShader* {
             a.table = &S_ENV_MAP_STATE::ConstantTable();
             return CreateShaderFromFile<CNormalMapEnvMapShader>(a);
         }},
        // Lighting, two blur passes and the lit pass.
        {datagen::kSceneShaderFileId, 8, "SceneShader8", 4, [](W a, S) -> CShader* {
             a.table = &CSkinShader::ConstantTable();
             return CreateShaderFromFile<CSkinShader>(a);
         }},
        // One block per slot count; the table loads with its names.
        {datagen::kSceneShaderFileId, 9, "SceneShader9", 5, [](W a, S) -> CShader* {
             a.table = &CMultiBRDFShader::ConstantTable();
             // The cast holds because the factory was asked for this very class. It is needed to
             // reach the table of named rows.
             auto* s = static_cast<CMultiBRDFShader*>(CreateShaderFromFile<CMultiBRDFShader>(a));
             // Checks in turn that the shader, its table and the row exist. Finding Velvet at row
             // 3 shows that the names were loaded in their order and not the numbers alone. The
             // check is an expectation, since an assertion cannot be used in a function that
             // returns a value.
             const bool named = s && s->m_brdfData && s->m_brdfData->FindRowIndex("Velvet") == 3;
             EXPECT_TRUE(named);
             return s;
         }},
        {datagen::kSceneShaderFileId, 10, "SceneShader10", 2, [](W a, S) -> CShader* {
             a.table = &CHairShader::ConstantTable();
             return CreateShaderFromFile<CHairShader>(a);
         }},
        {datagen::kSceneShaderFileId, 11, "SceneShader11", 10, [](W a, S) -> CShader* {
             a.table = &CNDFShader::ConstantTable();
             return CreateShaderFromFile<CNDFShader>(a);
         }},
        {datagen::kSceneShaderFileId, 12, "SceneShader12", 2, [](W a, S) -> CShader* {
             a.table = &CWiiFurShader::ConstantTable();
             return CreateShaderFromFile<CWiiFurShader>(a);
         }},
    };
    for (const Row& r : rows) {
        // Puts the library's name on every failure in this turn, including one raised inside the
        // row's factory.
        SCOPED_TRACE(r.name);
        const std::uint8_t* record = index.data() + 32u * r.file;
        ASSERT_EQ(ShaderWord(record + 24), 0u); // stored raw
        const std::uint8_t* file = body.data() + ShaderWord(record);
        const std::uint32_t fileSize = ShaderWord(record + 8);
        // Equality, not a lower bound: an item added to a container without an entry in the table
        // above fails here.
        ASSERT_EQ(ShaderWord(file), r.file == datagen::kStageShaderFileId ? 10u : 13u);
        // Same layout as in the first test: item 12 of the scene file has its offset at byte 100
        // and its size at byte 104.
        const std::uint32_t offset = ShaderWord(file + 4 + 8 * r.row), size = ShaderWord(file + 8 + 8 * r.row);
        ASSERT_LE(std::uint64_t{offset} + size, fileSize);
        CByteArrayInputStream stream;
        stream.Attach(file + offset, 0, size);
        CShaderFile* lib = CShaderFile::CreateFromStream(&stream, GetSystem()->m_allocator, GetSystem()->m_allocator);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(std::string(lib->GetName()), r.name);
        if (!programs) {
            lib->Release();
            continue;
        }
        // These numbers hold only when the programs are in the build, which is why the check comes
        // after the early way out.
        EXPECT_EQ(lib->GetPassRecordCount(), r.passRecords);
        // Fresh arguments for each row, with the context and the library just read; the rest is up
        // to the row's factory.
        W args;
        args.context = rig.gfx;
        args.file = lib;
        CShader* shader = r.make(args, wave);
        EXPECT_NE(shader, nullptr);
        // The shader goes before the library it was made from, and a row whose shader failed still
        // releases its library.
        if (shader) shader->Release();
        lib->Release();
    }
    // Released after the loop, when the shader that was given the set has already gone.
    wave->Release();
}

} // namespace
