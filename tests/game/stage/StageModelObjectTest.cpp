// The stage's model kinds drawn through their scene coordinators: the material set-up
// runs before each skinned primitive set and writes the object's stencil reference.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/Shader.h"
#include "game/stage/StageModelObject.h"
#include "tools/fixtures/NullGraphics.h"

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
        auto* group = new (block.data()) fzgl::S_MODEL_MESH_GROUP{};
        group->meshCountA = 1;
        group->Meshes()[0] = &mesh;
        groupPointer = group;
        data->m_meshGroups = &groupPointer;
        data->m_meshGroupCount = 1;
        data->m_groupCount[0] = 1;
        object.modelData = data;
    }
    ~StageHandModel() {
        object.modelData = nullptr;
        data->m_meshGroups = nullptr;
        data->m_meshGroupCount = 0;
        data->m_groupCount[0] = 0;
        fzgl::ReleaseRefLocked(data);
    }
    fzgl::S_MODEL_MESH mesh{};
    alignas(8) std::array<std::uint8_t, sizeof(fzgl::S_MODEL_MESH_GROUP) + sizeof(void*)> block{};
    fzgl::S_MODEL_MESH_GROUP* groupPointer = nullptr;
    fzgl::CModelData* data = fzgl::CModelData::CreateEmpty(nullptr);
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
