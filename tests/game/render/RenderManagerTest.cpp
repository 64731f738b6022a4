// The render manager's slice: the buffers' turn, the shader slot table, the lists it is
// handed, and the actors' world answering its indices once it is installed.
#include "game/action/core/ActionWorld.h"
#include "game/action/model/SceneCoordinatorCloth.h"
#include "game/render/RenderManager.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/game/action/HandModel.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

TEST(RenderManager, TheUpdateBufferTurnsAndTheDrawSideTakesTheOneHandedOver) {
    CRenderManager manager;
    // In step: each buffer in turn, drawn before the next is written.
    const std::uint32_t expected[][2] = {{0, 2}, {1, 0}, {2, 1}, {0, 2}};
    for (const auto& e : expected) {
        ASSERT_TRUE(manager.BeginUpdateFrame());
        EXPECT_EQ(manager.GetUpdateIndex(), e[0]);
        EXPECT_EQ(manager.GetDrawIndex(), e[1]);
        manager.EndUpdateFrame();
        ASSERT_TRUE(manager.BeginDrawFrame());
        EXPECT_EQ(manager.GetDrawIndex(), e[0]);
        manager.EndDrawFrame();
    }
}

TEST(RenderManager, TheActorsWorldAnswersTheInstalledManagersIndicesAndTechniques) {
    IActionWorld plain;
    EXPECT_EQ(plain.GetRenderUpdateIndex(), 0u);
    CRenderManager manager;
    SetActionRenderManager(&manager);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(manager.BeginUpdateFrame());
        manager.EndUpdateFrame();
    }
    ASSERT_TRUE(manager.BeginDrawFrame());
    ASSERT_TRUE(manager.BeginUpdateFrame());
    EXPECT_EQ(plain.GetRenderUpdateIndex(), 2u);
    EXPECT_EQ(plain.GetRenderDrawIndex(), 0u);
    manager.EndUpdateFrame();
    manager.EndDrawFrame();
    static const char* const kNames[3] = {"A", "B", "C"};
    plain.SetRenderTechniques(1, kNames, 2);
    EXPECT_STREQ(manager.GetListTechnique(1, 0, 1), "B");
    EXPECT_EQ(manager.GetListTechnique(1, 0, 2), nullptr);

    // The view's camera answers the models' camera-position question; a view without one
    // does not.
    Vector4 at{9, 9, 9, 9};
    EXPECT_FALSE(plain.GetViewCameraPosition(0, &at));
    fzgl::CCamera camera;
    camera.Set({-220, 160, 300, 1}, {0, 90, 30, 1}, {0, 1, 0, 0}, 0, 0.8f, 10.0f, 20000.0f, 1.5f, 0);
    manager.SetViewCamera(0, camera);
    ASSERT_TRUE(plain.GetViewCameraPosition(0, &at));
    EXPECT_EQ(at.x, -220.0f);
    EXPECT_EQ(at.y, 160.0f);
    EXPECT_EQ(at.z, 300.0f);
    EXPECT_FALSE(plain.GetViewCameraPosition(1, &at));
    EXPECT_FALSE(plain.GetViewCameraPosition(2, &at));
    SetActionRenderManager(nullptr);
    EXPECT_FALSE(plain.GetViewCameraPosition(0, &at)) << "no render side: no camera";
}

TEST(RenderManager, ListsAreHeldPerViewAndNothingDrawsWithoutAContextOrCamera) {
    CRenderManager manager;
    CSceneCoordinatorCloth list;
    manager.SetViewList(1, 4, &list);
    manager.SetViewList(2, 0, &list);
    EXPECT_EQ(manager.GetViewList(1, 4), &list);
    EXPECT_EQ(manager.GetViewList(2, 0), nullptr);
    EXPECT_FALSE(manager.DrawViewLists(1, IActionRenderManager::kMainFirst, 4, 4));
    EXPECT_EQ(manager.GetDrawnListCount(), 0u);
}

// A camera at x, looking down at the field.
fzgl::CCamera CameraAt(float x) {
    fzgl::CCamera camera;
    camera.Set({x, 160, 300, 1}, {0, 90, 30, 1}, {0, 1, 0, 0}, 0, 0.8f, 10.0f, 20000.0f, 1.5f, 0);
    return camera;
}

// The camera a published buffer's lists are drawn with is the one the buffer took as it
// was published: the step setting the next frame's camera meanwhile changes what the step
// measures from, never what the buffer drawn shows; outside a draw frame the newest
// published buffer's is drawn, and a manager that never publishes draws with its own.
TEST(RenderManager, APublishedBufferKeepsTheCameraItWasPublishedWith) {
    CRenderManager manager;
    EXPECT_EQ(manager.GetListCamera(0), nullptr);
    manager.SetViewCamera(0, CameraAt(-220));
    ASSERT_NE(manager.GetListCamera(0), nullptr) << "never published: the manager's own";
    EXPECT_EQ(manager.GetListCamera(0)->eye.x, -220.0f);
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.EndUpdateFrame();
    manager.SetViewCamera(0, CameraAt(500));
    ASSERT_NE(manager.GetListCamera(0), nullptr);
    EXPECT_EQ(manager.GetListCamera(0)->eye.x, -220.0f) << "drawn inline: the newest published buffer's";
    ASSERT_TRUE(manager.BeginDrawFrame());
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.EndUpdateFrame();
    manager.SetViewCamera(0, CameraAt(900));
    EXPECT_EQ(manager.GetListCamera(0)->eye.x, -220.0f) << "the buffer drawn keeps its camera";
    EXPECT_EQ(manager.GetViewCamera(0)->eye.x, 900.0f);
    Vector4 eye{};
    IActionWorld world;
    SetActionRenderManager(&manager);
    ASSERT_TRUE(world.GetViewCameraPosition(0, &eye));
    EXPECT_EQ(eye.x, 900.0f) << "the step measures from its own camera";
    SetActionRenderManager(nullptr);
    EXPECT_EQ(manager.GetListCamera(1), nullptr) << "a view without a camera";
    manager.EndDrawFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetListCamera(0)->eye.x, 500.0f) << "the next buffer took the camera of its step";
    manager.EndDrawFrame();
}

// The menus' showcase draws its model on the main thread inside the scene's draw frame:
// while its view is open the passes read only its camera, light and lists (the draw
// buffer's camera, snapshot, shadow value and frame flags hidden), the step writes its
// next buffer meanwhile and measures from its own camera, and after it closes the draw
// buffer reads as before.
TEST(RenderManager, AShowcaseViewInsideADrawFrameSeesOnlyItsOwnCameraLightAndLists) {
    CRenderManager manager;
    manager.SetViewCamera(0, CameraAt(-220));
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.SetShadowValue(3);
    manager.SetFrameFlags(4, 9);
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    ASSERT_NE(manager.GetDrawFrame(), nullptr);
    ASSERT_NE(manager.GetDrawView(0), nullptr);
    ASSERT_EQ(manager.GetShadowValue(), 3u);

    CSceneCoordinatorCloth list;
    CRenderManager::SShowcaseView showcase;
    showcase.camera = CameraAt(40);
    showcase.ambient = {0.2f, 0.2f, 0.24f, 1.0f};
    showcase.sunDirection = {0.4f, -0.8f, -0.45f, 0.0f};
    showcase.sunColour = {0.55f, 0.55f, 0.5f, 1.0f};
    showcase.lists[0] = &list;
    manager.BeginShowcaseView(0, showcase);
    EXPECT_TRUE(manager.IsShowcaseViewOpen());
    EXPECT_NE(manager.GetDrawFrame(), nullptr) << "the post effects' records stay the scene's";
    EXPECT_EQ(manager.GetFrameSnapshot(true), nullptr);
    EXPECT_EQ(manager.GetDrawView(0), nullptr);
    EXPECT_EQ(manager.GetShadowValue(), 0u);
    EXPECT_FALSE(manager.TestFrameFlags(4));
    ASSERT_NE(manager.GetListCamera(0), nullptr);
    EXPECT_EQ(manager.GetListCamera(0)->eye.x, 40.0f);
    EXPECT_EQ(manager.GetViewCamera(0)->eye.x, 40.0f);
    Vector4 ambient{}, direction{}, colour{};
    ASSERT_TRUE(manager.GetViewLighting(0, &ambient, &direction, &colour));
    EXPECT_EQ(ambient.z, 0.24f);
    EXPECT_EQ(direction.z, -0.45f);
    EXPECT_EQ(colour.x, 0.55f);
    EXPECT_EQ(manager.GetListCamera(1), nullptr) << "the other view has no camera of its own";
    // The step goes on beside it.
    ASSERT_TRUE(manager.BeginUpdateFrame());
    EXPECT_NE(manager.GetWriteFrame(), nullptr);
    EXPECT_NE(manager.GetFrameSnapshot(false), nullptr);
    Vector4 eye{};
    IActionWorld world;
    SetActionRenderManager(&manager);
    ASSERT_TRUE(world.GetViewCameraPosition(0, &eye));
    SetActionRenderManager(nullptr);
    EXPECT_EQ(eye.x, -220.0f) << "the step measures from its own camera, not the showcase's";
    manager.EndUpdateFrame();

    manager.EndShowcaseView();
    EXPECT_FALSE(manager.IsShowcaseViewOpen());
    EXPECT_TRUE(manager.TestFrameFlags(4));
    EXPECT_EQ(manager.GetShadowValue(), 3u);
    EXPECT_EQ(manager.GetListCamera(0)->eye.x, -220.0f) << "the buffer drawn keeps its camera";
    EXPECT_EQ(manager.GetViewCamera(0)->eye.x, -220.0f);
    manager.EndDrawFrame();
}

// The rim colours the actors hand over reach the indexed rim parameter the forward
// materials share; entry 0 stays the parameter's own.
TEST(RenderManager, RimColoursReachTheSharedRimParameter) {
    fixtures::NullGraphics device(8ull << 20);
    fzgl::CIndexedRimLightingParameter* rim = fzgl::CIndexedRimLightingParameter::Create(nullptr);
    ASSERT_NE(rim, nullptr);
    fzgl::CIndexedRimLightingAccessory::SetDefaultParameter(rim);
    CRenderManager manager;
    const std::array<float, 4> entry0 = {rim->m_rimColors[0][0], rim->m_rimColors[0][1], rim->m_rimColors[0][2],
                                         rim->m_rimColors[0][3]};
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    manager.SetRimColor(0, red);
    manager.SetRimColor(63, red);
    manager.SetRimColor(64, red);
    EXPECT_EQ(rim->m_rimColors[63][0], 1.0f);
    EXPECT_EQ(rim->m_rimColors[63][3], 0.5f);
    EXPECT_EQ((std::array<float, 4>{rim->m_rimColors[0][0], rim->m_rimColors[0][1], rim->m_rimColors[0][2],
                                    rim->m_rimColors[0][3]}),
              entry0);
    EXPECT_EQ(manager.GetRimColor(63)[3], 0.5f);
    EXPECT_EQ(manager.GetRimColor(0)[0], 0.0f);
    EXPECT_EQ(manager.GetRimColor(64), nullptr);
    fzgl::CIndexedRimLightingAccessory::SetDefaultParameter(nullptr);
    fzgl::ReleaseRefLocked(rim);
}

} // namespace

namespace {

TEST(RenderManager, ShadowRecordsAreTheFramesAndOnlyKindsZeroAndOneHaveThem) {
    CRenderManager manager;
    ASSERT_NE(manager.GetShadowRecord(0, 5), nullptr) << "kind 0 has one record whatever the cascade";
    EXPECT_NE(manager.GetShadowRecord(1, 1), nullptr);
    EXPECT_EQ(manager.GetShadowRecord(1, 2), nullptr);
    EXPECT_EQ(manager.GetShadowRecord(2, 0), nullptr);
    EXPECT_EQ(manager.GetShadowCasters(2), nullptr);
    manager.GetShadowRecord(1, 0)->objectCount = 3;
    manager.GetShadowCasters(1)->count = 3;
    ASSERT_TRUE(manager.BeginUpdateFrame());
    EXPECT_EQ(manager.GetShadowRecord(1, 0)->objectCount, 0u);
    EXPECT_EQ(manager.GetShadowCasters(1)->count, 0u);
}

} // namespace

namespace {

// A shader that notes which of the two meshes drew: its name once per Begin.
std::vector<std::string> g_begun;
class NamedShader final : public fzgl::CShader {
public:
    explicit NamedShader(const char* name) : m_name(name) {}
    bool Begin() override {
        g_begun.push_back(m_name);
        return true;
    }
    void End() override {}
    std::uint32_t GetPassCount() override { return 1; }
    bool BeginPass(std::uint32_t) override { return true; }
    void ResetPass() override {}
    void EndPass() override {}

private:
    std::string m_name;
};

// Each pass operation draws the ranges it selects of one body with an opaque mesh (slot 1)
// and a translucent one (slot 2): the main passes the opaque, the late passes the
// translucent (first solid, then blended, at the alpha reference their pass set), the
// frame copy both.
TEST(RenderManagerListOperations, EachPassDrawsOnlyTheRangesItsOperationSelects) {
    fixtures::NullGraphics device(32ull << 20);
    fzgl::CDX11GraphicsDevice* gfx = device.gfx;
    NamedShader opaque("opaque"), translucent("translucent");
    fzgl::CShader* table[SPrimSetScene::kShaderEntries] = {};
    table[1] = &opaque;
    table[2] = &translucent;
    HandModel body({1, 2}, 1);
    CSceneCoordinatorCloth list;
    ASSERT_TRUE(list.GetList().Create(4, 16, 4));
    ASSERT_TRUE(list.GetList().Begin());
    ASSERT_TRUE(list.GetList().Add(&body.object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
    list.GetList().Build(false);
    using Op = IActionRenderManager::EListOperation;
    const struct {
        Op operation;
        std::vector<std::string> drawn;
        bool blended;
        std::uint32_t alphaRef;
    } cases[] = {
        {IActionRenderManager::kMainFirst, {"opaque"}, false, 7},
        {IActionRenderManager::kMainSecond, {"opaque"}, false, 7},
        {IActionRenderManager::kPass2, {"translucent"}, false, 7},
        {IActionRenderManager::kPass2Stencil, {"translucent"}, true, 7},
        {IActionRenderManager::kPass3, {"translucent"}, true, 7},
        {IActionRenderManager::kFrameCopy, {"opaque", "translucent"}, true, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        gfx->ResetRenderStates();
        // The pass's own alpha reference, which the late passes keep.
        fzgl::RecordAlphaFunc(gfx, 4, 7);
        g_begun.clear();
        SPrimSetScene scene;
        scene.context = gfx;
        scene.shaders = table;
        scene.noColourChange = true;
        list.Draw(scene, CRenderManager::ListOperationSelection(c.operation));
        if (scene.current != nullptr) scene.current->End();
        EXPECT_EQ(g_begun, c.drawn);
        EXPECT_EQ(gfx->m_states.blendEnable[0] != 0, c.blended);
        EXPECT_EQ(gfx->m_states.alphaRef, c.alphaRef);
    }
}

} // namespace
