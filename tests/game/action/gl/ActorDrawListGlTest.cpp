// The generated character drawn from an actor display list by the list drawer, 320 x 180
// on the OpenGL backend, against the same character drawn by the mesh draws called
// directly with the same shader, pose and camera: the two frames must be the same.
#include "engine/model/Camera.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/SceneCoordinatorCloth.h"
#include "tests/engine/model/gl/CharacterGlFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kListFrameWidth = 320;
constexpr std::uint32_t kListFrameHeight = 180;
constexpr Vector4 kListColour{0.8f, 0.2f, 0.2f, 1};

class ActorDrawListGl : public gltest::CharacterGlFrame {
protected:
    ActorDrawListGl() : CharacterGlFrame(kListFrameWidth, kListFrameHeight) {}

    void SetUp() override {
        CharacterGlFrame::SetUp();
        if (!IsReady()) return;
        gltest::SetCharacterFrameCamera(camera, static_cast<float>(kListFrameWidth) / kListFrameHeight);
    }

    // One frame around `draw`, the character's colour set on the shader first.
    template <class Draw>
    std::vector<std::uint8_t> Frame(Draw draw) {
        CShaderStateManager* state = shader->m_stateManager;
        S_SCENE_VIEW_BLOCK scene;
        scene.m_camera = &camera;
        scene.m_ambient = {0, 0, 0, 1};
        state->SetSceneContext(&scene);
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        draw();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        state->SetSceneContext(nullptr);
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    // The character's meshes through the mesh draws, as the engine's frame test draws them.
    void DrawDirect(const std::vector<Matrix44>& joints) {
        gltest::DrawModelMeshes(gfx, shader, character, joints.data(), static_cast<std::uint32_t>(joints.size()),
                                kListColour);
    }

    // The same meshes from a built display list through the list drawer, bound to the
    // scene's shader slot 0 as the scene binding of a model's materials would bind them.
    void DrawFromList(std::vector<Matrix44>& joints) {
        const S_MODEL_MESH_GROUP* group = character->SkeletonGroup(0);
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 0;
        CVeskMainModelObject object;
        object.SetResources(character, nullptr, nullptr, nullptr, nullptr);
        object.jointMatrices = joints.data();
        CPrimSetDisplayList list;
        ASSERT_TRUE(list.Create(4, 64, 4));
        ASSERT_TRUE(list.Begin());
        ASSERT_TRUE(list.Add(&object, 0, CPrimSetDisplayList::kAllOpaque, 0, 0, nullptr));
        list.Build(false);
        EXPECT_EQ(list.GetOpaqueTotal(), character->SkeletonGroup(0)->MeshCount());
        std::vector<CShader*> table(SPrimSetScene::kShaderEntries, nullptr);
        table[0] = shader;
        SPrimSetScene scene;
        scene.context = gfx;
        scene.shaders = table.data();
        scene.noColourChange = true;
        SPrimSetDrawWork work;
        // The mesh draws' colour, which the list's model takes from the shader as it stands.
        const Vector4 colours[4] = {kListColour, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
        shader->SetMaterialColors(0x0011, colours);
        DrawPrimitiveSetList(scene, list.GetOpaqueTotal(), list.GetEntries(), work, false);
        if (scene.current) scene.current->End();
        object.jointMatrices = nullptr;
        object.ReleaseResources();
    }

    CCamera camera;
};

TEST_F(ActorDrawListGl, TheListDrawsTheCharacterAsTheMeshDrawsDo) {
    std::vector<Matrix44> joints = gltest::PoseCharacter(character, walk, 12.0f);
    const std::vector<std::uint8_t> direct = Frame([&] { DrawDirect(joints); });
    const std::vector<std::uint8_t> listed = Frame([&] { DrawFromList(joints); });
    ASSERT_EQ(direct.size(), std::size_t{kListFrameWidth} * kListFrameHeight * 4);
    ASSERT_EQ(listed.size(), direct.size());
    // The character's box in each frame: the pixels not of the clear colour.
    auto box = [](const std::vector<std::uint8_t>& image, int out[5]) {
        out[0] = out[1] = 1 << 30;
        out[2] = out[3] = -1;
        out[4] = 0;
        for (int y = 0; y < static_cast<int>(kListFrameHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kListFrameWidth); ++x) {
                const std::uint8_t* p = image.data() + (static_cast<std::size_t>(y) * kListFrameWidth + x) * 4;
                if (p[0] == 0x20 && p[1] == 0x20 && p[2] == 0x20) continue;
                ++out[4];
                out[0] = std::min(out[0], x), out[1] = std::min(out[1], y);
                out[2] = std::max(out[2], x), out[3] = std::max(out[3], y);
            }
        }
    };
    int a[5], b[5];
    box(direct, a);
    box(listed, b);
    EXPECT_GT(a[4], 500) << "the character stands in the frame";
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[k], a[k], 1) << "box side " << k;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < direct.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(direct[i + c] - listed[i + c]) > 2) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels the list draws otherwise than the mesh draws";
}

} // namespace
