// The stage's model kinds drawn through their scene coordinators: the material set-up
// runs before each skinned primitive set and writes the object's stencil reference.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/Shader.h"
#include "game/stage/StageModelObject.h"
#include "engine/core/ByteArrayInputStream.h"
#include "game/render/FrameLinearBuffer.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/HandMeshGroup.h"
#include "tools/fixtures/NullGraphics.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <vector>

namespace {

class StageListShader final : public fzgl::CShader {
public:
    bool Begin() override { return true; }
    void End() override {}
    std::uint32_t GetPassCount() override { return 1; }
    bool BeginPass(std::uint32_t) override { return true; }
    void ResetPass() override {}
    void EndPass() override {}
};

// One opaque mesh in shader slot 1 for the object.
template <class Object>
struct StageHandModel {
    StageHandModel() {
        mesh.shaderIndex = 1;
        object.modelData = hand.Data();
    }
    ~StageHandModel() { object.modelData = nullptr; }
    fzgl::S_MODEL_MESH mesh{};
    fixtures::HandMeshGroup hand{&mesh, 1, 1};
    Object object;
};

TEST(StageModelObjects, TheirCoordinatorsRunTheMaterialSetUpWithTheObjectsStencilAndAlphaReference) {
    fixtures::NullGraphics device{32ull << 20};
    fzgl::CDX11GraphicsDevice* gfx = device.gfx;
    StageListShader shader;
    fzgl::CShader* table[SPrimSetScene::kShaderEntries] = {};
    table[1] = &shader;
    SPrimSetScene scene;
    scene.context = gfx;
    scene.shaders = table;
    scene.noColourChange = true;
    alignas(16) std::array<std::uint8_t, 4096> bytes{};
    SFrameLinearBuffer frame{bytes.data(), 0, bytes.size()};

    StageHandModel<CStageModelObject> stage;
    stage.object.stencilWrite = 1;
    stage.object.stencilRef = 5;
    CStageModelSceneCoordinator coordinator;
    ASSERT_TRUE(coordinator.Initialize(2, 4, 2));
    ASSERT_TRUE(coordinator.Begin(&frame));
    ASSERT_TRUE(coordinator.AddPrimSetToDisplayList(&stage.object, 0, 0, 0, 0, 0, nullptr));
    coordinator.End();
    gfx->ResetRenderStates();
    coordinator.Draw(scene);
    EXPECT_EQ(gfx->m_states.stencilTest, 1u);
    EXPECT_EQ(gfx->m_states.stencilRef, 5u);
    EXPECT_EQ(gfx->m_states.stencilPass, 2u) << "replace";
    EXPECT_EQ(gfx->m_states.stencilWriteMask, 0xFFu);

    StageHandModel<CStageClothModelObject> cloth;
    cloth.object.alphaRef = 77;
    CStageClothSceneCoordinator clothCoordinator;
    ASSERT_TRUE(clothCoordinator.Initialize(2, 4, 2));
    ASSERT_TRUE(clothCoordinator.Begin(&frame));
    ASSERT_TRUE(clothCoordinator.AddPrimSetToDisplayList(&cloth.object, 0, 0, 0, 0, 0, nullptr));
    clothCoordinator.End();
    clothCoordinator.Draw(scene);
    EXPECT_EQ(gfx->m_states.alphaRef, 77u);
    EXPECT_EQ(gfx->m_states.stencilTest, 0u) << "no stencil write: the test goes off";
    if (scene.current != nullptr) scene.current->End();
}

} // namespace

namespace {

// A static object poses its rigid model under its world matrix from the frame buffer; an
// instanced one poses under the identity and keeps the world as its instance matrix; a
// full frame buffer leaves nothing to draw.
TEST(StageModelObjects, StaticSetUpPosesUnderTheWorldOrKeepsItAsTheInstanceMatrix) {
    fixtures::NullGraphics device{32ull << 20};
    const fixtures::Bytes bytes = fixtures::WriteG1m(datagen::StageRockModel());
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::CModelData* rock = fzgl::CModelData::CreateModelData(&stream, device.gfx, nullptr, nullptr);
    ASSERT_NE(rock, nullptr);
    alignas(16) std::array<std::uint8_t, 1024> bytesOfFrame{};
    SFrameLinearBuffer frame{bytesOfFrame.data(), 0, bytesOfFrame.size()};
    const Matrix44 world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {300, 20, -40, 1}}};
    CStageModelObject object;
    object.Bind(rock, nullptr, nullptr);
    ASSERT_TRUE(object.SetupStatic(0, &frame, world));
    ASSERT_NE(object.jointMatrices, nullptr);
    EXPECT_EQ(object.jointMatrices[0].m[3][0], 300.0f);
    EXPECT_EQ(object.instanceMatrix, nullptr);
    // Any instance context marks the object instanced; only its presence is read here.
    alignas(16) std::array<std::uint8_t, 64> context{};
    object.Bind(rock, nullptr, reinterpret_cast<fzgl::CModelInstanceContext*>(context.data()));
    ASSERT_TRUE(object.SetupStatic(0, &frame, world));
    EXPECT_EQ(object.jointMatrices[0].m[3][0], 0.0f) << "drawn with the identity";
    ASSERT_NE(object.instanceMatrix, nullptr);
    EXPECT_EQ(object.instanceMatrix->m[3][2], -40.0f);
    frame.used = frame.capacity;
    EXPECT_FALSE(object.SetupStatic(0, &frame, world));
    EXPECT_EQ(object.jointMatrices, nullptr);
    object.Bind(nullptr, nullptr, nullptr);
    EXPECT_EQ(object.stencilRef, 255);
    fzgl::ReleaseRefLocked(rock);
}

} // namespace

// A ship's hull glows through its materials' emission parameters: the parameter bound to
// the map's start phase takes the object's intensity and the one bound to its range the
// scale (a quarter of it, then all of it); a second submesh's set too; nothing without the
// enabled flag or on a shader without the map, and a parameter too small is left alone.
TEST(StageModelObjects, AnEmissiveObjectWritesItsValuesIntoTheParametersBoundToTheEmissionMap) {
    fzgl::RegisterEmissiveMapCreator();
    shadertest::ShaderRig rig;
    const shadertest::AccessoryShader emissive = shadertest::MakeAccessoryShader(rig, {{"EmiMap", 0, {}}});
    const shadertest::AccessoryShader plain = shadertest::MakeAccessoryShader(rig, {});
    ASSERT_NE(emissive.shader, nullptr);
    ASSERT_NE(plain.shader, nullptr);
    ASSERT_NE(emissive.Find("EmiMap"), nullptr);

    struct Set {
        float range[4] = {9, 9, 9, 9}, start[4] = {9, 9, 9, 9}, scale[4] = {9, 9, 9, 9};
        fzgl::S_MODEL_SHADER_PARAM params[3] = {};
    } sets[2];
    const auto bind = [&](fzgl::S_MODEL_SHADER_PARAM& p, const char* name, float* value, std::uint32_t size) {
        p.valueSize = size;
        p.bindingSlot = static_cast<std::uint16_t>(emissive.Index(name));
        p.name = name;
        p.value = value;
    };
    for (Set& set : sets) {
        bind(set.params[0], "emScl", set.scale, 16);
        bind(set.params[1], "emRange", set.range, 8);
        bind(set.params[2], "emStart", set.start, 4);
    }
    // The second set's range has no room for two values.
    sets[1].params[1].valueSize = 4;
    fzgl::S_MODEL_PARAM_SET paramSets[2] = {{3, sets[0].params}, {3, sets[1].params}};
    fzgl::S_MODEL_SUBMESH submeshes[2] = {};
    submeshes[1].paramSet = 1;
    fzgl::CModelData* model = fzgl::CModelData::CreateEmpty(nullptr);
    ASSERT_NE(model, nullptr);
    model->m_paramSetCount = 2;
    model->m_paramSets = paramSets;
    model->m_submeshCount = 2;
    model->m_submeshes = submeshes;
    alignas(fzgl::S_MODEL_MESH) std::uint8_t meshBytes[sizeof(fzgl::S_MODEL_MESH) + 3 * 4] = {};
    auto* mesh = reinterpret_cast<fzgl::S_MODEL_MESH*>(meshBytes);
    // The two submeshes and one past the model's.
    mesh->submeshCount = 3;
    mesh->Submeshes()[0] = 0;
    mesh->Submeshes()[1] = 1;
    mesh->Submeshes()[2] = 7;

    CStageModelObject object;
    object.modelData = model;
    object.emissionIntensity = 0.3f;
    object.emissionScale = 0.8f;
    object.ApplyEmission(emissive.shader, *mesh);
    EXPECT_EQ(sets[0].range[0], 9.0f) << "not enabled";
    object.emissionEnabled = 1;
    object.ApplyEmission(plain.shader, *mesh);
    EXPECT_EQ(sets[0].start[0], 9.0f) << "no emission map";
    object.ApplyEmission(emissive.shader, *mesh);
    EXPECT_FLOAT_EQ(sets[0].start[0], 0.3f);
    EXPECT_FLOAT_EQ(sets[0].range[0], 0.2f);
    EXPECT_FLOAT_EQ(sets[0].range[1], 0.8f);
    EXPECT_EQ(sets[0].range[2], 9.0f);
    EXPECT_EQ(sets[0].scale[0], 9.0f) << "the scale itself is the accessory's to animate";
    EXPECT_FLOAT_EQ(sets[1].start[0], 0.3f);
    EXPECT_EQ(sets[1].range[0], 9.0f) << "too small for the range";
    object.modelData = nullptr;
    model->m_paramSets = nullptr;
    model->m_submeshes = nullptr;
    model->Destroy();
}
