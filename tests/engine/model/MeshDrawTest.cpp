#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/ReplayState.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelObject.h"
#include "engine/shader/MotionBlurShader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "platform/Thread.h"
#include "tests/engine/model/ModelRig.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace fzgl;
using gfxtest::DecodedCommand;

namespace {

// Apply is counted, not run: the draws' own binding and recording is what is tested.
class ApplyCountingShader : public CStandardShader {
public:
    void Apply() override {
        ++applies;
        diffuses.push_back(m_stateManager->m_storedDiffuse);
    }
    int applies = 0;
    // The material diffuse colour each Apply saw.
    std::vector<Vector4> diffuses;
};

// A table of `count` records of `bytes` bytes whose fourth word is base + index.
std::vector<std::uint64_t> JointTable(std::uint32_t count, std::uint32_t bytes, std::uint32_t base) {
    std::vector<std::uint64_t> storage((8 + std::size_t{count} * bytes) / 8 + 1);
    auto* table = reinterpret_cast<S_MODEL_TABLE*>(storage.data());
    table->count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t word = base + i;
        std::memcpy(reinterpret_cast<std::uint8_t*>(table + 1) + std::size_t{i} * bytes + 12, &word, 4);
    }
    return storage;
}

Matrix44 DrawTranslation(float x, float y, float z) { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}}; }

// The model tests' device (one system per process) with shaders made on it.
struct SDrawShaderRig {
    CDX11GraphicsDevice* gfx = ModelTestDevice().gfx;
    std::vector<CShader*> shaders;
    std::vector<CShaderFile*> files;
    ~SDrawShaderRig() {
        for (CShader* s : shaders) s->Release();
        for (CShaderFile* f : files) f->Release();
    }
    template <class T>
    CShader* Make(const fixtures::Bytes& bytes, bool createPrograms = false) {
        CShaderFile* file = shadertest::ReadShaderFile(bytes);
        if (!file) return nullptr;
        files.push_back(file);
        S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.createPrograms = createPrograms;
        CShader* shader = CreateShaderFromFile<T>(args);
        if (shader) shaders.push_back(shader);
        return shader;
    }
    const std::uint32_t* Mark() const { return gfx->m_write; }
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const { return gfxtest::DecodeWords(from, gfx->m_write); }
};

// Two sub-meshes over one palette of two entries (joint 0 as is; inverse-bind 1 then
// joint 1), one format, material, parameter set, layout and index buffer with base 100;
// sub-mesh 0 draws two ranges, sub-mesh 1 one.
struct DrawRig : ::testing::Test {
    void SetUp() override {
        if (shadertest::StandardProgram("StandardMaterial.vs.cso").empty()) GTEST_SKIP() << "no compiled programs";
        shader = static_cast<ApplyCountingShader*>(
            rig.Make<ApplyCountingShader>(fixtures::WriteShaderLibrary(shadertest::StandardProgramLibrary())));
        ASSERT_NE(shader, nullptr);
        CDX11GraphicsDevice* gfx = rig.gfx;
        model = CModelData::CreateEmpty(nullptr);
        external = CModelData::CreateEmpty(nullptr);
        ASSERT_TRUE(model && external);
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
        indexBuffer = {100, gfx->CreateIndexStream(indices, sizeof indices, 1, 0)};
        vertexBuffer = {12, 24, gfx->CreateVertexStream(nullptr, 96, 0)};
        layoutBuffers[0] = 0;
        layout = {nullptr, 1, layoutBuffers};
        paletteEntries[0] = {0, 0, 0};
        paletteEntries[1] = {1, 0, 1};
        palettes[0] = {2, paletteEntries};
        inverseBinds[1] = DrawTranslation(10, 0, 0);
        std::uint32_t formatWord = 0x1;
        std::memcpy(formats[0].bytes + 28, &formatWord, 4);
        materials[0].sphereMapEntry = -1;
        ranges[0] = {3, 0, 0, 0, 3};
        ranges[1] = {3, 0, 0, 3, 3};
        for (int s = 0; s < 2; ++s) {
            submeshes[s] = S_MODEL_SUBMESH{kSubmeshOwnFormat, 0, 0, 0, 0, 0, 0, 0, s == 0 ? 2u : 1u, &ranges[s == 0 ? 0 : 1]};
        }
        paramSet = {0, nullptr};
        model->m_indexBufferCount = 1, model->m_indexBuffers = &indexBuffer;
        model->m_vertexBufferCount = 1, model->m_vertexBuffers = &vertexBuffer;
        model->m_layoutCount = 1, model->m_layouts = &layout;
        model->m_matrixCount = 2, model->m_matrices = inverseBinds;
        model->m_paletteCount = 1, model->m_palettes = palettes;
        model->m_formatCount = 1, model->m_formats = formats;
        model->m_materialCount = 1, model->m_materials = materials;
        model->m_paramSetCount = 1, model->m_paramSets = &paramSet;
        model->m_submeshCount = 2, model->m_submeshes = submeshes;
        ownJoints1 = JointTable(4, 144, 1000);
        ownJoints2 = JointTable(4, 136, 2000);
        externalJoints1 = JointTable(6, 144, 5000);
        externalJoints2 = JointTable(3, 136, 6000);
        model->m_nuno1 = reinterpret_cast<S_MODEL_TABLE*>(ownJoints1.data());
        model->m_nunv = reinterpret_cast<S_MODEL_TABLE*>(ownJoints2.data());
        external->m_nuno1 = reinterpret_cast<S_MODEL_TABLE*>(externalJoints1.data());
        external->m_nunv = reinterpret_cast<S_MODEL_TABLE*>(externalJoints2.data());
        externalObject.modelData = external;
        object.modelData = model;
        object.external = &externalObject;
        meshWords.assign(8, 0);
        mesh = reinterpret_cast<S_MODEL_MESH*>(meshWords.data());
        mesh->submeshCount = 2;
        mesh->Submeshes()[0] = 0;
        mesh->Submeshes()[1] = 1;
        joints[0] = DrawTranslation(1, 2, 3);
        joints[1] = DrawTranslation(0, 20, 0);
        primset = S_SG_PRIMSET_RECORD{joints, 2, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, nullptr};
        state.mesh = mesh;
        state.object = &object;
        state.primset = &primset;
    }
    void TearDown() override {
        if (model) ReleaseRefLocked(model);
        if (external) ReleaseRefLocked(external);
    }
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const { return rig.Since(from); }

    SDrawShaderRig rig;
    ApplyCountingShader* shader = nullptr;
    CModelData* model = nullptr;
    CModelData* external = nullptr;
    S_MODEL_INDEX_BUFFER indexBuffer{};
    S_MODEL_VERTEX_BUFFER vertexBuffer{};
    std::uint32_t layoutBuffers[1] = {};
    S_MODEL_VERTEX_LAYOUT layout{};
    S_MODEL_PALETTE_ENTRY paletteEntries[2] = {};
    S_MODEL_PALETTE palettes[1] = {};
    Matrix44 inverseBinds[2] = {DrawTranslation(0, 0, 0), DrawTranslation(0, 0, 0)};
    S_MODEL_VERTEX_FORMAT formats[1] = {};
    MeshMaterialRecord materials[1] = {};
    S_MODEL_DRAW_RANGE ranges[2] = {};
    S_MODEL_SUBMESH submeshes[2] = {};
    S_MODEL_PARAM_SET paramSet{};
    std::vector<std::uint64_t> ownJoints1, ownJoints2, externalJoints1, externalJoints2;
    S_MODEL_OBJECT object, externalObject;
    std::vector<std::uint32_t> meshWords;
    S_MODEL_MESH* mesh = nullptr;
    Matrix44 joints[2];
    S_SG_PRIMSET_RECORD primset{};
    S_SG_PRIMSET_DRAW_STATE state;
};

TEST_F(DrawRig, JointFieldsSelectTablesAndExternalOnesAreChecked) {
    struct Case {
        std::uint16_t field;
        bool found;
        std::uint32_t value;
    } const cases[] = {
        {3, true, 1003},         {10003, true, 2003},        {0x8005, true, 5005},
        {0x2712 | 0x8000, true, 6002}, {0x8006, false, 0}, {0x8000 | 10003, false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t value = 0;
        EXPECT_EQ(MeshJointValue(object, c.field, &value), c.found) << c.field;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.field;
        }
    }
    object.external = nullptr;
    std::uint32_t value = 0;
    EXPECT_FALSE(MeshJointValue(object, 0x8000, &value)) << "no external skeleton";
    // A rigid mesh whose joint record does not exist draws nothing.
    mesh->recordIndex = 0x8000 | 9;
    object.external = &externalObject;
    const std::uint32_t* from = rig.Mark();
    state.DrawRigidMesh(rig.gfx, shader);
    EXPECT_TRUE(Since(from).empty());
    EXPECT_EQ(shader->applies, 0);
}

// A list drawn on another thread reads the external skeleton's model its record captured,
// whatever the object's link says by then: a mesh on the external skeleton still draws
// once the update side has unlinked the object, and a capture without one draws nothing
// though the object has been linked since.
TEST_F(DrawRig, ACapturedExternalModelStandsForTheObjectsLink) {
    mesh->recordIndex = 0x8005;
    primset.externalCaptured = 1;
    primset.externalModel = externalObject.modelData;
    object.external = nullptr;
    const std::uint32_t* from = rig.Mark();
    state.DrawRigidMesh(rig.gfx, shader);
    EXPECT_FALSE(Since(from).empty()) << "drawn on the captured external skeleton";
    EXPECT_GT(shader->applies, 0);

    const int applies = shader->applies;
    primset.externalModel = nullptr;
    object.external = &externalObject;
    from = rig.Mark();
    state.DrawRigidMesh(rig.gfx, shader);
    EXPECT_TRUE(Since(from).empty()) << "captured without an external skeleton";
    EXPECT_EQ(shader->applies, applies);
}

TEST_F(DrawRig, SkinnedDrawsRecordIndexedDrawsAndCachesSkipRebinding) {
    const std::uint32_t* from = rig.Mark();
    state.DrawSkinnedMesh(rig.gfx, shader);
    const auto first = Since(from);
    std::vector<DecodedCommand> draws;
    for (const DecodedCommand& c : first) {
        if (c.op == kGfxDrawIndexed) draws.push_back(c);
    }
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].High(), 3u);
    EXPECT_EQ(draws[0].words[1], 100u) << "first index + the buffer's base";
    EXPECT_EQ(draws[1].words[1], 103u);
    EXPECT_EQ(draws[2].words[2], 3u);
    EXPECT_EQ(shader->applies, 2);
    // Palette without a precomputed buffer: joint 0 as is, inverse-bind 1 then joint 1
    // (translations 10 and 20 add); each entry stored as the matrix's three columns in
    // the state manager's palette.
    const float* palette = &shader->m_stateManager->PaletteRows()[0].x;
    EXPECT_EQ(palette[3], 1.0f);
    EXPECT_EQ(palette[7], 2.0f);
    EXPECT_EQ(palette[12 + 3], 10.0f);
    EXPECT_EQ(palette[12 + 7], 20.0f);
    EXPECT_EQ(state.cachedPalette, &palettes[0]);
    EXPECT_EQ(state.cachedFormat, &formats[0]);
    EXPECT_EQ(state.cachedMaterial, &materials[0]);
    EXPECT_EQ(state.cachedShader, shader);

    // The same mesh again: the context holds the declaration, index and vertex streams;
    // only the draws are recorded.
    from = rig.Mark();
    state.DrawSkinnedMesh(rig.gfx, shader);
    const auto second = Since(from);
    ASSERT_EQ(second.size(), 3u);
    for (const DecodedCommand& c : second) EXPECT_EQ(c.op, kGfxDrawIndexed);
}

// With a tint each submesh draws in its own material's colour (its parameter set's
// "vColor", white without one) times the tint; without one the colour is left alone.
TEST_F(DrawRig, EachSubmeshDrawsInItsMaterialsColourTimesTheTint) {
    float colour[4] = {0.8f, 0.5f, 0.25f, 0.0f};
    char name[] = "vColor";
    S_MODEL_SHADER_PARAM param{16, 6, 0, 0xFFFF, 4, 1, name, colour};
    S_MODEL_PARAM_SET sets[2] = {{1, &param}, {0, nullptr}};
    model->m_paramSetCount = 2, model->m_paramSets = sets;
    submeshes[1].paramSet = 1;
    const Vector4 tint{0.5f, 1.0f, 1.0f, 0.7f};
    state.materialTint = &tint;
    state.DrawSkinnedMesh(rig.gfx, shader);
    ASSERT_EQ(shader->diffuses.size(), 2u);
    const Vector4& first = shader->diffuses[0];
    EXPECT_FLOAT_EQ(first.x, 0.4f);
    EXPECT_FLOAT_EQ(first.y, 0.5f);
    EXPECT_FLOAT_EQ(first.z, 0.25f);
    EXPECT_FLOAT_EQ(first.w, 0.7f) << "the material's alpha is 1, the tint's kept";
    const Vector4& second = shader->diffuses[1];
    EXPECT_FLOAT_EQ(second.x, 0.5f) << "a set without a colour: white times the tint";
    EXPECT_FLOAT_EQ(second.y, 1.0f);
    EXPECT_FLOAT_EQ(second.w, 0.7f);

    // A pass that keeps the colour fixed (no tint): what was there stays.
    state.materialTint = nullptr;
    state.cachedMaterial = nullptr;
    state.DrawSkinnedMesh(rig.gfx, shader);
    ASSERT_EQ(shader->diffuses.size(), 4u);
    EXPECT_FLOAT_EQ(shader->diffuses[2].x, 0.5f);
    EXPECT_FLOAT_EQ(shader->diffuses[3].x, 0.5f);
    model->m_paramSetCount = 1, model->m_paramSets = &paramSet;
}

// Kicks fall between the draws of a frame, and each character's palette goes out as one
// array command: every segment handed to the dispatcher holds whole commands only.
TEST_F(DrawRig, SkinnedCharactersAcrossKicksReplayWithNoSegmentStopped) {
    fixtures::ShaderLibrary lib = shadertest::StandardProgramLibrary();
    lib.skinning = {{5, 0, 128, 0}};
    CShader* standard = rig.Make<CStandardShader>(fixtures::WriteShaderLibrary(lib), true);
    ASSERT_NE(standard, nullptr);
    CDX11GraphicsDevice* gfx = rig.gfx;
    // The device is the process's: what earlier tests left is handed over first, so that
    // the counts below are this test's alone.
    auto replayAll = [gfx] {
        gfx->Kick(false);
        while (!gfx->IsDispatcherIdle()) plat::SleepMs(1);
    };
    replayAll();
    const CReplayState* replay = gfx->m_replay[0]->m_replayState;
    const S_REPLAY_COUNTS before = replay->Counts();
    const std::uint32_t kicksBefore = gfx->m_stats.kicks;
    // Two characters in turn, so that no palette is left cached from the draw before.
    Matrix44 otherJoints[2] = {DrawTranslation(4, 5, 6), DrawTranslation(0, 30, 0)};
    S_SG_PRIMSET_RECORD other = primset;
    other.joints = otherJoints;
    // Three draws a character: three kicks at least.
    const std::uint32_t characters = gfx->m_deviceParam.kickInterval + 1;
    const std::uint32_t* from = rig.Mark();
    ASSERT_TRUE(standard->Begin());
    ASSERT_TRUE(standard->BeginPass(0));
    for (std::uint32_t c = 0; c < characters; ++c) {
        state.primset = (c & 1) ? &other : &primset;
        state.DrawSkinnedMesh(gfx, standard);
    }
    standard->ResetPass();
    standard->EndPass();
    standard->End();
    EXPECT_GE(gfx->m_stats.kicks - kicksBefore, 3u);
    std::uint32_t palettes = 0, draws = 0;
    for (const DecodedCommand& c : Since(from)) {
        // Two entries of three rows: six vectors of 16 bytes after the three head words.
        if (c.op == kGfxSetVsConstantArray && c.High() == 16 && (c.words[2] >> 16) == 6) {
            ++palettes;
            EXPECT_EQ(c.words.size(), 27u);
        }
        if (c.op == kGfxDrawIndexed) ++draws;
    }
    EXPECT_EQ(palettes, characters);
    EXPECT_EQ(draws, 3 * characters);
    replayAll();
    EXPECT_EQ(replay->Counts().stoppedSegments, before.stoppedSegments);
    EXPECT_EQ(replay->Counts().skippedCommands, before.skippedCommands);
}

TEST_F(DrawRig, InstancedDrawsTakeThePassModesCountAndAnEmptyPassDrawsNothing) {
    const std::uint16_t indices[3] = {0, 1, 2};
    S_MODEL_INDEX_BUFFER instanceIndex{0, rig.gfx->CreateIndexStream(indices, sizeof indices, 1, 0)};
    CModelData* instanced = CModelData::CreateEmpty(nullptr);
    instanced->m_indexBufferCount = 1, instanced->m_indexBuffers = &instanceIndex;
    instanced->m_instanceStreamCount = 1, instanced->m_instanceStreams[0] = 31, instanced->m_instanceStrides[0] = 48;
    instanced->m_instanceCapacity = 16;
    CModelInstanceContext* context = CModelInstanceContext::Create(rig.gfx, instanced, 1, 0, nullptr, 0);
    ASSERT_NE(context, nullptr);
    object.instanceContext = context;
    primset.instanceCount0 = 5, primset.firstInstance0 = 2;
    primset.instanceCount1 = 0;
    state.passMode = 0;
    const std::uint32_t* from = rig.Mark();
    state.DrawSkinnedMesh(rig.gfx, shader);
    std::vector<DecodedCommand> draws, streams;
    for (const DecodedCommand& c : Since(from)) {
        if (c.op == kGfxDrawIndexedInstanced) draws.push_back(c);
        if (c.op == kGfxSetVertexStream) streams.push_back(c);
    }
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].words[3], 5u) << "the pass-0 instance count";
    ASSERT_FALSE(streams.empty());
    // Slot in bits 16-20, per-instance stepping in bit 21, the offset of instance 2.
    EXPECT_EQ((streams[0].words[0] >> 16) & 31u, 31u) << "the instance stream at its slot";
    EXPECT_EQ((streams[0].words[0] >> 21) & 1u, 1u);
    EXPECT_EQ(streams[0].words[1], 2u * 48u);

    state.passMode = 1;
    from = rig.Mark();
    state.DrawSkinnedMesh(rig.gfx, shader);
    EXPECT_TRUE(Since(from).empty()) << "pass 1 has no instances while pass 0 has";
    object.instanceContext = nullptr;
    context->Release();
    ReleaseRefLocked(instanced);
}

// A sheet drawn in place of the mesh: each submesh's material over the sheet's own
// streams, one triangle list of the sheet's indices, an identity palette; refused for an
// instanced object and for a palette base past the identity rows.
TEST_F(DrawRig, ASheetDrawsItsOwnStreamsWithAnIdentityPalette) {
    const std::uint16_t sheetIndices[12] = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
    S_SG_SHEET_GEOMETRY sheet;
    sheet.vertices = rig.gfx->CreateVertexStream(nullptr, 6 * 24, 1);
    sheet.stride = 24;
    sheet.indices = rig.gfx->CreateIndexStream(sheetIndices, sizeof sheetIndices, 1, 0);
    sheet.indexCount = 12;
    ASSERT_TRUE(sheet.vertices && sheet.indices);
    const std::uint32_t* from = rig.Mark();
    ASSERT_TRUE(state.DrawSheetMesh(rig.gfx, shader, sheet));
    std::vector<DecodedCommand> draws, streams;
    for (const DecodedCommand& c : Since(from)) {
        if (c.op == kGfxDrawIndexed) draws.push_back(c);
        if (c.op == kGfxSetVertexStream) streams.push_back(c);
    }
    ASSERT_EQ(draws.size(), 2u) << "one draw a submesh, not one a range";
    for (const DecodedCommand& d : draws) {
        EXPECT_EQ(d.High(), 3u);
        EXPECT_EQ(d.words[1], 0u) << "the sheet's own indices from 0";
        EXPECT_EQ(d.words[2], 12u);
    }
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0].words[1], 0u) << "the sheet's stream from its start";
    EXPECT_EQ(shader->applies, 2);
    EXPECT_EQ(state.sheet, nullptr) << "the draw forgets the sheet";
    EXPECT_EQ(state.primset, &primset);
    // The skinned draw after it binds the model's own palette again (entry 1 carries
    // the inverse bind's 10 along x).
    state.DrawSkinnedMesh(rig.gfx, shader);
    EXPECT_EQ(shader->m_stateManager->PaletteRows()[3].w, 10.0f);

    mesh->paletteBase = 129;
    EXPECT_FALSE(state.DrawSheetMesh(rig.gfx, shader, sheet));
    ReleaseRefLocked(sheet.vertices);
    ReleaseRefLocked(sheet.indices);
}

TEST_F(DrawRig, PrecomputedPaletteCursorWithTwiceTheMatrices) {
    std::vector<float> precomputed(4 * 3 * 4 * 8, 0.0f);
    primset.palette = reinterpret_cast<const std::uint8_t*>(precomputed.data());
    primset.precomputed = 1;
    primset.rowsPerMatrix = 3;
    primset.historyKind = 2;
    mesh->paletteBase = 1;
    // The cursor starts 16 x rows x M x 2 bytes in: 96 bytes.
    const std::uint8_t* cursor = primset.palette + 96;
    state.BindSkinnedPalette(shader, submeshes[0], cursor);
    // Two palette entries become four matrices of three rows.
    EXPECT_EQ(cursor, primset.palette + 96 + 16 * 3 * 4);
}

TEST_F(DrawRig, APaletteOfMoreThanTheBlockIsClampedTo128) {
    std::vector<S_MODEL_PALETTE_ENTRY> many(200, S_MODEL_PALETTE_ENTRY{0, 0, 0});
    palettes[0] = {200, many.data()};
    const std::uint8_t* cursor = nullptr;
    state.BindSkinnedPalette(shader, submeshes[0], cursor); // ASan: nothing past the block
    EXPECT_EQ(shader->m_stateManager->PaletteRows()[127 * 3].w, 1.0f);
}

TEST_F(DrawRig, ATessellatedMeshWithTheBaseShaderRecordsNoDraw) {
    std::vector<std::uint64_t> hair((8 + 80) / 8);
    reinterpret_cast<S_MODEL_TABLE*>(hair.data())->count = 1;
    model->m_hair = reinterpret_cast<S_MODEL_TABLE*>(hair.data());
    const std::uint32_t* from = rig.Mark();
    state.DrawTessellatedMesh(rig.gfx, shader, 2, 2);
    for (const DecodedCommand& c : Since(from)) {
        EXPECT_NE(c.op, kGfxDrawIndexed);
        EXPECT_NE(c.op, kGfxDrawIndexedInstanced);
    }
    EXPECT_EQ(shader->applies, 2) << "material, parameters and Apply per sub-mesh only";
    model->m_hair = nullptr;
}

TEST_F(DrawRig, AMotionBlurShaderTakesThePreviousPaletteAtTheHistoryDistanceOrTheCursor) {
    CShaderFile* file = shadertest::ReadShaderFile(fixtures::WriteShaderLibrary(shadertest::StandardProgramLibrary()));
    ASSERT_NE(file, nullptr);
    rig.files.push_back(file);
    S_SHADER_FACTORY_ARGS args;
    args.context = rig.gfx;
    args.file = file;
    auto* blur = static_cast<CMotionBlurShader*>(CMotionBlurShader::Create(args));
    ASSERT_NE(blur, nullptr);
    rig.shaders.push_back(blur);
    const S_SHADER_CONSTANT_SLOT& previous = blur->m_constantSet->m_slots[CMotionBlurShader::kPrevL2W];
    EXPECT_EQ(previous.value.bound.pointer, blur->m_boneStorage) << "the shader's own storage until a draw";

    std::vector<float> precomputed(4 * 3 * 16, 0.0f);
    primset.palette = reinterpret_cast<const std::uint8_t*>(precomputed.data());
    primset.precomputed = 1;
    primset.rowsPerMatrix = 3;
    primset.historyDistance = 5;
    // {history kind, flag bit 0, rigid}: where the previous palette is read, in
    // matrices past the cursor; -1 none.
    const struct {
        std::uint8_t kind, flags;
        bool rigid;
        int at;
    } cases[] = {{1, 1, true, 5}, {1, 0, true, 0}, {2, 1, true, 5}, {1, 1, false, 5}, {2, 1, false, -1}, {0, 1, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " flags " << int(c.flags) << " rigid " << c.rigid);
        blur->m_constantSet->BindExternal(CMotionBlurShader::kPrevL2W, nullptr, 0);
        primset.historyKind = c.kind;
        primset.historyFlags = c.flags;
        const std::uint8_t* cursor = primset.palette;
        if (c.rigid) {
            state.BindRigidPalette(blur, submeshes[0], 0, cursor);
        } else {
            state.BindSkinnedPalette(blur, submeshes[0], cursor);
        }
        state = S_SG_PRIMSET_DRAW_STATE{};
        state.mesh = mesh;
        state.object = &object;
        state.primset = &primset;
        if (c.at < 0) {
            EXPECT_EQ(previous.value.bound.pointer, nullptr);
            continue;
        }
        EXPECT_EQ(previous.value.bound.pointer, primset.palette + 48 * c.at);
        EXPECT_EQ(previous.value.bound.size, 2u * 48u) << "the sub-mesh's two palette entries";
        EXPECT_EQ(previous.dirtyFirst, 0u);
        EXPECT_GE(previous.dirtyCount, 6u);
    }
}

} // namespace
